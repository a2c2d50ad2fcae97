#include "containers/comic_info.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/containers/comic_info_reference.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

std::string Wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ComicInfo xmlns:xsi=\"x\">\r\n" + body + "\r\n</ComicInfo>\r\n";
}

TEST(ComicInfoTest, Fields) {
  struct Case {
    const char* name;
    std::string content;
    ContainerInfo expected;
  } cases[] = {
      {"same writer and penciller", Wrap("<Writer>A</Writer><Penciller>A</Penciller>"), {"A", "", ""}},
      {"different penciller is appended", Wrap("<Writer>A</Writer><Penciller>B</Penciller>"), {"A/B", "", ""}},
      {"penciller alone", Wrap("<Penciller>B</Penciller>"), {"B", "", ""}},
      {"equal once trimmed; writer kept as written", Wrap("<Writer> A </Writer><Penciller>A</Penciller>"),
       {" A ", "", ""}},
      {"penciller appended untrimmed", Wrap("<Writer>A</Writer><Penciller> B </Penciller>"), {"A/ B ", "", ""}},
      {"empty penciller equals an absent writer", Wrap("<Penciller></Penciller>"), {"", "", ""}},
      {"year and month", Wrap("<Year>2011</Year><Month>5</Month>"), {"", "2011-5", ""}},
      {"month without year", Wrap("<Month>5</Month>"), {"", "", ""}},
      {"year alone", Wrap("<Year>2011</Year>"), {"", "2011", ""}},
      {"empty month still appended", Wrap("<Year>2011</Year><Month></Month>"), {"", "2011-", ""}},
      {"genre", Wrap("<Genre>Sci-Fi</Genre>"), {"", "", "Sci-Fi"}},
      {"entities stay", Wrap("<Writer>Tom &amp; Jerry</Writer>"), {"Tom &amp; Jerry", "", ""}},
      {"tags in another case are not found", Wrap("<writer>A</writer><GENRE>X</GENRE>"), {"", "", ""}},
      {"tag with attribute is not the tag", Wrap("<Writer id=\"1\">A</Writer>"), {"", "", ""}},
      {"first occurrence wins", Wrap("<Writer>A</Writer><Writer>B</Writer>"), {"A", "", ""}},
      {"value runs to the first closing tag", Wrap("<Genre>a<b>c</b></Genre>"), {"", "", "a<b>c</b>"}},
      {"opening without closing is absent", "<Writer>A", {"", "", ""}},
      {"closing before opening is not used", "</Writer>x<Writer>A", {"", "", ""}},
      {"blanks and line breaks stay", Wrap("<Writer> A\r\n B </Writer>"), {" A\r\n B ", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseComicInfo(c.content, true).fields, c.expected);
    EXPECT_EQ(ParseComicInfo(c.content, false).fields, c.expected);
  }
}

TEST(ComicInfoTest, DescriptionText) {
  struct Case {
    const char* name;
    std::string content;
    std::string expected;
  } cases[] = {
      {"summary, then one line per simple element",
       Wrap("<Summary>The story.</Summary>\r\n<Series>X</Series>\r\n<Number>1</Number>"),
       "The story.\r\n\r\nSeries: X\r\nNumber: 1"},
      {"summary and notes", Wrap("<Summary>S</Summary><Notes>N</Notes><Series>X</Series>"),
       "S\r\n\r\nN\r\n\r\nSeries: X"},
      {"notes alone", Wrap("<Notes>N</Notes><Series>X</Series>"), "N\r\n\r\nSeries: X"},
      {"empty summary counts as no text", Wrap("<Summary></Summary><Notes>N</Notes>"), "N\r\n"},
      {"neither: the lines start with a line break", Wrap("<Series>X</Series>"), "\r\nSeries: X"},
      {"no tags at all", "just words", ""},
      {"summary alone", "<Summary>S</Summary>", "S\r\n"},
      {"empty element gives an empty value", Wrap("<Series></Series>"), "\r\nSeries: "},
      {"element with attribute gives no line", Wrap("<Title lang=\"en\">T</Title><Series>X</Series>"),
       "\r\nSeries: X"},
      {"mismatched closing tag", Wrap("<Series>X</Serie>"), ""},
      {"self-closing, declaration and comment give no line", "<?xml?><a/><!-- c --><Page Image=\"1\" />", ""},
      {"containing element gives no line, its children do", "<Pages><Page>1</Page><Page>2</Page></Pages>",
       "\r\nPage: 1\r\nPage: 2"},
      {"value undecoded, blanks kept", "<Title> A &amp; B\r\n</Title>", "\r\nTitle:  A &amp; B\r\n"},
      {"tags inside the summary are lines too", "<Summary>a <b>c</b></Summary>", "a <b>c</b>\r\n\r\nb: c"},
      {"element lines keep the case of the name", "<series>x</series>", "\r\nseries: x"},
      {"a name may hold a \"<\"", "<<a>x</<a>", "\r\n<a: x"},
      {"\"</\" never opens a line", "</a>x</a>", ""},
      {"unclosed name at the end", "<a>x</a><b", "\r\na: x"},
      {"\"<\" at the very end", "<a>x</a><", "\r\na: x"},
      {"empty name", "<>v</>", "\r\n: v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComicInfo info = ParseComicInfo(c.content, true);
    EXPECT_EQ(info.text, c.expected);
    EXPECT_EQ(info.text, testing::ReferenceParseComicInfo(c.content, true).text);
    EXPECT_EQ(ParseComicInfo(c.content, false).text, "");
  }
}

// Every content of up to seven characters over the markup's own alphabet,
// against the plain transcription of the rules.
TEST(ComicInfoTest, AgreesWithThePlainRulesOnEveryShortMarkup) {
  const std::string alphabet = "<>/ab";
  std::string content;
  std::size_t checked = 0;
  for (std::size_t length = 0; length <= 7; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= alphabet.size();
    for (std::size_t n = 0; n < combinations; ++n) {
      content.clear();
      for (std::size_t i = 0, v = n; i < length; ++i, v /= alphabet.size()) content += alphabet[v % alphabet.size()];
      const ComicInfo expected = testing::ReferenceParseComicInfo(content, true);
      const ComicInfo got = ParseComicInfo(content, true);
      if (got.text != expected.text) {
        ADD_FAILURE() << "content: " << content;
        return;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 97656u);  // 5^0 + ... + 5^7
}

TEST(ComicInfoTest, CapsTextAndFieldsWithoutCuttingACharacter) {
  // "é" is two bytes: a cap counted in bytes would keep half as many.
  std::string long_value;
  for (int i = 0; i < 20000; ++i) long_value += "\xC3\xA9";
  const ComicInfo info =
      ParseComicInfo("<Summary>" + long_value + "</Summary><Writer>" + long_value + "</Writer>", true);
  EXPECT_TRUE(info.text == long_value.substr(0, 2 * kMemberTextCap));
  EXPECT_TRUE(info.fields[kInfoAuthor] == long_value.substr(0, 2 * kMemberFieldCap));

  // The element lines are cut the same way once the text is full.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "<Series>abcd</Series>";
  const std::string text = ParseComicInfo(many, true).text;
  std::string expected = testing::ReferenceParseComicInfo(many, true).text;
  CapCharacters(expected, kMemberTextCap);
  EXPECT_EQ(text.size(), kMemberTextCap);
  EXPECT_TRUE(text == expected);
}

// Contents of 2 MB built so that a fresh search from each "<" would read
// the rest of the content: about 10^12 byte reads per case, half a minute
// even with vectorised searches and far longer byte by byte. The walk's
// searches only move forward (see ElementLines), so each byte is read a
// few times and these finish at once.
TEST(ComicInfoTest, HostileContentsAreReadInOnePass) {
  constexpr std::size_t kSize = 2 << 20;
  const std::size_t half = kSize / 2;
  struct Case {
    const char* name;
    std::string content;
    std::string text_start;
  } cases[] = {
      {"only \"<\"", std::string(kSize, '<'), ""},
      {"opening tags only", [] {
         std::string s;
         while (s.size() < kSize) s += "<a>";
         return s;
       }(), ""},
      {"a long name closed once", std::string(half, '<') + ">" + "</" + std::string(half - 1, '<') + ">",
       "\r\n" + std::string(100, '<')},
      {"no \">\" after the first \"<a\"", "<a" + std::string(kSize, 'x') + std::string(half, '<'), ""},
      {"unclosed summary", [] {
         std::string s;
         while (s.size() < kSize) s += "<Summary><Notes></Summar";
         return s;
       }(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComicInfo info = ParseComicInfo(c.content, true);
    EXPECT_TRUE(info.text.starts_with(c.text_start));
    EXPECT_LE(info.text.size(), kMemberTextCap);
  }
}

TEST(ComicInfoTest, ReadsTheBoundFile) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("comicinfo.xml"),
                      Wrap("<Summary>S</Summary><Writer>W</Writer><Year>2020</Year><Genre>G</Genre>"));
  CReadWriteFile file;
  ASSERT_TRUE(file.b_SetFile(dir.path(), "comicinfo.xml", true, false));
  std::string text = "stale";
  ContainerInfo fields = {"x", "y", "z"};
  ASSERT_TRUE(ReadComicInfo(file, text, fields, true));
  EXPECT_EQ(text, "S\r\n\r\nWriter: W\r\nYear: 2020\r\nGenre: G");
  EXPECT_EQ(fields, (ContainerInfo{"W", "2020", "G"}));

  ASSERT_TRUE(ReadComicInfo(file, text, fields, false));
  EXPECT_EQ(text, "");
  EXPECT_EQ(fields, (ContainerInfo{"W", "2020", "G"}));
}

TEST(ComicInfoTest, UnreadableFileAnswersFalseWithEmptyOutputs) {
  testing::TempDir dir;
  CReadWriteFile file;
  file.b_SetFile(dir.path(), "missing.xml", true, false);
  std::string text = "stale";
  ContainerInfo fields = {"x", "y", "z"};
  EXPECT_FALSE(ReadComicInfo(file, text, fields, true));
  EXPECT_EQ(text, "");
  EXPECT_EQ(fields, (ContainerInfo{"", "", ""}));
}

}  // namespace
}  // namespace folivant
