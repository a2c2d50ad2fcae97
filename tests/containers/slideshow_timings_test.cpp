#include "containers/slideshow_timings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/config_validation.h"
#include "app/value_helpers.h"
#include "containers/container_banners.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

constexpr double kPage1 = 5;  // the time page 1 has before the member is read

TEST(SlideshowTimingsTest, FlagAndTimes) {
  struct Case {
    const char* name;
    const char* separator;
    std::string text;
    bool loop;
    // Pages to check and their times; the last one given holds up to 9999.
    std::vector<std::pair<int, double>> times;
  } cases[] = {
      {"a word repeats the time before, short times are raised", ".", "\r\n0\r\n3\r\nword\r\n0.05\r\n", false,
       {{1, 3}, {2, 3}, {3, 0.1}, {4, 0.1}}},
      {"comma member under a comma locale", ",", "\r\n1\r\n2,5\r\n1,5\r\n", true, {{1, 2.5}, {2, 1.5}}},
      {"comma member under a point locale", ".", "\r\n1\r\n2,5\r\n1,5\r\n", true, {{1, 2.5}, {2, 1.5}}},
      {"point member under a comma locale", ",", "\r\n1\r\n2.5\r\n", true, {{1, 2.5}}},
      {"one separator only, no group separators", ".", "\r\n1\r\n2\r\n1,000.5\r\n1.5.5\r\n", true,
       {{1, 2}, {2, 2}, {3, 2}}},
      {"three lines are enough", ".", "\r\n0\r\n", false, {{1, kPage1}}},
      {"no final line end", ".", "\r\n0\r\n4", false, {{1, 4}}},
      {"line 0 is ignored", ".", "9\r\n0\r\n4", false, {{1, 4}}},
      {"a flag other than \"0\" wraps", ".", "\r\n1\r\n4", true, {{1, 4}}},
      {"\"00\" wraps", ".", "\r\n00\r\n4", true, {{1, 4}}},
      {"\" 0\" wraps", ".", "\r\n 0\r\n4", true, {{1, 4}}},
      {"an empty flag wraps", ".", "\r\n\r\n4", true, {{1, 4}}},
      {"blanks and sign as the number grammar allows", ".", "\r\n0\r\n 2.5 \r\n+3\r\n1e3\r\n", false,
       {{1, 2.5}, {2, 3}, {3, 3}}},
      {"zero and negative times are raised", ".", "\r\n0\r\n0\r\n-4\r\n0.1\r\n0.11", false,
       {{1, 0.1}, {2, 0.1}, {3, 0.1}, {4, 0.11}}},
      {"text before the banner is skipped", ".", "junk\r\n1\r\n" + PresentationBanner() + "\r\n0\r\n7\r\n", false,
       {{1, 7}}},
      {"only the first banner is skipped", ".",
       PresentationBanner() + "\r\n0\r\n7\r\n" + PresentationBanner() + "\r\n0\r\n8\r\n", false,
       {{1, 7}, {2, 7}, {8, 7}, {9, 0.1}, {10, 8}}},  // the second banner is lines 3 to 9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedDecimalSeparator locale(c.separator);
    const std::optional<SlideshowTimings> t = ParseSlideshowTimings(c.text, kPage1);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->loop_pages, c.loop);
    ASSERT_EQ(t->page_times.size(), static_cast<std::size_t>(kMaxPageTimes) + 1);
    EXPECT_EQ(t->page_times[0], 0);
    for (const auto& [page, seconds] : c.times) EXPECT_DOUBLE_EQ(t->page_times[page], seconds) << "page " << page;
    for (int page = c.times.back().first; page <= kMaxPageTimes; ++page) {
      ASSERT_DOUBLE_EQ(t->page_times[page], c.times.back().second) << "page " << page;
    }
  }
}

TEST(SlideshowTimingsTest, FewerThanThreeLinesChangeNothing) {
  const std::string texts[] = {
      "",
      "\r\n0",
      "0\r\n3",
      "\n0\n3\n4\n",                             // line feeds alone end no line
      "\r0\r3\r4\r",                             // nor carriage returns alone
      "\r\n0\r\n3\r\n" + PresentationBanner() + "0\r\n",  // what follows the banner counts
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseSlideshowTimings(text, kPage1).has_value());
  }
}

TEST(SlideshowTimingsTest, PageOneWithoutATimeKeepsItsOwn) {
  ScopedDecimalSeparator locale(".");
  // Even below the floor: the raise applies to times read from the member.
  const auto t = ParseSlideshowTimings("\r\n0\r\nnone\r\n2\r\n", 0.05);
  ASSERT_TRUE(t.has_value());
  EXPECT_DOUBLE_EQ(t->page_times[1], 0.05);
  EXPECT_DOUBLE_EQ(t->page_times[2], 2);
}

TEST(SlideshowTimingsTest, ReadsTimesUpToPage9999Only) {
  ScopedDecimalSeparator locale(".");
  std::string text = "\r\n0";
  for (int page = 1; page <= 20000; ++page) text += "\r\n" + std::to_string(page);
  const auto t = ParseSlideshowTimings(text, kPage1);
  ASSERT_TRUE(t.has_value());
  ASSERT_EQ(t->page_times.size(), 10000u);
  for (int page = 1; page <= kMaxPageTimes; ++page) ASSERT_EQ(t->page_times[page], page);
}

