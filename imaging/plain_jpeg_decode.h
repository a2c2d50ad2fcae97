#pragma once
// A JPEG decode straight through libjpeg, for the first page decoded while
// the application object is still being made: it needs nothing of the
// toolkit but QImage, which is plain data and safe before any application
// object exists.
#include <QImage>

#include <string>

namespace folivant {

// Decodes the JPEG at `path` into `out` when the result is exactly the one
// DecodePictureFile(path, 0xFFFFFF) gives: the same size, Format_RGB32, the
// same bytes of every pixel and the same dots per metre. Returns false and
// leaves `out` untouched for anything it does not reproduce that exactly
// (not a regular file, not a JPEG, greyscale or CMYK, damaged or cut-short
// data, a comment or colour profile in the file, more than
// kMaxDecodedPixels pixels, no memory); the caller then decodes the normal
// way.
//
// When the file gives no density (JFIF units 0, or none), `out` has
// QImage's default dots per metre, which, as for every QImage, follows the
// screen once the application object exists and is 100 dpi before. The same
// holds for the normal decode made at the same moment; `*density_in_file`
// (when given) tells the caller whether the file set it, so that a picture
// decoded before the application existed can take the default of the
// screen afterwards (SetDefaultDensity).
bool DecodePlainJpeg(const std::string& path, QImage& out, bool* density_in_file = nullptr);

// Gives `image` the dots per metre a QImage made now has by default.
void SetDefaultDensity(QImage& image);

}  // namespace folivant
