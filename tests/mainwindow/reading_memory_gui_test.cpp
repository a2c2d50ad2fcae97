// The reading memory on the real main window: a 20-page comic made here,
// opened through the real engine and left through the real commands, with
// the real fingerprint and the real files in a data folder of the test. The
// end-of-reading dialog is answered through its own controls.
#include "mainwindow/reading_memory.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/ratings_store.h"
#include "containers/container_kind.h"
#include "mainwindow/frm_ask_rating.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;

std::optional<std::string> RealFingerprint(const std::string& path) {
  const std::optional<double> key = GetFileFingerprint(path);
  if (!key) return std::nullopt;
  return FingerprintText(*key);
}

class ReadingMemoryTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgRememberReadingPosition] = "1";
    harness.store.ConfigLines[CfgAskRating] = "0";
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Saga 01.cbz");
    const testing::PageFiles files = testing::NumberedPages(
        20, [&](int i) { return testing::PlainPngPage(60, 80, qRgb(10 * i, 120, 200 - 5 * i)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
    other = docs.File("Other.cbz");
    ASSERT_TRUE(testing::MakeZip(other, {{"a.png", testing::PlainPngPage(60, 80, qRgb(1, 2, 3))}}));

    ReadingMemoryParts parts;
    parts.pages = &pages;
    parts.state = ProgramViewingState();
    parts.state.store = &harness.store;
    parts.data_folder = [this] { return data.path(); };
    parts.lists = &lists;
    parts.ratings = &ratings;
    parts.fingerprint = RealFingerprint;
    memory = std::make_unique<ReadingMemory>(parts);
    memory->SetWindow(window);
    harness.services.save_remembered_page = [this] { memory->SaveRememberedPage(); };
    harness.services.update_automatic_rating = [this] { memory->UpdateAutomaticRating(); };
    harness.services.document_opened = [this] { memory->DocumentOpened(); };
  }

  void TearDown() override {
    harness.services.save_remembered_page = nullptr;
    harness.services.update_automatic_rating = nullptr;
    harness.services.document_opened = nullptr;
    RealOpeningTest::TearDown();
  }

  void Trigger(const char* item) {
    window->Item(item)->trigger();
    QApplication::processEvents();
  }

  void GoTo(int page) {
    opening->Viewer().GoToPage(page, 0, true, false, false, false, false, false, false);
    QApplication::processEvents();
  }

  // The stored rating of `path` as a fresh viewer reads it.
  std::int16_t StoredRating(const std::string& path) {
    RatingsStore fresh;
    fresh.LoadRatings(data.path());
    return fresh.GetRating(*GetFileFingerprint(path));
  }

  int RememberedPageOf(const std::string& path) {
    // A page left before its container's fingerprint came is written when
    // it comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !memory->Asking(); }, 5000));
    return RememberedPage(path, harness.store.ConfigLines, lists, RealFingerprint);
  }

  // Answers the next rating dialog with `answer`, once it is the active
  // modal window.
  void AnswerRatingDialog(std::function<void(frmAskRating&)> answer) {
    answerer = std::make_unique<QTimer>();
    answerer->setInterval(5);
    QObject::connect(answerer.get(), &QTimer::timeout, [this, answer = std::move(answer)] {
      auto* dialog = qobject_cast<frmAskRating*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      answerer->stop();
      ++dialogs;
      dialog_owner = dialog->parentWidget();
      drops_while_asking = window->acceptDrops();
      answer(*dialog);
    });
    answerer->start();
  }

  testing::TempDir data;
  RememberedLists lists;
  RatingsStore ratings;
  std::unique_ptr<ReadingMemory> memory;
  std::string comic;
  std::string other;
  std::unique_ptr<QTimer> answerer;
  int dialogs = 0;
  QWidget* dialog_owner = nullptr;
  bool drops_while_asking = true;
};

TEST_F(ReadingMemoryTest, ARenamedContainerKeepsItsPageAndRating) {
  Open(comic);
  GoTo(7);
  ASSERT_EQ(CurrentPage, 7);
  Open(other);  // leaving the comic at page 7
  EXPECT_EQ(StoredRating(comic), kRatingStarted);
  EXPECT_EQ(RememberedPageOf(comic), 7);

  const std::string renamed = docs.File("Saga, first part.CBZ");
  std::filesystem::rename(comic, renamed);
  EXPECT_EQ(RememberedPageOf(renamed), 7);
  EXPECT_EQ(StoredRating(renamed), kRatingStarted);

  // The same bytes under a plain archive name are never remembered.
  const std::string plain = docs.File("Saga.zip");
  std::filesystem::copy_file(renamed, plain);
  EXPECT_EQ(RememberedPageOf(plain), 1);
}

TEST_F(ReadingMemoryTest, NextAtTheEndFinishesOnceAndForgetsThePage) {
  Open(comic);
  GoTo(12);
  Open(other);
  ASSERT_EQ(RememberedPageOf(comic), 12);

  Open(comic, 12);
  GoTo(20);
  Trigger("MenuSiguiente");  // at the end of the comic
  EXPECT_EQ(StoredRating(comic), kRatingFinished);
  EXPECT_EQ(RememberedPageOf(comic), 1) << "read to the end: it opens at its start again";

  // Another viewer marks it meanwhile; leaving does not run the end step again.
  ASSERT_TRUE(RatingsStore().SetFileRating(data.path(), kRatingStarted, comic, false, RealFingerprint));
  Open(other);
  EXPECT_EQ(StoredRating(comic), kRatingStarted);
}

TEST_F(ReadingMemoryTest, TheDialogAsksOnceAndStoresTheChoice) {
  harness.store.ConfigLines[CfgAskRating] = "1";
  Open(comic);
  GoTo(20);
  std::string label;
  std::vector<std::string> items;
  int preselected = -1;
  AnswerRatingDialog([&](frmAskRating& dialog) {
    label = dialog.lblPuntuacion->text().toStdString();
    for (int i = 0; i < dialog.cmbRating->count(); ++i) items.push_back(dialog.cmbRating->itemText(i).toStdString());
    preselected = dialog.cmbRating->currentIndex();
    dialog.cmbRating->setCurrentIndex(6);
    dialog.cmdAceptar->click();
  });
  Trigger("MenuSiguiente");
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(dialog_owner, window);
  EXPECT_FALSE(drops_while_asking) << "no drops while the dialog is up";
  EXPECT_TRUE(window->acceptDrops());
  EXPECT_EQ(label, "Rate:  Saga 01.cbz");
  EXPECT_EQ(preselected, kRatingFinished);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0], "Not seen (  )");
  EXPECT_EQ(items[2], "Finished ( - )");
  EXPECT_EQ(items[7], "Excellent ( * * * * * )");
  EXPECT_EQ(StoredRating(comic), 6);

  Open(other);  // leaving at the end: asked once per viewing
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(StoredRating(comic), 6);
}

