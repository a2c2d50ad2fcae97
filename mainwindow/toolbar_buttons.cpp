// The presses on the control bar that no button signal carries: a right
// press on the bar's free area (and the edge shape drawn on it) or on a
// button that only forwards to a menu command opens the context menu. The
// buttons' commands themselves run through the command table.
#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_mouse.h"

namespace folivant {
namespace {

// A right press on the bar or on one of the listed buttons (a button leaves
// that press to the bar).
class ToolbarPresses final : public QObject {
 public:
  ToolbarPresses(QWidget& bar, std::vector<QWidget*> context_buttons, std::function<void()> context_menu)
      : bar_(&bar), context_buttons_(std::move(context_buttons)), context_menu_(std::move(context_menu)) {
    bar.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Presses still reach the filter of a disabled widget: it runs nothing.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && !widget->isEnabled())
      return QObject::eventFilter(watched, event);
    if (watched == bar_) {
      // The menu opens on the press itself; the context-menu request that
      // the platform sends after it would open it twice.
      if (event->type() == QEvent::ContextMenu) return true;
      if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton && OpensContextMenu(bar_->childAt(press->position().toPoint()))) {
          if (context_menu_) context_menu_();
          return true;
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The bar's own area (and the edge shape drawn on it) and the listed
  // buttons; the other buttons have their own right-button commands.
  bool OpensContextMenu(QWidget* under) const {
    if (qobject_cast<QToolButton*>(under) == nullptr) return true;
    return std::find(context_buttons_.begin(), context_buttons_.end(), under) != context_buttons_.end();
  }

  QWidget* bar_;
  std::vector<QWidget*> context_buttons_;
  std::function<void()> context_menu_;
};

}  // namespace

void MainWindowCommands::ConnectToolbarPresses() {
  // The right button opens the context menu, whatever mouse actions the
  // page has.
  if (!window_) return;
  std::vector<QWidget*> context_buttons;
  for (const CommandForward& forward : CommandTable::Forwards()) {
    if (QToolButton* control = window_->Button(forward.from)) context_buttons.push_back(control);
  }
  auto context_menu = [this] {
    if (page_mouse_ && page_mouse_->context_menu) page_mouse_->context_menu();
  };
  toolbar_presses_ =
      std::make_unique<ToolbarPresses>(*window_->frmControles, std::move(context_buttons), context_menu);
}

}  // namespace folivant
