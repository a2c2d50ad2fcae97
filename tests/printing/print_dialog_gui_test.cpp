// The print dialog: its defaults, key filters, validation, steppers, modes
// and remembered choices, the position preview's sheets, and a whole print
// of a comic container to a PDF file through the print command.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "containers/zip_backend.h"
#include "imaging/page_loading.h"
#include "platform/message_box.h"
#include "printing/print_command.h"
#include "tests/authoring/page_extraction_fixtures.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;

// Printers named by the test; every one prints to the same PDF file.
class PdfPrinters : public PrinterChoice {
 public:
  // Format, file and resolution are fixed once here, so Select changes the reported name and
  // leaves the output as it is.
  explicit PdfPrinters(const std::string& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setResolution(150);
  }
  std::vector<std::string> Names() const override { return {"First", "Second", "Third", "Fourth"}; }
  std::string CurrentName() const override { return current; }
  // The comma expression stores the name and yields true in one return; an unknown name gives
  // false and leaves `current` as it was.
  bool Select(const std::string& name) override {
    for (const auto& n : Names())
      if (n == name) return (current = name, true);
    return false;
  }
  QPrinter& Current() override { return printer; }
  // Reports success without opening anything, so a click on Properties cannot block a test on a
  // modal window.
  bool ShowProperties(QWidget*) override { return true; }
  // Public so that a test can redirect the output after the fixture is built;
  // PrinterFailureIsReportedOnce points it into a folder that does not exist.
  QPrinter printer{QPrinter::HighResolution};
  // Not the first of Names(), so a dialog that merely showed the top entry would fail in
  // FirstOpeningShowsTheDefaults.
  std::string current = "Third";
};

// The colour of page n: distinct and far apart.
QRgb PageColour(int n) {
  static const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 220), qRgb(230, 220, 20),
                                 qRgb(220, 30, 220), qRgb(20, 210, 220), qRgb(120, 60, 10), qRgb(90, 90, 90)};
  // Pages count from 1 and the colours repeat after eight: page 9 gives index 0, the colour of
  // page 1. Page 0 would give index -1, outside the table.
  return colours[(n - 1) % 8];
}

std::string SolidPng(int n) {
  QImage page(60, 80, QImage::Format_RGB32);
  page.fill(PageColour(n));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, "PNG");
  // toStdString copies by length, so zero bytes inside the PNG data survive.
  return bytes.toStdString();
}

// Leaves room for colour shifts from scaling and rendering: against 220 a channel of 181 passes
// and 180 fails. The closest two page colours, 7 and 8, are 80 apart in blue, so no pixel can be
// near both.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
         std::abs(qBlue(a) - qBlue(b)) < 40;
}

// Runs `steps` on the print dialog once it is up.
void WhenDialogShown(std::function<void(frmPrint&)> steps) {
  // A zero timer fires only once an event loop runs, so this must be called before
  // ShowPrintDialog, whose loop then runs the steps. They are captured by copy because this
  // function has returned by then.
  QTimer::singleShot(0, [steps] {
    // The return ends the scan at the first visible print dialog. There is no second try: if none
    // is visible when the timer fires, the test fails.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<frmPrint*>(w); dialog && dialog->isVisible()) return steps(*dialog);
    ADD_FAILURE() << "the print dialog is not shown";
  });
}

// `parts` points at the other members, so a test that changes `pages` or `parts` before
// constructing frmPrint gets a dialog for the changed document, and what the dialog writes to
// `settings` and `job` can be read afterwards, even by a second dialog.
class PrintDialogTest : public ::testing::Test {
 protected:
  PrintDialogTest() : printers(dir.File("out.pdf")) {
    // The checks compare English texts, so the language is set again for each test.
    LanguageCatalogue().SetLanguageSelected(0);
    for (int n = 1; n <= 8; ++n) pages.items.push_back("p" + std::to_string(n) + ".png");
    pages.tag = "/book.cbz";
    parts.pages = &pages;
    parts.printers = &printers;
    parts.settings = &settings;
    parts.job = &job;
    parts.current_page = 5;
    parts.engine.yield = [] {};
    parts.engine.double_page_view = true;
    parts.engine.arrangement.double_page = true;
    parts.engine.arrangement.side_by_side = true;
    // The page number comes from the item name: "p3.png" loses its first letter and stoi stops at
    // the dot, giving 3. A name such as "page3.png" would make stoi throw, so the container test
    // installs its own loader.
    parts.engine.load_page = [](QImage& picture, const std::string& item, const std::string&) {
      picture = QImage(60, 80, QImage::Format_RGB32);
      picture.fill(PageColour(std::stoi(item.substr(1))));
      return true;
    };
  }

