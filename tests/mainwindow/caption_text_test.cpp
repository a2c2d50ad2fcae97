#include "mainwindow/caption_text.h"

#include <gtest/gtest.h>

#include <string>

#include "app/value_helpers.h"

namespace folivant {
namespace {

std::string PageName(int page) { return "p" + std::string(page < 10 ? "0" : "") + std::to_string(page) + ".jpg"; }

// The whole caption text before fitting: name, pages part, zoom and date.
std::string Caption(const CaptionPageState& pages, const char* container, double zoom_w, double zoom_h,
                    const std::function<std::string(int)>& date = nullptr) {
  const CaptionNames names = ComposeCaptionNames(pages, container, PageName, date);
  return names.name + CaptionPagesPart(pages) + CaptionZoomPart(zoom_w, zoom_h) + names.date_part;
}

TEST(CaptionText, ComposesNamesNumbersAndZoom) {
  struct Case {
    const char* what;
    CaptionPageState pages;
    const char* container;
    double zoom_w, zoom_h;
    const char* expected;
  };
  const Case cases[] = {
      {"a pair in a container", {1, 2, 40, true, false, false}, "Comic.cbz", 0.85, 0.85,
       "Comic.cbz \\ p01.jpg-p02.jpg  1-2/40 (85%)"},
      {"manga order names the second page first", {3, 4, 40, true, true, false}, "Comic.cbz", 1, 1,
       "Comic.cbz \\ p04.jpg-p03.jpg  4-3/40 (100%)"},
      {"the lone last page of an odd count", {41, -1, 41, true, false, false}, "Comic.cbz", 1, 1,
       "Comic.cbz \\ p41.jpg  41/41 (100%)"},
      {"a second page beyond the count", {41, 42, 41, true, false, false}, "Comic.cbz", 1, 1,
       "Comic.cbz \\ p41.jpg  41/41 (100%)"},
      {"page 1 alone by the first-page line", {1, 2, 40, true, false, true}, "Comic.cbz", 1, 1,
       "Comic.cbz \\ p01.jpg  1/40 (100%)"},
      {"the first-page line leaves later pairs", {2, 3, 40, true, false, true}, "Comic.cbz", 1, 1,
       "Comic.cbz \\ p02.jpg-p03.jpg  2-3/40 (100%)"},
      {"double page off", {5, 6, 40, false, false, false}, "", 1, 1, "p05.jpg  5/40 (100%)"},
      {"width and height factors differ", {5, -1, 40, false, false, false}, "", 1.256, 0.905,
       "p05.jpg  5/40 (126% 90%)"},
      {"halves round to even", {5, -1, 40, false, false, false}, "", 0.125, 0.125, "p05.jpg  5/40 (12%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Caption(c.pages, c.container, c.zoom_w, c.zoom_h), c.expected);
  }
}

TEST(CaptionText, PdfNamesItselfForEveryPage) {
  const auto pdf_name = [](int) { return std::string("Book.pdf"); };
  for (int page : {1, 7, 40}) {
    EXPECT_EQ(ComposeCaptionNames({page, -1, 40, false, false, false}, "", pdf_name, nullptr).name, "Book.pdf");
  }
}

TEST(CaptionText, LoosePictureDatesFollowThePageOrder) {
  const auto date = [](int page) { return "d" + std::to_string(page); };
  EXPECT_EQ(ComposeCaptionNames({3, 4, 9, true, false, false}, "", PageName, date).date_part, "    d3 / d4");
  EXPECT_EQ(ComposeCaptionNames({3, 4, 9, true, true, false}, "", PageName, date).date_part, "    d4 / d3");
  EXPECT_EQ(ComposeCaptionNames({3, -1, 9, true, false, false}, "", PageName, date).date_part, "    d3");
  // Dates switched off: no date part.
  EXPECT_EQ(ComposeCaptionNames({3, 4, 9, true, false, false}, "", PageName, nullptr).date_part, "");
}

TEST(CaptionText, PictureDatesInTheUsersShortDate) {
  ScopedUserDateFormat format(std::string("%d/%m/%Y"));
  EXPECT_EQ(FormatCaptionDate(std::string("2012:05:17 14:03:09\0\0", 21)), "17/05/2012 14:03");
  EXPECT_EQ(FormatCaptionDate("17/05/2012 14:03:09"), "17/05/2012 14:03");
  EXPECT_EQ(FormatCaptionDate(""), "");
  // Not a date: split, colons of the first piece as dashes, two pieces kept.
  EXPECT_EQ(FormatCaptionDate("some:thing  odd:one here"), "some-thing odd:one");
}

TEST(PageBadge, NumbersPaddedToTheCountsDigits) {
  struct Case {
    int page, second, count;
    bool double_page, manga;
    const char* expected;
  };
  const Case cases[] = {
      {7, -1, 9, false, false, " 7/9 "},
      {7, -1, 150, false, false, " 007/150 "},
      {1234, -1, 1500, false, false, " 1234/1500 "},
      {7, -1, 99, false, false, " 07/99 "},
      {7, 8, 150, true, false, " 007-008/150 "},
      {7, 8, 150, true, true, " 008-007/150 "},
      {7, 8, 150, false, false, " 007/150 "},   // double page off
      {150, 151, 150, true, false, " 150/150 "},  // the last page has no pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageBadgeText(c.page, c.second, c.count, c.double_page, c.manga), c.expected);
  }
}

}  // namespace
}  // namespace folivant
