// The extraction progress window: its label and bar, stop, the closing
// rules, and real runs of the engine inside it (a copy that fails on one
// page, a stop clicked during the run, closing by itself when done).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "authoring/frm_extract_progress.h"
#include "authoring/page_extraction_commands.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/authoring/page_extraction_fixtures.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;
using testing::PageFiles;
using testing::PagePicture;

std::string Label(const frmProgressExtract& window) { return window.lblProgress->text().toStdString(); }

TEST(FrmProgressExtractTest, LabelAndBarFollowThePages) {
  LanguageCatalogue().SetLanguageSelected(0);
  frmProgressExtract window(nullptr, false, false);
  EXPECT_EQ(window.objectName(), "frmProgressExtract");
  EXPECT_EQ(window.windowTitle().toStdString(), "Extract images to folder");
  EXPECT_EQ(window.cmdDetener->text().toStdString(), "Stop");
  EXPECT_FALSE(window.cmdAceptar->isEnabled());
  EXPECT_EQ(Label(window), "");

  const std::string long_first = "A very long first page name.jpg";  // 31 characters
  window.IniciarProgreso(long_first, 3, "/out");
  EXPECT_EQ(Label(window), "Extracting " + long_first + " to /out (1/3)");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 1);  // the bar does not move at the first page

  window.AumentarProgreso("abcdefghijklmnopqrstu.jpg");  // 25 characters: whole
  EXPECT_EQ(Label(window), "Extracting abcdefghijklmnopqrstu.jpg to /out (2/3)");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 1 + 6135.0 / 3);
  window.AumentarProgreso("abcdefghijklmnopqrstuv.jpg");  // 26: "..." and the last 22
  EXPECT_EQ(Label(window), "Extracting ...efghijklmnopqrstuv.jpg to /out (3/3)");
  window.AumentarProgreso("one too many.jpg");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135);  // never past the frame

  window.FinalizarProgreso(false, 0);
  EXPECT_EQ(Label(window), "Images successfully extracted to /out");
  EXPECT_FALSE(window.cmdDetener->isEnabled());
  EXPECT_TRUE(window.cmdAceptar->isEnabled());
  window.FinalizarProgreso(true, 0);
  EXPECT_EQ(Label(window), "Some files have not been extracted");
}

TEST(FrmProgressExtractTest, CannotBeClosedWhileRunning) {
  LanguageCatalogue().SetLanguageSelected(0);
  frmProgressExtract window(nullptr, false, false);
  window.show();
  window.IniciarProgreso("p.jpg", 2, "/out");
  QTest::keyClick(&window, Qt::Key_Escape);
  window.close();
  EXPECT_TRUE(window.isVisible());
  window.cmdDetener_Click();
  EXPECT_TRUE(window.m_bExtraccionCancelada);
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135);
  window.FinalizarProgreso(true, 0);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

class ProgressRunTest : public testing::ExtractionFixture {
 protected:
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(0); }

  ExtractPageList FourPages() {
    PageFiles pages;
    for (int i = 1; i <= 4; ++i) pages.push_back({"p0" + std::to_string(i) + ".jpg", PagePicture(i, "JPG")});
    return OpenContainer("Run.cbz", pages);
  }

  // Shows the window of the stored job and waits until the run is over.
  void RunShown(frmProgressExtract& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.cmdAceptar->isEnabled() || !window.isVisible(); }, 10000));
  }
};

// The copy of page 3 fails: the run goes on, three pages are counted and
// the window waits on "Some files have not been extracted" with the
// system's reason. No temporary copy is left in the destination.
TEST_F(ProgressRunTest, ACopyFailingOnOnePageIsReported) {
  ExtractionJobState job;
  job.ExtractTargetFolder = Dest();
  StoreExtractJob(job, FourPages(), 1, 4, true);
  const std::string failing = DestFile("p03.jpg");
  platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
    return path == failing ? ENOSPC : 0;
  });
  ScopedMessageBoxAnswerer boxes;
  frmProgressExtract window([&](frmProgressExtract& progress) { RunExtractJob(job, env, progress); }, true, false);
  RunShown(window);

  EXPECT_TRUE(window.isVisible());  // an error keeps it open despite close-when-done
  EXPECT_EQ(Label(window), "Some files have not been extracted: No space left on device.");
  EXPECT_EQ(usage.RunImagesExtracted, 3);
  EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p04.jpg"}));
  EXPECT_FALSE(job.ExtractRequestPending);
  ASSERT_EQ(boxes.shown().size(), 1u);  // the copy's own error box
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Critical);
  QTest::mouseClick(window.cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

// Stop clicked while page 2 is on its way: page 2 completes, the run ends.
TEST_F(ProgressRunTest, StopClickedDuringTheRun) {
  ExtractionJobState job;
  job.ExtractTargetFolder = Dest();
  StoreExtractJob(job, FourPages(), 1, 4, false);
  frmProgressExtract* shown = nullptr;
  int yields = 0;
  env.yield = [&] {
    if (++yields == 2 && shown) QTest::mouseClick(shown->cmdDetener, Qt::LeftButton);
  };
  frmProgressExtract window([&](frmProgressExtract& progress) { RunExtractJob(job, env, progress); }, false, false);
  shown = &window;
  RunShown(window);
  EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{"p01.jpg", "p02.jpg"}));
  EXPECT_EQ(Label(window), "Some files have not been extracted");
}

// Close-when-done without an error: the modal window closes by itself.
TEST_F(ProgressRunTest, ClosesByItselfWhenDoneWithoutError) {
  ExtractionJobState job;
  job.ExtractTargetFolder = Dest();
  StoreExtractJob(job, FourPages(), 2, 3, true);
  QTimer guard;  // a window that stayed open would block the test: close it
  guard.setSingleShot(true);
  bool had_to_close = false;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (auto* window = qobject_cast<frmProgressExtract*>(QApplication::activeModalWidget())) {
      had_to_close = true;
      window->FinalizarProgreso(true, 0);
      window->cmdAceptar_Click();
    }
  });
  guard.start(10000);
  ShowExtractProgressIfPending(nullptr, job, env, false);
  EXPECT_FALSE(had_to_close);
  EXPECT_FALSE(job.ExtractRequestPending);
  EXPECT_EQ(FilesIn(Dest()), (std::vector<std::string>{"p02.jpg", "p03.jpg"}));
  EXPECT_EQ(recent, std::vector<std::string>{Dest()});
}

}  // namespace
}  // namespace folivant
