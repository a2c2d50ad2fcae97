// The recent documents, the bookmarks and the reading-position switches on
// the real main window, run through their menu items over comics made here
// and opened through the real engine.
#include "mainwindow/document_list_commands.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/remembered_lists.h"
#include "containers/container_kind.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;

class DocumentListCommandsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
    GetRememberedLists() = {};
  }
  void TearDown() override {
    GetRememberedLists() = {};
    RealOpeningTest::TearDown();
  }

  // A comic of `count` small pages in the documents folder.
  std::string Comic(const std::string& name, int count = 5) {
    const std::string path = docs.File(name);
    const testing::PageFiles files = testing::NumberedPages(
        count, [](int i) { return testing::PlainPngPage(40, 60, qRgb(5 * i, 100, 200 - 3 * i)); });
    EXPECT_TRUE(testing::MakeZip(path, files));
    return path;
  }

  // Chooses the item as the reader does (a check item's mark turns first).
  void Choose(const char* name, int index = -1) {
    QAction* item = index < 0 ? window->Item(name) : window->Item(name, index);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
    QApplication::processEvents();
  }

  // The last-page memory knows `path` at `page`.
  void Remember(const std::string& path, int page) {
    harness.store.ConfigLines[CfgRememberReadingPosition] = "1";
    const std::string key = FingerprintText(*GetFileFingerprint(path));
    ParsePositionLines(LineArray({key + " " + std::to_string(page)}, 0), GetRememberedLists());
  }

  std::vector<std::string> RecentCaptions() {
    std::vector<std::string> captions;
    for (int i = 0; i < 10; ++i) {
      QAction* item = window->Item("MenuReciente", i);
      if (item->isVisible()) captions.push_back(item->text().toStdString());
    }
    return captions;
  }

  std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }
};

TEST_F(DocumentListCommandsTest, RecentDocumentsListReopensAtTheRememberedPageAndKeepsAMissingEntry) {
  const std::string a = Comic("A.cbz");
  const std::string b = Comic("B.cbz");
  Open(a);
  Open(b);
  Open(a);
  EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"A.cbz", "B.cbz"}));
  EXPECT_EQ(harness.FileLines()[CfgRecentFile2], b) << "written at once";

  Remember(b, 4);
  Choose("MenuReciente", 1);
  EXPECT_EQ(pages.Tag(), b);
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"B.cbz", "A.cbz"}));

  std::filesystem::remove(a);
  ScopedMessageBoxAnswerer boxes;
  Choose("MenuReciente", 1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "\"" + a + "\"" + Text("FRMMSGBOX_NOTFOUND"));
  EXPECT_EQ(boxes.shown()[0].title, Text("ERROR"));
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(pages.Tag(), b) << "the comic on view stays";
  EXPECT_EQ(CurrentPage, 4);
  EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"B.cbz", "A.cbz"})) << "the entry stays";
}

TEST_F(DocumentListCommandsTest, ElevenOpensKeepTenAndClearingEmptiesTheMenu) {
  std::vector<std::string> comics;
  for (int i = 1; i <= 11; ++i) {
    comics.push_back(Comic("C" + std::to_string(i) + ".cbz", 1));
    Open(comics.back());
  }
  std::vector<std::string> expected;
  for (int i = 11; i >= 2; --i) expected.push_back("C" + std::to_string(i) + ".cbz");
  EXPECT_EQ(RecentCaptions(), expected);

  Choose("menuBorrarRecientes");
  EXPECT_EQ(RecentCaptions(), std::vector<std::string>{});
  EXPECT_FALSE(window->Item("menuBorrarRecientes")->isVisible());
  EXPECT_FALSE(window->Item("menuBarra1d")->isVisible());
  EXPECT_EQ(harness.FileLines()[CfgRecentFile1], "");
}

