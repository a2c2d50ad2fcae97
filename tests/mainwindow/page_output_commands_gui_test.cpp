// The extract, print and copy commands through the real main window and
// the real opening engine: pages of an open ZIP comic extracted through the
// extract dialog and straight into the quick-extract folder, the page or
// pair on view copied to the clipboard, and a print run to a PDF file read
// back with poppler's tools; around each, the window's modal-dialog steps.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "authoring/frm_extract.h"
#include "authoring/frm_extract_progress.h"
#include "authoring/page_extraction_job.h"
#include "mainwindow/page_output_commands.h"
#include "platform/interface_language.h"
#include "printing/frm_print.h"
#include "printing/print_settings.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/wait_until.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;

// Page n's colour: distinct and far apart.
QRgb Colour(int n) {
  static const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 220), qRgb(230, 220, 20),
                                 qRgb(220, 30, 220), qRgb(20, 210, 220), qRgb(120, 60, 10), qRgb(90, 90, 90)};
  return colours[(n - 1) % 8];
}

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
         std::abs(qBlue(a) - qBlue(b)) < 40;
}

// Every printer the dialog offers prints to one PDF file.
class PdfPrinters final : public PrinterChoice {
 public:
  explicit PdfPrinters(const std::string& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setResolution(150);
  }
  std::vector<std::string> Names() const override { return {"PDF"}; }
  std::string CurrentName() const override { return "PDF"; }
  bool Select(const std::string& name) override { return name == "PDF"; }
  QPrinter& Current() override { return printer; }
  bool ShowProperties(QWidget*) override { return true; }
  QPrinter printer{QPrinter::HighResolution};
};

// Answers the modal windows the commands open, as a reader would: `steps`
// run once on the extract or print dialog; a finished extraction's progress
// window is closed with its OK button.
class WindowAnswerer {
 public:
  WindowAnswerer() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  std::function<void(frmExtract&)> extract;
  std::function<void(frmPrint&)> print;
  int progress_closed = 0;

 private:
  void Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      if (auto* dialog = qobject_cast<frmExtract*>(widget); dialog && extract) {
        std::exchange(extract, nullptr)(*dialog);
        return;
      }
      if (auto* dialog = qobject_cast<frmPrint*>(widget); dialog && print) {
        std::exchange(print, nullptr)(*dialog);
        return;
      }
      if (auto* progress = qobject_cast<frmProgressExtract*>(widget);
          progress && progress->cmdAceptar->isEnabled()) {
        ++progress_closed;
        QTest::mouseClick(progress->cmdAceptar, Qt::LeftButton);
        return;
      }
    }
  }
  QTimer timer_;
};

class PageOutputCommandsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgColourImprovement] = "0";
    harness.store.ConfigLines[CfgReduceMargins] = "0";
    ShowForReading();
    resources->TimerAutoShow().blockSignals(true);
    GetExtractionJobState() = {};
    GetRememberedPrintSettings() = {};
  }
  void TearDown() override {
    GetExtractionJobState() = {};
    GetRememberedPrintSettings() = {};
    RealOpeningTest::TearDown();
  }

  // A comic of `count` pages p01.png ... of one colour each, 60 x 80.
  std::string Comic(const std::string& name, int count) {
    const std::string path = docs.File(name);
    EXPECT_TRUE(testing::MakeZip(path, Pages(count)));
    return path;
  }
  static testing::PageFiles Pages(int count) {
    return testing::NumberedPages(count, [](int i) { return testing::PlainPngPage(60, 80, Colour(i)); });
  }

  // Opens `comic` at `page`, with double page on or off.
  void OpenAt(const std::string& comic, int page, bool double_page) {
    window->Item("menuDoublePage")->setChecked(double_page);
    Open(comic, page);
    QApplication::processEvents();
    ASSERT_EQ(pages.Tag(), comic);
  }

  // The files in `folder`, by name.
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  PageOutputCommands& Output() { return opening->PageOutput(); }
};

// ---- Extraction --------------------------------------------------------------------