  // Must stay above `printers`: members are built in the order they are declared, and the
  // constructor takes the PDF path from this folder.
  testing::TempDir dir;
  VectorPageList pages;
  PdfPrinters printers;
  RememberedPrintSettings settings;
  PrintJobState job;
  PrintDialogParts parts;
};

// `settings` is fresh here, so these are the values shown before anything is remembered. The last
// page is the length of the list, and the first-page box and the odd-sheets box start disabled
// while Option1 is chosen.
TEST_F(PrintDialogTest, FirstOpeningShowsTheDefaults) {
  frmPrint dialog(parts);
  EXPECT_EQ(dialog.cmbImpresoras->count(), 4);
  EXPECT_EQ(dialog.cmbImpresoras->currentText(), "Third");
  EXPECT_TRUE(dialog.Option1->isChecked());
  EXPECT_EQ(dialog.txtZoom->text(), "100");
  EXPECT_TRUE(dialog.OptionVertical->isChecked());
  EXPECT_EQ(dialog.txtDesde->text(), "1");
  EXPECT_EQ(dialog.txtHasta->text(), "8");
  EXPECT_EQ(dialog.txtNumeroCopias->text(), "1");
  EXPECT_TRUE(dialog.chkUseDouble->isChecked());
  EXPECT_TRUE(dialog.chkCentrar->isChecked());
  EXPECT_FALSE(dialog.chkSoloImpares->isEnabled());
  EXPECT_FALSE(dialog.txtDesde->isEnabled());
  EXPECT_EQ(dialog.windowTitle(), "Print");
}

TEST_F(PrintDialogTest, KeyFiltersValidationAndSteppers) {
  // The list grows to 120 pages before the dialog is built, so that the range cases below are
  // checked against a limit of 120.
  for (int n = 9; n <= 120; ++n) pages.items.push_back("p" + std::to_string(n) + ".png");
  frmPrint dialog(parts);
  dialog.show();
  // Qt gives widgets focus events only in the active window; without this the setFocus calls below
  // would not trigger the corrections.
  QApplication::setActiveWindow(&dialog);
  // The first-page box is disabled until the range option is chosen, and a disabled box takes no
  // keys.
  dialog.Option3->click();
  ASSERT_TRUE(dialog.txtDesde->isEnabled());
  // Letters never reach the number boxes; the list box takes digits, "," and "-".
  for (QLineEdit* box : {dialog.txtDesde, dialog.txtNumeroCopias, dialog.txtZoom}) {
    box->clear();
    box->setFocus();
    QTest::keyClicks(box, "1a2");
    EXPECT_EQ(box->text(), "12") << box->objectName().toStdString();
  }
  dialog.Option4->click();
  dialog.txtInputPages->clear();
  dialog.txtInputPages->setFocus();
  QTest::keyClicks(dialog.txtInputPages, "1-3,5x");
  EXPECT_EQ(dialog.txtInputPages->text(), "1-3,5");
  // Back to the range option, whose two boxes the cases below fill and focus.
  dialog.Option3->click();

  // Leaving a box corrects it: cases of a 120-page document.
  struct Case {
    // The box being left, and the only one checked. The range is corrected towards the other box:
    // with 12-10, leaving the first box lowers it to 10; with 5-3, leaving the last box raises it
    // to 5.
    QLineEdit* box;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {dialog.txtDesde, "0", "120", "1"},     {dialog.txtHasta, "1", "500", "120"},
      {dialog.txtHasta, "1", "", "120"},      {dialog.txtDesde, "12", "10", "10"},
      {dialog.txtHasta, "5", "3", "5"},
  };
  for (const Case& c : cases) {
    dialog.txtDesde->setText(c.from);
    dialog.txtHasta->setText(c.to);
    // setText moves no focus, so the box must take the focus and then hand it to the zoom box; the
    // correction happens on leaving.
    c.box->setFocus();
    dialog.txtZoom->setFocus();
    EXPECT_EQ(c.box->text(), c.expected) << c.from << "-" << c.to;
  }
  // Digits alone pass the key filter, so a zero can still be entered; leaving the box puts back
  // the default, 100 for the zoom and 1 for the copies.
  dialog.txtZoom->setText("000");
  dialog.txtZoom->setFocus();
  dialog.txtNumeroCopias->setFocus();
  EXPECT_EQ(dialog.txtZoom->text(), "100");
  dialog.txtNumeroCopias->setText("00");
  dialog.txtZoom->setFocus();
  EXPECT_EQ(dialog.txtNumeroCopias->text(), "1");

  struct Step {
    // Zoom moves by 5 and copies by 1. A step that would leave the range is refused whole, not cut
    // to the limit: 993 goes to 998, but 995 stays because 1000 is too much, and 5 stays because 0
    // is too little. Copies hold at 1 and 99.
    QPushButton* button;
    QLineEdit* box;
    const char* before;
    const char* after;
  } steps[] = {{dialog.cmdZoomMas, dialog.txtZoom, "993", "998"},   {dialog.cmdZoomMas, dialog.txtZoom, "995", "995"},
               {dialog.cmdZoomMenos, dialog.txtZoom, "7", "2"},     {dialog.cmdZoomMenos, dialog.txtZoom, "5", "5"},
               {dialog.cmdMas, dialog.txtNumeroCopias, "99", "99"}, {dialog.cmdMenos, dialog.txtNumeroCopias, "1", "1"},
               {dialog.cmdMas, dialog.txtNumeroCopias, "3", "4"}};
  for (const Step& s : steps) {
    s.box->setText(s.before);
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(s.box->text(), s.after) << s.button->objectName().toStdString() << " at " << s.before;
  }
  dialog.cmdCancelar_Click();
}