TEST_F(DocumentListCommandsTest, DoNotSaveRecentStoresNothingAndEitherWayEmptiesTheList) {
  const std::string a = Comic("A.cbz");
  const std::string b = Comic("B.cbz");
  Open(a);
  Choose("mnuDoNotSaveRecent");
  EXPECT_TRUE(window->Item("mnuDoNotSaveRecent")->isChecked());
  EXPECT_EQ(harness.store.ConfigLines[CfgDoNotSaveRecent], "1");
  EXPECT_EQ(RecentCaptions(), std::vector<std::string>{});
  EXPECT_FALSE(window->Item("menuBorrarRecientes")->isVisible());
  Open(b);
  EXPECT_EQ(RecentCaptions(), std::vector<std::string>{});
  EXPECT_EQ(harness.FileLines()[CfgRecentFile1], "");

  Choose("mnuDoNotSaveRecent");
  EXPECT_EQ(harness.store.ConfigLines[CfgDoNotSaveRecent], "0");
  Open(a);
  EXPECT_EQ(RecentCaptions(), std::vector<std::string>{"A.cbz"});
}

TEST_F(DocumentListCommandsTest, BookmarksAreSetAskedBeforeOverwritingAndOpenAtTheirStoredPage) {
  // Nothing marked yet: only the separator of the open-bookmark menu.
  for (int slot = 0; slot < 9; ++slot) EXPECT_FALSE(window->Item("menuGetBookmark", slot)->isVisible());
  EXPECT_FALSE(window->Item("menuBorrarBookmarks")->isVisible());

  const std::string issue = Comic("Issue 12.cbz", 50);
  const std::string other = Comic("Other.cbz");
  Open(issue, 45);
  {
    ScopedMessageBoxAnswerer boxes;
    Choose("MenuSetBookmark", 2);
    EXPECT_TRUE(boxes.shown().empty()) << "an empty slot takes the bookmark without a question";
  }
  EXPECT_EQ(window->Item("MenuSetBookmark", 2)->text().toStdString(), "3: Issue 12.cbz (45)");
  EXPECT_EQ(window->Item("menuGetBookmark", 2)->text().toStdString(), "3: Issue 12.cbz (45)");
  EXPECT_TRUE(window->Item("menuGetBookmark", 2)->isVisible());
  EXPECT_FALSE(window->Item("menuGetBookmark", 1)->isVisible());
  EXPECT_EQ(window->Item("MenuSetBookmark", 1)->text().toStdString(), "2: ");
  EXPECT_TRUE(window->Item("menuBorrarBookmarks")->isVisible());
  const ConfigLineArray file = harness.FileLines();
  EXPECT_EQ(file[CfgBookmarkPath1 + 2], issue);
  EXPECT_EQ(file[CfgBookmarkPage1 + 2], "45");

  // A used slot asks first; No leaves it.
  Open(issue, 10);
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    Choose("MenuSetBookmark", 2);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, Text("FRMMSGBOX_OVERWRITEBOOKMARK") + "Issue 12.cbz?");
    EXPECT_EQ(boxes.shown()[0].title, Text("FRMMSGBOX_OVERWRITEBOOKMARK") + "?");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(boxes.shown()[0].default_button, 1) << "No is the default";
  }
  EXPECT_EQ(harness.FileLines()[CfgBookmarkPage1 + 2], "45");

  // Another viewer's slot 4 survives this viewer's next bookmark.
  ConfigLineArray shared = harness.FileLines();
  shared[CfgBookmarkPath1 + 3] = other;
  shared[CfgBookmarkPage1 + 3] = "2";
  ASSERT_TRUE(WriteConfigLines(harness.settings, shared));
  Choose("MenuSetBookmark", 0);
  EXPECT_EQ(harness.FileLines()[CfgBookmarkPath1 + 3], other);
  EXPECT_EQ(window->Item("menuGetBookmark", 3)->text().toStdString(), "4: Other.cbz (2)");
  EXPECT_EQ(window->Item("menuGetBookmark", 0)->text().toStdString(), "1: Issue 12.cbz (10)");

  // Opened at the stored page, whatever the last-page memory says.
  Open(other);
  Remember(issue, 7);
  Choose("menuGetBookmark", 2);
  EXPECT_EQ(pages.Tag(), issue);
  EXPECT_EQ(CurrentPage, 45);
}

