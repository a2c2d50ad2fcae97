// The real main window importing PDF files through frmPDF and the real
// converter, offscreen: the pages in order, the window staying with its
// report when opened at page 1, cancel and a retry in the other mode while
// the converter runs, the image folders alternating between imports so
// that a failed import keeps the PDF on view, hand-offs stopping while a
// PDF is shown, the download link, the window's level and where the
// converter's file dialog starts.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/instance_handoff.h"
#include "mainwindow/frm_pdf.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/message_box.h"
#include "platform/web_page.h"
#include "settings/control_colours.h"
#include "tests/containers/pdf_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "text/language.h"

namespace folivant {
namespace {

// Runs PDF imports in which the import window is modal, so Open returns only after that window has
// closed. A test that has to act on the window first hands Script or ScriptModal a list of steps;
// a timer then runs them from inside the window's event loop, and step_ counts those that returned
// true. Once Open is back, the test checks the document kind, the page list, the run folder or the
// config lines. Tests that open at page 2 set no script, as the window then closes without a
// click. Shell scripts around the converter and a mount that can be held make a run hang or fail
// at a chosen point.
constexpr const char* kConverter = "/usr/bin/pdftohtml";
constexpr const char* kRenderer = "/usr/bin/pdftoppm";

// Keeps the script, its position and the timer as members because the steps run during Open, long
// after Script has returned.
class MainWindowPdfImportTest : public folivant::testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    // Skipping returns from SetUp at once and the test body is not run, but TearDown still is, so
    // it must cope with the settings below not having been made.
    if (!std::filesystem::exists(kConverter)) GTEST_SKIP() << "pdftohtml (poppler-utils) is not installed";
    harness.store.ConfigLines[CfgUseComplexPdfConverter] = "0";
    // The run folders outlive a single test, so the page folder is cleared before and after; a
    // folder left from an earlier import would otherwise look like a PDF on view.
    GetRunFolders().PdfPageFolder.clear();
  }
  void TearDown() override {
    // Stopped before the base class takes the window down, so that no step runs against it
    // meanwhile.
    ticker_.stop();
    GetRunFolders().PdfPageFolder.clear();
    RealOpeningTest::TearDown();
  }

  // Runs `steps` in turn against the modal window on top while one is up:
  // each is retried on every tick until it returns true.
  void ScriptModal(std::vector<std::function<bool(QWidget&)>> steps) {
    // Sets up the steps and returns at once. Nothing runs until the caller enters an event loop,
    // normally through Open.
    steps_ = std::move(steps);
    step_ = 0;
    ticker_.setInterval(5);
    // Without this a second script in the same test would add a second handler, and a single tick
    // could then run two steps.
    ticker_.disconnect();
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // Ticks go on before the window is up, between two windows and after the last step; all of
      // these do nothing.
      if (modal == nullptr || step_ >= steps_.size()) return;
      // At most one step advances per tick. A step returning false is called again 5 ms later, so
      // what it does before returning false may happen many times.
      if (steps_[step_](*modal)) ++step_;
    });
    ticker_.start();
  }

  // The same against the import window.
  void Script(std::vector<std::function<bool(frmPDF&)>> steps) {
    std::vector<std::function<bool(QWidget&)>> modal_steps;
    for (auto& step : steps) {
      // The step is moved into the wrapper, which must own it because the argument list is gone by
      // the time the timer fires. While some other modal window is on top the cast gives null and
      // the step waits.
      modal_steps.push_back([step = std::move(step)](QWidget& modal) {
        auto* dialog = qobject_cast<frmPDF*>(&modal);
        return dialog != nullptr && step(*dialog);
      });
    }
    ScriptModal(std::move(modal_steps));
  }

  // Closes the import window once its run has ended.
  static bool CloseWhenFinished(frmPDF& dialog) {
    if (!Finished(dialog)) return false;
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
    return true;
  }

  // A converter script that hangs in the standard mode, with the real page
  // renderer beside it for the complex mode.
  std::string HangingStandardConverter() {
    // In standard mode the converter's first argument is -noframes, and the script then sleeps 30
    // seconds, far longer than a test needs. With other arguments it hands them all to the real
    // converter. exec replaces the shell, so ending the started process ends the sleep or the
    // converter itself, with no child left behind.
    const std::string path = staging.File("converter.sh");
    folivant::testing::WriteBytes(path, std::string("#!/bin/sh\ncase \"$1\" in -noframes) exec sleep 30;; esac\nexec ") +
                                            kConverter + " \"$@\"\n");
    // A newly written file is not executable, and the script could not be started without this.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // Passing an error code keeps an already existing link from throwing.
    std::error_code error;
    std::filesystem::create_symlink(kRenderer, staging.File("pdftoppm"), error);
    return path;
  }

  static bool Running(frmPDF& dialog) {
    // All three are needed: the output is empty before the run has begun, the button is disabled
    // once Cancel has been pressed, and it reads Close once the run has ended.
    return !dialog.txtOutput->toPlainText().isEmpty() && dialog.cmdCancelar->isEnabled() &&
           dialog.cmdCancelar->text().toStdString() == LanguageCatalogue().GetString("CANCEL");
  }
  static bool Finished(frmPDF& dialog) {
    // The button's caption is the sign of the end. It is compared with the catalogue's text, so
    // the test does not depend on the language.
    return dialog.cmdCancelar->text().toStdString() == LanguageCatalogue().GetString("CLOSE");
  }

  // Returned by value, so a list taken before an import can be compared with the one after it.
  std::vector<std::string> Pages() { return resources->ListFilesToLoad().Items(); }

  QTimer ticker_;
  std::vector<std::function<bool(QWidget&)>> steps_;
  std::size_t step_ = 0;
  // Lives as long as the fixture, so a message box raised anywhere in a test is recorded and its
  // absence can be checked.
  platform::ScopedMessageBoxAnswerer boxes_;
};

