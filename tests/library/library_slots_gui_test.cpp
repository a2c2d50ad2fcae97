// The library's bookmark and favourite-folder menus and the windows that
// clear slots, through the library window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "app/config_writer.h"
#include "library/frm_delete_slots.h"
#include "platform/answering/not_answering.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "tests/library/library_tools_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/mount_at_bound.h"
#include "tests/support/interface_latency.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;

// Gives each test a settings file of its own, with two places a slot can live: store_.ConfigLines,
// the lines held in memory, and the file behind host_.settings_file. A test fills one or both
// before Open(), drives the menus, then compares captions, file lines and host_ counters. Filling
// only the file stands for a change this viewer has not yet read; filling only memory shows that a
// menu works from the lines held there.
class LibrarySlotsTest : public testing::LibraryToolsTest {
 protected:
  void SetUp() override {
    LibraryToolsTest::SetUp();
    config_ = data_.File("folivant.cfg");
    ASSERT_TRUE(host_.settings_file.b_SetPath(config_, false, true));
    // Blank lines go into the file first, so that the helpers below have a full set to read and an
    // untouched slot reads back as "".
    ASSERT_TRUE(WriteConfigLines(host_.settings_file, ConfigLineArray{}));
  }
  // Another viewer's change: the slot line written into the file only.
  void WriteFileLine(int line, const std::string& value) {
    // All lines are read, one is replaced and all are written back, so slots set earlier in a test
    // survive. An ASSERT here ends only this helper, not the test that called it.
    ConfigLineArray lines;
    ASSERT_TRUE(ReadConfigLines(host_.settings_file, lines));
    lines[static_cast<std::size_t>(line)] = value;
    ASSERT_TRUE(WriteConfigLines(host_.settings_file, lines));
  }
  // Reads the file afresh on each call, so it can be polled inside qWaitFor. It uses EXPECT
  // because a gtest ASSERT needs a function returning void.
  std::string FileLine(int line) {
    ConfigLineArray lines;
    EXPECT_TRUE(ReadConfigLines(host_.settings_file, lines));
    return lines[static_cast<std::size_t>(line)];
  }
  // Collects the captions of the visible items in slot order. Hidden slots are skipped, so a
  // position in the result is not a slot number; the number at the front of the caption tells
  // which slot it is.
  std::vector<std::string> Shown(const std::array<QAction*, 9>& items) const {
    std::vector<std::string> shown;
    for (const QAction* item : items) {
      if (item->isVisible()) shown.push_back(item->text().toStdString());
    }
    return shown;
  }
  std::string Folder(const std::string& name) {
    const std::string path = tree_.File(name);
    std::filesystem::create_directories(path);
    return path;
  }
  // Expected messages are built from the catalogue by key, so the tests do not depend on the
  // wording of the texts.
  std::string Text(const char* key) const { return LanguageCatalogue().GetString(key); }

  std::string config_;
};

