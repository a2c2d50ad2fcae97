#pragma once
// The main window's command table: every menu item, toolbar and media-strip
// button, context-menu twin and named step of a command (a dialog, the line
// jump, the side list's keyboard commands) is one entry, found by its object
// name, and runs the one handler bound to that name.
//
// At construction the table takes over the triggered signal of every menu
// item and the clicked signal of every button of the window; nothing else
// connects to them. Handlers are bound afterwards, in one place
// (command_bindings.cpp): the window's own commands with the window, the
// reading commands with the document side, each through a Scope that takes
// its bindings back when its owner goes.
//
// The rule of running an item lives here once:
// - Run(name) is what the control's own signal does: the handler bound to
//   the name runs, or, for a twin or forwarding button (Forwards()), its
//   target's command runs under the forward's condition, and a button then
//   parks the keyboard focus on cmdHaveFocus.
// - Click(name) runs a menu item from anywhere else (keys, the mouse, other
//   commands) as choosing it does: a checkable item's mark turns first, then
//   its command runs, whatever the item's enabled state (each caller applies
//   its own condition).
// An entry with no handler never falls back to another command: it does
// nothing visible and says so once in the log. (Outside tests that unbind
// one, every entry has a handler while the document side is up.)
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QToolButton;

namespace folivant {

class frmMain;

// What a forwarding entry checks before it runs its target.
enum class ForwardGuard {
  Always,
  TargetEnabled,  // the target item is enabled
};

// How a forwarding entry runs its target.
enum class ForwardHow {
  Invoke,  // the target's handler, its mark left as it is
  Click,   // as choosing the target: its mark turns first
};

struct CommandForward {
  std::string_view from;  // the twin or button
  std::string_view to;    // the main-menu item that owns the command
  ForwardGuard guard;
  ForwardHow how;
  bool park_focus;  // toolbar buttons leave the focus on cmdHaveFocus
};

class CommandTable final : public QObject {
 public:
  using Handler = std::function<void()>;
  // A press on a button whose command acts on the press itself (and on
  // which mouse button it was), not on the click.
  using PressHandler = std::function<void(Qt::MouseButton button, QPoint global)>;

  // Takes over the signals of every item and button `window` has now.
  explicit CommandTable(frmMain& window);
  ~CommandTable() override;

  // A set of bindings taken back together when the scope ends. A binding
  // made over an existing one stands in for it until its scope ends (tests
  // put recorders in place of dialogs that way); the program binds each
  // name once.
  class Scope {
   public:
    explicit Scope(CommandTable& table) : table_(&table) {}
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    void Bind(std::string_view name, Handler handler);
    void BindPress(std::string_view button, PressHandler handler);

   private:
    QPointer<CommandTable> table_;
    std::vector<std::pair<std::string, int>> names_;
    std::vector<std::pair<std::string, int>> presses_;
  };

  void Run(std::string_view name);
  void Click(std::string_view name);
  // The item's state; false for a name the window does not have.
  bool Enabled(std::string_view item) const;
  bool Checked(std::string_view item) const;
  // Parks the keyboard focus on cmdHaveFocus when that box is enabled.
  void ParkFocus();

  // The entry has a handler of its own (press handlers count for buttons).
  bool Bound(std::string_view name) const;
  // How many bindings the name has (more than one only while one stands in
  // for another).
  int BindingCount(std::string_view name) const;
  // Running the entry reaches a handler: its own, or its forward's target's.
  bool Reaches(std::string_view name) const;

  // The twins and forwarding buttons.
  static std::span<const CommandForward> Forwards();
  // The named steps that are no control of the window.
  static std::span<const std::string_view> StepEntries();

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  int Bind(std::string_view name, Handler handler);
  int BindPress(std::string_view button, PressHandler handler);
  void Unbind(const std::string& name, int id);
  void UnbindPress(const std::string& button, int id);
  // The entry has nothing to run: said once per name in the log.
  void Unreached(std::string_view name);
  void RunForward(const CommandForward& forward);

  QPointer<frmMain> window_;
  // Each name's bindings, the one in force last.
  template <typename F>
  using Stack = std::map<std::string, std::vector<std::pair<int, F>>, std::less<>>;
  Stack<Handler> handlers_;
  Stack<PressHandler> presses_;
  int next_id_ = 0;
  std::set<std::string, std::less<>> told_;
};

const CommandForward* FindForward(std::string_view from);

}  // namespace folivant