TEST_F(MainWindowPdfImportTest, OpenedAtPageOneThePagesShowInOrderAndTheWindowStaysWithItsReport) {
  // Twelve pages need two digits in the file names, which shows that page 10 does not sort between
  // 1 and 2.
  const std::string pdf = docs.File("Twelve.pdf");
  folivant::testing::WriteImagePdf(pdf, 12);
  std::string report;
  Script({[&](frmPDF& dialog) {
    if (!Finished(dialog)) return false;
    // Read before the click, since the window may be gone when Open returns.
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
    // Numbers are padded to the width of the page count: page 9 gives Twelve-09_1.png and page 10
    // gives Twelve-10_1.png. The folder already ends with a slash, so the name follows it
    // directly.
    expected.push_back(folder + "Twelve-" + (page < 10 ? "0" : "") + std::to_string(page) + "_1.png");
  }
  EXPECT_EQ(Pages(), expected);
  EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1], pdf);
  EXPECT_TRUE(boxes_.shown().empty());
}

// With no converter configured, the one found on PATH is used, found by
// the bytes of its folder's name, which need not be UTF-8.
TEST_F(MainWindowPdfImportTest, TheConverterIsFoundOnThePathInAFolderNamedInAnyBytes) {
  // The single byte E9 followed by nothing is not valid UTF-8, so a path passed through a text
  // conversion would no longer name this folder.
  const std::string folder = staging.File("bin\xE9");
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink(kConverter, folder + "/pdftohtml");
  // /usr/bin holds a converter as well, so finding the link shows that the folders are searched in
  // the order of PATH.
  const folivant::testing::ScopedEnv path("PATH", folder + ":/usr/bin:/bin");
  // Both paths are emptied, because a remembered converter would be used without any search.
  harness.store.ConfigLines[CfgPdfToHtmlPath] = "";
  harness.store.ConfigLines[CfgComplexPdfToHtmlPath] = "";
  const std::string pdf = docs.File("Two.pdf");
  folivant::testing::WriteImagePdf(pdf, 2);
  Script({CloseWhenFinished});
  Open(pdf, 1);
  // The path is stored byte for byte as found, and the link is not replaced by its target.
  EXPECT_EQ(harness.store.ConfigLines[CfgPdfToHtmlPath], folder + "/pdftohtml");
  EXPECT_EQ(DocumentKind, kDocumentPdf);
  EXPECT_EQ(Pages().size(), 2u);
  EXPECT_TRUE(boxes_.shown().empty());
}

// A folder of PATH on a mount that does not answer (held) or answers each
// request after 0.3 s: the converter is found in the healthy folder after
// it, the window showing and answering meanwhile, the mount never asked by
// the interface thread.
TEST_F(MainWindowPdfImportTest, AFolderOfThePathOnAMountThatDoesNotAnswerHoldsNoWindow) {
  folivant::testing::HungMount mount;
  // Where the mount cannot be set up the test has nothing to measure and is skipped with the
  // reason.
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/bin");
  const std::string folder = staging.File("bin");
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink(kConverter, folder + "/pdftohtml");
  // /usr/bin is left out here, so the link in the healthy folder is the one converter to be found
  // once the search gets past the mount.
  const folivant::testing::ScopedEnv path("PATH", mount.Slow() + "/bin:" + folder);
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "slow");
    // The first pass stores the converter it found; unless it is cleared again, the second pass
    // would not search at all.
    harness.store.ConfigLines[CfgPdfToHtmlPath] = "";
    harness.store.ConfigLines[CfgComplexPdfToHtmlPath] = "";
    const std::string pdf = docs.File(held ? "Held.pdf" : "Slow.pdf");
    folivant::testing::WriteImagePdf(pdf, 2);
    if (held) {
      mount.Hold();
    } else {
      mount.Delay(300);
    }
    // Started after the PDF has been written and the mount held, so it measures the import and not
    // the preparation.
    folivant::testing::InterfaceLatency latency;
    Script({CloseWhenFinished});
    Open(pdf, 1);
    const std::chrono::milliseconds longest = latency.Longest();
    // Also undoes the hold before the next pass, which sets a delay instead.
    mount.Release();
    EXPECT_EQ(step_, 1u);
    // Separate from the latency check: a request answered quickly would not be noticed there, but
    // it is counted here.
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(harness.store.ConfigLines[CfgPdfToHtmlPath], folder + "/pdftohtml");
    EXPECT_EQ(DocumentKind, kDocumentPdf);
    EXPECT_EQ(Pages().size(), 2u);
    EXPECT_TRUE(boxes_.shown().empty());
  }
}

