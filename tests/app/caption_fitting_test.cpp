#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/caption_fitting.h"

namespace folivant {
namespace {

// Every character (UTF-8 code point) is 10 twips wide.
std::optional<std::int64_t> TenPerCharacter(std::string_view text) {
  std::int64_t chars = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++chars;
  }
  return chars * 10;
}

struct FitCase {
  const char* what;
  std::int64_t max_width;
  const char* name;
  const char* pages;
  const char* suffix;
  const char* alt_suffix;
  const char* expected;
};

TEST(FitTitleToWidth, CutsOnlyTheNameAndKeepsPagesAndSuffix) {
  const FitCase cases[] = {
      {"fits: unchanged, no dots", 1000, "Batman", " 3/20", " - Folivant", "", "Batman 3/20 - Folivant"},
      {"exactly fills the room: unchanged", 100, "ABCDEF", "12", "SS", "", "ABCDEF12SS"},
      // room 60: "ABCD.." is 60 wide and fits, "ABCDE.." does not.
      {"cut to the longest beginning that fits with dots", 100, "ABCDEFGH", "12", "SS", "", "ABCD..12SS"},
      {"not even one character fits with dots", 65, "ABCDEFGH", "12", "SS", "", "..12SS"},
      // No room at all: the name stays whole rather than vanish.
      {"pages and suffix fill the width: whole name, no dots", 40, "ABCDEFGH", "12", "SS", "", "ABCDEFGH12SS"},
      {"pages and suffix wider than the width", 10, "ABC", "12", "SS", "", "ABC12SS"},
      {"one twip of room still cuts", 41, "ABCDEFGH", "12", "SS", "", "..12SS"},
      // The shown suffix is one character, but the other one takes four:
      // the room is 100 - 20 - 40 = 40.
      {"wider other suffix shortens the name", 100, "ABCDEFGH", "12", "S", "WWWW", "AB..12S"},
      {"empty name", 100, "", "12", "SS", "", "12SS"},
      // Cut by whole characters, never inside one.
      {"cut between UTF-8 characters", 100, "\xC3\x84rger\xC3\xA9t\xC3\xA9", "12", "SS", "",
       "\xC3\x84rge..12SS"},
  };
  for (const FitCase& c : cases) {
    const FittedTitle fitted = FitTitleToWidth(TenPerCharacter, c.max_width, c.name, c.pages, c.suffix, c.alt_suffix);
    EXPECT_TRUE(fitted.measured) << c.what;
    EXPECT_EQ(fitted.text, c.expected) << c.what;
  }
}

TEST(FitTitleToWidth, FailedMeasurementGivesTheUncutNameAndPages) {
  // Fails once the name (with or without dots) is measured.
  const TextWidthFn fails_on_long = [](std::string_view text) -> std::optional<std::int64_t> {
    if (text.size() > 4) return std::nullopt;
    return static_cast<std::int64_t>(text.size()) * 10;
  };
  const FittedTitle fitted = FitTitleToWidth(fails_on_long, 100, "ABCDEFGH", "12", "SS", "");
  EXPECT_FALSE(fitted.measured);
  EXPECT_EQ(fitted.text, "ABCDEFGH12");

  const FittedTitle no_function = FitTitleToWidth(TextWidthFn{}, 100, "Name", " 1/2", " - x", "");
  EXPECT_FALSE(no_function.measured);
  EXPECT_EQ(no_function.text, "Name 1/2");
}

TEST(MaxTitleWidthFromMetrics, LeavesRoomForIconButtonsAndMargin) {
  // 1920 px at 15 twips per pixel; caption 23 px = 345, button 36 px = 540:
  // 28800 - (540 + 3 * 345 + 200).
  EXPECT_EQ(MaxTitleWidthFromMetrics(28800, 23, 36, 15), 27025);
  // At 110 DPI (13.0909 twips per pixel) each size is made whole first:
  // 23 px = 301.09 -> 301, 36 px = 471.27 -> 471; 1000 - (471 + 903 + 200).
  EXPECT_EQ(MaxTitleWidthFromMetrics(1000, 23, 36, 1440.0 / 110), -574);
  // A window narrower than its buttons has no room (negative: the name is
  // not cut), and unusable inputs never cut.
  EXPECT_EQ(MaxTitleWidthFromMetrics(NAN, 23, 36, 15), kUnlimitedTitleWidth);
  EXPECT_EQ(MaxTitleWidthFromMetrics(28800, 23, 36, 0), kUnlimitedTitleWidth);
  EXPECT_EQ(MaxTitleWidthFromMetrics(1e12, 23, 36, 15), kUnlimitedTitleWidth);
}

}  // namespace
}  // namespace folivant
