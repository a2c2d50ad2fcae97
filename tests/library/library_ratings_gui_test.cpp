// The library's rating commands through the library window: the rating box,
// the chart, import, export and deleting all ratings.
#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/ratings_store.h"
#include "library/frm_ranking_stats.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/file_dialog/save_dialog.h"
#include "tests/library/library_tools_fixture.h"
#include "tests/support/held_command.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using testing::ReadBytes;
using testing::WriteBytes;

// Adds the ratings file to the library fixture. A line is the container's fingerprint text, a
// star, the rating and CR LF, as in 150*4, so tests can write the file by hand and compare it byte
// for byte.
class LibraryRatingsTest : public testing::LibraryToolsTest {
 protected:
  std::string StorePath() const { return data_.File(kRatingsStoreFileName); }
  std::string StoreLine(const std::string& path, int rating) const {
    return FingerprintText(Key(path)) + "*" + std::to_string(rating) + "\r\n";
  }
};

TEST_F(LibraryRatingsTest, TheRatingBoxStoresTheSelectedResultsRatingAndRenewsItsRow) {
  const std::string a = Container("a.cbz", 10);
  const std::string b = Container("b.cbz", 20);
  AddResult(a, 0);
  AddResult(b, 3);
  WriteBytes(StorePath(), "0*0\r\n" + StoreLine(b, 3));
  auto dialog = Open();
  Select(*dialog, a);
  EXPECT_EQ(dialog->cmbRating->currentIndex(), 0);
  // Changing the box runs the whole path: the store gets the rating, the record in LibraryResults
  // follows and the row is renewed with the new glyph. The box's index is the rating itself, 6 for
  // 6.
  dialog->cmbRating->setCurrentIndex(6);
  EXPECT_EQ(GetRatingsStore().GetRating(Key(a)), 6);
  EXPECT_EQ(state_.LibraryResults[0].Rating, 6);
  EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(6, false) + "a.cbz");
  // The other container's rating, stored before, stays.
  EXPECT_NE(ReadBytes(StorePath()).find(StoreLine(b, 3)), std::string::npos);

  // The same rating again writes nothing.
  const std::string before = ReadBytes(StorePath());
  // The stray line goes into the file without the program's knowledge. A command that wrote the
  // file again from its ratings would lose the line, so finding it afterwards shows that an equal
  // rating stops before any write.
  WriteBytes(StorePath(), before + "junk\r\n");
  dialog->mnuChangeRating1_Click(6);
  EXPECT_EQ(ReadBytes(StorePath()), before + "junk\r\n");

  // A context-menu item stores its rating and the box follows.
  dialog->mnuChangeRating1[7]->trigger();
  EXPECT_EQ(GetRatingsStore().GetRating(Key(a)), 7);
  EXPECT_EQ(dialog->cmbRating->currentIndex(), 7);
  EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(7, false) + "a.cbz");

  // The list's digit keys run the same items: "1" is rating 3.
  dialog->listVisible->setFocus();
  QTest::keyClick(dialog->listVisible, Qt::Key_1);
  EXPECT_EQ(GetRatingsStore().GetRating(Key(a)), 3);
  EXPECT_EQ(dialog->cmbRating->currentIndex(), 3);
  EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(3, false) + "a.cbz");
}

TEST_F(LibraryRatingsTest, ARatingThatCannotBeStoredIsReportedAndTheRowAndBoxKeepTheStoredOne) {
  const std::string a = Container("a.cbz", 10);
  AddResult(a, 4);
  WriteBytes(StorePath(), "0*0\r\n" + StoreLine(a, 4));
  auto dialog = Open();
  Select(*dialog, a);
  ScopedMessageBoxAnswerer boxes;
  {
    // The fault hits just the rename that concerns the ratings file; other file operations get 0
    // and go through. Failing at that step leaves the old file whole, which the last check
    // compares.
    const platform::ScopedFsFault fault([path = StorePath()](platform::FsOp op, const std::string& p) {
      return op == platform::FsOp::Rename && p == path ? EIO : 0;
    });
    // The box already stands at 7 when storing fails, so the program has to set it back to 4. That
    // must not count as a new choice: one message is expected, not a second one for the step back.
    dialog->cmbRating->setCurrentIndex(7);
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Error setting rating");
  EXPECT_EQ(state_.LibraryResults[0].Rating, 4);
  EXPECT_EQ(dialog->cmbRating->currentIndex(), 4);
  EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(4, false) + "a.cbz");
  EXPECT_EQ(ReadBytes(StorePath()), "0*0\r\n" + StoreLine(a, 4));
}

