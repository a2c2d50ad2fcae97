#pragma once
// The printer the print engine draws on: the few operations it needs, so
// the engine runs the same over a real printer (QtPrinter) and over the
// recording fake of the tests.
//
// Lengths are twips (1440 to the inch) from the top-left corner of the
// paper. Every operation reports whether it worked; ErrorText describes the
// last failure for the message the caller shows.
#include <QImage>

#include <string>

namespace folivant {

inline constexpr int kPrintPortrait = 1;
inline constexpr int kPrintLandscape = 2;

class Printer {
 public:
  virtual ~Printer() = default;
  virtual std::string DeviceName() const = 0;
  // The paper's width and height in the current orientation.
  virtual bool PageSizeTwips(double& width, double& height) = 0;
  virtual bool SetCopies(int copies) = 0;
  // kPrintPortrait or kPrintLandscape.
  virtual bool SetOrientation(int orientation) = 0;
  // Ends the current sheet and starts the next one.
  virtual bool NewPage() = 0;
  // Draws `picture` into the rectangle; the first drawing starts the
  // document.
  virtual bool PaintPicture(const QImage& picture, double left, double top, double width, double height) = 0;
  // Ends the document and hands it on; nothing when nothing was drawn or
  // the document was aborted.
  virtual bool EndDoc() = 0;
  // Discards the document, what was drawn so far included.
  virtual bool KillDoc() = 0;
  virtual std::string ErrorText() const = 0;
};

}  // namespace folivant