// Every page, alone or in a pair, is named by the PDF itself.
TEST_F(MainWindowPdfImportTest, CaptionNamesThePdfForEveryPage) {
  const std::string pdf = docs.File("Manual.pdf");
  folivant::testing::WriteImagePdf(pdf, 4);
  Script({CloseWhenFinished});
  Open(pdf, 1);
  ASSERT_EQ(DocumentKind, kDocumentPdf);
  // CaptionZoom supplies the zoom part, so the test fixes just the name and the page count.
  EXPECT_EQ(Caption(), "Manual.pdf  1/4" + CaptionZoom());
  ASSERT_TRUE(opening->Viewer().GoToPage(3));
  EXPECT_EQ(Caption(), "Manual.pdf  3/4" + CaptionZoom());
  window->Item("menuDoublePage")->setChecked(true);
  // With the first page not standing alone the pairs are 1-2 and 3-4, so page 3 brings page 4 with
  // it. With it alone, the pair would start at page 2. The settings take effect on the next
  // GoToPage, hence the call for a page already on view.
  harness.store.ConfigLines[CfgFirstPageAlone] = "0";
  ASSERT_TRUE(opening->Viewer().GoToPage(3));
  EXPECT_EQ(Caption(), "Manual.pdf-Manual.pdf  3-4/4" + CaptionZoom());
}

// A PDF whose name starts with a dot opens with every page, as any other.
TEST_F(MainWindowPdfImportTest, APdfNamedWithALeadingDotShowsEveryPage) {
  // The first name has another dot inside the stem and the second an extension in capitals, so
  // both the cutting of the name and the recognition of the type are covered.
  for (const char* name : {".doc.pdf", ".z.PDF"}) {
    SCOPED_TRACE(name);
    const std::string pdf = docs.File(name);
    folivant::testing::WriteImagePdf(pdf, 2);
    Script({CloseWhenFinished});
    Open(pdf, 1);
    ASSERT_EQ(DocumentKind, kDocumentPdf);
    ASSERT_EQ(Pages().size(), 2u);
    EXPECT_EQ(Caption(), std::string(name) + "  1/2" + CaptionZoom());
    ASSERT_TRUE(opening->Viewer().GoToPage(2));
    EXPECT_EQ(Caption(), std::string(name) + "  2/2" + CaptionZoom());
  }
}