TEST_F(PrintDialogTest, OddAndEvenExcludeEachOtherAndModesClearThem) {
  frmPrint dialog(parts);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  // The odd and even boxes belong to the modes that print several sheets, so the test leaves
  // Option1 first.
  dialog.Option2->click();
  dialog.chkSoloImpares->setChecked(true);
  dialog.chkSoloPares->click();
  EXPECT_FALSE(dialog.chkSoloImpares->isChecked());
  EXPECT_TRUE(dialog.chkSoloPares->isChecked());
  // Going away and back to the same mode shows that both boxes were really cleared, not just
  // disabled.
  dialog.Option1->click();
  dialog.Option2->click();
  EXPECT_FALSE(dialog.chkSoloPares->isChecked());
  EXPECT_FALSE(dialog.chkSoloImpares->isChecked());
  dialog.cmdCancelar_Click();
}

TEST_F(PrintDialogTest, TypedListWithoutAPageKeepsTheDialogOpen) {
  // Answers and records message boxes while it lives; it must exist before OK is clicked, or the
  // modal box would wait for a user.
  ScopedMessageBoxAnswerer boxes;
  frmPrint dialog(parts);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.Option4->click();
  // Only characters the key filter lets through, yet no page of the document is named.
  dialog.txtInputPages->setText("0,-3");
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Input image number is not valid");
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Information);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(job.PrintRequestPending);

  // The typed order is kept, so page 1 comes last. The request carries its own list, and the from
  // and to below are positions in that list, 1 to 4, not page numbers of the book.
  dialog.txtInputPages->setText("3-5,1");
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_TRUE(job.PrintRequestPending);
  EXPECT_EQ(job.PendingRequestList.items, (std::vector<std::string>{"p3.png", "p4.png", "p5.png", "p1.png"}));
  EXPECT_EQ(job.PrintJobFrom, 1);
  EXPECT_EQ(job.PrintJobTo, 4);
  EXPECT_EQ(settings.PrintPairParity, "0");
}