// "All pages" with their own names: every page of the open comic lands in
// the chosen folder as the comic holds it, and the folder heads the history.
TEST_F(PageOutputCommandsTest, TheExtractDialogCopiesEveryPageOfTheOpenComic) {
  const std::string comic = Comic("Saga.cbz", 5);
  OpenAt(comic, 2, false);
  const std::string target = out.File("pages");
  std::filesystem::create_directories(target);

  WindowAnswerer answer;
  answer.extract = [&](frmExtract& dialog) {
    dialog.Text1->setEditText(QString::fromStdString(target));
    dialog.Option2->click();
    dialog.Option5->click();
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  };
  ScopedMessageBoxAnswerer boxes;
  window->Item("menuExtraerACarpeta")->trigger();
  QApplication::processEvents();

  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(answer.progress_closed, 1) << "the progress window stays until OK after a dialog's run";
  const testing::PageFiles source = Pages(5);
  ASSERT_EQ(FilesIn(target), (std::vector<std::string>{"p01.png", "p02.png", "p03.png", "p04.png", "p05.png"}));
  for (const auto& [name, bytes] : source) EXPECT_EQ(testing::ReadBytes(target + "/" + name), bytes) << name;
  EXPECT_EQ(harness.store.Line(CfgRecentExtractFolder1), target);
  EXPECT_FALSE(GetExtractionJobState().ExtractRequestPending);
}

// The container's name as prefix: pages of one name in two folders carry
// their folder too, so neither replaces the other and no question comes
// up; pages of one folder carry the container's name alone, also right
// after a comic whose pages came from two folders.
TEST_F(PageOutputCommandsTest, PrefixedNamesCarryTheFolderWhenThePagesComeFromSeveral) {
  struct Case {
    const char* what;
    testing::PageFiles pages;
    std::vector<std::string> written;
    bool folders;
  };
  const std::string page1 = testing::PlainPngPage(60, 80, Colour(1));
  const std::string page2 = testing::PlainPngPage(60, 80, Colour(2));
  const Case cases[] = {
      {"two chapters", {{"Hero/ch1/p01.png", page1}, {"Hero/ch2/p01.png", page2}},
       {"Hero 01_ch1_p01.png", "Hero 01_ch2_p01.png"}, true},
      {"one folder", {{"Hero/p01.png", page1}, {"Hero/p02.png", page2}}, {"Hero 01_p01.png", "Hero 01_p02.png"},
       false},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string comic = docs.File("set" + std::to_string(++run) + "/Hero 01.cbz");
    std::filesystem::create_directories(std::filesystem::path(comic).parent_path());
    ASSERT_TRUE(testing::MakeZip(comic, c.pages));
    OpenAt(comic, 1, false);
    EXPECT_EQ(window->b_show_last_folder, c.folders);
    const std::string target = out.File("prefixed" + std::to_string(run));
    std::filesystem::create_directories(target);

    WindowAnswerer answer;
    answer.extract = [&](frmExtract& dialog) {
      dialog.Text1->setEditText(QString::fromStdString(target));
      dialog.Option2->click();
      dialog.Option6->click();
      QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    };
    ScopedMessageBoxAnswerer boxes({platform::MsgResult::Yes});
    window->Item("menuExtraerACarpeta")->trigger();
    QApplication::processEvents();

    EXPECT_TRUE(boxes.shown().empty()) << "no page replaces another";
    EXPECT_EQ(harness.store.Line(CfgExtractNaming), "1");
    ASSERT_EQ(FilesIn(target), c.written);
    EXPECT_EQ(testing::ReadBytes(target + "/" + c.written[0]), page1);
    EXPECT_EQ(testing::ReadBytes(target + "/" + c.written[1]), page2);
  }
}

