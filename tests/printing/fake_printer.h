/*
 * A test sets `fail` to one step's word, then reads back the call log, the drawings and the last
 * settings. Steps are logged before failure is decided, so a failed step still shows in `calls`.
 */
#pragma once
// A printer that records what the engine asks of it, with scripted
// failures.
#include <string>
#include <vector>

#include "printing/printer.h"

namespace folivant::testing {

class FakePrinter : public Printer {
 public:
  struct Drawing {
    int sheet = 0;
    int width = 0;  // the picture's pixels
    int height = 0;
    QRgb left_colour = 0;  // colour at the picture's left and right quarter
    QRgb right_colour = 0;
    double left = 0, top = 0, w = 0, h = 0;
  };

  std::string DeviceName() const override { return "fake"; }
  bool PageSizeTwips(double& width, double& height) override {
    calls.push_back("size");
    if (fail == "size") return false;
    // Landscape swaps the sides: 11906 by 16838 is reported as 16838 by 11906.
    width = landscape ? page_height : page_width;
    height = landscape ? page_width : page_height;
    return true;
  }
  bool SetCopies(int n) override {
    calls.push_back("copies " + std::to_string(n));
    // Stored even when the call is made to fail, unlike the orientation and the sheet count.
    copies = n;
    return fail != "copies";
  }
  bool SetOrientation(int orientation) override {
    calls.push_back("orientation " + std::to_string(orientation));
    if (fail == "orientation") return false;
    landscape = orientation == kPrintLandscape;
    return true;
  }
  bool NewPage() override {
    calls.push_back("newpage");
    if (fail == "newpage") return false;
    ++sheet;
    return true;
  }
  bool PaintPicture(const QImage& picture, double left, double top, double width, double height) override {
    calls.push_back("paint");
    Drawing d;
    d.sheet = sheet;
    d.width = picture.width();
    d.height = picture.height();
    // The mask drops alpha, leaving 0xRRGGBB; a 400 by 200 picture is sampled at (100, 100) and
    // (300, 100).
    d.left_colour = picture.pixel(picture.width() / 4, picture.height() / 2) & 0xFFFFFF;
    d.right_colour = picture.pixel(picture.width() * 3 / 4, picture.height() / 2) & 0xFFFFFF;
    d.left = left;
    d.top = top;
    d.w = width;
    d.h = height;
    drawings.push_back(d);
    return true;
  }
  bool EndDoc() override {
    calls.push_back("enddoc");
    return fail != "enddoc";
  }
  bool KillDoc() override {
    calls.push_back("killdoc");
    killed = true;
    return fail != "killdoc";
  }
  std::string ErrorText() const override { return "fake failure: " + fail; }

  double page_width = 11906;
  double page_height = 16838;
  bool landscape = false;
  int copies = 0;
  // Starts at 1, so pictures painted before the first NewPage count as sheet 1.
  int sheet = 1;
  bool killed = false;
  // Matched without the argument: "copies" fails SetCopies although the log reads "copies 2".
  // Empty fails nothing.
  std::string fail;
  std::vector<std::string> calls;
  std::vector<Drawing> drawings;
};

}  // namespace folivant::testing
