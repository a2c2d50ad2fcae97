#pragma once
// A JPEG decode straight through libjpeg, for the first page decoded while
// the application object is still being made. The decode needs nothing of
// the toolkit: the pixels go into memory of its own, which becomes a QImage
// only once the application object exists (making a QImage reads the
// screens' resolution, which the application object is setting up).
#include <QImage>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace folivant {

// Pixels as Format_RGB32 holds them (rows of width * 4 bytes, no padding)
// and the file's density in dots per metre (0: the file gives none).
struct PlainJpegPicture {
  std::unique_ptr<unsigned char[]> bits;
  int width = 0;
  int height = 0;
  int dots_per_metre_x = 0;
  int dots_per_metre_y = 0;
};

// Decodes the JPEG at `path` when the picture it gives, made a QImage by
// TakeAsImage, is exactly the one DecodePictureFile(path, 0xFFFFFF) gives
// at the same moment: the same size, Format_RGB32, the same bytes of every
// pixel and the same dots per metre. Nothing for anything it does not
// reproduce that exactly (not a regular file, not a JPEG, greyscale or
// CMYK, damaged or cut-short data, a comment or colour profile in the
// file, more than kMaxDecodedPixels pixels, no memory); the caller then
// decodes the normal way. Safe on any thread, before any application
// object exists.
std::optional<PlainJpegPicture> DecodePlainJpeg(const std::string& path);

// The picture as a QImage that takes its memory over (no copy), with the
// file's density or, where it gives none, QImage's default of this moment
// (the screen's once the application object exists). Leaves `picture`
// empty.
QImage TakeAsImage(PlainJpegPicture& picture);

}  // namespace folivant
