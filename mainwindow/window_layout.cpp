#include "mainwindow/window_layout.h"

#include <string_view>

#include "platform/rounding.h"

namespace folivant {
namespace {

std::int64_t WholeTwips(double value) { return platform::RoundHalfEvenToInt64(value).value_or(0); }

// Viewport sides are never 0 or negative: the page layout divides by them.
std::int64_t AtLeastOne(std::int64_t value) { return value <= 0 ? 1 : value; }

}  // namespace

ControlBarPosition ControlBarPositionFromLine(const char* line) {
  const std::string_view text = line ? line : "";
  if (text == "1") return ControlBarPosition::Right;
  if (text == "2") return ControlBarPosition::Top;
  return ControlBarPosition::Left;
}

std::int64_t MenuOffset(bool full_screen, bool menu_shown, double window_height, double client_height) {
  if (!full_screen || !menu_shown) return 0;
  return WholeTwips(window_height - client_height);
}

std::int64_t BadgeLeft(bool pinned_at_right, std::int64_t bar_left, std::int64_t vscroll_left,
                       std::int64_t viewport_left, std::int64_t badge_width) {
  if (pinned_at_right) return WholeTwips(static_cast<double>(bar_left) - 1.1 * static_cast<double>(badge_width));
  return vscroll_left - badge_width - viewport_left;
}

WindowLayout LayOutWindow(const WindowLayoutInput& in) {
  WindowLayout out;
  const std::int64_t panel = in.list_shown ? in.list_width : 0;
  const std::int64_t edge = in.list_shown ? in.list_left : in.client_width;
  const bool right = in.bar_position == ControlBarPosition::Right;

  // A right-hand bar rests just past the edge while it hides, and against
  // it while it is pinned or called into view.
  out.bar_left = in.bar_left;
  if (right) out.bar_left = (in.bar_pinned || in.pointer_near_bar) ? edge - in.bar_width : edge;

  LayoutRect& view = out.viewport;
  view.top = -in.menu_offset;
  view.left = 0;
  std::int64_t width = in.client_width - panel;
  std::int64_t height = in.client_height + in.menu_offset;
  if (in.bar_pinned) {
    switch (in.bar_position) {
      case ControlBarPosition::Left:
        view.left = in.bar_width;
        width -= in.bar_width;
        break;
      case ControlBarPosition::Right:
        width -= in.bar_width;
        break;
      case ControlBarPosition::Top:
        view.top += in.bar_height;
        height -= in.bar_height;
        break;
    }
  }
  view.width = AtLeastOne(width);
  view.height = AtLeastOne(height);

  out.vscroll = {edge - in.vscroll_width, 0, in.vscroll_width, in.vscroll_height};
  out.hscroll = {0, in.hscroll_top, out.vscroll.left, in.hscroll_height};
  if (view.height > in.hscroll_height) {
    out.vscroll.height = in.client_height;
    out.hscroll.top = out.vscroll.height - in.hscroll_height;
  }

  out.badge_left = BadgeLeft(right && in.bar_pinned, out.bar_left, out.vscroll.left, view.left, in.badge_width);
  out.badge_top = out.hscroll.top - in.badge_height - view.top;
  return out;
}

bool IsCloseToControlBar(const LayoutRect& bar, double x, double y) {
  const double thickness = static_cast<double>(bar.width < bar.height ? bar.width : bar.height);
  // Sums in single precision, as the pointer coordinates arrive.
  const auto f = [](double v) { return static_cast<float>(v); };
  const float left = f(bar.left), top = f(bar.top), t = f(thickness);
  return left - t < f(x) && f(x) < left + f(bar.width) + t && top - t < f(y) && f(y) < top + f(bar.height) + t;
}

}  // namespace folivant