// Index 3 is the slot captioned "4: ". The set is triggered twice with the same folder: answered
// No, it must leave memory, file and write count alone; answered Yes, it must write exactly once.
TEST_F(LibrarySlotsTest, SettingAFavouriteOverAUsedSlotAsksWithNoAsTheDefault) {
  const std::string comics = Folder("Comics");
  const std::string old = Folder("Old");
  // Memory and file agree on the used slot. The trailing separator matters to the question's text,
  // which must still name the last folder, "Old?", and not an empty name.
  store_.ConfigLines[CfgFavouriteFolder1 + 3] = old + "/";
  WriteFileLine(CfgFavouriteFolder1 + 3, old + "/");
  auto dialog = Open();
  dialog->optNoGlobal_Click();
  dialog->txtPath->setText(QString::fromStdString(comics));
  {
    // The block ends this answerer before the one that says Yes is made below, and limits the
    // recorded boxes to the first attempt.
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    dialog->mnuSetFavorites[3]->trigger();
    // The folder is checked on a worker, so the question may come after trigger() has returned;
    // the wait runs the event loop until it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 5000));
    ASSERT_EQ(boxes.shown().size(), 1u);
    const platform::MessageBoxRequest& asked = boxes.shown()[0];
    EXPECT_EQ(asked.text, Text("FRMMSGBOX_OVERWRITEFAVORITE") + "Old?");
    EXPECT_EQ(asked.title, Text("FRMMSGBOX_OVERWRITEFAVORITE") + "?");
    EXPECT_EQ(asked.icon, MsgIcon::Question);
    EXPECT_EQ(asked.buttons, platform::MsgButtons::YesNo);
    // Buttons are counted from zero: Yes is 0, No is 1.
    EXPECT_EQ(asked.default_button, 1) << "No is the default";
  }
  EXPECT_EQ(store_.ConfigLines[CfgFavouriteFolder1 + 3], old + "/");
  EXPECT_EQ(FileLine(CfgFavouriteFolder1 + 3), old + "/");
  // The direct write by WriteFileLine above is not counted here, so zero means that the window
  // itself wrote nothing.
  EXPECT_EQ(host_.writes, 0);

  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  dialog->mnuSetFavorites[3]->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host_.writes == 1; }, 5000));
  EXPECT_EQ(FileLine(CfgFavouriteFolder1 + 3), comics);
  // One completed set must update both menus: the get menu shows the slot, while the set menu also
  // gives unused slots a bare number, such as "1: ".
  EXPECT_EQ(Shown(dialog->mnuGetFavorites), (std::vector<std::string>{"4: " + comics}));
  EXPECT_EQ(dialog->mnuSetFavorites[3]->text().toStdString(), "4: " + comics);
  EXPECT_EQ(dialog->mnuSetFavorites[0]->text().toStdString(), "1: ");
  EXPECT_TRUE(dialog->mnuGetFavoritesClean->isVisible());
  EXPECT_EQ(host_.writes, 1);
}

// Both directions are tried with the same missing folder: storing it into slot 1, then searching
// in it from slot 3. Each must give one message and change nothing.
TEST_F(LibrarySlotsTest, AFolderThatDoesNotExistIsNeitherStoredNorSearched) {
  auto dialog = Open();
  dialog->optNoGlobal_Click();
  const std::string gone = tree_.File("Gone");
  dialog->txtPath->setText(QString::fromStdString(gone));
  ScopedMessageBoxAnswerer boxes;
  dialog->mnuSetFavorites[0]->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 5000));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "\"" + gone + "\"" + Text("FRMMSGBOX_NOTFOUND"));
  EXPECT_EQ(boxes.shown()[0].title, Text("ERROR"));
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(FileLine(CfgFavouriteFolder1), "");

  // The line is changed after the window was opened, so the message naming this folder shows that
  // the item uses the line as it stands at the click, not as it stood when the menu was built.
  store_.ConfigLines[CfgFavouriteFolder1 + 2] = gone;
  dialog->mnuGetFavorites[2]->trigger();
  // The same answerer is still recording, so the second message is the one that brings the count
  // from 1 to 2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown().size() >= 2; }, 5000));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, "\"" + gone + "\"" + Text("FRMMSGBOX_NOTFOUND"));
  EXPECT_FALSE(dialog->SearchRunning());
  // A failed search does not empty the slot; the folder may be back later.
  EXPECT_EQ(store_.ConfigLines[CfgFavouriteFolder1 + 2], gone);
}