// A PDF named with as many bytes as a file name may have (Japanese
// characters) opens with every page: the converter's pictures are named
// after a shortened form of the name.
TEST_F(MainWindowPdfImportTest, APdfNamedAtTheLengthLimitShowsEveryPage) {
  std::string name;
  // 83 characters of three bytes make 249, and the six bytes of ab.pdf bring the name to 255, the
  // usual limit for a file name on Linux.
  for (int i = 0; i < 83; ++i) name += "\xE3\x81\x82";
  name += "ab.pdf";
  ASSERT_EQ(name.size(), 255u);
  const std::string pdf = docs.File(name);
  folivant::testing::WriteImagePdf(pdf, 3);
  Script({CloseWhenFinished});
  Open(pdf, 1);
  ASSERT_EQ(DocumentKind, kDocumentPdf);
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  for (int page = 1; page <= 3; ++page) {
    const std::string& file = pages[static_cast<std::size_t>(page - 1)];
    // The suffix "-1_1.png" has 8 characters, so the check holds whatever shortened stem comes
    // before it. The full stem of 251 bytes with this suffix would be 259 and could not be
    // created.
    EXPECT_EQ(file.substr(file.size() - 8), "-" + std::to_string(page) + "_1.png") << file;
    EXPECT_LE(std::filesystem::path(file).filename().string().size(), 255u) << file;
  }
  // The caption shortens so long a name; the count follows it.
  const auto ends_with = [](const std::string& text, const std::string& end) {
    // The sizes are compared first because the unsigned subtraction would wrap round for a shorter
    // text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  // Searching backwards from position 0 finds a match just at the start, so this tests a prefix.
  // 30 bytes are ten whole characters, and none is cut in half.
  EXPECT_EQ(Caption().rfind(name.substr(0, 30), 0), 0u) << Caption();
  EXPECT_TRUE(ends_with(Caption(), "  1/3" + CaptionZoom())) << Caption();
  ASSERT_TRUE(opening->Viewer().GoToPage(3));
  EXPECT_TRUE(ends_with(Caption(), "  3/3" + CaptionZoom())) << Caption();
}

TEST_F(MainWindowPdfImportTest, CancelEndsTheConverterAndTheDocumentOnViewStays) {
  // An empty file is enough, as the test needs a document on view and not a picture that can be
  // decoded.
  folivant::testing::WriteBytes(docs.File("p1.png"), "");
  Open(docs.path(), 1);
  const std::string caption = Caption();
  const int kind = DocumentKind;
  // The converter hangs in standard mode, so within the test nothing but Cancel ends the run.
  harness.store.ConfigLines[CfgPdfToHtmlPath] = HangingStandardConverter();
  // Written outside docs, so the folder on view keeps its content.
  const std::string pdf = staging.File("slow.pdf");
  folivant::testing::WriteImagePdf(pdf, 2);
  Script({[&](frmPDF& dialog) {
    // Waits until the converter has really started; an earlier click would not test the ending of
    // a running process.
    if (!Running(dialog)) return false;
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
    return true;
  }});
  Open(pdf, 1);
  EXPECT_EQ(step_, 1u);
  EXPECT_EQ(DocumentKind, kind);
  EXPECT_EQ(Caption(), caption);
  // The folder is recorded only for a PDF that is shown, and the directory made for this run,
  // named after the process id, is removed again.
  EXPECT_EQ(GetRunFolders().PdfPageFolder, "");
  EXPECT_FALSE(std::filesystem::exists(cache.path() + "/folivant/FLPDF" + std::to_string(::getpid())));
}

TEST_F(MainWindowPdfImportTest, TickingTheModeWhileConvertingRetriesInTheComplexMode) {
  // Standard mode cannot finish with this script, so a finished run with pages must come from the
  // complex retry.
  harness.store.ConfigLines[CfgPdfToHtmlPath] = HangingStandardConverter();
  const std::string pdf = docs.File("three.pdf");
  folivant::testing::WriteImagePdf(pdf, 3);
  Script({[&](frmPDF& dialog) {
            if (!Running(dialog)) return false;
            // Clicked in the middle of the run: the hanging converter is given up and the same PDF
            // is converted again without a second Open.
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
  // The complex mode's pages: each page rendered whole.
  const std::string folder = GetRunFolders().PdfPageFolder;
  // The form of the names tells the modes apart: three-1.jpg here, where the standard mode would
  // give three-1_1.png.
  EXPECT_EQ(Pages(), (std::vector<std::string>{folder + "three-1.jpg", folder + "three-2.jpg", folder + "three-3.jpg"}));
}

TEST_F(MainWindowPdfImportTest, ImportsAlternateFoldersAndAFailedImportKeepsThePdfOnView) {
  const std::string first_pdf = docs.File("first.pdf");
  folivant::testing::WriteImagePdf(first_pdf, 2);
  Open(first_pdf, 2);  // not page 1: the window closes by itself
  ASSERT_EQ(DocumentKind, kDocumentPdf);
  const std::string first = GetRunFolders().PdfPageFolder;
  // A copy, compared again after the failed import and used at the end to look for the deleted
  // files.
  const std::vector<std::string> first_pages = Pages();
  ASSERT_EQ(first_pages.size(), 2u);

  const std::string broken = docs.File("broken.pdf");
  // It starts like a PDF but has no pages, so the converter runs and produces nothing.
  folivant::testing::WriteBytes(broken, "%PDF-1.4\nnothing here\n");
  Open(broken, 2);
  EXPECT_EQ(DocumentKind, kDocumentPdf);
  EXPECT_EQ(GetRunFolders().PdfPageFolder, first);
  EXPECT_EQ(Pages(), first_pages);
  // The list alone would not show that the files had been deleted or overwritten, so they are
  // looked for on disk.
  for (const std::string& page : first_pages) EXPECT_TRUE(std::filesystem::exists(page)) << page;

  const std::string second_pdf = docs.File("second.pdf");
  folivant::testing::WriteImagePdf(second_pdf, 3);
  Open(second_pdf, 2);
  const std::string second = GetRunFolders().PdfPageFolder;
  EXPECT_NE(second, first);
  // The two folders differ by the letter b after FLPDF. The second import writes to the one not on
  // view, and the old pages go only once the new PDF has taken their place.
  EXPECT_NE(second.find("/FLPDFb"), std::string::npos) << second;
  EXPECT_EQ(Pages().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(first_pages.front())) << "the pages of the PDF left are deleted";
}

TEST_F(MainWindowPdfImportTest, AShownPdfListsItsPicturesAndTakesNoMoreHandOffs) {
  const std::string pdf = docs.File("Three.pdf");
  folivant::testing::WriteImagePdf(pdf, 3);
  SaveActiveWindowHandle(folivant::testing::kTestWindowHandle);
  // Neither a handle used here nor 0, so the check fails if the step never stored a value.
  WindowHandle published_while_up = -1;
  Script({[&](frmPDF& dialog) {
    if (!Finished(dialog)) return false;
    // Read before the click, while the window is still up, because the value after Open would not
    // tell when the handle was withdrawn.
    published_while_up = GetActiveWindowHandle();
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
    return true;
  }});
  Open(pdf, 1);
  ASSERT_EQ(DocumentKind, kDocumentPdf);
  EXPECT_EQ(published_while_up, 0) << "withdrawn as soon as the PDF is shown, before Close";
  const std::string folder = GetRunFolders().PdfPageFolder;
  // The same pictures are listed in two forms: the folder list keeps its path apart from bare
  // names, while the other two lists hold full paths.
  EXPECT_EQ(resources->FileSourceFolderCommand().Path(), folder);
  const std::vector<std::string> names = {"Three-1_1.png", "Three-2_1.png", "Three-3_1.png"};
  EXPECT_EQ(resources->FileSourceFolderCommand().Items(), names);
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(folder + name);
  EXPECT_EQ(resources->ListInputAux().Items(), paths);
  EXPECT_EQ(Pages(), paths);
}

TEST_F(MainWindowPdfImportTest, AFailedImportOrAnotherWindowsHandleLeavesThePublishedHandle) {
  constexpr WindowHandle kOtherHandle = 4242;
  const std::string broken = docs.File("broken.pdf");
  folivant::testing::WriteBytes(broken, "%PDF-1.4\nnothing here\n");
  // This window's own handle is published, and a failed import must leave it because no PDF
  // replaced what was on view.
  SaveActiveWindowHandle(folivant::testing::kTestWindowHandle);
  Open(broken, 2);
  EXPECT_EQ(DocumentKind, kDocumentNone);
  EXPECT_EQ(GetActiveWindowHandle(), folivant::testing::kTestWindowHandle);

  const std::string pdf = docs.File("two.pdf");
  folivant::testing::WriteImagePdf(pdf, 2);
  // Now a different window has published itself. The PDF is shown, yet the handle stays, since a
  // window withdraws just its own.
  SaveActiveWindowHandle(kOtherHandle);
  Open(pdf, 2);
  EXPECT_EQ(DocumentKind, kDocumentPdf);
  EXPECT_EQ(GetActiveWindowHandle(), kOtherHandle);
}

TEST_F(MainWindowPdfImportTest, TheDownloadLinkOpensTheToolsPage) {
  platform::ScopedWebPageRecorder browser;
  const std::string pdf = docs.File("one.pdf");
  folivant::testing::WriteImagePdf(pdf, 1);
  std::string link_text;
  Script({[&](frmPDF& dialog) {
            if (!Finished(dialog)) return false;
            link_text = dialog.Labelpdftohtml->text().toStdString();
            // Nothing has been opened up to here, so the single entry found later comes from the
            // click.
            EXPECT_TRUE(browser.opened().empty());
            // The click leaves the import window open; the next step finds it still finished and
            // closes it.
            QTest::mouseClick(dialog.Labelpdftohtml, Qt::LeftButton);
            return true;
          },
          CloseWhenFinished});
  Open(pdf, 1);
  EXPECT_EQ(step_, 2u);
  EXPECT_EQ(link_text, LanguageCatalogue().GetString("FRMPDF_PDFTOHTMLLINK"));
  EXPECT_EQ(browser.opened(), std::vector<std::string>{"https://folivant.example.org/toolslinks"});
}

TEST_F(MainWindowPdfImportTest, TheWindowIsOnTopWhenTheMainWindowIs) {
  const std::string pdf = docs.File("one.pdf");
  folivant::testing::WriteImagePdf(pdf, 1);
  for (bool on_top : {true, false}) {
    window->Item("mnuSiempreEncima")->setChecked(on_top);
    // Starts as the opposite of the expected value, so the comparison fails if the step never read
    // the flag.
    bool seen_on_top = !on_top;
    Script({[&](frmPDF& dialog) {
      seen_on_top = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      return CloseWhenFinished(dialog);
    }});
    Open(pdf, 1);
    EXPECT_EQ(step_, 1u);
    EXPECT_EQ(seen_on_top, on_top);
  }
}

TEST_F(MainWindowPdfImportTest, TheConverterDialogStartsInTheProgramFolderOrTheConvertersFolder) {
  const std::string pdf = docs.File("one.pdf");
  folivant::testing::WriteImagePdf(pdf, 1);
  struct Case {
    const char* no_remembered_folders;  // line 78
    std::string start_folder;
  };
  const std::string converter = HangingStandardConverter();  // in the staging folder
  // With "1" the dialog starts in the program's folder, with "0" in the folder of the converter
  // now set.
  for (const Case& c : {Case{"1", CurrentProgramLocation().folder},
                        Case{"0", std::filesystem::path(converter).parent_path().string()}}) {
    harness.store.ConfigLines[CfgNoRememberedFolders] = c.no_remembered_folders;
    harness.store.ConfigLines[CfgPdfToHtmlPath] = converter;
    harness.store.ConfigLines[CfgUseComplexPdfConverter] = "1";  // the real converter, through the script
    std::string start_folder;
    ScriptModal({[&](QWidget& modal) {
                   auto* dialog = qobject_cast<frmPDF*>(&modal);
                   if (dialog == nullptr || !Finished(*dialog)) return false;
                   // Queued so that this step returns and step_ moves on before the file dialog
                   // starts its own event loop. A direct click would stay inside this step while
                   // the dialog is up, and the next step could not run to close it.
                   QMetaObject::invokeMethod(dialog->Command1_0, "click", Qt::QueuedConnection);
                   return true;
                 },
                 [&](QWidget& modal) {
                   auto* files = qobject_cast<platform::FileChooserDialog*>(&modal);
                   if (files == nullptr) return false;
                   start_folder = files->Folder();
                   // Leaves without a choice, so the converter stays as it was and the dialog has
                   // served just to show its folder.
                   files->reject();
                   return true;
                 },
                 [&](QWidget& modal) {
                   auto* dialog = qobject_cast<frmPDF*>(&modal);
                   // The cast fails while the file dialog is still on top, so this waits until the
                   // import window is active again.
                   if (dialog == nullptr || !dialog->cmdCancelar->isEnabled()) return false;
                   QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
                   return true;
                 }});
    Open(pdf, 1);
    EXPECT_EQ(step_, 3u);
    EXPECT_EQ(start_folder, c.start_folder) << "line 78 " << c.no_remembered_folders;
  }
}

// A converter chosen on a mount that does not answer: the window asks what
// it is off the interface thread and answers meanwhile, then keeps it once
// it proves a program file, and only then.
TEST_F(MainWindowPdfImportTest, AConverterChosenOnAMountThatDoesNotAnswerHoldsNoWindow) {
  folivant::testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/pdftohtml", "#!/bin/sh\n");
  mount.AddFolder("slow/tools");
  const std::string pdf = docs.File("one.pdf");
  folivant::testing::WriteImagePdf(pdf, 1);
  // The chosen path and whether it may replace the converter: the file on the mount is kept, the
  // folder beside it is refused.
  struct Case {
    std::string chosen;
    bool kept;
  };
  for (const Case& c : {Case{mount.Slow() + "/pdftohtml", true}, Case{mount.Slow() + "/tools", false}}) {
    SCOPED_TRACE(c.chosen);
    // The first pass ends with the path on the mount stored, and the second has to start from a
    // working converter again.
    harness.store.ConfigLines[CfgPdfToHtmlPath] = kConverter;
    // Left empty until the first step fills it, so the prepared answer exists just for the browse
    // click and goes at the end of the pass.
    std::optional<platform::ScopedOpenFilesDialogAnswerer> chooser;
    folivant::testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    bool released = false;
    // Default deadlines count as expired. Each of the two is set in the step before the one that
    // reads it.
    QDeadlineTimer asked_by_now;
    QDeadlineTimer settled_by_now;
    Script({[&](frmPDF& dialog) {
              if (!Finished(dialog)) return false;
              chooser.emplace(std::vector<platform::OpenFilesDialogResult>{{{c.chosen}, mount.Slow(), 1}});
              // Held only after the first run has finished, so that run is not affected. The
              // latency is reset next, leaving out the time the import took.
              mount.Hold();
              latency.Reset();
              asked_by_now.setRemainingTime(5000);
              QMetaObject::invokeMethod(dialog.Command1_0, "click", Qt::QueuedConnection);
              return true;
            },
            [&](frmPDF&) {
              // Asked by the interface thread, the question never waits:
              // the test goes on after a while to fail on that.
              if (mount.Waiting() == 0 && !asked_by_now.hasExpired()) return false;
              // Taken while the mount is still held; releasing it first would let the wait end
              // before it is measured.
              longest = latency.Longest();
              mount.Release();
              released = true;
              settled_by_now.setRemainingTime(5000);
              return true;
            },
            [&](frmPDF& dialog) {
              // A path that should be kept is waited for, up to 5 seconds, since it is stored
              // after the mount has answered. For the folder there is no change to wait for, so an
              // enabled button is enough.
              const bool kept = harness.store.ConfigLines[CfgPdfToHtmlPath] == c.chosen;
              if (!dialog.cmdCancelar->isEnabled() || (c.kept && !kept && !settled_by_now.hasExpired())) return false;
              QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
              return true;
            }});
    Open(pdf, 1);
    EXPECT_EQ(step_, 3u);
    EXPECT_TRUE(released);
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    // The refused folder must leave the earlier converter in place.
    EXPECT_EQ(harness.store.ConfigLines[CfgPdfToHtmlPath], c.kept ? c.chosen : std::string(kConverter));
  }
}

// The converters remembered on a mount that does not answer: the window
// shows and answers while they are asked about on a worker. Once the mount
// answers, the run goes on with the remembered converter, none other found
// in its place; Cancel meanwhile closes the window at once, the converters
// kept as they were.
TEST_F(MainWindowPdfImportTest, ConvertersRememberedOnAMountThatDoesNotAnswerHoldNoWindow) {
  folivant::testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/pdftohtml", "#!/bin/sh\n");
  const std::string remembered = mount.Slow() + "/pdftohtml";
  const std::string pdf = docs.File("one.pdf");
  folivant::testing::WriteImagePdf(pdf, 1);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel while held" : "released");
    harness.store.ConfigLines[CfgPdfToHtmlPath] = remembered;
    // Both modes point to the mount, so neither has a healthy path to fall back on.
    harness.store.ConfigLines[CfgComplexPdfToHtmlPath] = remembered;
    // Held before Open, because the remembered converters are asked about as the window starts its
    // run.
    mount.Hold();
    folivant::testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    std::string report;
    QDeadlineTimer asked_by_now(5000);
    QDeadlineTimer held_for;
    QDeadlineTimer settled_by_now;
    // A vector built in parts: both passes share these two steps, and just the released one has to
    // wait for a finished run.
    std::vector<std::function<bool(frmPDF&)>> steps = {
        [&](frmPDF&) {
          // Asked by the interface thread, the question never waits: the
          // test goes on after a while to fail on that.
          if (mount.Waiting() == 0 && !asked_by_now.hasExpired()) return false;
          // Measuring starts when the question is already waiting, and the next step lets 300 ms
          // pass, so the figure covers a window that is up while its mount is silent.
          latency.Reset();
          held_for.setRemainingTime(300);
          return true;
        },
        [&](frmPDF& dialog) {
          if (!held_for.hasExpired()) return false;
          longest = latency.Longest();
          if (cancel) {
            // The mount stays held here, so Open can come back only if the window closes without
            // its answer.
            QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
          } else {
            mount.Release();
            // A limit of 10 seconds, so a run that never finishes fails the checks instead of
            // keeping the test waiting.
            settled_by_now.setRemainingTime(10000);
          }
          return true;
        }};
    if (!cancel) {
      steps.push_back([&](frmPDF& dialog) {
        if (!Finished(dialog) && !settled_by_now.hasExpired()) return false;
        report = dialog.txtOutput->toPlainText().toStdString();
        QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
        return true;
      });
    }
    Script(std::move(steps));
    Open(pdf, 1);
    // Has to be read before the release below, which lets the waiting question end. A count above
    // 0 means the window closed first.
    const bool closed_while_held = mount.Waiting() > 0;
    mount.Release();
    // The cancelled pass has two steps, the released one a third that reads the report.
    EXPECT_EQ(step_, cancel ? 2u : 3u);
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_TRUE(boxes_.shown().empty()) << "no converter was taken for missing";
    EXPECT_EQ(harness.store.ConfigLines[CfgPdfToHtmlPath], remembered);
    if (cancel) {
      EXPECT_TRUE(closed_while_held) << "Cancel waited for the mount";
    } else {
      // The report names the converter used, so another one found on PATH in its place would fail
      // here.
      EXPECT_NE(report.find("PDFtoHTML: " + remembered), std::string::npos) << report;
    }
  }
}

TEST_F(MainWindowPdfImportTest, AComplexConverterAnsweringWithItsUsageSwitchesTheComplexModeOff) {
  const std::string converter = staging.File("no-complex.sh");
  // Passes everything on to the real converter. It lies in a folder of its own so that the
  // pdftoppm written beside it is used and not the system's.
  folivant::testing::WriteBytes(converter, std::string("#!/bin/sh\nexec ") + kConverter + " \"$@\"\n");
  std::filesystem::permissions(converter, std::filesystem::perms::owner_all);
  // Its page renderer knows none of the complex mode's options.
  const std::string renderer = staging.File("pdftoppm");
  // Answers any call with its usage on the error output and exit code 99, as a program does that
  // does not know the options given.
  folivant::testing::WriteBytes(renderer,
                                "#!/bin/sh\necho 'Usage: pdftoppm [options] [PDF-file [PPM-file-prefix]]' >&2; exit 99\n");
  std::filesystem::permissions(renderer, std::filesystem::perms::owner_all);
  harness.store.ConfigLines[CfgPdfToHtmlPath] = kConverter;
  harness.store.ConfigLines[CfgComplexPdfToHtmlPath] = converter;
  harness.store.ConfigLines[CfgUseComplexPdfConverter] = "1";
  const std::string pdf = docs.File("one.pdf");
  folivant::testing::WriteImagePdf(pdf, 1);
  std::string report;
  bool ticked = false;
  Script({[&](frmPDF& dialog) {
    if (!Finished(dialog)) return false;
    report = dialog.txtOutput->toPlainText().toStdString();
    // The box is still ticked when the run has ended although the setting is "0" afterwards: it
    // shows the mode of this run, the setting that of the next.
    ticked = dialog.CheckBoxCommonDialog->isChecked();
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
    return true;
  }});
  Open(pdf, 1);
  EXPECT_EQ(step_, 1u);
  EXPECT_TRUE(ticked) << "the run was a complex one";
  QString unavailable = QString::fromStdString(LanguageCatalogue().GetString("FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE"));
  // The catalogue's text may hold CR LF line ends, while the text box returns line feeds alone;
  // with the CR left in, the search would miss it.
  unavailable.remove(QLatin1Char('\r'));
  EXPECT_NE(report.find(unavailable.toStdString()), std::string::npos) << report;
  EXPECT_EQ(harness.store.ConfigLines[CfgUseComplexPdfConverter], "0");
  // The changed flag is checked along with the value, so the switch is marked as a change of the
  // settings.
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgUseComplexPdfConverter]);
  EXPECT_EQ(DocumentKind, kDocumentNone);
}

TEST_F(MainWindowPdfImportTest, ARunShowsTheHourglassAndTheCountAtOnceAndAClickShowsItIsTaken) {
  harness.store.ConfigLines[CfgPdfToHtmlPath] = HangingStandardConverter();
  const std::string pdf = docs.File("three.pdf");
  folivant::testing::WriteImagePdf(pdf, 3);
  // These three start as the opposite of what is expected, so a shape that was never read fails
  // the check.
  Qt::CursorShape window_while_running = Qt::ArrowCursor;
  Qt::CursorShape cancel_while_running = Qt::WaitCursor;
  Qt::CursorShape box_after_click = Qt::ArrowCursor;
  std::string count_at_start;
  std::vector<Qt::CursorShape> after_run;
  Script({[&](frmPDF& dialog) {
            if (!Running(dialog)) return false;
            window_while_running = dialog.cursor().shape();
            cancel_while_running = dialog.cmdCancelar->cursor().shape();
            // Taken only when the label is visible. A hidden one leaves the text empty and the
            // comparison fails.
            if (dialog.lblProgreso->isVisible()) count_at_start = dialog.lblProgreso->text().toStdString();
            dialog.CheckBoxCommonDialog->click();
            // Read in the same step, right after the click and before further events run, so the
            // hourglass must be set by the click itself.
            box_after_click = dialog.CheckBoxCommonDialog->cursor().shape();
            return true;
          },
          [&](frmPDF& dialog) {
            if (!Finished(dialog)) return false;
            // The casts give the list a single type. The window, both push buttons for the
            // converters, the mode box and Cancel must all have dropped the hourglass.
            for (QWidget* widget : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(dialog.cmdCancelar),
                                    static_cast<QWidget*>(dialog.CheckBoxCommonDialog),
                                    static_cast<QWidget*>(dialog.Command1_0),
                                    static_cast<QWidget*>(dialog.Command1_1)}) {
              after_run.push_back(widget->cursor().shape());
            }
            QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
            return true;
          }});
  Open(pdf, 1);
  EXPECT_EQ(step_, 2u);
  EXPECT_EQ(window_while_running, Qt::WaitCursor);
  EXPECT_EQ(cancel_while_running, Qt::ArrowCursor);
  const std::string count = "(" + LanguageCatalogue().GetString("FRMPDF_LABELPROGRESO") + "0000)";
  // Just the beginning is compared, since more text may follow the count. The four zeros are the
  // value before any page is done.
  EXPECT_EQ(count_at_start.substr(0, count.size()), count) << "shown as the run starts, not a second later";
  EXPECT_EQ(box_after_click, Qt::WaitCursor);
  EXPECT_EQ(after_run, std::vector<Qt::CursorShape>(5, Qt::ArrowCursor));
}

