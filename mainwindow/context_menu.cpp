// The main window's context menu mnuPopup: its items take the enabled and
// checked states of their main-menu twins (mainwindow/context_menu_states.h)
// and it pops up at the pointer.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "mainwindow/context_menu_states.h"
#include "mainwindow/frm_main.h"
#include "settings/style_colours.h"

namespace folivant {

void frmMain::ShowContextMenu() {
  QPointer<QMenu> popup = Menu("mnuPopup");
  if (!popup) return;
  const auto enabled = [this](std::string_view item) { return ItemEnabled(item); };
  const auto checked = [this](std::string_view item) { return ItemChecked(item); };
  for (const ContextMenuItemState& state : ContextMenuStates(enabled, checked, m_bFullScreen)) {
    QAction* action = Item(state.item);
    if (action == nullptr) continue;
    if (state.enabled) action->setEnabled(*state.enabled);
    if (state.checked) action->setChecked(*state.checked);
  }
  // The menu runs modally: a chosen item has run when exec returns, and may
  // have closed the window. In a style the menu already carries the style's
  // colours (ApplyMenuStyle); it counts as shown only while it is open.
  const bool styled = menu_style_ != kDefaultStyle;
  if (styled) popup->menuAction()->setVisible(true);
  popup->exec(QCursor::pos());
  if (styled && popup) popup->menuAction()->setVisible(false);
}

}  // namespace folivant
