// The control bar's buttons that only forward to a menu command: a click
// runs the command of its menu item, so that button, menu and shortcut share
// one path, and then parks the keyboard focus on cmdHaveFocus, so that no
// button keeps it. A right press on the bar's free area or on most buttons
// opens the context menu; on the double-page button it pops up the
// double-page submenu.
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

// The presses the buttons' own signals do not carry: the right button on
// the bar and on the buttons that have no menu of their own (a button
// leaves that press to the bar), and any press on the double-page button.
class ToolbarPresses final : public QObject {
 public:
  ToolbarPresses(QWidget& bar, std::vector<QWidget*> context_buttons, QToolButton* double_page,
                 std::function<void()> context_menu,
                 std::function<void(Qt::MouseButton, QPoint global)> double_page_press)
      : bar_(&bar),
        context_buttons_(std::move(context_buttons)),
        double_page_(double_page),
        context_menu_(std::move(context_menu)),
        double_page_press_(std::move(double_page_press)) {
    bar.installEventFilter(this);
    if (double_page != nullptr) double_page->installEventFilter(this);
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
    } else if (watched == double_page_ && event->type() == QEvent::MouseButtonPress) {
      const auto* press = static_cast<QMouseEvent*>(event);
      double_page_press_(press->button(), press->globalPosition().toPoint());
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
  QToolButton* double_page_;
  std::function<void()> context_menu_;
  std::function<void(Qt::MouseButton, QPoint)> double_page_press_;
};

}  // namespace

void MainWindowCommands::ConnectToolbarButtons() {
  // Each button runs its command, some only while their menu item is
  // enabled, and then parks the focus even when the command moved it.
  struct Forwarder {
    const char* button;
    const char* enabled_item;  // null: runs whatever the item's state
    std::function<void()> command;
  };
  const Forwarder forwarders[] = {
      {"cmdSig", nullptr, [this] { pages_.MenuSiguiente_Click(); }},
      {"cmdAnt", "MenuAnterior", [this] { pages_.MenuAnterior_Click(); }},
      {"cmdAuto", nullptr, [this] { show_.menuAutoShow_Click(); }},
      {"cmdFullScreen", "MenuFullScreen", [this] { menuFullScreen_Click(); }},
      {"cmdPreviews", "mnuPreviews", [this] { RunItem("mnuPreviews"); }},
      {"cmdAjustarAmbos", nullptr, [this] { zoom_.Run(ZoomCommand::FitBoth); }},
      {"cmdAjustar", nullptr, [this] { zoom_.Run(ZoomCommand::FitWidth); }},
      {"cmd100", nullptr, [this] { zoom_.Run(ZoomCommand::ActualSize); }},
      {"cmdZoomMas", nullptr, [this] { zoom_.Run(ZoomCommand::ZoomIn); }},
      {"cmdZoomMenos", nullptr, [this] { zoom_.Run(ZoomCommand::ZoomOut); }},
  };
  for (const Forwarder& forwarder : forwarders) {
    ConnectButton(forwarder.button, [this, item = forwarder.enabled_item, command = forwarder.command] {
      if (item != nullptr && !ItemEnabled(item)) return;
      command();
      ParkFocus();
    });
  }

  // The right button opens the context menu, whatever mouse actions the
  // page has.
  if (!window_) return;
  std::vector<QWidget*> context_buttons;
  for (const char* button : {"cmdSig", "cmdAnt", "cmdAuto", "cmdFullScreen", "cmdPreviews", "cmdAjustarAmbos",
                             "cmdAjustar", "cmd100", "cmdZoomMas", "cmdZoomMenos"}) {
    if (QToolButton* control = window_->Button(button)) context_buttons.push_back(control);
  }
  auto context_menu = [this] {
    if (page_mouse_ && page_mouse_->context_menu) page_mouse_->context_menu();
  };
  toolbar_presses_ = std::make_unique<ToolbarPresses>(
      *window_->frmControles, std::move(context_buttons), window_->Button("cmdDoublePage"), context_menu,
      [this](Qt::MouseButton button, QPoint global) {
        if (button == Qt::RightButton) PopUpMenu("menuDoublePageIndex", global);
        // Whatever button, the submenu is shown in the menu bar afterwards.
        if (window_) window_->Item("menuDoublePageIndex")->setVisible(true);
      });
}

}  // namespace folivant