TEST_F(MainWindowPdfImportTest, AClickWhileConvertingDisablesWhatCouldUndoItsRequest) {
  harness.store.ConfigLines[CfgPdfToHtmlPath] = HangingStandardConverter();
  const std::string pdf = docs.File("three.pdf");
  folivant::testing::WriteImagePdf(pdf, 3);
  // Enabled states of: converter buttons 0 and 1, mode box, Cancel.
  using Enabled = std::vector<bool>;
  const auto enabled = [](frmPDF& dialog) {
    return Enabled{dialog.Command1_0->isEnabled(), dialog.Command1_1->isEnabled(),
                   dialog.CheckBoxCommonDialog->isEnabled(), dialog.cmdCancelar->isEnabled()};
  };
  Enabled after_button;
  Enabled after_cancel;
  std::string browse_title;
  ScriptModal({[&](QWidget& modal) {
                 auto* dialog = qobject_cast<frmPDF*>(&modal);
                 if (dialog == nullptr || !Running(*dialog)) return false;
                 // A direct click is possible here because the file dialog does not open yet: the
                 // converter has to end first. The states are read straight after it, while the
                 // request is pending.
                 dialog->Command1_1->click();
                 after_button = enabled(*dialog);
                 return true;
               },
               [&](QWidget& modal) {
                 auto* files = qobject_cast<platform::FileChooserDialog*>(&modal);
                 // Its appearance shows that the converter has ended. Rejecting it keeps the old
                 // converter, and the conversion then starts again.
                 if (files == nullptr) return false;
                 browse_title = files->windowTitle().toStdString();
                 files->reject();
                 return true;
               },
               [&](QWidget& modal) {
                 auto* dialog = qobject_cast<frmPDF*>(&modal);
                 // Waits for that second run, which hangs like the first, so that Cancel is
                 // pressed during a conversion.
                 if (dialog == nullptr || !Running(*dialog)) return false;
                 dialog->cmdCancelar->click();
                 after_cancel = enabled(*dialog);
                 return true;
               }});
  Open(pdf, 1);
  EXPECT_EQ(step_, 3u);
  // While the browse request waits, the mode box and Cancel are off, and both converter buttons
  // stay usable.
  EXPECT_EQ(after_button, (Enabled{true, true, false, false}));
  EXPECT_EQ(browse_title, "PDFtoHTML Complex") << "the converter change waits for the converter to end";
  // After Cancel the button itself is the one disabled, so it cannot be pressed twice.
  EXPECT_EQ(after_cancel, (Enabled{true, true, true, false}));
  EXPECT_EQ(DocumentKind, kDocumentNone);
}

