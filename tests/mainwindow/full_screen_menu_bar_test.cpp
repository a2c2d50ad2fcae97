// The menu bar's height as measured over the frameless full-screen window.
#include "mainwindow/full_screen_menu_bar.h"

#include <gtest/gtest.h>

#include <optional>

namespace folivant {
namespace {

TEST(MenuBarHeightOverFullScreen, IsMeasuredOnlyOverTheBorderlessWindowWithItsMenusShown) {
  struct Case {
    const char* what;
    bool borderless, menus_shown;
    double window_height, client_height;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"menu bar over the full-screen window", true, true, 16200, 15870, 330},
      {"a fraction of a twip is rounded", true, true, 16200.5, 15870, 330},
      {"halves go to the even twip", true, true, 16201.5, 15870, 332},
      {"menus hidden", true, false, 16200, 15870, std::nullopt},
      {"a framed window: caption and border count too", false, true, 9000, 8000, std::nullopt},
      // A difference of a twip or less is no menu bar.
      {"one twip", true, true, 16200, 16199, std::nullopt},
      {"just over one twip", true, true, 16200, 16198.5, 2},
      {"no difference", true, true, 16200, 16200, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuBarHeightOverFullScreen(c.borderless, c.menus_shown, c.window_height, c.client_height), c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace folivant