TEST_F(DocumentListCommandsTest, AMissingBookmarkSaysSoAndTheDeleteWindowShowsOnlyWithAUsedSlot) {
  CommandTable::Scope dialogs(window->Table());
  int deletes = 0;
  dialogs.Bind("DeleteBookmarkDialog", [&] { ++deletes; });
  Choose("menuBorrarBookmarks");
  EXPECT_EQ(deletes, 0);

  const std::string gone = docs.File("Gone.cbz");
  ConfigLineArray shared = harness.FileLines();
  shared[CfgBookmarkPath1 + 5] = gone;
  shared[CfgBookmarkPage1 + 5] = "3";
  ASSERT_TRUE(WriteConfigLines(harness.settings, shared));
  Choose("menuBorrarBookmarks");
  EXPECT_EQ(deletes, 1) << "another viewer's bookmark counts";
  EXPECT_EQ(window->Item("menuGetBookmark", 5)->text().toStdString(), "6: Gone.cbz (3)");

  ScopedMessageBoxAnswerer boxes;
  Choose("menuGetBookmark", 5);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, gone + Text("FRMMSGBOX_NOTFOUND"));
  EXPECT_EQ(boxes.shown()[0].title, Text("ERROR"));
  EXPECT_EQ(DocumentKind, kDocumentNone) << "nothing half-opened";
  EXPECT_EQ(harness.store.ConfigLines[CfgBookmarkPath1 + 5], gone);
}

TEST_F(DocumentListCommandsTest, ReadingPositionSwitchesStoreTheirLinesAndResumeOpensTheLastDocument) {
  for (const auto& [item, line] : {std::pair{"mnuGuardarPosicion", CfgRememberReadingPosition},
                                   std::pair{"mnuShowFileInfo", CfgShowFileInfo}}) {
    SCOPED_TRACE(item);
    const bool was = window->Item(item)->isChecked();
    Choose(item);
    EXPECT_EQ(harness.store.ConfigLines[line], was ? "0" : "1");
    EXPECT_TRUE(harness.store.ConfigLineChanged[line]);
    Choose(item);
    EXPECT_EQ(harness.store.ConfigLines[line], was ? "1" : "0");
  }

  const std::string last = Comic("Last.cbz", 12);
  harness.store.ConfigLines[CfgLastDocumentPath] = last;
  harness.store.ConfigLines[CfgLastDocumentPage] = "9";
  window->Item("mnuContinuarUltVisionado")->setChecked(false);
  Choose("mnuContinuarUltVisionado");
  EXPECT_EQ(harness.store.ConfigLines[CfgResumeLastDocument], "1");
  EXPECT_EQ(pages.Tag(), last);
  EXPECT_EQ(CurrentPage, 9);

  // Off closes nothing; on again with a document shown only stores the line.
  Choose("mnuContinuarUltVisionado");
  EXPECT_EQ(harness.store.ConfigLines[CfgResumeLastDocument], "0");
  EXPECT_EQ(pages.Tag(), last);
  const std::string other = Comic("Other.cbz");
  Open(other);
  Choose("mnuContinuarUltVisionado");
  EXPECT_EQ(pages.Tag(), other);
}

TEST_F(DocumentListCommandsTest, ResumeWithTheLastDocumentGoneOnlyStoresTheLine) {
  harness.store.ConfigLines[CfgLastDocumentPath] = docs.File("Gone.cbz");
  harness.store.ConfigLines[CfgLastDocumentPage] = "3";
  window->Item("mnuContinuarUltVisionado")->setChecked(false);
  ScopedMessageBoxAnswerer boxes;
  Choose("mnuContinuarUltVisionado");
  EXPECT_EQ(harness.store.ConfigLines[CfgResumeLastDocument], "1");
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(DocumentKind, kDocumentNone);
}

// A path handed over by a second launch that is gone by the time it is
// opened gives the opening's message; the comic on view stays as it was.
TEST_F(DocumentListCommandsTest, AHandedOverPathThatIsGoneLeavesTheComicOnView) {
  const std::string comic = Comic("Shown.cbz");
  Open(comic, 3);
  const std::vector<std::string> items = pages.Items();
  ScopedMessageBoxAnswerer boxes;
  engine->OpenDocument(docs.File("Gone.cbz"), false, true, kPictureQueued, 1, false);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, Text("FRMMSGBOX_FILECANNOTBEREAD") + ": " + docs.File("Gone.cbz"));
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(pages.Items(), items);
  EXPECT_EQ(CurrentPage, 3);
  EXPECT_EQ(DocumentKind, kDocumentContainer);
}

}  // namespace
}  // namespace folivant