TEST_F(ReadingMemoryTest, CancelStillFinishesAndTheBoxSwitchesAskingOff) {
  struct Case {
    int stored;
    int preselected;
    int after_cancel;
    // Stored by another viewer while the dialog is open; none when negative.
    int meanwhile = -1;
  };
  for (const Case c : {Case{0, 2, 2}, Case{1, 2, 2}, Case{5, 5, 5}, Case{300, 2, 300}, Case{0, 2, 6, 6},
                       Case{1, 2, 4, 4}}) {
    SCOPED_TRACE(c.stored);
    SCOPED_TRACE(c.meanwhile);
    ASSERT_TRUE(RatingsStore().SetFileRating(data.path(), static_cast<std::int16_t>(c.stored), comic, false,
                                             RealFingerprint));
    harness.store.ConfigLines[CfgAskRating] = "1";
    AskRatingParts parts{comic, data.path(), &ratings, RealFingerprint, &harness.store};
    frmAskRating dialog(parts, window);
    EXPECT_EQ(dialog.cmbRating->currentIndex(), c.preselected);
    EXPECT_TRUE(dialog.chkAskRating->isChecked());
    dialog.chkAskRating->click();
    EXPECT_EQ(harness.store.ConfigLines[CfgAskRating], "0") << "at once, before OK or Cancel";
    if (c.meanwhile >= 0) {
      ASSERT_TRUE(RatingsStore().SetFileRating(data.path(), static_cast<std::int16_t>(c.meanwhile), comic, false,
                                               RealFingerprint));
    }
    dialog.cmdCancelar->click();
    EXPECT_EQ(StoredRating(comic), c.after_cancel);
  }
}