TEST_F(MainWindowPdfImportTest, TheWindowTakesTheCommonFontAndShowsThePathsOnTheButtonFace) {
  // A copy is changed and set back before Open, so the window finds the new font when it is made.
  QFont common = resources->lblFont().font();
  common.setFamily("DejaVu Serif");
  common.setPointSize(13);
  resources->lblFont().setFont(common);
  const std::string pdf = docs.File("one.pdf");
  folivant::testing::WriteImagePdf(pdf, 1);
  std::vector<std::pair<std::string, int>> fonts;
  std::vector<std::uint32_t> path_backs;
  std::vector<QColor> path_bases;
  Script({[&](frmPDF& dialog) {
    if (!Finished(dialog)) return false;
    for (QWidget* control : {static_cast<QWidget*>(dialog.CheckBoxCommonDialog),
                             static_cast<QWidget*>(dialog.txtOutput), static_cast<QWidget*>(dialog.Labelpdftohtml),
                             static_cast<QWidget*>(dialog.cmdCancelar)}) {
      // family() gives the name asked for and not the font found for it, so the test does not need
      // that font to be installed.
      fonts.emplace_back(control->font().family().toStdString(), control->font().pointSize());
    }
    for (QLineEdit* path : {dialog.txtPDFTOHTMLPATH, dialog.Text1}) {
      // The number stored for the control and the colour in its palette are read separately: the
      // first could be right while the field is drawn in another colour.
      path_backs.push_back(GetBackColor(*path));
      path_bases.push_back(path->palette().color(QPalette::Base));
    }
    // The run is known to have finished, so this closes the window and returns true at once. The
    // lists are therefore filled a single time and have exactly 4 and 2 entries.
    return CloseWhenFinished(dialog);
  }});
  Open(pdf, 1);
  EXPECT_EQ(fonts, (std::vector<std::pair<std::string, int>>(4, {"DejaVu Serif", 13})));
  EXPECT_EQ(path_backs, (std::vector<std::uint32_t>(2, 0x8000000F))) << "the button face";
  EXPECT_EQ(path_bases, (std::vector<QColor>(2, ToQColor(0x8000000F))));
}

}  // namespace
}  // namespace folivant
