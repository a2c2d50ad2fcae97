#include "viewer/pointer_zones.h"

#include <algorithm>

namespace folivant {

ZoneChange MenuBarZone(double x, double y, double control_bar_right, double menu_height, double screen_height,
                       bool menus_shown, bool near_control_bar) {
  // Each side of every comparison is rounded to single precision first, so a
  // pointer within that rounding of a limit counts as on the limit.
  const float limit = x < static_cast<float>(control_bar_right + menu_height) ? 1.0f : static_cast<float>(menu_height);
  if (static_cast<float>(y) <= limit) return menus_shown ? ZoneChange::Keep : ZoneChange::Show;
  const float release = std::max(static_cast<float>(2 * menu_height), static_cast<float>(screen_height / 100));
  if (static_cast<float>(y) >= release && menus_shown && !near_control_bar) return ZoneChange::Hide;
  return ZoneChange::Keep;
}

ZoneChange ScrollBarZone(double x, double y, double viewport_width, double viewport_height, double screen_width,
                         double screen_height) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (fx >= static_cast<float>(viewport_width - screen_width / 100) ||
      fy >= static_cast<float>(viewport_height - screen_height / 100)) {
    return ZoneChange::Show;
  }
  if (fx <= static_cast<float>(viewport_width - screen_width / 50) &&
      fy <= static_cast<float>(viewport_height - screen_height / 50)) {
    return ZoneChange::Hide;
  }
  return ZoneChange::Keep;
}

}  // namespace folivant