// The long folder has 141 characters, the separator and 140 letters. Its caption keeps the first
// 128 and adds "..", after the "9: " prefix. For "/", dropping the trailing separator would leave
// nothing, so it stays.
TEST_F(LibrarySlotsTest, CaptionsKeepARootAndDropOtherTrailingSeparatorsAndShortenLongFolders) {
  const std::string long_folder = "/" + std::string(140, 'x');
  // Only memory is filled here and the file stays blank, so the captions at opening must come from
  // store_.ConfigLines.
  store_.ConfigLines[CfgFavouriteFolder1] = "/";
  store_.ConfigLines[CfgFavouriteFolder1 + 1] = "/media/comics/";
  store_.ConfigLines[CfgFavouriteFolder1 + 8] = long_folder;
  auto dialog = Open();
  EXPECT_EQ(Shown(dialog->mnuGetFavorites),
            (std::vector<std::string>{"1: /", "2: /media/comics", "9: " + long_folder.substr(0, 128) + ".."}));
  // The stored lines are as they were.
  EXPECT_EQ(store_.ConfigLines[CfgFavouriteFolder1], "/");
  EXPECT_EQ(store_.ConfigLines[CfgFavouriteFolder1 + 1], "/media/comics/");
}

TEST_F(LibrarySlotsTest, ChoosingAFavouriteSearchesThatFolderAtOnce) {
  const std::string comics = Folder("Comics");
  testing::WriteZipLike(comics + "/a.cbz");
  store_.ConfigLines[CfgFavouriteFolder1 + 1] = comics;
  auto dialog = Open();
  // Starting from the other option keeps the wait below from passing before the favourite has
  // acted.
  dialog->optLocal_Click();
  dialog->mnuGetFavorites[1]->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->optNoGlobal->isChecked(); }, 5000));
  EXPECT_EQ(dialog->txtPath->text().toStdString(), comics);
  // A folder with a single file may be searched through before this line is reached, so a finished
  // search counts as well as a running one.
  EXPECT_TRUE(dialog->SearchRunning() || state_.LibraryResultsLoaded);
  // The search needs the event loop to get on, so events are processed until it ends; the deadline
  // keeps a stuck search from blocking the test run.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (dialog->SearchRunning() && std::chrono::steady_clock::now() < end) QApplication::processEvents();
  ASSERT_EQ(state_.LibraryResults.size(), 1u);
  EXPECT_EQ(state_.LibraryResults[0].Path, comics + "/a.cbz");
}

#ifdef FOLIVANT_READING_MEMORY_PEER
// Slot 3 is used in memory and file, slot 5 is stored by another process, and slot 1 is free. The
// refused set on slot 3 must not bring slot 5 into the menu; the completed set on slot 1 must.
TEST_F(LibrarySlotsTest, AnotherViewersFavouriteShowsAfterACompletedSetAndNotAfterARefusedOne) {
  const std::string mine = Folder("Mine");
  const std::string theirs = Folder("Theirs");
  const std::string used = Folder("Used");
  store_.ConfigLines[CfgFavouriteFolder1 + 2] = used;
  WriteFileLine(CfgFavouriteFolder1 + 2, used);
  auto dialog = Open();
  dialog->optNoGlobal_Click();
  dialog->txtPath->setText(QString::fromStdString(mine));

  // The other viewer, a process of its own, stores favourite 5.
  const auto peer = [&](const std::string& folder) {
    QProcess other;
    // The "4" is an index from zero, so it means favourite 5, the line checked at
    // CfgFavouriteFolder1 + 4. Being another process, it changes the file and cannot touch store_.
    other.start(FOLIVANT_READING_MEMORY_PEER, {"favourite", QString::fromStdString(config_), "4",
                                                QString::fromStdString(folder)});
    ASSERT_TRUE(other.waitForFinished(20000));
    ASSERT_EQ(other.exitCode(), 0);
  };
  peer(theirs);
  {
    // A refused set leaves the menu as it was.
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    dialog->mnuSetFavorites[2]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 5000));
    EXPECT_EQ(Shown(dialog->mnuGetFavorites), (std::vector<std::string>{"3: " + used}));
  }
  ScopedMessageBoxAnswerer boxes;
  // Slot 1 is empty, so no question is asked and the answerer needs no prepared answer.
  dialog->mnuSetFavorites[0]->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host_.writes == 1; }, 5000));
  EXPECT_TRUE(boxes.shown().empty());
  // "5: " appears although this window never set it: the completed set took up the file's other
  // lines along with its own. Writing back only the lines held in memory would have lost the
  // peer's favourite.
  EXPECT_EQ(Shown(dialog->mnuGetFavorites), (std::vector<std::string>{"1: " + mine, "3: " + used, "5: " + theirs}));
  // Both viewers' favourites are in the file.
  EXPECT_EQ(FileLine(CfgFavouriteFolder1), mine);
  EXPECT_EQ(FileLine(CfgFavouriteFolder1 + 4), theirs);
}
#endif

