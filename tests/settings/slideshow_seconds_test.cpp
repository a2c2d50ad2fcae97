// Display times typed with either separator, under either locale: a time
// written where the other separator is used reads as the same time.
#include "settings/slideshow_seconds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/value_helpers.h"

namespace folivant {
namespace {

TEST(SlideshowSeconds, EitherSeparatorUnderEitherLocale) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"2.5", 2.5},  {"2,5", 2.5},   {".05", 0.05},  {",25", 0.25},        {"5.", 5.0},
      {" 7 ", 7.0},  {"999", 999.0}, {"0", 0.0},     {".", std::nullopt},  {",", std::nullopt},
      {"", std::nullopt}, {"1.2.3", std::nullopt}, {"1,2.3", std::nullopt}, {".,", std::nullopt},
      {"-1", std::nullopt}, {"+1", std::nullopt}, {"1e2", std::nullopt}, {"a", std::nullopt},
  };
  for (const char* separator : {".", ","}) {
    ScopedDecimalSeparator locale(separator);
    for (const Case& c : cases) {
      EXPECT_EQ(ParseSlideshowSeconds(c.text), c.seconds) << "\"" << c.text << "\" under " << separator;
    }
  }
}

}  // namespace
}  // namespace folivant