// Cancelled from the side list's extract item, a twin of the menu item: no
// job, no progress window, nothing written.
TEST_F(PageOutputCommandsTest, CancellingTheDialogExtractsNothingAndShowsNoProgress) {
  const std::string comic = Comic("Saga.cbz", 3);
  OpenAt(comic, 1, false);
  const std::string target = out.File("none");
  std::filesystem::create_directories(target);
  WindowAnswerer answer;
  answer.extract = [&](frmExtract& dialog) {
    dialog.Text1->setEditText(QString::fromStdString(target));
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
  };
  window->Table().Run("menuListFPExtraer");
  QApplication::processEvents();
  EXPECT_EQ(answer.progress_closed, 0);
  EXPECT_TRUE(FilesIn(target).empty());
}

// The quick extract takes the pair on view in double page, the current
// page alone otherwise, and the thumbnail's page when the thumbnail window
// runs it; its folder is made level by level first, and the progress
// window closes by itself.
TEST_F(PageOutputCommandsTest, QuickExtractTakesThePairOnViewOrTheOnePage) {
  const std::string comic = Comic("Saga.cbz", 6);
  struct Case {
    const char* what;
    bool double_page;
    bool from_previews;
  };
  const Case cases[] = {
      {"pair on view", true, false},
      {"single page", false, false},
      {"thumbnail's page while a pair shows", true, true},
  };
  const testing::PageFiles source = Pages(6);
  const auto name = [](int page) {
    char text[16];
    std::snprintf(text, sizeof text, "p%02d.png", page);
    return std::string(text);
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = out.File("quick" + std::to_string(++run) + "/a/b");
    harness.store.ConfigLines[CfgDirectExtractFolder] = folder;
    OpenAt(comic, 3, c.double_page);
    ASSERT_EQ(SecondPage != -1, c.double_page);
    std::vector<std::string> expected;
    if (c.from_previews) {
      expected = {name(6)};
    } else {
      expected.push_back(name(CurrentPage));
      if (c.double_page) expected.push_back(name(SecondPage));
      std::sort(expected.begin(), expected.end());
    }
    Output().ExtractFromPreviews = c.from_previews;
    Output().PreviewSelectedPage = 6;
    WindowAnswerer answer;
    ScopedMessageBoxAnswerer boxes;
    window->Table().Run("menuListFPExtraerDirect");
    QApplication::processEvents();
    Output().ExtractFromPreviews = false;
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(answer.progress_closed, 0) << "closed by itself when done";
    ASSERT_EQ(FilesIn(folder), expected);
    for (const std::string& file : expected) {
      EXPECT_EQ(testing::ReadBytes(folder + "/" + file), source[static_cast<std::size_t>(std::stoi(file.substr(1, 2)) - 1)].second);
    }
  }
}

// A quick-extract folder that cannot be made: the one message, nothing
// extracted, the setting kept.
TEST_F(PageOutputCommandsTest, QuickExtractIntoAFolderThatCannotBeMadeSaysSo) {
  const std::string comic = Comic("Saga.cbz", 3);
  OpenAt(comic, 1, false);
  testing::WriteBytes(out.File("plain-file"), "x");
  const std::string folder = out.File("plain-file/pages");
  harness.store.ConfigLines[CfgDirectExtractFolder] = folder;
  WindowAnswerer answer;
  ScopedMessageBoxAnswerer boxes;
  window->Table().Run("ExtractDirect");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, LanguageCatalogue().GetString("ERROR"));
  EXPECT_EQ(boxes.shown()[0].text, LanguageCatalogue().GetString("FRMMSGBOX_NOPAGES2") + "\n\"" +
                                       out.File("plain-file") + "\": " + platform::ReasonText(ENOTDIR) + ".");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(harness.store.Line(CfgDirectExtractFolder), folder);
  EXPECT_FALSE(GetExtractionJobState().ExtractRequestPending);
  EXPECT_EQ(answer.progress_closed, 0);
}

// ---- The modal-dialog steps around the commands ----------------------------------

struct Seen {
  bool ran = false;
  bool show_running = true;
  Qt::CursorShape page_pointer = Qt::BlankCursor;
  bool drops = true;
};