TEST_F(LibrarySlotsTest, ClearingFavouritesListsTheUsedSlotsAndEmptiesTheTickedOnes) {
  const std::string a = Folder("A");
  const std::string b = Folder("B");
  store_.ConfigLines[CfgFavouriteFolder1 + 1] = a;
  WriteFileLine(CfgFavouriteFolder1 + 1, a);
  auto dialog = Open();
  EXPECT_EQ(Shown(dialog->mnuGetFavorites), (std::vector<std::string>{"2: " + a}));
  // Another viewer's favourite, set since: the clearing re-reads it.
  WriteFileLine(CfgFavouriteFolder1 + 6, b);
  std::vector<std::string> boxes;
  // The handler is registered before the trigger because the clearing window is modal: trigger()
  // returns only once the handler has closed it.
  testing::WhenShown("frmDeleteFavorite", [&](QWidget* w) {
    auto* clearing = static_cast<frmDeleteSlots*>(w);
    // Each caption is recorded with its Tag, the slot number counted from 1. Boxes exist for used
    // slots only, so box 0 is slot 2 and box 1 is slot 7.
    for (QCheckBox* box : clearing->Check1) boxes.push_back(box->text().toStdString() + "|" +
                                                            box->property("Tag").toString().toStdString());
    EXPECT_FALSE(clearing->cmdAceptar->isEnabled());
    // This ticks the second box listed, which is slot 7, not slot 2. The explicit point near the
    // left edge is used because QTest would otherwise click the widget's centre, which may lie
    // outside the area where a check box reacts.
    QTest::mouseClick(clearing->Check1[1], Qt::LeftButton, {}, QPoint(4, 6));
    EXPECT_TRUE(clearing->cmdAceptar->isEnabled());
    QTest::mouseClick(clearing->cmdAceptar, Qt::LeftButton);
  });
  dialog->mnuGetFavoritesClean->trigger();
  EXPECT_EQ(boxes, (std::vector<std::string>{"2: " + a + "|2", "7: " + b + "|7"}));
  // Slot 2 was listed but not ticked, so it keeps its folder; only slot 7 is emptied.
  EXPECT_EQ(FileLine(CfgFavouriteFolder1 + 1), a);
  EXPECT_EQ(FileLine(CfgFavouriteFolder1 + 6), "");
  EXPECT_EQ(Shown(dialog->mnuGetFavorites), (std::vector<std::string>{"2: " + a}));
}

TEST_F(LibrarySlotsTest, NoUsedFavouriteShowsNoClearingWindow) {
  auto dialog = Open();
  bool shown = false;
  testing::WhenShown("frmDeleteFavorite", [&](QWidget* w) {
    shown = true;
    // Should the window come after all, it is cancelled, so that the test fails on the flag
    // instead of hanging in a modal window.
    static_cast<frmDeleteSlots*>(w)->cmdCancelar_Click();
  });
  // The clearing window is modal: had it come, the item's slot would have
  // returned only once it was answered.
  dialog->mnuGetFavoritesClean->trigger();
  EXPECT_FALSE(shown);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(window->objectName() == "frmDeleteFavorite" && window->isVisible());
  }
}