TEST_F(LibraryRatingsTest, TheChartShowsTheCountsPercentsAndBarsOfTheList) {
  // Counts 10, 0, 2, 5, 3, 0 for "Finished" to "Excellent", among results
  // that are not counted.
  const std::array<int, 6> counts = {10, 0, 2, 5, 3, 0};
  int n = 0;
  for (int k = 0; k < 6; ++k) {
    for (int i = 0; i < counts[k]; ++i, ++n) {
      // k + 2 maps the six counted classes to ratings 2 to 7. Paths and keys are made up from n,
      // which keeps them distinct; no file is made for them.
      state_.AppendResult("/c/" + std::to_string(n) + ".cbz", n + 1, static_cast<std::int16_t>(k + 2));
    }
  }
  state_.AppendResult("/c/unread.cbz", 1000, 0);
  state_.AppendResult("/c/started.cbz", 1001, 1);
  auto dialog = Open();
  std::array<int, 6> heights{};
  std::array<std::string, 6> percents;
  std::array<std::string, 6> shown_counts;
  // Set up before the click, since the chart has to be read while it is shown. The values are
  // copied out, so the checks after the click do not need the window.
  testing::WhenShown("frmRankingStats", [&](QWidget* w) {
    auto* chart = static_cast<frmRankingStats*>(w);
    for (int k = 0; k < 6; ++k) {
      heights[k] = chart->Bars()[k].height;
      percents[k] = chart->Label5[k]->text().toStdString();
      shown_counts[k] = chart->Label6[k]->text().toStdString();
    }
    QTest::keyClick(chart, Qt::Key_Return);
  });
  QTest::mouseClick(dialog->cmdRatingStats, Qt::LeftButton);
  EXPECT_EQ(heights, (std::array<int, 6>{1606, 0, 329, 813, 484, 0}));
  // The percents are shares of the 20 counted results, not of the 22 in the list: 10 of 20 is 50%,
  // while 10 of 22 would show 45%. The bar heights follow the shares only roughly, with 1606 for a
  // half and 813 for a quarter.
  EXPECT_EQ(percents, (std::array<std::string, 6>{"50%", "0%", "10%", "25%", "15%", "0%"}));
  EXPECT_EQ(shown_counts, (std::array<std::string, 6>{"10", "0", "2", "5", "3", "0"}));
}

TEST_F(LibraryRatingsTest, ImportCountsOnlyValidKeysUpdatesTheListAndAlwaysReports) {
  const std::string a = Container("a.cbz", 10);
  const std::string b = Container("b.cbz", 20);
  AddResult(a, 0);
  AddResult(b, 0);
  WriteBytes(StorePath(), "0*0\r\n");
  const std::string exported = tree_.File("in.flr");
  // Both containers are offered two ratings, a 9 then 5 and b 3 then 6, and each ends with the
  // later one. The message below says 3 for these seven lines; the leading 0*0 is among those left
  // out, as the second import shows by counting 0 for a file that holds nothing else.
  WriteBytes(exported, "0*0\r\n-5*3\r\n" + StoreLine(a, 9) + StoreLine(a, 5) + StoreLine(b, 3) + StoreLine(b, 6) +
                           "12.5*4\r\n");
  auto dialog = Open();
  // b is selected so that the rating box has something to follow: after the import it has to show
  // b's new 6 without another click.
  Select(*dialog, b);
  platform::ScopedOpenFileDialogAnswerer files({exported});
  ScopedMessageBoxAnswerer boxes;
  dialog->cmdImport->trigger();
  ASSERT_EQ(files.shown().size(), 1u);
  EXPECT_EQ(files.shown()[0].title, "Import ratings from file");
  EXPECT_EQ(files.shown()[0].filter_pattern, "*.flr");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "3 ratings imported");
  EXPECT_EQ(boxes.shown()[0].title, "Import ratings from file");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::None);
  EXPECT_EQ(GetRatingsStore().GetRating(Key(a)), 5);
  EXPECT_EQ(GetRatingsStore().GetRating(Key(b)), 6);
  EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(5, false) + "a.cbz");
  EXPECT_EQ(RowOf(*dialog, b), RatingGlyph(6, false) + "b.cbz");
  EXPECT_EQ(dialog->cmbRating->currentIndex(), 6);
  // The sentinel stays the store's first line.
  EXPECT_EQ(ReadBytes(StorePath()).substr(0, 5), "0*0\r\n");

  // A file with nothing to take says so too, and writes nothing.
  WriteBytes(exported, "0*0\r\n");
  const std::string before = ReadBytes(StorePath());
  dialog->cmdImport->trigger();
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, "0 ratings imported");
  EXPECT_EQ(ReadBytes(StorePath()), before);
}

