#include "mainwindow/stacking_order.h"

#include <QWidget>
#include <vector>

namespace folivant {
namespace {

// Whether the widget children of `parent` end with `wanted`, in this order.
bool EndsWith(const QWidget& parent, const std::vector<QWidget*>& wanted) {
  std::vector<QWidget*> tail;
  const QObjectList& children = parent.children();
  for (auto it = children.rbegin(); it != children.rend() && tail.size() < wanted.size(); ++it) {
    if ((*it)->isWidgetType()) tail.insert(tail.begin(), static_cast<QWidget*>(*it));
  }
  return tail == wanted;
}

bool AlreadyStacked(const std::vector<QWidget*>& widgets) {
  std::vector<QWidget*> parents;
  for (QWidget* widget : widgets) {
    if (widget == nullptr) continue;
    QWidget* parent = widget->parentWidget();
    // A window has no siblings to be stacked among here.
    if (parent == nullptr) return false;
    bool seen = false;
    for (QWidget* p : parents) seen = seen || p == parent;
    if (!seen) parents.push_back(parent);
  }
  for (QWidget* parent : parents) {
    std::vector<QWidget*> wanted;
    for (QWidget* widget : widgets) {
      if (widget != nullptr && widget->parentWidget() == parent) wanted.push_back(widget);
    }
    if (!EndsWith(*parent, wanted)) return false;
  }
  return true;
}

}  // namespace

void RaiseInOrder(const std::vector<QWidget*>& widgets) {
  if (AlreadyStacked(widgets)) return;
  for (QWidget* widget : widgets) {
    if (widget != nullptr) widget->raise();
  }
}

}  // namespace folivant
