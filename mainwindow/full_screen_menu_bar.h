#pragma once
// The height of the menu bar shown over the frameless full-screen window,
// which the pointer's reveal band at the top of the screen is measured by
// (viewer/pointer_zones.h). Plain arithmetic in twips.
#include <cstdint>
#include <optional>

namespace folivant {

// The window's height less its client area's, rounded to a whole twip,
// when the window is borderless, its menus are shown and that difference
// is more than a twip (compared in single precision); none otherwise, and
// the last measured height stands. With a border the difference is not the
// menu bar's alone.
std::optional<std::int64_t> MenuBarHeightOverFullScreen(bool borderless, bool menus_shown, double window_height,
                                                        double client_height);

}  // namespace folivant