// A file that cannot be read as lines (none there, a folder, a named pipe,
// which must not hold the import) is an error: the store and its file stay.
TEST_F(LibraryRatingsTest, AFailedImportSaysErrorAndChangesNothing) {
  const std::string a = Container("a.cbz", 10);
  AddResult(a, 4);
  const std::string stored = "0*0\r\n" + StoreLine(a, 4);
  WriteBytes(StorePath(), stored);
  const std::string folder = tree_.File("folder.flr");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string fifo = tree_.File("pipe.flr");
  // With no process writing to it, an ordinary blocking open of the pipe for reading would wait
  // without end, and the import with it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto dialog = Open();
  Select(*dialog, a);
  // The program's store as this library window knows it.
  GetRatingsStore().LoadRatings(data_.path());
  for (const std::string& chosen : {tree_.File("missing.flr"), folder, fifo}) {
    SCOPED_TRACE(chosen);
    platform::ScopedOpenFileDialogAnswerer files({chosen});
    ScopedMessageBoxAnswerer boxes;
    dialog->cmdImport->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Error");
    EXPECT_EQ(boxes.shown()[0].title, "Import ratings from file");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ReadBytes(StorePath()), stored);
    EXPECT_EQ(GetRatingsStore().GetRating(Key(a)), 4);
    EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(4, false) + "a.cbz");
    EXPECT_EQ(dialog->cmbRating->currentIndex(), 4);
  }
}

TEST_F(LibraryRatingsTest, ExportCopiesTheStoreAddingFlrAndAsksBeforeReplacingAFile) {
  WriteBytes(StorePath(), "0*0\r\n150*4\r\n");
  auto dialog = Open();
  struct Case {
    std::string chosen;
    std::string written;
  };
  // A name without .flr gets it added, after a trailing space is dropped: "ratings.txt " becomes
  // ratings.txt.flr. An ending that differs just in case, as in mine.FLR, is kept. The three
  // targets do not exist yet, so no question is asked.
  for (const Case& c : {Case{tree_.File("ratings"), tree_.File("ratings.flr")},
                        Case{tree_.File("ratings.txt "), tree_.File("ratings.txt.flr")},
                        Case{tree_.File("mine.FLR"), tree_.File("mine.FLR")}}) {
    platform::ScopedSaveFileDialogAnswerer save({{c.chosen, 1}});
    ScopedMessageBoxAnswerer boxes;
    dialog->cmdExport->trigger();
    ASSERT_EQ(save.shown().size(), 1u);
    EXPECT_EQ(save.shown()[0].title, "Export ratings to file");
    ASSERT_EQ(save.shown()[0].filters.size(), 1u);
    EXPECT_EQ(save.shown()[0].filters[0].second, "*.flr");
    EXPECT_TRUE(boxes.shown().empty()) << c.chosen;
    EXPECT_EQ(ReadBytes(c.written), "0*0\r\n150*4\r\n") << c.chosen;
  }
  // Over an existing file only after the overwrite question: No keeps the
  // file, Yes replaces it.
  const std::string existing = tree_.File("ratings.flr");
  // The first case above left its export at this path. Other contents here and a changed rating in
  // the store make it visible which of the two the file holds after No and after Yes.
  WriteBytes(existing, "old\r\n");
  WriteBytes(StorePath(), "0*0\r\n150*5\r\n");
  // The dialog answers "ratings" while the question names ratings.flr: the ending has to be added
  // before the check for an existing file, as otherwise ratings.flr would be replaced unasked.
  platform::ScopedSaveFileDialogAnswerer save({{tree_.File("ratings"), 1}});
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    dialog->cmdExport->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Overwrite this file?");
    EXPECT_EQ(boxes.shown()[0].text, "Overwrite this file?\n" + existing);
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(boxes.shown()[0].default_button, 1) << "No is the default";
    EXPECT_EQ(ReadBytes(existing), "old\r\n");
  }
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  dialog->cmdExport->trigger();
  EXPECT_EQ(boxes.shown().size(), 1u) << "the question, and no error";
  EXPECT_EQ(ReadBytes(existing), "0*0\r\n150*5\r\n");
}