// A running slide show stops while the extract or print dialog is up and
// runs again afterwards; the pointer over the page is the arrow meanwhile.
// The extract commands put the page's pointer back, printing leaves the
// arrow.
TEST_F(PageOutputCommandsTest, DialogsPauseTheShowAndPrintingLeavesTheArrow) {
  const std::string comic = Comic("Saga.cbz", 4);
  OpenAt(comic, 1, false);
  struct Case {
    const char* command;
    const char* step;
    Qt::CursorShape pointer_after;
  };
  for (const Case& c : {Case{"menuExtraerACarpeta", "ExtractDialog", Qt::WaitCursor},
                        Case{"ExtractDirect", "QuickExtractJob", Qt::WaitCursor},
                        Case{"menuImprimir", "PrintDialog", Qt::ArrowCursor}}) {
    SCOPED_TRACE(c.command);
    window->Item("menuAutoShow")->setChecked(false);
    window->Table().Click("menuAutoShow");
    ASSERT_TRUE(resources->TimerAutoShow().isActive());
    window->ImageVisible->setCursor(Qt::WaitCursor);
    Seen seen;
    CommandTable::Scope stand_in(window->Table());
    stand_in.Bind(c.step, [&] {
      seen.ran = true;
      seen.show_running = resources->TimerAutoShow().isActive();
      seen.page_pointer = window->ImageVisible->cursor().shape();
      seen.drops = window->acceptDrops();
    });
    window->Table().Run(c.command);
    ASSERT_TRUE(seen.ran);
    EXPECT_FALSE(seen.show_running);
    EXPECT_EQ(seen.page_pointer, Qt::ArrowCursor);
    EXPECT_FALSE(seen.drops);
    EXPECT_TRUE(resources->TimerAutoShow().isActive()) << "the show runs again";
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_EQ(window->ImageVisible->cursor().shape(), c.pointer_after);
    window->Table().Click("menuAutoShow");
  }
}

// ---- The clipboard -----------------------------------------------------------------

// One page: the page as decoded, not scaled to the window. Double page: the
// page area as drawn, both pages side by side. The context menu's item
// copies the same.
TEST_F(PageOutputCommandsTest, CopyPutsThePageOrTheDrawnPairOnTheClipboard) {
  const std::string comic = docs.File("Big.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, testing::NumberedPages(4, [](int i) {
                                 return testing::PlainPngPage(1200, 1600, Colour(i));
                               })));
  QClipboard* clipboard = QGuiApplication::clipboard();

  OpenAt(comic, 2, false);
  window->Item("mnuCopiarPortapapeles")->trigger();
  QImage copied = clipboard->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), QSize(1200, 1600)) << "the page itself, not the window's view of it";
  EXPECT_EQ(copied.pixel(600, 800) & 0xFFFFFFu, Colour(2) & 0xFFFFFFu);

  OpenAt(comic, 1, true);
  ASSERT_EQ(SecondPage, 2);
  for (const char* item : {"mnuCopiarPortapapeles", "mnuPopupCopyClipboard"}) {
    SCOPED_TRACE(item);
    clipboard->clear();
    window->Table().Run(item);
    copied = clipboard->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), window->ImageVisible->size()) << "the page area at the display scale";
    EXPECT_LT(copied.height(), 1600);
    EXPECT_TRUE(Near(copied.pixel(copied.width() / 4, copied.height() / 2), Colour(1)));
    EXPECT_TRUE(Near(copied.pixel(copied.width() * 3 / 4, copied.height() / 2), Colour(2)));
  }
}

// ---- Printing ----------------------------------------------------------------------

class PrintThroughTheWindowTest : public PageOutputCommandsTest {
 protected:
  void SetUp() override {
    PageOutputCommandsTest::SetUp();
    pdf = out.File("printed.pdf");
    Output().printers = [this] { return std::make_unique<PdfPrinters>(pdf); };
  }
  std::string pdf;
};

