#include "mainwindow/full_screen_menu_bar.h"

#include "platform/rounding.h"

namespace folivant {

std::optional<std::int64_t> MenuBarHeightOverFullScreen(bool borderless, bool menus_shown, double window_height,
                                                        double client_height) {
  if (!borderless || !menus_shown) return std::nullopt;
  if (!(static_cast<float>(client_height) + 1.0f < static_cast<float>(window_height))) return std::nullopt;
  return platform::RoundHalfEvenToInt64(window_height - client_height);
}

}  // namespace folivant
