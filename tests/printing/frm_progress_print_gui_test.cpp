// The print progress window: its text and bar, cancel, the closing rules,
// and a stored job run from its first activation.
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "printing/frm_progress_print.h"
#include "printing/print_job.h"
#include "tests/printing/fake_printer.h"
#include "text/language.h"

namespace folivant {
namespace {

std::string Text(const frmProgressPrint& window) { return window.lblProgress->text().toStdString(); }

TEST(FrmProgressPrintTest, TextAndBarFollowTheSteps) {
  LanguageCatalogue().SetLanguageSelected(0);
  frmProgressPrint window(nullptr, false);
  EXPECT_EQ(window.windowTitle().toStdString(), "Printing");
  EXPECT_EQ(window.cmdCancelar->text().toStdString(), "Cancel");
  EXPECT_EQ(Text(window), "");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 1);

  window.IniciarProgreso("page001.jpg", 24);
  EXPECT_EQ(Text(window), "Sending to printer page001.jpg (1/24)");
  EXPECT_DOUBLE_EQ(window.m_dStep, 255.625);
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 1);  // the first step does not move the bar
  for (int k = 2; k <= 24; ++k) window.AumentarProgreso("page007.jpg");
  EXPECT_EQ(Text(window), "Sending to printer page007.jpg (24/24)");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 5880.375);
  window.AumentarProgreso("extra");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135);  // never past the frame
  window.FinalizarProgreso(false);
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135);
}

TEST(FrmProgressPrintTest, OnePageJobFillsOnlyAtTheEnd) {
  frmProgressPrint window(nullptr, false);
  window.IniciarProgreso("only.jpg", 1);
  EXPECT_DOUBLE_EQ(window.m_dStep, 6135);
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 1);
  window.FinalizarProgreso(true);
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135);
}

TEST(FrmProgressPrintTest, CancelFillsTheBarAndIsClearedByTheNextJob) {
  LanguageCatalogue().SetLanguageSelected(0);
  frmProgressPrint window(nullptr, false);
  window.IniciarProgreso("a.jpg", 4);
  window.cmdCancelar->click();
  EXPECT_TRUE(window.ImpresionCancelada());
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135);
  EXPECT_EQ(Text(window), "Sending to printer a.jpg (1/4)");  // the text keeps the last name
  window.IniciarProgreso("b.jpg", 2);
  EXPECT_FALSE(window.ImpresionCancelada());
}

// A job run in the window: Escape and the window manager's close are
// refused during the run, Cancel stops it, and the window closes itself.
TEST(FrmProgressPrintTest, RunsTheStoredJobAndClosesItself) {
  PrintJobState job;
  PrintPageListItems list;
  for (int n = 1; n <= 6; ++n) list.items.push_back("p" + std::to_string(n) + ".png");
  list.tag = "/x.cbz";
  StorePrintJob(job, list, 1, 6, 1, true, true, 100, false, false, false);
  EXPECT_TRUE(job.PrintRequestPending);
  // The document changes after the job was stored: the job keeps its pages.
  list.items.assign(2, "other.png");

  testing::FakePrinter printer;
  RunUsage usage;
  PrintEnvironment env;
  std::vector<std::string> loaded;
  bool close_refused = false;
  QPointer<frmProgressPrint> shown;
  env.load_page = [&](QImage& picture, const std::string& item, const std::string&) {
    loaded.push_back(item);
    picture = QImage(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    if (loaded.size() == 2) {
      // Escape and a close request during the run change nothing.
      QTest::keyClick(shown.data(), Qt::Key_Escape);
      close_refused = !shown->close();
      QTest::mouseClick(shown->cmdCancelar, Qt::LeftButton);
    }
    return true;
  };
  frmProgressPrint window(
      [&](frmProgressPrint& progress) { RunPrintJob(job, printer, progress, env, &usage); }, false);
  shown = &window;
  EXPECT_EQ(window.exec(), QDialog::Accepted);
  EXPECT_TRUE(close_refused);
  EXPECT_EQ(loaded, (std::vector<std::string>{"p1.png", "p2.png"}));
  EXPECT_TRUE(printer.killed);
  EXPECT_FALSE(job.PrintRequestPending);
  EXPECT_EQ(usage.RunImagesPrinted, 6);  // the whole run counts, cancelled or not
}

}  // namespace
}  // namespace folivant
