// The real window opening and closing a comic whose file name holds a
// carriage return or a line feed (both legal on Linux). The configuration
// file keeps its 292 lines in their places: the document is not remembered
// (recent documents, document to resume), and the bookmarks, favourites,
// the new-version line and the last line stay where they were.
#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shared_document_lists.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

class UnstorableDocumentPathTest : public testing::RealOpeningTest {
 protected:
  // Fills every list of the file (and the store, as a start would have read
  // it) and the other lines the fault used to move.
  void FillLists() {
    ConfigLineArray lines = harness.FileLines();
    for (int i = 0; i < kRecentDocumentCount; ++i) lines[CfgRecentFile1 + i] = "/books/recent" + std::to_string(i) + ".cbz";
    for (int i = 0; i < kBookmarkCount; ++i) {
      lines[CfgBookmarkPath1 + i] = "/books/mark" + std::to_string(i) + ".cbz";
      lines[CfgBookmarkPage1 + i] = std::to_string(20 + i);
    }
    for (int i = 0; i < kFavouriteFolderCount; ++i) lines[CfgFavouriteFolder1 + i] = "/books/fav" + std::to_string(i);
    lines[CfgLastDocumentPath] = "/books/earlier.cbz";
    lines[CfgLastDocumentPage] = "7";
    ASSERT_TRUE(WriteConfigLines(harness.settings, lines));
    harness.store.ConfigLines = lines;
  }

  // Opens a three-page comic named `name` in the window, then closes the
  // window as the reader does; the file's lines from before and after.
  void OpenAndClose(const std::string& name) {
    FillLists();
    before_ = harness.FileLines();
    comic_ = docs.File(name);
    ASSERT_TRUE(testing::MakeZip(comic_, testing::NumberedPages(3, [](int) {
                                   return testing::PlainPngPage(8, 8, qRgb(0, 0, 255));
                                 })));
    ShowForReading();
    Open(comic_);
    ASSERT_EQ(pages.Tag(), comic_) << "the comic is on view";
    ASSERT_EQ(DocumentKind, kDocumentContainer);
    window->close();
    QApplication::processEvents();
    ASSERT_TRUE(window->IsUnloaded());
    raw_ = testing::ReadBytes(harness.path);
    after_ = harness.FileLines();
  }

  // The file is 292 lines, each ended by CR LF, with no other CR or LF.
  void ExpectTwoHundredNinetyTwoLines() const {
    std::size_t lines = 0;
    std::size_t pos = 0;
    while (pos < raw_.size()) {
      const std::size_t end = raw_.find("\r\n", pos);
      ASSERT_NE(end, std::string::npos) << "the last line ends with CR LF";
      const std::string line = raw_.substr(pos, end - pos);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line " << lines << " holds a line break";
      ++lines;
      pos = end + 2;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(kConfigLineCount));
  }

  std::string comic_;
  ConfigLineArray before_;
  ConfigLineArray after_;
  std::string raw_;
};

class LineBreakNameTest : public UnstorableDocumentPathTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LineBreakNameTest, TheComicIsNotRememberedAndNoLineMoves) {
  OpenAndClose(GetParam());
  ExpectTwoHundredNinetyTwoLines();
  for (int line = 0; line < kConfigLineCount; ++line) {
    EXPECT_EQ(after_[line].find("evil"), std::string::npos) << "line " << line;
  }
  for (int line = CfgRecentFile1; line <= CfgRecentFile10; ++line) EXPECT_EQ(after_[line], before_[line]) << line;
  for (int line = CfgBookmarkPath1; line <= CfgBookmarkPage9; ++line) EXPECT_EQ(after_[line], before_[line]) << line;
  for (int line = CfgFavouriteFolder1; line <= CfgFavouriteFolder9; ++line) {
    EXPECT_EQ(after_[line], before_[line]) << line;
  }
  EXPECT_EQ(after_[CfgLastDocumentPath], "/books/earlier.cbz");
  EXPECT_EQ(after_[CfgLastDocumentPage], "7");
  EXPECT_EQ(after_[CfgNewVersionNotices], before_[CfgNewVersionNotices]);
  EXPECT_EQ(after_[CfgReduceMarginsVariant], before_[CfgReduceMarginsVariant]) << "the last line stays";
  // The folder holds no line break: it is remembered as for any comic.
  EXPECT_EQ(after_[CfgLastContainerFolder], docs.path() + "/");
}

INSTANTIATE_TEST_SUITE_P(CrAndLf, LineBreakNameTest,
                         ::testing::Values(std::string("evil\rname.cbz"), std::string("evil\nname.cbz")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::string(info.param.find('\r') != std::string::npos ? "CR" : "LF");
                         });

// The same steps with a plain name do reach the stores: the comic heads the
// recent documents and is the document to resume.
TEST_F(UnstorableDocumentPathTest, APlainNameIsRemembered) {
  OpenAndClose("plain name.cbz");
  ExpectTwoHundredNinetyTwoLines();
  EXPECT_EQ(after_[CfgRecentFile1], comic_);
  EXPECT_EQ(after_[CfgRecentFile2], before_[CfgRecentFile1]);
  EXPECT_EQ(after_[CfgLastDocumentPath], comic_);
  EXPECT_EQ(after_[CfgLastDocumentPage], "1");
  for (int line = CfgBookmarkPath1; line <= CfgBookmarkPage9; ++line) EXPECT_EQ(after_[line], before_[line]) << line;
}

}  // namespace
}  // namespace folivant