// Eight coloured pages in double page, pages 1 to 8, odd sheets only, two
// to a sheet: a two-sheet PDF showing pages 1|2 and 5|6.
TEST_F(PrintThroughTheWindowTest, OddTwoUpSheetsOfAComicToPdf) {
  harness.store.ConfigLines[CfgFirstPageAlone] = "0";
  const std::string comic = Comic("Saga.cbz", 8);
  OpenAt(comic, 1, true);
  WindowAnswerer answer;
  answer.print = [](frmPrint& dialog) {
    dialog.Option3->click();
    dialog.txtDesde->setText("1");
    dialog.txtHasta->setText("8");
    dialog.chkUseDouble->setChecked(true);
    dialog.chkSoloImpares->click();
    dialog.txtZoom->setText("999");
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  };
  ScopedMessageBoxAnswerer boxes;
  window->Item("menuImprimir")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(boxes.shown().empty());

  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(pdf)});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString details = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(details.contains(QRegularExpression("Pages:\\s+2\\n"))) << details.toStdString();
  QProcess render;
  render.start("pdftoppm", {"-r", "20", "-png", QString::fromStdString(pdf), QString::fromStdString(out.File("sheet"))});
  ASSERT_TRUE(render.waitForFinished(30000));
  const std::pair<int, int> expected[] = {{1, 2}, {5, 6}};
  for (int sheet = 1; sheet <= 2; ++sheet) {
    const QImage image(QString::fromStdString(out.File("sheet-" + std::to_string(sheet) + ".png")));
    ASSERT_FALSE(image.isNull()) << sheet;
    EXPECT_TRUE(Near(image.pixel(image.width() / 4, image.height() / 2), Colour(expected[sheet - 1].first)))
        << sheet;
    EXPECT_TRUE(Near(image.pixel(image.width() * 3 / 4, image.height() / 2), Colour(expected[sheet - 1].second)))
        << sheet;
  }
}

// The dialog's choices are kept for the run; opening another document
// puts two pages per sheet, zoom 100 and that document's whole range back.
TEST_F(PrintThroughTheWindowTest, OpeningAnotherDocumentResetsTheRememberedChoices) {
  OpenAt(Comic("First.cbz", 8), 1, false);
  WindowAnswerer answer;
  answer.print = [](frmPrint& dialog) {
    dialog.Option3->click();
    dialog.txtDesde->setText("3");
    dialog.txtHasta->setText("6");
    dialog.chkUseDouble->setChecked(false);
    dialog.txtZoom->setText("150");
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
  };
  window->Table().Run("menuImprimir");
  const RememberedPrintSettings& settings = GetRememberedPrintSettings();
  ASSERT_TRUE(settings.PrintSettingsSaved);
  EXPECT_EQ(settings.choices.zoom_text, "150");
  EXPECT_FALSE(settings.choices.use_double);
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "cancelled: nothing printed";

  OpenAt(Comic("Second.cbz", 5), 1, false);
  EXPECT_TRUE(settings.choices.use_double);
  EXPECT_EQ(settings.choices.zoom_text, "100");
  EXPECT_EQ(settings.choices.from_text, "1");
  EXPECT_EQ(settings.choices.to_text, "5");
  EXPECT_EQ(settings.choices.mode, 3) << "the mode stays the reader's";
}

// ---- A real CUPS queue ----------------------------------------------------------------

// A CUPS scheduler of the test's own: its configuration, spool, logs and
// socket in a temporary folder, files allowed as devices, and one queue
// whose PDF output lands in a file there. The client side (the program's
// print support, lpadmin) reaches it through CUPS_SERVER.
class PrivateCupsServer {
 public:
  static constexpr const char* kScheduler = "/usr/sbin/cupsd";
  static constexpr const char* kAdmin = "/usr/sbin/lpadmin";
  static constexpr const char* kPdfDriver = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";
  static constexpr const char* kQueue = "FolivantTest";

  // What is missing to run one, or empty.
  static std::string Missing() {
    for (const char* program : {kScheduler, kAdmin, "/usr/bin/lpstat", "/usr/lib/cups/filter/pdftopdf"}) {
      if (!std::filesystem::exists(program)) return program;
    }
    if (!std::filesystem::exists("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd")) return kPdfDriver;
    return {};
  }