// The captions come from host_.bookmark_items, while the path and page to open come from the
// configuration lines. The caption alone is not enough to open anything.
TEST_F(LibrarySlotsTest, BookmarksCopyTheMainWindowsItemsAndOpenAtTheStoredPage) {
  const std::string comic = Container("issue.cbz", 30);
  host_.bookmark_items.assign(9, {"", false});
  host_.bookmark_items[1] = {"2: issue.cbz (12)", true};
  store_.ConfigLines[CfgBookmarkPath1 + 1] = comic;
  store_.ConfigLines[CfgBookmarkPage1 + 1] = "12";
  auto dialog = Open();
  EXPECT_EQ(Shown(dialog->menuGetBookmark), (std::vector<std::string>{"2: issue.cbz (12)"}));
  EXPECT_TRUE(dialog->menuGetBookmarkClean->isVisible());

  // A bookmark whose document is gone says so and stays.
  const std::string gone = tree_.File("gone.cbz");
  // Slot 5 is filled only after opening, so its item has to look the path up when triggered. The
  // message gives the path without the quotes that the favourites' message has.
  store_.ConfigLines[CfgBookmarkPath1 + 4] = gone;
  {
    ScopedMessageBoxAnswerer boxes;
    dialog->menuGetBookmark[4]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 5000));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, gone + Text("FRMMSGBOX_NOTFOUND"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(host_.opened.empty());
  }
  dialog->menuGetBookmark[1]->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host_.opened.empty(); }, 5000));
  // The page is stored as the text "12" and reaches the host as the number 12.
  EXPECT_EQ(host_.opened, (std::vector<std::pair<std::string, int>>{{comic, 12}}));
  EXPECT_FALSE(dialog->isVisible()) << "the library closes";
  EXPECT_EQ(dialog->OpenFileSearched(), "");
}

// Searching in a favourite, setting one and opening a bookmark, each on a
// mount that does not answer: the window answers while the path is asked
// about on a worker, and the command goes on once the mount answers.
TEST_F(LibrarySlotsTest, SlotsOnAMountThatDoesNotAnswerHoldNoWindow) {
  // Where the mount cannot be set up, the test is skipped with the reason rather than failed.
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/comics/a.cbz", "PK");
  const std::string folder = mount.Slow() + "/comics";
  const std::string comic = folder + "/a.cbz";
  store_.ConfigLines[CfgFavouriteFolder1] = folder;
  store_.ConfigLines[CfgBookmarkPath1] = comic;
  store_.ConfigLines[CfgBookmarkPage1] = "7";
  host_.bookmark_items.assign(9, {"", false});
  host_.bookmark_items[0] = {"1: a.cbz (7)", true};
  // One command to try: act starts it, and done tells whether its effect has been seen. done must
  // be false while the mount is held and become true after its release.
  struct Road {
    const char* name;
    std::function<void(frmSearchCb&)> act;
    std::function<bool(frmSearchCb&)> done;
  };
  const Road roads[] = {
      {"search in a favourite", [](frmSearchCb& dialog) { dialog.mnuGetFavorites[0]->trigger(); },
       [&](frmSearchCb& dialog) {
         return dialog.optNoGlobal->isChecked() && dialog.txtPath->text().toStdString() == folder;
       }},
      {"set a favourite",
       [&](frmSearchCb& dialog) {
         dialog.optNoGlobal_Click();
         dialog.txtPath->setText(QString::fromStdString(folder));
         dialog.mnuSetFavorites[1]->trigger();
       },
       [&](frmSearchCb&) { return FileLine(CfgFavouriteFolder1 + 1) == folder; }},
      {"open a bookmark", [](frmSearchCb& dialog) { dialog.menuGetBookmark[0]->trigger(); },
       [&](frmSearchCb&) { return host_.opened == std::vector<std::pair<std::string, int>>{{comic, 7}}; }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    auto dialog = Open();
    // Puts the window on the other option, so that the first road's done cannot be true before its
    // command has acted.
    dialog->optLocal_Click();
    ScopedMessageBoxAnswerer boxes;
    // The mount is held only after the window has opened, so opening it is not part of what is
    // measured.
    mount.Hold();
    road.act(*dialog);
    testing::InterfaceLatency latency;
    // Waits until a question is really hanging on the mount. Without this, the latency check could
    // pass simply because nothing had been asked yet.
    EXPECT_TRUE(mount.WaitForWaiting(1)) << "the path was not asked about on a worker";
    // Keeps the event loop running for a while with the question still hanging, so that a blocked
    // interface thread would show up in the longest latency.
    QTest::qWait(200);
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
    EXPECT_FALSE(road.done(*dialog)) << "done before the mount answered";
    mount.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return road.done(*dialog); }, 10000));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    // Searching in the favourite leaves a search under way. It is stopped and waited for, so that
    // it does not run on into the next road.
    if (dialog->SearchRunning()) dialog->cmdStop_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->SearchRunning(); }, 10000));
  }
}

