// A comic replaced, cut short or emptied on disk while it is open (a sync
// client or a finished download does this), read through the real main
// window, opening engine and back-ends: the reader is told once, and the
// comic is opened afresh at the page on view, or closed when it can no
// longer be read; the window still closes at the first request.
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/product.h"
#include "imaging/page_cache.h"
#include "imaging/viewing_state.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/rar5_writer.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::ScopedMessageBoxAnswerer;

constexpr int kPages = 30;

QRgb OldColour(int page) { return qRgb(200, page * 4, 0); }
QRgb NewColour(int page) { return qRgb(0, page * 4, 200); }

// Pages of one colour each, every page a size of its own, so that no entry
// of the replacement lies where the old directory places one.
testing::PageFiles ComicPages(int count, int width, const std::function<QRgb(int)>& colour) {
  return testing::NumberedPages(count, [&](int i) { return testing::PlainPngPage(width + i, 60, colour(i)); });
}

enum class Change { kReplaced, kTruncated, kEmptied };

struct ChangeCase {
  const char* what;
  const char* extension;
  Change change;
  // A replacement's page count, and the page shown once it is opened: the
  // page on view (29) where it has one, else its first page.
  int replacement_pages = 0;
  int page_after = 0;
};

class ChangedDocumentTest : public testing::RealOpeningTest, public ::testing::WithParamInterface<ChangeCase> {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
  }

  // The comic on view, made in the documents folder.
  std::string MakeComic(const std::string& extension) {
    const std::string path = docs.File("Comic." + extension);
    if (extension == "cbz") {
      EXPECT_TRUE(testing::MakeZip(path, ComicPages(kPages, 40, OldColour)));
    } else {
      std::vector<testing::Rar5Member> members;
      for (const auto& [name, bytes] : ComicPages(kPages, 40, OldColour))
        members.push_back(testing::Rar5Member::File(name, bytes));
      testing::WriteBytes(path, testing::WriteRar5Archive(members));
    }
    return path;
  }

  // Changes the file under the open comic as a sync client would: a new
  // file renamed over it, or the file itself cut short or emptied.
  void ChangeFile(const std::string& path, const ChangeCase& c) {
    const auto size = static_cast<off_t>(fs::file_size(path));
    switch (c.change) {
      case Change::kReplaced: {
        const std::string fresh = staging.File("fresh.cbz");
        ASSERT_TRUE(testing::MakeZip(fresh, ComicPages(c.replacement_pages, 70, NewColour)));
        ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
        break;
      }
      case Change::kTruncated:
        ASSERT_EQ(::truncate(path.c_str(), size / 2), 0);
        break;
      case Change::kEmptied:
        ASSERT_EQ(::truncate(path.c_str(), 0), 0);
        break;
    }
  }

  // The colour of page `number` as the page cache holds it for the view.
  static std::optional<QRgb> ShownColour(int number) {
    for (const PictureCache& slot : PageCache()) {
      if (slot.mPagNumber == number && !slot.mPictureData.isNull()) return slot.mPictureData.pixel(5, 5);
    }
    return std::nullopt;
  }

  // Lets the window run until `boxes` has seen a box and no page change
  // runs, then a while longer, so that any box coming later is seen too.
  static void SettleAfterBox(const ScopedMessageBoxAnswerer& boxes) {
    for (int round = 0; round < 1000 && (boxes.shown().empty() || GetViewerGlobals().PageChangeBusy); ++round)
      QTest::qWait(10);
    QTest::qWait(600);
  }
};

TEST_P(ChangedDocumentTest, OneMessageThenTheComicIsOpenedAgainOrClosed) {
  const ChangeCase& c = GetParam();
  const std::string comic = MakeComic(c.extension);
  {
    const ScopedMessageBoxAnswerer quiet;
    Open(comic);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    ASSERT_TRUE(quiet.shown().empty()) << quiet.shown().front().text;
  }
  ASSERT_EQ(CurrentPage, 1);
  ASSERT_EQ(pages.ListCount(), kPages);

  ChangeFile(comic, c);
  ScopedMessageBoxAnswerer boxes;
  // The reader goes to the end and back one page: pages the cache does not
  // hold are read from the changed file.
  QTest::keyClick(window, Qt::Key_End);
  QTest::keyClick(window, Qt::Key_PageUp);
  SettleAfterBox(boxes);

  ASSERT_EQ(boxes.shown().size(), 1u) << boxes.shown().back().text;
  const platform::MessageBoxRequest& box = boxes.shown().front();
  EXPECT_EQ(box.title, LanguageCatalogue().GetString("ERROR"));
  if (c.change == Change::kReplaced) {
    EXPECT_EQ(box.text, "Comic." + std::string(c.extension) + ": " +
                            LanguageCatalogue().GetString("MSGBOX_DOCUMENTCHANGED"));
    // Opened afresh, read from the new file.
    EXPECT_EQ(DocumentKind, kDocumentContainer);
    EXPECT_EQ(pages.Tag(), comic);
    ASSERT_EQ(pages.ListCount(), c.replacement_pages);
    const int page = CurrentPage;
    EXPECT_EQ(page, c.page_after);
    ASSERT_GE(page, 1);
    EXPECT_EQ(ShownColour(page), NewColour(page));
    const std::string name = pages.Items().at(static_cast<std::size_t>(page - 1));
    EXPECT_EQ(Caption(), "Comic.cbz \\ " + name + "  " + std::to_string(page) + "/" +
                             std::to_string(c.replacement_pages) + CaptionZoom());
    EXPECT_EQ(PageColour(*engine->Backends()[static_cast<std::size_t>(ContainerFormat::Zip)], page - 1),
              NewColour(page) & 0xFFFFFFu);
  } else {
    EXPECT_EQ(box.text, LanguageCatalogue().GetString("FRMMSGBOX_FILECANNOTBEREAD") + ": " + comic);
    // Closed: nothing on view, nothing to read.
    EXPECT_EQ(DocumentKind, kDocumentNone);
    EXPECT_EQ(pages.ListCount(), 0);
    EXPECT_EQ(CurrentPage, 0);
    EXPECT_EQ(Caption(), kProductTitle);
    EXPECT_FALSE(window->Item("MenuSiguiente")->isEnabled());
  }

  // The window closes at the first request.
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(window->IsUnloaded());
  EXPECT_EQ(boxes.shown().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedDocumentTest,
                         ::testing::Values(ChangeCase{"ZipReplaced", "cbz", Change::kReplaced, 40, 29},
                                           ChangeCase{"ZipReplacedShorter", "cbz", Change::kReplaced, 20, 1},
                                           ChangeCase{"ZipTruncated", "cbz", Change::kTruncated},
                                           ChangeCase{"ZipEmptied", "cbz", Change::kEmptied},
                                           ChangeCase{"RarEmptied", "cbr", Change::kEmptied}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.what; });

}  // namespace
}  // namespace folivant