  PrivateCupsServer() {
    // The filters run as the scheduler's own user, not as root: they must
    // reach the spool and temporary folders.
    ::chmod(root_.path().c_str(), 0755);
    for (const char* folder : {"conf", "spool", "tmp", "cache", "state", "log", "out"}) {
      std::filesystem::create_directories(root_.File(folder));
    }
    for (const char* folder : {"spool", "tmp", "out"}) ::chmod(root_.File(folder).c_str(), 01777);
    testing::WriteBytes(root_.File("conf/cupsd.conf"), "Listen " + Socket() +
                                                           "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                                           "<Location />\n  Order allow,deny\n  Allow all\n"
                                                           "</Location>\n");
    std::string files = "FileDevice Yes\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\n";
    for (const auto& [key, folder] : {std::pair{"ServerRoot", "conf"}, std::pair{"RequestRoot", "spool"},
                                      std::pair{"TempDir", "tmp"}, std::pair{"CacheDir", "cache"},
                                      std::pair{"StateDir", "state"}}) {
      files += std::string(key) + " " + root_.File(folder) + "\n";
    }
    for (const char* log : {"ErrorLog", "AccessLog", "PageLog"}) files += std::string(log) + " " + root_.File("log/" + std::string(log)) + "\n";
    testing::WriteBytes(root_.File("conf/cups-files.conf"), files);

    scheduler_.setStandardInputFile(QProcess::nullDevice());
    scheduler_.setStandardOutputFile(QProcess::nullDevice());
    scheduler_.setStandardErrorFile(QProcess::nullDevice());
    // The scheduler is an outside daemon: on a busy machine its first start
    // can fail before it logs anything, so it gets a second chance; what
    // failed is kept for the test's message.
    for (int attempt = 0; attempt < 2 && !started_; ++attempt) {
      Stop();
      started_ = StartOnce();
    }
  }

  bool StartOnce() {
    last_client_errors_.clear();
    scheduler_.start(kScheduler, {"-f", "-c", Q(root_.File("conf/cupsd.conf")), "-s", Q(root_.File("conf/cups-files.conf"))});
    if (!scheduler_.waitForStarted(10000)) return Failed("cupsd did not start");
    // lpstat -r ends with 0 whether or not the scheduler answers; only its
    // words tell. A client started before the scheduler listens fails.
    const auto answers = [&] {
      return Client("/usr/bin/lpstat", {"-r"}) == 0 && last_client_output_ == "scheduler is running";
    };
    if (!testing::WaitUntil(answers, std::chrono::seconds(20), std::chrono::milliseconds(50))) {
      return Failed("cupsd never answered lpstat -r");
    }
    if (Client(kAdmin, {"-p", kQueue, "-E", "-v", Q("file://" + Output()), "-m", kPdfDriver}) != 0) {
      return Failed("lpadmin could not add the queue");
    }
    if (Client(kAdmin, {"-d", kQueue}) != 0) return Failed("lpadmin could not make the queue the default");
    return true;
  }

  bool Failed(const std::string& what) {
    failures_ += what + (last_client_errors_.empty() ? "" : " (" + last_client_errors_ + ")") + "; ";
    return false;
  }

  void Stop() {
    if (scheduler_.state() == QProcess::NotRunning) return;
    scheduler_.terminate();
    if (!scheduler_.waitForFinished(10000)) {
      scheduler_.kill();
      scheduler_.waitForFinished(5000);
    }
  }

  ~PrivateCupsServer() { Stop(); }

  // What failed in each start, for the test's message.
  const std::string& Failures() const { return failures_; }

  bool Started() const { return started_; }
  std::string Socket() const { return root_.File("cups.sock"); }
  // Where the queue's device writes each job.
  std::string Output() const { return root_.File("out/queue.pdf"); }
  std::string ErrorLog() const { return testing::ReadBytes(root_.File("log/ErrorLog")); }