// A favourite set and, at once, a bookmark picked, each asked about on a
// worker: the bookmark's question does not supersede the favourite's, so
// both act. The bookmark's mount is held until the favourite is set, since
// the bookmark's open closes the library.
TEST_F(LibrarySlotsTest, AFavouriteSetAndABookmarkPickedAtOnceBothAct) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/a.cbz", "PK");
  const std::string comic = mount.Slow() + "/a.cbz";
  // This folder lies outside the held mount, so the favourite can be checked and stored while the
  // bookmark's question still hangs.
  const std::string comics = Folder("Comics");
  store_.ConfigLines[CfgBookmarkPath1] = comic;
  store_.ConfigLines[CfgBookmarkPage1] = "7";
  host_.bookmark_items.assign(9, {"", false});
  host_.bookmark_items[0] = {"1: a.cbz (7)", true};
  auto dialog = Open();
  dialog->optNoGlobal_Click();
  dialog->txtPath->setText(QString::fromStdString(comics));
  ScopedMessageBoxAnswerer boxes;
  mount.Hold();
  dialog->mnuSetFavorites[0]->trigger();
  dialog->menuGetBookmark[0]->trigger();
  ASSERT_TRUE(mount.WaitForWaiting(1));
  // Checked before Release(), so the favourite is shown to be set without waiting for the
  // bookmark's answer.
  EXPECT_TRUE(QTest::qWaitFor([&] { return FileLine(CfgFavouriteFolder1) == comics; }, 5000))
      << "the favourite was not set";
  mount.Release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !host_.opened.empty(); }, 5000)) << "the bookmark did not open";
  EXPECT_EQ(host_.opened, (std::vector<std::pair<std::string, int>>{{comic, 7}}));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// A slot whose mount the program has stopped asking (too many questions