TEST_F(PrintDialogTest, OkBoundsTheRawRangeAndEscapeCancels) {
  frmPrint dialog(parts);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.Option3->click();
  // Enter does nothing; the raw texts reach OK unvalidated.
  dialog.txtDesde->setText("0");
  // setText does not move the focus, so neither text is corrected the way it would be on leaving
  // the box.
  dialog.txtHasta->setText("9999");
  QTest::keyClick(dialog.txtHasta, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  // click() presses the button without taking the focus, so OK itself has to bound the texts: 0
  // becomes 1 and 9999 becomes 8, the number of pages.
  dialog.cmdAceptar->click();
  EXPECT_EQ(job.PrintJobFrom, 1);
  EXPECT_EQ(job.PrintJobTo, 8);

  // Clears the request left by OK; otherwise the last check could not tell whether Escape made
  // one.
  job.PrintRequestPending = false;
  frmPrint again(parts);
  again.show();
  QApplication::setActiveWindow(&again);
  QTest::keyClick(again.txtZoom, Qt::Key_Escape);
  EXPECT_FALSE(again.isVisible());
  EXPECT_FALSE(job.PrintRequestPending);
}

TEST_F(PrintDialogTest, RememberedChoicesAndTheResetOfAnotherDocument) {
  {
    frmPrint dialog(parts);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.Option3->click();
    dialog.txtZoom->setText("150");
    dialog.txtDesde->setText("8");
    dialog.cmbImpresoras->setCurrentIndex(1);
    // Cancel remembers the choices too: the settings count as saved although nothing is printed.
    QTest::mouseClick(dialog.cmdCancelar, Qt::LeftButton);
  }
  EXPECT_TRUE(settings.PrintSettingsSaved);
  {
    // A new dialog object, so what it shows can only come from the shared parts.
    frmPrint dialog(parts);
    EXPECT_EQ(dialog.txtZoom->text(), "150");
    EXPECT_TRUE(dialog.Option3->isChecked());
    EXPECT_EQ(dialog.txtDesde->text(), "1");  // a first page equal to the count comes back as 1
    EXPECT_EQ(dialog.cmbImpresoras->currentText(), "Second");
  }
  ResetPrintSettings(settings, 8);
  frmPrint dialog(parts);
  EXPECT_EQ(dialog.txtZoom->text(), "100");
}

TEST_F(PrintDialogTest, PreviewCounterFollowsTheSheets) {
  // Seven pages with the first alone leave no single page at the end: 1, 2-3, 4-5 and 6-7.
  pages.items.resize(7);
  parts.first_page_alone = "1";
  frmPrint dialog(parts);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.Option2->click();
  QTest::mouseClick(dialog.cmdVerPosicion, Qt::LeftButton);
  ASSERT_TRUE(dialog.frmVerPosicion->isVisible());
  std::vector<std::string> shown = {dialog.txtPagina->text().toStdString()};
  // Three clicks reach the last sheet; the fourth must stay there, hence "6-7" twice.
  for (int i = 0; i < 4; ++i) {
    QTest::mouseClick(dialog.cmdSig, Qt::LeftButton);
    shown.push_back(dialog.txtPagina->text().toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2-3", "4-5", "6-7", "6-7"}));
  // The miniature of pages 6 and 7: their colours side by side.
  const QImage picture = dialog.PreviewPicture();
  ASSERT_FALSE(picture.isNull());
  // A quarter and three quarters of the width fall in the middle of each half, well away from the
  // seam between the pages.
  EXPECT_TRUE(Near(picture.pixel(picture.width() / 4, picture.height() / 2), PageColour(6)));
  EXPECT_TRUE(Near(picture.pixel(picture.width() * 3 / 4, picture.height() / 2), PageColour(7)));
  QTest::mouseClick(dialog.cmdVolver, Qt::LeftButton);
  EXPECT_FALSE(dialog.frmVerPosicion->isVisible());
  dialog.cmdCancelar_Click();
}

// The preview face covers the settings but leaves OK and Cancel whole:
// neither button shares a pixel with the face, both lie inside the window
// and below the placement frame, and the window drawn with the face up shows
// each button exactly as the button draws itself.
TEST_F(PrintDialogTest, PreviewFaceLeavesOkAndCancelWhole) {
  frmPrint dialog(parts);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QTest::mouseClick(dialog.cmdVerPosicion, Qt::LeftButton);
  ASSERT_TRUE(dialog.frmVerPosicion->isVisible());
  // Gives a control's rectangle in dialog coordinates, whatever its parent. A missing control is
  // reported here by EXPECT, as ASSERT cannot be used in a lambda that returns a value; the empty
  // rectangle then intersects nothing.
  const auto in_dialog = [&](const char* name) {
    auto* control = dialog.findChild<QWidget*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control ? QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size()) : QRect();
  };
  const QRect face = in_dialog("frmVerPosicion");
  const QRect placement = in_dialog("framePlacement");
  // Taken while the face is up. Both this and the button's own picture are converted to RGB32,
  // because images of different formats never compare equal.
  const QImage window = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (const char* name : {"cmdAceptar", "cmdCancelar"}) {
    SCOPED_TRACE(name);
    const QRect button = in_dialog(name);
    EXPECT_FALSE(button.intersects(face)) << "face bottom " << face.bottom() << ", button top " << button.top();
    EXPECT_FALSE(button.intersects(placement));
    EXPECT_TRUE(dialog.rect().contains(button));
    auto* widget = dialog.findChild<QPushButton*>(name);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Cuts the button's area out of the window picture; anything painted over it would make the
    // two differ.
    EXPECT_EQ(window.copy(button), own) << "the window draws something over the button";
  }
  QTest::mouseClick(dialog.cmdVolver, Qt::LeftButton);
  dialog.cmdCancelar_Click();
}

// An 8-page comic container, pages 1 to 8, only odd sheets, two pages to a
// sheet: the PDF holds two sheets, pages 1|2 and 5|6.
TEST_F(PrintDialogTest, PrintsAContainerRunToPdfThroughThePrintCommand) {
  testing::PageFiles files;
  for (int n = 1; n <= 8; ++n) files.push_back({"page" + std::to_string(n) + ".png", SolidPng(n)});
  const std::string archive = dir.File("book.cbz");
  ASSERT_TRUE(testing::MakeZip(archive, files));
  ZipBackend zip;
  VectorPageList listed;
  ListRequest request;
  request.allow_prompt = false;
  request.report_errors = false;
  std::vector<std::string> names;
  ASSERT_TRUE(zip.List(archive, names, request));
  listed.items = names;
  listed.tag = archive;
  parts.pages = &listed;

  // The slash is added by hand because the folder is passed on as a plain string.
  std::string work_folder = dir.File("work") + "/";
  std::filesystem::create_directories(work_folder);
  ConfigStore store;
  PageLoadEnvironment loading;
  loading.document_kind = kDocumentContainer;
  loading.container_format = ContainerFormat::Zip;
  // The slot must match container_format above, since the backends are indexed by the format's
  // value.
  loading.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
  loading.run_work_folder = &work_folder;
  loading.config = &store;
  // Replaces the fixture's loader so that pages really come out of the archive, with the tag as
  // its path. `loading` is held by reference and must outlive ShowPrintDialog.
  parts.engine.load_page = [&loading](QImage& picture, const std::string& item, const std::string& tag) {
    return LoadPageImage(picture, item, tag, false, 0, true, false, loading);
  };
  // Pairs start at page 1, giving 1|2, 3|4, 5|6 and 7|8; the odd sheets are the first and the
  // third.
  parts.first_page_alone = "0";
  RunUsage usage;

  QWidget owner;
  WhenDialogShown([](frmPrint& dialog) {
    dialog.Option3->click();
    dialog.txtDesde->setText("1");
    dialog.txtHasta->setText("8");
    dialog.chkSoloImpares->click();
    dialog.chkUseDouble->setChecked(true);
    // The pages are only 60 by 80 pixels; a large zoom makes them fill their halves, so the
    // sampled points hit colour and not blank paper.
    dialog.txtZoom->setText("999");
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  });
  ShowPrintDialog(owner, parts, &usage);
  // Counts the whole range of 8, although the two printed sheets carry only four pages.
  EXPECT_EQ(usage.RunImagesPrinted, 8);

  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(dir.File("out.pdf"))});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString details = QString::fromUtf8(info.readAllStandardOutput());
  // The line break in the pattern matters: without it 20 pages would match as well.
  EXPECT_TRUE(details.contains(QRegularExpression("Pages:\\s+2\\n"))) << details.toStdString();
  QProcess render;
  // 20 dots per inch is enough to sample colours. With fewer than ten pages the files get
  // one-digit numbers, as in sheet-1.png.
  render.start("pdftoppm", {"-r", "20", "-png", QString::fromStdString(dir.File("out.pdf")),
                            QString::fromStdString(dir.File("sheet"))});
  ASSERT_TRUE(render.waitForFinished(30000));
  const std::pair<int, int> expected[] = {{1, 2}, {5, 6}};
  for (int sheet = 1; sheet <= 2; ++sheet) {
    const QImage image(QString::fromStdString(dir.File("sheet-" + std::to_string(sheet) + ".png")));
    ASSERT_FALSE(image.isNull()) << sheet;
    const QRgb left = image.pixel(image.width() / 4, image.height() / 2);
    const QRgb right = image.pixel(image.width() * 3 / 4, image.height() / 2);
    EXPECT_TRUE(Near(left, PageColour(expected[sheet - 1].first))) << sheet << " left " << std::hex << left;
    EXPECT_TRUE(Near(right, PageColour(expected[sheet - 1].second))) << sheet << " right " << std::hex << right;
  }
}

}  // namespace
}  // namespace folivant