  // Runs a CUPS client program against this scheduler, in the C locale;
  // its exit status. What it printed is kept.
  int Client(const char* program, const QStringList& arguments) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", Q(Socket()));
    env.insert("LC_ALL", "C");
    client.setProcessEnvironment(env);
    client.setStandardInputFile(QProcess::nullDevice());
    last_client_output_.clear();
    last_client_errors_.clear();
    client.start(program, arguments);
    if (!client.waitForFinished(20000)) {
      client.kill();
      client.waitForFinished(5000);
      return -1;
    }
    last_client_output_ = client.readAllStandardOutput().trimmed().toStdString();
    // What the client said, for the test's message when a step fails.
    last_client_errors_ = client.readAllStandardError().trimmed().toStdString();
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
  }

  // True when the queue has no job left to do.
  bool Idle() { return Client("/usr/bin/lpstat", {"-o", kQueue}) == 0 && last_client_output_.empty(); }

 private:
  static QString Q(const std::string& text) { return QString::fromStdString(text); }

  testing::TempDir root_;
  QProcess scheduler_;
  bool started_ = false;
  std::string failures_;
  std::string last_client_output_;
  std::string last_client_errors_;
};

// The same odd two-up run as to the PDF file, on the desktop's printers
// through a real CUPS queue: the queue's device file is a PDF of the two
// sheets.
TEST_F(PageOutputCommandsTest, OddTwoUpSheetsThroughARealCupsQueue) {
  if (const std::string missing = PrivateCupsServer::Missing(); !missing.empty()) {
    GTEST_SKIP() << "CUPS is not installed here (" << missing << " is missing; Debian package cups)";
  }
  PrivateCupsServer cups;
  ASSERT_TRUE(cups.Started()) << cups.Failures() << cups.ErrorLog();
  // Before the print support first asks for the printers.
  testing::ScopedEnv server("CUPS_SERVER", cups.Socket());

  harness.store.ConfigLines[CfgFirstPageAlone] = "0";
  OpenAt(Comic("Saga.cbz", 8), 1, true);
  WindowAnswerer answer;
  std::vector<std::string> offered;
  answer.print = [&](frmPrint& dialog) {
    for (int i = 0; i < dialog.cmbImpresoras->count(); ++i) offered.push_back(dialog.cmbImpresoras->itemText(i).toStdString());
    dialog.cmbImpresoras->setCurrentText(PrivateCupsServer::kQueue);
    dialog.Option3->click();
    dialog.txtDesde->setText("1");
    dialog.txtHasta->setText("8");
    dialog.chkUseDouble->setChecked(true);
    dialog.chkSoloImpares->click();
    dialog.txtZoom->setText("999");
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  };
  ScopedMessageBoxAnswerer boxes;
  window->Table().Run("menuImprimir");
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(offered, std::vector<std::string>{PrivateCupsServer::kQueue});

  ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(cups.Output()) && cups.Idle(); },
                                 std::chrono::seconds(60), std::chrono::milliseconds(100)))
      << cups.ErrorLog();
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(cups.Output())});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString details = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(details.contains(QRegularExpression("Pages:\\s+2\\n"))) << details.toStdString();
  QProcess render;
  render.start("pdftoppm", {"-r", "20", "-png", QString::fromStdString(cups.Output()), QString::fromStdString(out.File("queued"))});
  ASSERT_TRUE(render.waitForFinished(30000));
  const std::pair<int, int> expected[] = {{1, 2}, {5, 6}};
  for (int sheet = 1; sheet <= 2; ++sheet) {
    const QImage image(QString::fromStdString(out.File("queued-" + std::to_string(sheet) + ".png")));
    ASSERT_FALSE(image.isNull()) << sheet;
    EXPECT_TRUE(Near(image.pixel(image.width() / 4, image.height() / 2), Colour(expected[sheet - 1].first)))
        << sheet;
    EXPECT_TRUE(Near(image.pixel(image.width() * 3 / 4, image.height() / 2), Colour(expected[sheet - 1].second)))
        << sheet;
  }
}

}  // namespace
}  // namespace folivant