// hang there) says that its mount does not answer, and does nothing else;
// its path is never asked on the interface thread instead.
TEST_F(LibrarySlotsTest, ASlotWhoseMountIsNoLongerAskedSaysItDoesNotAnswer) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/comics");
  const std::string folder = mount.Slow() + "/comics";
  store_.ConfigLines[CfgFavouriteFolder1] = folder;
  auto dialog = Open();
  dialog->optLocal_Click();
  // Made after Open(), so the window opens while the mount can still be asked. The object stays
  // alive to the end of the test, past all the checks below.
  const testing::MountAtBound bound(mount);
  ASSERT_TRUE(bound.Reached());
  ScopedMessageBoxAnswerer boxes;
  dialog->mnuGetFavorites[0]->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 5000)) << "nothing was said";
  EXPECT_EQ(boxes.shown()[0].text, platform::NotAnsweringText(folder, ETIMEDOUT));
  EXPECT_EQ(boxes.shown().size(), 1u);
  // A search in a favourite switches to optNoGlobal, so optLocal still being checked shows that
  // none was started.
  EXPECT_TRUE(dialog->optLocal->isChecked()) << "the favourite was searched";
  EXPECT_FALSE(dialog->SearchRunning());
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// Slot 3 has path and page in the file. Clearing it must empty the path and leave the page "33"
// where it is, in a single write.
TEST_F(LibrarySlotsTest, ClearingBookmarksEmptiesThePathLineOnly) {
  WriteFileLine(CfgBookmarkPath1 + 2, "/c/three.cbz");
  WriteFileLine(CfgBookmarkPage1 + 2, "33");
  host_.bookmark_items.assign(9, {"", false});
  host_.bookmark_items[2] = {"3: three.cbz (33)", true};
  auto dialog = Open();
  testing::WhenShown("frmDeleteBookmark", [&](QWidget* w) {
    auto* clearing = static_cast<frmDeleteSlots*>(w);
    ASSERT_EQ(clearing->Check1.size(), 1u);
    // Box 0 is the only box, though it stands for slot 3: boxes are numbered by their place in the
    // list, not by slot.
    QTest::mouseClick(clearing->Check1[0], Qt::LeftButton, {}, QPoint(4, 6));
    QTest::mouseClick(clearing->cmdAceptar, Qt::LeftButton);
  });
  dialog->menuGetBookmarkClean->trigger();
  EXPECT_EQ(FileLine(CfgBookmarkPath1 + 2), "");
  EXPECT_EQ(FileLine(CfgBookmarkPage1 + 2), "33");
  EXPECT_EQ(host_.writes, 1);
  EXPECT_EQ(host_.bookmark_refreshes, 2);
}

// The step between boxes is 306 twips, which is 1.2 times a box height of 255. With two boxes, the
// second top is 240 + 306 = 546, the buttons move down to 720 + 306 = 1026 and the height grows to
// 1155 + 306 = 1461.
TEST(DeleteSlotsWindowTest, EachBoxStandsOneAndAFifthBoxHeightsBelowTheOneBeforeAndTheWindowGrows) {
  DeleteSlotsParts parts;
  parts.kind = SlotKind::Bookmarks;
  parts.items.assign(9, {"", false});
  parts.items[1] = {"2: b.cbz (4)", true};
  parts.items[6] = {"7: g.cbz (9)", true};
  std::vector<int> cleared;
  // The callback writes to a local by reference, so cleared is declared before the window and
  // outlives it.
  parts.clear = [&](const std::vector<int>& chosen) { cleared = chosen; };
  frmDeleteSlots window(parts);
  ASSERT_EQ(window.Check1.size(), 2u);
  EXPECT_EQ(window.objectName().toStdString(), "frmDeleteBookmark");
  EXPECT_EQ(window.BoxTopTwips(0), 240);
  EXPECT_EQ(window.BoxTopTwips(1), 240 + 306);
  EXPECT_EQ(window.FormHeightTwips(), 1155 + 306);
  EXPECT_EQ(window.ButtonTopTwips(), 720 + 306);
  EXPECT_EQ(window.cmdCancelar->y(), window.cmdAceptar->y());
  EXPECT_GT(window.Check1[1]->y(), window.Check1[0]->y());
  EXPECT_FALSE(window.cmdAceptar->isEnabled());
  window.show();
  // Three clicks in a row tick, untick and tick again the same box; the accept button must follow
  // each change, and the odd count leaves the box ticked for the final click.
  QTest::mouseClick(window.Check1[1], Qt::LeftButton, {}, QPoint(4, 6));
  EXPECT_TRUE(window.cmdAceptar->isEnabled());
  QTest::mouseClick(window.Check1[1], Qt::LeftButton, {}, QPoint(4, 6));
  EXPECT_FALSE(window.cmdAceptar->isEnabled());
  QTest::mouseClick(window.Check1[1], Qt::LeftButton, {}, QPoint(4, 6));
  QTest::mouseClick(window.cmdAceptar, Qt::LeftButton);
  // The result is the slot number 7, counted from 1. It is neither the box's place in the window,
  // 1, nor its index in parts.items, 6.
  EXPECT_EQ(cleared, (std::vector<int>{7}));
}

}  // namespace
}  // namespace folivant
