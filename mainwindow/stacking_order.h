#pragma once

#include <vector>

class QWidget;

namespace folivant {

// Raises `widgets` in turn, so that each parent's ones end on top of their
// siblings in the order given, as calling raise() on each would. When they
// are already stacked so, nothing is raised: Qt repaints a raised widget's
// whole area even when the stacking does not change, and the window's
// layout restacks its controls on every pass.
void RaiseInOrder(const std::vector<QWidget*>& widgets);

}  // namespace folivant