// A link to a folder at the chosen name is an existing file: after the
// question the link itself is replaced, and nothing lands in the folder.
TEST_F(LibraryRatingsTest, ExportOverALinkToAFolderReplacesTheLink) {
  WriteBytes(StorePath(), "0*0\r\n150*4\r\n");
  const std::string folder = tree_.File("elsewhere");
  const std::string link = tree_.File("linked.flr");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
  auto dialog = Open();
  platform::ScopedSaveFileDialogAnswerer save({{link, 1}});
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  dialog->cmdExport->trigger();
  ASSERT_EQ(boxes.shown().size(), 1u) << "the question, and no error";
  EXPECT_EQ(boxes.shown()[0].title, "Overwrite this file?");
  struct stat st {};
  // lstat does not follow links, so a regular file here means that the name itself was replaced
  // and is not a link to some other file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadBytes(link), "0*0\r\n150*4\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The export's target lies on a mount that does not answer: the window
// answers with the busy pointer meanwhile, and the file is written right
// after the mount answers (the test's file system takes no writes: the
// write is refused and said). Escape gives the export up: nothing is
// written or said, then or later.
TEST_F(LibraryRatingsTest, ExportToAMountThatDoesNotAnswerHoldsNoWindow) {
  WriteBytes(StorePath(), "0*0\r\n150*4\r\n");
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "given up" : "released");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/out");
    const std::string target = mount.Slow() + "/out/ratings.flr";
    auto dialog = Open();
    platform::ScopedSaveFileDialogAnswerer save({{target, 1}});
    ScopedMessageBoxAnswerer boxes({MsgResult::Ok, MsgResult::Ok});
    // The dialog is opened before the mount is held, so that the command alone meets the silent
    // mount and the measured delay is the export's.
    mount.Hold();
    const testing::HeldCommand held =
        testing::RunWhileHeld(mount, dialog.get(), escape, [&] { dialog->cmdExport->trigger(); });
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(held.longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(held.while_held, Qt::WaitCursor);
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(dialog->isVisible());
    if (escape) {
      // Escape ended the command while its question to the mount was still open. The mount is
      // released only after that, to see what the late answer does.
      EXPECT_GT(mount.Waiting(), 0) << "Escape waited for the mount";
      mount.Release();
      ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
      // The mount has answered, but the result may still be on its way to the window; the extra
      // 100 ms give a late message or file the time to show up.
      QTest::qWait(100);
      EXPECT_FALSE(std::filesystem::exists(target));
      EXPECT_TRUE(boxes.shown().empty());
    } else {
      // A refused write brings two messages, a critical one and then one under the export's own
      // title, which is why two answers were prepared.
      ASSERT_EQ(boxes.shown().size(), 2u) << "the write was tried and refused";
      EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
      EXPECT_EQ(boxes.shown()[1].title, "Export ratings to file");
    }
  }
}

TEST_F(LibraryRatingsTest, ClearingEmptiesTheStoreAndShowsEveryRowNotSeen) {
  const std::string a = Container("a.cbz", 10);
  const std::string b = Container("b.cbz", 20);
  AddResult(a, 5);
  AddResult(b, 2);
  WriteBytes(StorePath(), "0*0\r\n" + StoreLine(a, 5) + StoreLine(b, 2));
  auto dialog = Open();
  Select(*dialog, a);
  {
    // No keeps everything.
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    dialog->cmdClearRatings->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to delete all ratings?");
    EXPECT_EQ(boxes.shown()[0].title, "Delete ratings");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(5, false) + "a.cbz");
  }
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  dialog->cmdClearRatings->trigger();
  // Clearing leaves a file of no bytes: the leading 0*0 line goes too. After that, a key without a
  // line reads as rating 0.
  EXPECT_EQ(ReadBytes(StorePath()), "");
  EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(0, false) + "a.cbz");
  EXPECT_EQ(RowOf(*dialog, b), RatingGlyph(0, false) + "b.cbz");
  EXPECT_EQ(dialog->cmbRating->currentIndex(), 0);
  EXPECT_EQ(GetRatingsStore().GetRating(Key(a)), 0);
}

TEST_F(LibraryRatingsTest, ClearingThatCannotEmptyTheFileSaysSoAndKeepsTheRatingsShown) {
  const std::string a = Container("a.cbz", 10);
  AddResult(a, 5);
  WriteBytes(StorePath(), "0*0\r\n" + StoreLine(a, 5));
  auto dialog = Open();
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes, MsgResult::Ok});
  {
    // Emptying the file goes through a rename as well, so the same fault as for a single rating
    // makes it fail and the old file stays whole.
    const platform::ScopedFsFault fault([path = StorePath()](platform::FsOp op, const std::string& p) {
      return op == platform::FsOp::Rename && p == path ? EIO : 0;
    });
    dialog->cmdClearRatings->trigger();
  }
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].icon, MsgIcon::Exclamation);
  EXPECT_EQ(ReadBytes(StorePath()), "0*0\r\n" + StoreLine(a, 5));
  EXPECT_EQ(RowOf(*dialog, a), RatingGlyph(5, false) + "a.cbz");
  // List and file must agree: as the file kept its 5, the record and the row keep it too, although
  // the question was answered Yes.
  EXPECT_EQ(state_.LibraryResults[0].Rating, 5);
}

}  // namespace
}  // namespace folivant
