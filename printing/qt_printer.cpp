#include "printing/qt_printer.h"

#include <QPageLayout>

namespace folivant {

QtPrinter::QtPrinter(QPrinter& printer) : printer_(printer) { printer_.setFullPage(true); }

QtPrinter::~QtPrinter() {
  if (painter_.isActive()) painter_.end();
}

std::string QtPrinter::DeviceName() const {
  if (printer_.outputFormat() == QPrinter::PdfFormat) return printer_.outputFileName().toStdString();
  return printer_.printerName().toStdString();
}

bool QtPrinter::Fail(const std::string& what) {
  error_ = what + " (" + DeviceName() + ")";
  return false;
}

bool QtPrinter::PageSizeTwips(double& width, double& height) {
  const QPageLayout layout = printer_.pageLayout();
  if (!layout.isValid()) return Fail("The printer's paper size cannot be read");
  const QRectF paper = layout.fullRect(QPageLayout::Point);
  if (paper.width() <= 0 || paper.height() <= 0) return Fail("The printer's paper size cannot be read");
  width = paper.width() * 20;
  height = paper.height() * 20;
  return true;
}

bool QtPrinter::SetCopies(int copies) {
  if (copies < 1) return Fail("The printer refused the number of copies");
  printer_.setCopyCount(copies);
  return true;
}

bool QtPrinter::SetOrientation(int orientation) {
  const auto wanted = orientation == kPrintLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (!printer_.setPageOrientation(wanted)) return Fail("The printer refused the orientation");
  return true;
}

bool QtPrinter::BeginDocument() {
  if (painter_.isActive()) return true;
  if (!painter_.begin(&printer_)) {
    start_failed_ = true;
    return Fail("The printer cannot start the document");
  }
  return true;
}

bool QtPrinter::NewPage() {
  if (!BeginDocument()) return false;
  if (!printer_.newPage()) return Fail("The printer cannot start a new page");
  return true;
}

bool QtPrinter::PaintPicture(const QImage& picture, double left, double top, double width, double height) {
  if (picture.isNull()) return false;
  if (!BeginDocument()) return false;
  // Twips to the device's own units.
  const double scale_x = printer_.logicalDpiX() / 1440.0;
  const double scale_y = printer_.logicalDpiY() / 1440.0;
  const QRectF target(left * scale_x, top * scale_y, width * scale_x, height * scale_y);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter_.drawImage(target, picture);
  return true;
}

bool QtPrinter::EndDoc() {
  // A document that never started is a failure, not an empty success.
  if (start_failed_) return false;
  if (!painter_.isActive()) return true;
  if (!painter_.end()) return Fail("The printer cannot finish the document");
  if (printer_.printerState() == QPrinter::Error) return Fail("The printer cannot finish the document");
  return true;
}

bool QtPrinter::KillDoc() {
  if (!painter_.isActive()) return true;
  const bool aborted = printer_.abort();
  painter_.end();
  if (!aborted && printer_.printerState() != QPrinter::Aborted) return Fail("The printer cannot discard the document");
  return true;
}

}  // namespace folivant