namespace folivant {
namespace {

// The page shown, or the pair shown with two pages per sheet, prints at
// once as one sheet.
TEST_F(PrintDialogTest, CurrentPagePrintsAtOnce) {
  // The pictures on show are handed over directly, in the colours of pages 4 and 5, so the sheet
  // can be told from pages fetched through load_page by their numbers.
  parts.shown_first = QImage(60, 80, QImage::Format_RGB32);
  parts.shown_first.fill(PageColour(4));
  parts.shown_second = QImage(60, 80, QImage::Format_RGB32);
  parts.shown_second.fill(PageColour(5));
  parts.second_shown = true;
  QWidget owner;
  WhenDialogShown([](frmPrint& dialog) {
    // Option1 is the default and is left alone; only the zoom is raised, to fill the sheet.
    dialog.txtZoom->setText("999");
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  });
  ScopedMessageBoxAnswerer boxes;
  ShowPrintDialog(owner, parts, nullptr);
  EXPECT_TRUE(boxes.shown().empty());
  // The current page goes straight to the printer, so no request is left waiting.
  EXPECT_FALSE(job.PrintRequestPending);
  QProcess render;
  render.start("pdftoppm", {"-r", "20", "-png", QString::fromStdString(dir.File("out.pdf")),
                            QString::fromStdString(dir.File("current"))});
  ASSERT_TRUE(render.waitForFinished(30000));
  const QImage image(QString::fromStdString(dir.File("current-1.png")));
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(Near(image.pixel(image.width() / 4, image.height() / 2), PageColour(4)));
  EXPECT_TRUE(Near(image.pixel(image.width() * 3 / 4, image.height() / 2), PageColour(5)));
  // A second file would mean that the pair was split over two sheets.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("current-2.png"))));
}

// A printer that cannot take the document: the run stops and says so once;
// it is never reported as done.
TEST_F(PrintDialogTest, PrinterFailureIsReportedOnce) {
  // The folder is never created, so the PDF file cannot be opened when printing begins.
  printers.printer.setOutputFileName(QString::fromStdString(dir.File("missing-folder/out.pdf")));
  QWidget owner;
  WhenDialogShown([](frmPrint& dialog) {
    dialog.Option2->click();
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  });
  ScopedMessageBoxAnswerer boxes;
  RunUsage usage;
  ShowPrintDialog(owner, parts, &usage);
  // The run has several sheets, yet exactly one box may appear: the first failure ends it.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Critical);
  EXPECT_NE(boxes.shown()[0].text.find("cannot start the document"), std::string::npos) << boxes.shown()[0].text;
  EXPECT_FALSE(job.PrintRequestPending);
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing-folder/out.pdf")));
}

}  // namespace
}  // namespace folivant
