#pragma once
// The engine's printer over QPrinter: a system print queue, or a PDF file
// when the QPrinter's output file name is set. The paper is the drawing
// area (full page), as the engine places pictures on the whole sheet.
#include <QPainter>
#include <QPrinter>

#include <memory>

#include "printing/printer.h"

namespace folivant {

class QtPrinter final : public Printer {
 public:
  // `printer` must outlive this object.
  explicit QtPrinter(QPrinter& printer);
  ~QtPrinter() override;

  std::string DeviceName() const override;
  bool PageSizeTwips(double& width, double& height) override;
  bool SetCopies(int copies) override;
  bool SetOrientation(int orientation) override;
  bool NewPage() override;
  bool PaintPicture(const QImage& picture, double left, double top, double width, double height) override;
  bool EndDoc() override;
  bool KillDoc() override;
  std::string ErrorText() const override { return error_; }

 private:
  // Keeps the catalogue text of `what_key` with the printer's name as the
  // error text, and returns false.
  bool Fail(const char* what_key);
  bool BeginDocument();

  QPrinter& printer_;
  QPainter painter_;
  std::string error_;
  // The document could not be started: nothing reached the printer.
  bool start_failed_ = false;
};

}  // namespace folivant