// 2 MB members: one line with no line end at all, and lines that each start
// like the banner. The banner search passes each byte a bounded number of
// times and only the first 10,001 lines are split off.
TEST(SlideshowTimingsTest, HostileMembersAreReadInOnePass) {
  EXPECT_FALSE(ParseSlideshowTimings(std::string(2 << 20, '\r'), kPage1).has_value());

  const std::string banner = PresentationBanner();
  std::string lines;
  while (lines.size() < (2u << 20)) lines += banner.substr(0, banner.size() - 3) + "\r\n";
  const auto t = ParseSlideshowTimings(lines, kPage1);
  ASSERT_TRUE(t.has_value());
  EXPECT_TRUE(t->loop_pages);
  EXPECT_EQ(t->page_times[kMaxPageTimes], kPage1);
}

TEST(SlideshowTimingsTest, ReadsTheBoundFileByItsLines) {
  ScopedDecimalSeparator locale(".");
  testing::TempDir dir;
  // A line ends at a carriage return for the file reader; the text it gives
  // has CR LF after every line.
  testing::WriteBytes(dir.File("ConfigPresentation.txt"), "\r0\r2.5\r\n4");
  CReadWriteFile file;
  ASSERT_TRUE(file.b_SetFile(dir.path(), "ConfigPresentation.txt", true, false));
  const auto t = ReadSlideshowTimings(file, kPage1);
  ASSERT_TRUE(t.has_value());
  EXPECT_FALSE(t->loop_pages);
  EXPECT_DOUBLE_EQ(t->page_times[1], 2.5);
  EXPECT_DOUBLE_EQ(t->page_times[2], 4);
  EXPECT_DOUBLE_EQ(t->page_times[3], 4);

  CReadWriteFile missing;
  missing.b_SetFile(dir.path(), "missing.txt", true, false);
  EXPECT_FALSE(ReadSlideshowTimings(missing, kPage1).has_value());

  // A lone line feed does not end a member's line: these are two lines only.
  testing::WriteBytes(dir.File("ConfigPresentation.txt"), "\n0\n2.5\n4\r\n");
  EXPECT_FALSE(ReadSlideshowTimings(file, kPage1).has_value());
}


TEST(SlideshowTimingsWriterTest, BannerFlagAndOneTimePerPage) {
  ScopedDecimalSeparator locale(".");
  std::vector<double> times(kMaxPageTimes + 1, 0.0);
  times[1] = 2;
  times[2] = 0.5;
  times[3] = 10;
  const std::string text = FormatSlideshowTimings(true, times, 3);
  EXPECT_EQ(text, PresentationBanner() + "\r\n1\r\n2\r\n0.5\r\n10\r\n");
  // Lines 1 and 7 are empty, line 8 the flag.
  EXPECT_EQ(text.substr(0, 2), "\r\n");

  const std::optional<SlideshowTimings> read = ParseSlideshowTimings(text, kPage1);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->loop_pages);
  EXPECT_DOUBLE_EQ(read->page_times[1], 2);
  EXPECT_DOUBLE_EQ(read->page_times[2], 0.5);
  EXPECT_DOUBLE_EQ(read->page_times[3], 10);
  EXPECT_DOUBLE_EQ(read->page_times[9999], 10) << "pages after the last time repeat it";

  EXPECT_EQ(FormatSlideshowTimings(false, times, 1), PresentationBanner() + "\r\n0\r\n2\r\n");
}

TEST(SlideshowTimingsWriterTest, TimesCrossLocalesBothWays) {
  std::vector<double> times(kMaxPageTimes + 1, 0.0);
  times[1] = 1.5;
  times[2] = 0.1;
  times[3] = 999;
  for (const char* written_with : {",", "."}) {
    std::string text;
    {
      ScopedDecimalSeparator locale(written_with);
      text = FormatSlideshowTimings(false, times, 3);
    }
    EXPECT_NE(text.find(std::string("1") + written_with + "5\r\n"), std::string::npos) << written_with;
    for (const char* read_with : {",", "."}) {
      SCOPED_TRACE(std::string("written with ") + written_with + ", read with " + read_with);
      ScopedDecimalSeparator locale(read_with);
      const std::optional<SlideshowTimings> read = ParseSlideshowTimings(text, kPage1);
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->page_times[1], 1.5);
      EXPECT_EQ(read->page_times[2], 0.1);
      EXPECT_EQ(read->page_times[3], 999);
    }
  }
}

TEST(SlideshowTimingsWriterTest, AtMostOneLinePerReadablePage) {
  ScopedDecimalSeparator locale(".");
  std::vector<double> times(kMaxPageTimes + 1, 3.0);
  const std::string text = FormatSlideshowTimings(false, times, kMaxPageTimes + 500);
  const std::string banner = PresentationBanner();
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n", banner.size()); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(2 + kMaxPageTimes));
}

}  // namespace
}  // namespace folivant
