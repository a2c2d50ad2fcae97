/*
 * Drives a QPrinter through one QPainter, whose active state marks an open document. The first
 * NewPage or PaintPicture starts it by way of BeginDocument, and EndDoc or KillDoc closes it. With
 * an idle painter both report success, except that EndDoc reports a failed start. Fail keeps the
 * message that ErrorText returns.
 */
#include "printing/qt_printer.h"

#include <QPageLayout>

#include "text/language.h"

namespace folivant {

QtPrinter::QtPrinter(QPrinter& printer) : printer_(printer) { printer_.setFullPage(true); }

QtPrinter::~QtPrinter() {
  if (painter_.isActive()) painter_.end();
}

std::string QtPrinter::DeviceName() const {
  if (printer_.outputFormat() == QPrinter::PdfFormat) return printer_.outputFileName().toStdString();
  return printer_.printerName().toStdString();
}

bool QtPrinter::Fail(const char* what_key) {
  error_ = LanguageCatalogue().GetString(what_key) + " (" + DeviceName() + ")";
  return false;
}

bool QtPrinter::PageSizeTwips(double& width, double& height) {
  const QPageLayout layout = printer_.pageLayout();
  if (!layout.isValid()) return Fail("MSGBOX_PRINTERPAPERSIZE");
  const QRectF paper = layout.fullRect(QPageLayout::Point);
  if (paper.width() <= 0 || paper.height() <= 0) return Fail("MSGBOX_PRINTERPAPERSIZE");
  // A point is 20 twips, so 612 points give 12240.
  width = paper.width() * 20;
  height = paper.height() * 20;
  return true;
}

bool QtPrinter::SetCopies(int copies) {
  if (copies < 1) return Fail("MSGBOX_PRINTERCOPIES");
  printer_.setCopyCount(copies);
  return true;
}

bool QtPrinter::SetOrientation(int orientation) {
  const auto wanted = orientation == kPrintLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (!printer_.setPageOrientation(wanted)) return Fail("MSGBOX_PRINTERORIENTATION");
  return true;
}

bool QtPrinter::BeginDocument() {
  if (painter_.isActive()) return true;
  if (!painter_.begin(&printer_)) {
    // Never cleared, so each later EndDoc on this object returns false.
    start_failed_ = true;
    return Fail("MSGBOX_PRINTERSTARTDOC");
  }
  return true;
}

bool QtPrinter::NewPage() {
  if (!BeginDocument()) return false;
  if (!printer_.newPage()) return Fail("MSGBOX_PRINTERNEWPAGE");
  return true;
}

bool QtPrinter::PaintPicture(const QImage& picture, double left, double top, double width, double height) {
  // Checked before BeginDocument, so a null picture does not open a document; error_ stays as it
  // was.
  if (picture.isNull()) return false;
  if (!BeginDocument()) return false;
  // Twips to the device's own units.
  const double scale_x = printer_.logicalDpiX() / 1440.0;
  const double scale_y = printer_.logicalDpiY() / 1440.0;
  // At 600 dots per inch the factor is 600 / 1440, so 2880 twips become 1200 units.
  const QRectF target(left * scale_x, top * scale_y, width * scale_x, height * scale_y);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter_.drawImage(target, picture);
  return true;
}

bool QtPrinter::EndDoc() {
  // A document that never started is a failure, not an empty success.
  if (start_failed_) return false;
  if (!painter_.isActive()) return true;
  if (!painter_.end()) return Fail("MSGBOX_PRINTERENDDOC");
  // The painter can end successfully while the printer is in an error state, so that is checked
  // too.
  if (printer_.printerState() == QPrinter::Error) return Fail("MSGBOX_PRINTERENDDOC");
  return true;
}

bool QtPrinter::KillDoc() {
  if (!painter_.isActive()) return true;
  // Aborted while the painter is still active, because ending the painter first would complete the
  // document instead of discarding it.
  const bool aborted = printer_.abort();
  painter_.end();
  if (!aborted && printer_.printerState() != QPrinter::Aborted) return Fail("MSGBOX_PRINTERABORTDOC");
  return true;
}

}  // namespace folivant
