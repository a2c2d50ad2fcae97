#include "mainwindow/command_table.h"

#include <QAction>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <utility>

#include "mainwindow/frm_main.h"
#include "mainwindow/run_menu_item.h"

namespace folivant {
namespace {

Q_LOGGING_CATEGORY(lcCommands, "folivant.commands")

using G = ForwardGuard;
using H = ForwardHow;

// The entries that only run another item's command. The toolbar's buttons
// share their menu items' path and then park the focus; the context menu's
// twins run their main-menu items (the switch items turn the main item's
// mark as a click on it would, and its command follows the mark).
constexpr std::array<CommandForward, 29> kForwards = {{
    // ---- Toolbar buttons ----
    {"cmdSig", "MenuSiguiente", G::Always, H::Invoke, true},
    {"cmdAnt", "MenuAnterior", G::TargetEnabled, H::Invoke, true},
    {"cmdAuto", "menuAutoShow", G::Always, H::Click, true},
    {"cmdFullScreen", "MenuFullScreen", G::TargetEnabled, H::Invoke, true},
    {"cmdPreviews", "mnuPreviews", G::TargetEnabled, H::Click, true},
    {"cmdAjustarAmbos", "menuVerAmbos", G::Always, H::Invoke, true},
    {"cmdAjustar", "MenuVerAncho", G::Always, H::Invoke, true},
    {"cmd100", "MenuVista100", G::Always, H::Invoke, true},
    {"cmdZoomMas", "MenuAumentar", G::Always, H::Invoke, true},
    {"cmdZoomMenos", "MenuReducir", G::Always, H::Invoke, true},
    // ---- Context-menu twins ----
    {"MnuPopupAnterior", "MenuAnterior", G::TargetEnabled, H::Invoke, false},
    {"mnuPopupSiguiente", "MenuSiguiente", G::Always, H::Invoke, false},
    {"mnuPopupAumentar", "MenuAumentar", G::Always, H::Invoke, false},
    {"mnuPopupReducir", "MenuReducir", G::Always, H::Invoke, false},
    {"MnuPopupVerAmbos", "menuVerAmbos", G::Always, H::Invoke, false},
    {"MnuPopupVerAncho", "MenuVerAncho", G::Always, H::Invoke, false},
    {"MnuPopupVerAlto", "MenuVerAlto", G::Always, H::Invoke, false},
    {"MnuPopupVista100", "MenuVista100", G::Always, H::Invoke, false},
    {"mnuPopupFullScreen", "MenuFullScreen", G::Always, H::Invoke, false},
    {"mnuPopupVerLista", "menuVerLista", G::Always, H::Click, false},
    {"mnuPopupSiempreEncima", "mnuSiempreEncima", G::Always, H::Click, false},
    {"mnuPopupBloquearBarra", "mnuBloquearBarra", G::Always, H::Click, false},
    {"mnupopupBloquearBarraSoloFullScreen", "mnuBloquearBarraSoloFullScreen", G::Always, H::Click, false},
    {"mnuPopupBarraIzq", "mnuBarraIzq", G::Always, H::Invoke, false},
    {"mnuPopupBarraDcha", "mnuBarraDcha", G::Always, H::Invoke, false},
    {"mnuPopupBarraArriba", "mnuBarraArriba", G::Always, H::Invoke, false},
    {"mnuPopupCambiarColor", "menuCambiarColor", G::Always, H::Invoke, false},
    {"mnuPopupCopyClipboard", "mnuCopiarPortapapeles", G::Always, H::Invoke, false},
    // ---- The side list's menu ----
    {"menuListFPExtraer", "menuExtraerACarpeta", G::TargetEnabled, H::Click, false},
}};

// The steps of commands that are no control of the window: the modal
// dialogs the commands open, the line jump, the side list's key commands
// (which act on the selected page or pair) and the media strip's auto-hide.
constexpr std::array<std::string_view, 26> kStepEntries = {
    "PageNumberDialog", "IntervalDialog",      "FilterDialog",            "TransitionDialog", "StyleDialog",
    "RenameDialog",     "ExtractDirect",       "SaltoDeLinea",            "RemoveSelectedPages",
    "DeleteSelectedPageFiles", "RenameShownPages", "ShowMediaStrip", "HideMediaStrip",
    // The windows the dialog launchers and the bookmark commands open.
    "LibraryDialog", "ThumbnailsDialog", "LineJumpDialog", "RelatedToolsDialog", "StatisticsDialog",
    "MouseSettingsDialog", "KeyboardSettingsDialog", "AboutDialog", "DeleteBookmarkDialog",
    // The picker of a hand-picked list of pictures.
    "FilePickerDialog",
    // The extract and print dialogs and the quick extract's job, each with
    // its progress window.
    "ExtractDialog", "QuickExtractJob", "PrintDialog",
};

}  // namespace

const CommandForward* FindForward(std::string_view from) {
  for (const CommandForward& forward : kForwards) {
    if (forward.from == from) return &forward;
  }
  return nullptr;
}

std::span<const CommandForward> CommandTable::Forwards() { return kForwards; }
std::span<const std::string_view> CommandTable::StepEntries() { return kStepEntries; }


CommandTable::CommandTable(frmMain& window) : QObject(&window), window_(&window) {
  setObjectName("CommandTable");
  for (const std::string& name : window.CommandItemNames()) {
    QAction* item = window.Item(name);
    connect(item, &QAction::triggered, this, [this, name] { Run(name); });
  }
  for (const std::string& name : window.ButtonNames()) {
    QToolButton* button = window.Button(name);
    connect(button, &QToolButton::clicked, this, [this, name] { Run(name); });
    // Presses still reach the filter of a disabled button: it runs nothing.
    button->installEventFilter(this);
  }
}

CommandTable::~CommandTable() = default;

CommandTable::Scope::~Scope() {
  if (!table_) return;
  for (const auto& [name, id] : names_) table_->Unbind(name, id);
  for (const auto& [name, id] : presses_) table_->UnbindPress(name, id);
}

void CommandTable::Scope::Bind(std::string_view name, Handler handler) {
  if (table_) names_.emplace_back(std::string(name), table_->Bind(name, std::move(handler)));
}

void CommandTable::Scope::BindPress(std::string_view button, PressHandler handler) {
  if (table_) presses_.emplace_back(std::string(button), table_->BindPress(button, std::move(handler)));
}

namespace {

template <typename Map>
void RemoveBinding(Map& map, const std::string& name, int id) {
  const auto found = map.find(name);
  if (found == map.end()) return;
  auto& stack = found->second;
  std::erase_if(stack, [id](const auto& binding) { return binding.first == id; });
  if (stack.empty()) map.erase(found);
}

// The binding in force for `name`, or null.
template <typename Map>
auto InForce(const Map& map, std::string_view name) -> decltype(&map.begin()->second.back().second) {
  const auto found = map.find(name);
  return found == map.end() ? nullptr : &found->second.back().second;
}

}  // namespace

int CommandTable::Bind(std::string_view name, Handler handler) {
  const int id = ++next_id_;
  handlers_[std::string(name)].emplace_back(id, std::move(handler));
  return id;
}

int CommandTable::BindPress(std::string_view button, PressHandler handler) {
  const int id = ++next_id_;
  presses_[std::string(button)].emplace_back(id, std::move(handler));
  return id;
}

void CommandTable::Unbind(const std::string& name, int id) { RemoveBinding(handlers_, name, id); }
void CommandTable::UnbindPress(const std::string& button, int id) { RemoveBinding(presses_, button, id); }

bool CommandTable::Bound(std::string_view name) const {
  return handlers_.find(name) != handlers_.end() || presses_.find(name) != presses_.end();
}

int CommandTable::BindingCount(std::string_view name) const {
  const auto found = handlers_.find(name);
  return found == handlers_.end() ? 0 : static_cast<int>(found->second.size());
}

bool CommandTable::Reaches(std::string_view name) const {
  if (Bound(name)) return true;
  const CommandForward* forward = FindForward(name);
  return forward != nullptr && handlers_.find(forward->to) != handlers_.end();
}

void CommandTable::Run(std::string_view name) {
  if (const Handler* bound = InForce(handlers_, name)) {
    // The handler may take its own binding back (its owner closing): run a
    // copy.
    const Handler handler = *bound;
    handler();
    return;
  }
  if (const CommandForward* forward = FindForward(name)) {
    RunForward(*forward);
    return;
  }
  if (presses_.find(name) != presses_.end()) return;  // acts on its press
  Unreached(name);
}

void CommandTable::RunForward(const CommandForward& forward) {
  if (forward.guard == ForwardGuard::TargetEnabled && !Enabled(forward.to)) return;
  if (forward.how == ForwardHow::Click) {
    Click(forward.to);
  } else {
    Run(forward.to);
  }
  // The command may have closed the window.
  if (forward.park_focus && window_) ParkFocus();
}

void CommandTable::Click(std::string_view name) {
  QAction* item = window_ ? window_->Item(name) : nullptr;
  if (item == nullptr) {
    Run(name);
    return;
  }
  RunMenuItem(item);
}

bool CommandTable::Enabled(std::string_view item) const { return window_ && window_->ItemEnabled(item); }
bool CommandTable::Checked(std::string_view item) const { return window_ && window_->ItemChecked(item); }

void CommandTable::ParkFocus() {
  if (window_ && window_->cmdHaveFocus != nullptr && window_->cmdHaveFocus->isEnabled()) {
    window_->cmdHaveFocus->setFocus(Qt::OtherFocusReason);
  }
}

void CommandTable::Unreached(std::string_view name) {
  if (!told_.insert(std::string(name)).second) return;
  qCWarning(lcCommands, "command %.*s: no handler", static_cast<int>(name.size()), name.data());
}

bool CommandTable::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
  auto* button = qobject_cast<QToolButton*>(watched);
  if (button == nullptr || !button->isEnabled()) return QObject::eventFilter(watched, event);
  const std::string name = button->objectName().toStdString();
  if (const PressHandler* bound = InForce(presses_, name)) {
    const PressHandler handler = *bound;
    const auto* press = static_cast<QMouseEvent*>(event);
    handler(press->button(), press->globalPosition().toPoint());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace folivant
