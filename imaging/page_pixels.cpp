#include "imaging/page_pixels.h"

#include <new>

namespace folivant {

PixelBuffer ReadPagePixels(const QImage& picture) {
  if (picture.isNull()) throw PageImagingError("The picture is empty");
  if (picture.depth() < 32) throw PageImagingError(kColourDepthError);
  // RGB32 and both ARGB32 forms hold 0xAARRGGBB words already; other 32-bit
  // layouts (byte-ordered RGBA, 10-bit channels) are brought to it first.
  QImage converted;
  const QImage* words = &picture;
  const QImage::Format f = picture.format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
      f != QImage::Format_ARGB32_Premultiplied) {
    converted = picture.convertToFormat(QImage::Format_RGB32);
    if (converted.isNull()) throw std::bad_alloc();
    words = &converted;
  }
  const int w = words->width(), h = words->height();
  PixelBuffer pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  std::uint32_t* out = pixels.data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(words->constScanLine(y));
    for (int x = 0; x < w; ++x) out[x] = row[x] & 0x00FFFFFFu;
    out += w;
  }
  return pixels;
}

QImage PagePictureFromPixels(const std::uint32_t* pixels, int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  if (picture.isNull()) throw std::bad_alloc();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // RGB32 keeps its top byte at 0xFF.
    for (int x = 0; x < width; ++x) row[x] = in[x] | 0xFF000000u;
  }
  return picture;
}

}  // namespace folivant
