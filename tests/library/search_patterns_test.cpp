#include "library/search_patterns.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

TEST(SearchPatternsTest, FilterTextShapesEachExtensionsPattern) {
  struct Case {
    bool on;
    const char* text;
    SearchPatterns expected;
  };
  const Case cases[] = {
      {false, "bat", {"*.cbr", "*.cbz", "*.cba", "*.cb7"}},
      {true, "bat", {"*bat*.cbr", "*bat*.cbz", "*bat*.cba", "*bat*.cb7"}},
      {true, "cbz", {"*cbz*.cbr", "*.cbz", "*cbz*.cba", "*cbz*.cb7"}},
      {true, "CB7", {"*CB7*.cbr", "*CB7*.cbz", "*CB7*.cba", "*.cb7"}},
      {true, "batman.cbr", {"*batman.cbr", "*batman.cbr*.cbz", "*batman.cbr*.cba", "*batman.cbr*.cb7"}},
      {true, "X.CBA", {"*X.CBA*.cbr", "*X.CBA*.cbz", "*X.CBA", "*X.CBA*.cb7"}},
      // ".cbz" alone is four characters ending in ".cbz".
      {true, ".cbz", {"*.cbz*.cbr", "*.cbz", "*.cbz*.cba", "*.cbz*.cb7"}},
      {true, "", {"**.cbr", "**.cbz", "**.cba", "**.cb7"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildSearchPatterns(c.on, c.text), c.expected) << c.on << " " << c.text;
  }
}

TEST(SearchPatternsTest, OnlyStarAndQuestionMarkAreWildcards) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"Batman 01.CBZ", "*.cbz", true},
      {"batman 01.cbz", "*BAT*.cbz", true},
      {"x.cbzz", "*.cbz", false},
      {"cbz", "*.cbz", false},
      {".cbz", "*.cbz", true},
      {"[1] x.cbz", "*[1]*.cbz", true},
      {"1 x.cbz", "*[1]*.cbz", false},
      {"a;b.cbz", "*a;b*.cbz", true},
      {"b.cbz", "*a;b*.cbz", false},
      {"a*b.cbz", "*a*b*.cbz", true},
      {"v1.cbr", "*v?*.cbr", true},
      {"v.cbr", "*v?*.cbr", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesSearchPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
}  // namespace folivant
