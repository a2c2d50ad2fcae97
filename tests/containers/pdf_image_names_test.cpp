#include "containers/backends/pdf_image_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;

TEST(PdfImageNames, ParsesPageAndImageOrGivesZeros) {
  struct Case {
    const char* name;
    int page;
    int image;
  };
  const Case cases[] = {
      {"book-7_1.jpg", 7, 1},         {"my-book-12_3.png", 12, 3},  {"a-b_c-4_10.jpeg", 4, 10},
      {"book-_1.jpg", 0, 0},          {"book-7_.jpg", 0, 0},        {"book7_1.jpg", 0, 0},
      {"book-7-1.jpg", 0, 0},         {"book-7_1", 0, 0},           {"book-x_1.jpg", 0, 0},
      {"book-40000_1.jpg", 0, 0},     {"book-32767_2.jpg", 32767, 2}, {"book001.jpg", 0, 0},
      {"a_b-1_2.jpg", 1, 2},
  };
  for (const Case& c : cases) {
    int page = -1;
    int image = -1;
    ParsePdfImageName(c.name, page, image);
    EXPECT_EQ(page, c.page) << c.name;
    EXPECT_EQ(image, c.image) << c.name;
  }
}

TEST(PdfImageNames, PadsBothNumbersOrKeepsTheName) {
  EXPECT_EQ(PadPdfImageName("book-7_1.jpg", 2, 1), "book-07_1.jpg");
  EXPECT_EQ(PadPdfImageName("my-book-7_1.jpg", 3, 2), "my-book-007_01.jpg");
  EXPECT_EQ(PadPdfImageName("book-123_1.jpg", 2, 1), "book-123_1.jpg");
  EXPECT_EQ(PadPdfImageName("book001.jpg", 4, 4), "book001.jpg");
  EXPECT_EQ(PdfNumberWidth(9), 1);
  EXPECT_EQ(PdfNumberWidth(10), 2);
  EXPECT_EQ(PdfNumberWidth(999), 3);
  EXPECT_EQ(PdfNumberWidth(1000), 4);
  EXPECT_EQ(PdfNumberWidth(32767), 4);
}

TEST(PdfImageNames, NormalizingPutsPagesInOrderAndDropsTheHtml) {
  TempDir dir;
  for (int page = 1; page <= 12; ++page) {
    for (int image = 1; image <= 3; ++image) {
      testing::WriteBytes(dir.File("doc-" + std::to_string(page) + "_" + std::to_string(image) + ".jpg"), "x");
    }
  }
  testing::WriteBytes(dir.File("doc.html"), "<html>");
  testing::WriteBytes(dir.File("doc-1.htm"), "<html>");
  testing::WriteBytes(dir.File("notes.txt"), "kept");
  int last_done = 0;
  int last_count = 0;
  int last_width = 0;
  ASSERT_TRUE(NormalizePdfImageNames(dir.path(), nullptr, [&](int done, int count, int page_width) {
    last_done = done;
    last_count = count;
    last_width = page_width;
  }));
  EXPECT_EQ(last_done, 36);
  EXPECT_EQ(last_count, 36);
  EXPECT_EQ(last_width, 2);
  const std::vector<std::string> names = ListPdfPageImages(dir.path());
  ASSERT_EQ(names.size(), 36u);
  EXPECT_EQ(names.front(), "doc-01_1.jpg");
  EXPECT_EQ(names[3], "doc-02_1.jpg");
  EXPECT_EQ(names[27], "doc-10_1.jpg");
  EXPECT_EQ(names.back(), "doc-12_3.jpg");
  EXPECT_FALSE(testing::Exists(dir.File("doc.html")));
  EXPECT_FALSE(testing::Exists(dir.File("doc-1.htm")));
  EXPECT_TRUE(testing::Exists(dir.File("notes.txt")));
}

TEST(PdfImageNames, AStopEndsTheRenamingAndKeepsTheHtml) {
  TempDir dir;
  for (int page = 1; page <= 10; ++page) testing::WriteBytes(dir.File("d-" + std::to_string(page) + "_1.png"), "x");
  testing::WriteBytes(dir.File("d.html"), "<html>");
  int asked = 0;
  EXPECT_FALSE(NormalizePdfImageNames(dir.path(), [&] { return ++asked > 3; }, nullptr));
  EXPECT_EQ(asked, 4);
  EXPECT_TRUE(testing::Exists(dir.File("d-01_1.png")));
  EXPECT_TRUE(testing::Exists(dir.File("d-4_1.png")));
  EXPECT_TRUE(testing::Exists(dir.File("d.html")));
}

TEST(PdfImageNames, ListsOnlyPictureFilesSorted) {
  TempDir dir;
  for (const char* name : {"b.JPG", "a.png", "c.tif", "d.gif", "e.bmp", "f.jpeg", "g.jpe", "h.txt", "i.html"}) {
    testing::WriteBytes(dir.File(name), "x");
  }
  std::filesystem::create_directory(dir.File("z.jpg"));
  std::filesystem::create_symlink(dir.File("a.png"), dir.File("y.png"));
  EXPECT_EQ(ListPdfPageImages(dir.path()),
            (std::vector<std::string>{"a.png", "b.JPG", "c.tif", "d.gif", "e.bmp", "f.jpeg", "g.jpe"}));
}

}  // namespace
}  // namespace folivant
