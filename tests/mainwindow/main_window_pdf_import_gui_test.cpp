// The real main window importing PDF files through frmPDF and the real
// converter, offscreen: the pages in order, the window staying with its
// report when opened at page 1, cancel and a retry in the other mode while
// the converter runs, and the image folders alternating between imports so
// that a failed import keeps the PDF on view.
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "mainwindow/frm_pdf.h"
#include "platform/message_box.h"
#include "tests/containers/pdf_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "text/language.h"

namespace folivant {
namespace {

constexpr const char* kConverter = "/usr/bin/pdftohtml";

class MainWindowPdfImportTest : public folivant::testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!std::filesystem::exists(kConverter)) GTEST_SKIP() << "pdftohtml (poppler-utils) is not installed";
    harness.store.ConfigLines[CfgUseComplexPdfConverter] = "0";
    GetRunFolders().PdfPageFolder.clear();
  }
  void TearDown() override {
    ticker_.stop();
    GetRunFolders().PdfPageFolder.clear();
    RealOpeningTest::TearDown();
  }

  // Runs `steps` in turn against the import window while it is up: each is
  // retried on every tick until it returns true.
  void Script(std::vector<std::function<bool(frmPDF&)>> steps) {
    steps_ = std::move(steps);
    step_ = 0;
    ticker_.setInterval(5);
    ticker_.disconnect();
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<frmPDF*>(QApplication::activeModalWidget());
      if (dialog == nullptr || step_ >= steps_.size()) return;
      if (steps_[step_](*dialog)) ++step_;
    });
    ticker_.start();
  }

  // A converter script that hangs in the standard mode and hands the
  // complex mode to the real converter.
  std::string HangingStandardConverter() {
    const std::string path = staging.File("converter.sh");
    folivant::testing::WriteBytes(path, std::string("#!/bin/sh\ncase \"$1\" in -noframes) exec sleep 30;; esac\nexec ") +
                                            kConverter + " \"$@\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  static bool Running(frmPDF& dialog) {
    return !dialog.txtOutput->toPlainText().isEmpty() && dialog.cmdCancelar->isEnabled() &&
           dialog.cmdCancelar->text().toStdString() == LanguageCatalogue().GetString("CANCEL");
  }
  static bool Finished(frmPDF& dialog) {
    return dialog.cmdCancelar->text().toStdString() == LanguageCatalogue().GetString("CLOSE");
  }

  std::vector<std::string> Pages() { return resources->ListFilesToLoad().Items(); }

  QTimer ticker_;
  std::vector<std::function<bool(frmPDF&)>> steps_;
  std::size_t step_ = 0;
  platform::ScopedMessageBoxAnswerer boxes_;
};

TEST_F(MainWindowPdfImportTest, OpenedAtPageOneThePagesShowInOrderAndTheWindowStaysWithItsReport) {
  const std::string pdf = docs.File("Twelve.pdf");
  folivant::testing::WriteImagePdf(pdf, 12);
  std::string report;
  Script({[&](frmPDF& dialog) {
    if (!Finished(dialog)) return false;
    report = dialog.txtOutput->toPlainText().toStdString();
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
    return true;
  }});
  Open(pdf, 1);
  EXPECT_EQ(step_, 1u) << "the window waited for Close";
  EXPECT_NE(report.find("Twelve.pdf"), std::string::npos) << report;
  EXPECT_EQ(DocumentKind, kDocumentPdf);
  const std::string folder = GetRunFolders().PdfPageFolder;
  EXPECT_NE(folder.find("/FLPDF"), std::string::npos) << folder;
  std::vector<std::string> expected;
  for (int page = 1; page <= 12; ++page) {
    expected.push_back(folder + "Twelve-" + (page < 10 ? "0" : "") + std::to_string(page) + "_1.png");
  }
  EXPECT_EQ(Pages(), expected);
  EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1], pdf);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(MainWindowPdfImportTest, CancelEndsTheConverterAndTheDocumentOnViewStays) {
  folivant::testing::WriteBytes(docs.File("p1.png"), "");
  Open(docs.path(), 1);
  const std::string caption = Caption();
  const int kind = DocumentKind;
  harness.store.ConfigLines[CfgPdfToHtmlPath] = HangingStandardConverter();
  const std::string pdf = staging.File("slow.pdf");
  folivant::testing::WriteImagePdf(pdf, 2);
  Script({[&](frmPDF& dialog) {
    if (!Running(dialog)) return false;
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
    return true;
  }});
  Open(pdf, 1);
  EXPECT_EQ(step_, 1u);
  EXPECT_EQ(DocumentKind, kind);
  EXPECT_EQ(Caption(), caption);
  EXPECT_EQ(GetRunFolders().PdfPageFolder, "");
  EXPECT_FALSE(std::filesystem::exists(runtime.path() + "/folivant/FLPDF" + std::to_string(::getpid())));
}

TEST_F(MainWindowPdfImportTest, TickingTheModeWhileConvertingRetriesInTheComplexMode) {
  harness.store.ConfigLines[CfgPdfToHtmlPath] = HangingStandardConverter();
  const std::string pdf = docs.File("three.pdf");
  folivant::testing::WriteImagePdf(pdf, 3);
  Script({[&](frmPDF& dialog) {
            if (!Running(dialog)) return false;
            dialog.CheckBoxCommonDialog->click();
            return true;
          },
          [&](frmPDF& dialog) {
            if (!Finished(dialog)) return false;
            QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
            return true;
          }});
  Open(pdf, 1);
  EXPECT_EQ(step_, 2u);
  EXPECT_EQ(harness.store.ConfigLines[CfgUseComplexPdfConverter], "1");
  EXPECT_EQ(DocumentKind, kDocumentPdf);
  EXPECT_EQ(Pages().size(), 3u);
}

TEST_F(MainWindowPdfImportTest, ImportsAlternateFoldersAndAFailedImportKeepsThePdfOnView) {
  const std::string first_pdf = docs.File("first.pdf");
  folivant::testing::WriteImagePdf(first_pdf, 2);
  Open(first_pdf, 2);  // not page 1: the window closes by itself
  ASSERT_EQ(DocumentKind, kDocumentPdf);
  const std::string first = GetRunFolders().PdfPageFolder;
  const std::vector<std::string> first_pages = Pages();
  ASSERT_EQ(first_pages.size(), 2u);

  const std::string broken = docs.File("broken.pdf");
  folivant::testing::WriteBytes(broken, "%PDF-1.4\nnothing here\n");
  Open(broken, 2);
  EXPECT_EQ(DocumentKind, kDocumentPdf);
  EXPECT_EQ(GetRunFolders().PdfPageFolder, first);
  EXPECT_EQ(Pages(), first_pages);
  for (const std::string& page : first_pages) EXPECT_TRUE(std::filesystem::exists(page)) << page;

  const std::string second_pdf = docs.File("second.pdf");
  folivant::testing::WriteImagePdf(second_pdf, 3);
  Open(second_pdf, 2);
  const std::string second = GetRunFolders().PdfPageFolder;
  EXPECT_NE(second, first);
  EXPECT_NE(second.find("/FLPDFb"), std::string::npos) << second;
  EXPECT_EQ(Pages().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(first_pages.front())) << "the pages of the PDF left are deleted";
}

}  // namespace
}  // namespace folivant
