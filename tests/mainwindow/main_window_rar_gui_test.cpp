// CBR comics opened through the real main window, opening engine, RAR
// back-end, page loading and page cache: a solid comic opens to its first
// page and its pages come out right in any order, and pages with hostile
// names are shown without anything written outside the work folders.
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "imaging/page_cache.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using testing::Rar5Member;

class MainWindowRarTest : public testing::RealOpeningTest {
 protected:
  // A solid CBR in the documents folder holding `pages` (name, colour),
  // each a PNG of its own width; the page's width tells the pages apart.
  std::string MakeComic(const std::string& name, const std::vector<std::pair<std::string, QRgb>>& pages) {
    std::vector<Rar5Member> members;
    int width = 20;
    for (const auto& [page, colour] : pages) {
      members.push_back(Rar5Member::File(page, testing::PlainPngPage(width, 30, colour)));
      widths_[page] = width++;
    }
    testing::Rar5WriteOptions solid;
    solid.solid = true;
    const std::string archive = docs.File(name);
    testing::WriteBytes(archive, testing::WriteRar5Archive(members, solid));
    return archive;
  }

  // The size and middle colour of page `number` in its cache slot.
  std::optional<std::pair<int, QRgb>> ShownPage(int number) const {
    for (const PictureCache& slot : PageCache()) {
      if (slot.mPagNumber != number || slot.mPictureData.isNull()) continue;
      return std::make_pair(slot.mPictureData.width(), slot.mPictureData.pixel(5, 15));
    }
    return std::nullopt;
  }

  // Shows page `number` and checks that it is the entry listed at that place.
  void ExpectPageShown(int number, const std::map<std::string, QRgb>& colours) {
    SCOPED_TRACE("page " + std::to_string(number));
    if (CurrentPage != number) {
      ASSERT_TRUE(opening->Viewer().GoToPage(number));
    }
    const std::string entry = pages.Items().at(static_cast<std::size_t>(number - 1));
    EXPECT_EQ(ShownPage(number), std::make_pair(widths_.at(entry), colours.at(entry))) << entry;
  }

  std::map<std::string, int> widths_;
};

TEST_F(MainWindowRarTest, SolidComicOpensToItsFirstPageAndReadsInAnyOrder) {
  const std::map<std::string, QRgb> colours = {{"Tale/p1.png", qRgb(255, 0, 0)},
                                               {"Tale/p2.png", qRgb(0, 255, 0)},
                                               {"Tale/p3.png", qRgb(0, 0, 255)},
                                               {"Tale/p4.png", qRgb(255, 255, 0)}};
  const std::string comic = MakeComic("Tale 01.cbr", {colours.begin(), colours.end()});
  platform::ScopedMessageBoxAnswerer boxes;
  Open(comic);
  EXPECT_EQ(Caption(), "Tale 01.cbr \\ p1.png  1/4 (100%)");
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Tag(), comic);
  ASSERT_EQ(pages.Items().size(), 4u);
  ExpectPageShown(1, colours);
  for (int page : {3, 4, 2}) ExpectPageShown(page, colours);
  EXPECT_EQ(Caption(), "Tale 01.cbr \\ p2.png  2/4 (100%)");
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowRarTest, HostilePageNamesAreShownWithNothingWrittenOutsideTheWorkFolders) {
  // An absolute name aims beside the documents, where nothing may appear.
  const std::string absolute = staging.File("absolute.png");
  const std::map<std::string, QRgb> colours = {{"../../up.png", qRgb(255, 0, 0)},
                                               {"a/../../../up2.png", qRgb(0, 255, 0)},
                                               {absolute, qRgb(0, 0, 255)}};
  const std::string comic = MakeComic("Hostile.cbr", {colours.begin(), colours.end()});
  platform::ScopedMessageBoxAnswerer boxes;
  Open(comic);
  EXPECT_EQ(Caption(), "Hostile.cbr \\ up.png  1/3 (100%)");
  ASSERT_EQ(pages.Items().size(), 3u);
  for (int page : {1, 2, 3}) ExpectPageShown(page, colours);
  EXPECT_TRUE(boxes.shown().empty());

  // No file of those names anywhere: not beside the work folders, not in
  // the documents, not at the absolute name.
  EXPECT_TRUE(fs::is_empty(staging.path()));
  for (const std::string& root : {runtime.path(), docs.path(), fs::path(runtime.path()).parent_path().string()}) {
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
      // Only the test's own folders are walked below the shared temporary folder.
      if (root != runtime.path() && root != docs.path() && it.depth() == 0 && it->is_directory()) {
        it.disable_recursion_pending();
      }
      const std::string name = it->path().filename().string();
      EXPECT_TRUE(name != "up.png" && name != "up2.png" && name != "absolute.png") << it->path();
    }
  }
}

}  // namespace
}  // namespace folivant