TEST_F(ReadingMemoryTest, EscapeIsCancelAndAFailedSaveIsReported) {
  AskRatingParts parts{comic, data.path(), &ratings, RealFingerprint, &harness.store};
  {
    frmAskRating dialog(parts, window);
    ScopedMessageBoxAnswerer boxes;
    platform::ScopedFsFault full(
        [](platform::FsOp op, const std::string&) { return op == platform::FsOp::Write ? ENOSPC : 0; });
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Error setting rating");
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_EQ(StoredRating(comic), 0);
  {
    frmAskRating dialog(parts, window);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }
  EXPECT_EQ(StoredRating(comic), kRatingFinished);
}

TEST_F(ReadingMemoryTest, AVanishedContainerIsNeitherAskedAboutNorReported) {
  harness.store.ConfigLines[CfgAskRating] = "1";
  Open(comic);
  GoTo(20);
  std::filesystem::remove(comic);
  ScopedMessageBoxAnswerer boxes;
  AnswerRatingDialog([](frmAskRating& dialog) { dialog.cmdAceptar->click(); });
  Trigger("MenuSiguiente");
  Open(other);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(ratings.RatingKeys().size(), 0u) << "the store was never even loaded";
}

// The container on view lies on a mount that stops answering: leaving it
// (for another document, or by closing the window) asks the mount nothing
// on the interface thread, and its page is remembered all the same from
// the fingerprint read when it opened.
TEST_F(ReadingMemoryTest, LeavingAContainerWhoseMountStopsAnsweringAsksItNothing) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "window closed" : "another document opened");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFile("slow/Far.cbz", testing::ReadBytes(comic));
    const std::string far = mount.Slow() + "/Far.cbz";
    const std::string key = *RealFingerprint(far);
    Open(far);
    ASSERT_EQ(pages.Tag(), far);
    GoTo(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !memory->Asking(); }, 5000));
    mount.Hold();
    if (close) {
      window->close();
      EXPECT_EQ(harness.services.calls.back(), "EndProgram");
    } else {
      Open(other);
      EXPECT_EQ(pages.Tag(), other);
    }
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the held mount";
    // Written as it was left, not when some answer comes.
    EXPECT_NE(testing::ReadBytes(data.File(kPositionListFileName)).find(key + " 3"), std::string::npos);
    mount.Release();
    std::filesystem::remove(data.File(kPositionListFileName));
  }
}

// Closing the window past page 3 or at the end rates the container, which
// needs to know it is still there: on a mount that has stopped answering
// the window closes at once, asks the mount nothing on the interface thread,
// and rates nothing; on one that answers it rates as ever.
struct ClosingCase {
  int page;
  bool held;
  std::int16_t rating;
};

class ClosingRatingTest : public ReadingMemoryTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingRatingTest, ClosingPastPageThreeOnAHeldMountWaitsForNoRating) {
  const ClosingCase c = GetParam();
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/Far.cbz", testing::ReadBytes(comic));
  const std::string far = mount.Slow() + "/Far.cbz";
  const double key = *GetFileFingerprint(far);
  Open(far);
  ASSERT_EQ(pages.Tag(), far);
  GoTo(c.page);
  ASSERT_EQ(CurrentPage, c.page);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !memory->Asking(); }, 5000));
  if (c.held) mount.Hold();
  // What Alt+F4 sends the window.
  QElapsedTimer closing;
  closing.start();
  window->close();
  const auto took = std::chrono::milliseconds(closing.elapsed());
  EXPECT_EQ(harness.services.calls.back(), "EndProgram");
  EXPECT_LT(took, testing::kInterfaceLatencyBound);
  EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount";
  mount.Release();
  RatingsStore fresh;
  fresh.LoadRatings(data.path());
  EXPECT_EQ(fresh.GetRating(key), c.rating);
}

INSTANTIATE_TEST_SUITE_P(PageAndMount, ClosingRatingTest,
                         ::testing::Values(ClosingCase{7, true, kRatingNotSeen}, ClosingCase{20, true, kRatingNotSeen},
                                           ClosingCase{7, false, kRatingStarted},
                                           ClosingCase{20, false, kRatingFinished}));

}  // namespace
}  // namespace folivant
