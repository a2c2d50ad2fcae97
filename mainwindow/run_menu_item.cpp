#include "mainwindow/run_menu_item.h"

#include <QAction>
#include <QActionGroup>
#include <QPointer>

namespace folivant {

void RunMenuItem(QAction* item) {
  if (item == nullptr) return;
  // Turning the mark may run handlers that delete the item.
  QPointer<QAction> alive(item);
  if (item->isCheckable()) {
    const QActionGroup* group = item->actionGroup();
    const bool stays = item->isChecked() && group != nullptr &&
                       group->exclusionPolicy() == QActionGroup::ExclusionPolicy::Exclusive &&
                       group->checkedAction() == item;
    if (!stays) item->setChecked(!item->isChecked());
  }
  if (alive) emit item->triggered(item->isChecked());
}

}  // namespace folivant
