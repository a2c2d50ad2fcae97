// File-name patterns: the picture and container patterns of the file lists,
// "?" and "*" over UTF-8 names, the bounded time of many stars, and the file
// dialogs' name filters.
#include "platform/file_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

TEST(FilePattern, PictureAndContainerPatterns) {
  struct Case {
    const char* name;
    bool picture;
    bool container;
  };
  const char* containers = "*.cbr;*.cbz;*.cba;*. cbr;*. cbz;*. cba";
  const Case cases[] = {
      {"a.png", true, false},   {"A.PNG", true, false},      {"b.jpeg", true, false}, {"c.jpe", true, false},
      {"d.tiff", false, false}, {"e.jpg.txt", false, false}, {"f.cbz", false, true},  {"g.CBR", false, true},
      {"h.cb7", false, false},  {"i. cba", false, true},     {"j.zip", false, false}, {"png", false, false},
      {".jpg", true, false},    {"ü.jpg", true, false},      {"K.JpEg", true, false}, {"x.jp", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesFilePattern(c.name, kPictureFilePattern), c.picture) << c.name;
    EXPECT_EQ(MatchesFilePattern(c.name, containers), c.container) << c.name;
  }
}

TEST(FilePattern, WildcardsAndEdges) {
  struct Case {
    std::string name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"page?.gif", "page?.gif", true},
      {"page7.gif", "page?.gif", true},
      {"page10.gif", "page?.gif", false},
      {"pageé.gif", "page?.gif", true},  // one character of two bytes
      {"page😀.gif", "page?.gif", true},  // and of four
      {"page€€.gif", "page?.gif", false},
      {"€xy", "*??xy", false},  // back-tracking steps over whole characters
      {"€€xy", "*??xy", true},
      {"*abc", "*", true},
      {"abc", "a*c", true},
      {"ac", "a*?c", false},
      {"anything", "", false},
      {"anything", ";;", false},
      {"", "*", true},
      {"x.bmp", ";*.bmp", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  // A long name against many stars ends quickly (no exponential back-tracking).
  EXPECT_FALSE(MatchesFilePattern(std::string(5000, 'a'), "*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(FilePatternTest, OneGlobTakesTheSemicolonAsAnOrdinaryCharacter) {
  EXPECT_TRUE(MatchesFileGlob("a;b.cbz", "*a;b*.cbz"));
  EXPECT_FALSE(MatchesFileGlob("b.cbz", "*a;b*.cbz"));
  EXPECT_TRUE(MatchesFilePattern("b.cbz", "*a;b*.cbz")) << "the list form splits there";
  EXPECT_TRUE(MatchesFileGlob("X.CBZ", "*.cbz"));
  EXPECT_FALSE(MatchesFileGlob("anything", ""));
}

TEST(FilePattern, NameFilterCases) {
  struct Case {
    const char* name;
    const char* patterns;
    bool passes;
  };
  const Case cases[] = {
      {"a.cbz", "*.cbz;*.cbr", true},
      {"a.CBR", "*.cbz;*.cbr", true},           // without regard to case
      {"a.cbz.txt", "*.cbz;*.cbr", false},      // the whole name
      {"a.cbz", " *.cbz", true},                // blanks around a pattern
      {"a.jpg", "*.png ; *.jpg ", true},
      {"README", "*.*", true},                  // every file, also without a dot
      {"README", "*", true},
      {"7zz", "7z*", true},
      {"rar", "rar", true},
      {"unrar", "rar", false},
      {"a.cbz", "", false},
      {"a.cbz", ";;", false},
      {"caf\xE9.jpg", "*.jpg", true},          // bytes that are not UTF-8
      {"caf\xE9.jpg", "caf?.jpg", true},       // a stray byte counts as one
      {"\x83\x65\x83\x58.JPG", "*.jpg", true},  // Shift-JIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " | " + c.patterns);
    EXPECT_EQ(PassesNameFilter(c.name, c.patterns), c.passes);
  }
}

}  // namespace
}  // namespace folivant
