/*
 * Carries page pixels between QImages and gapless rows of 32-bit words. Reading clears each word's
 * top byte and writing sets it to 0xFF, so the buffers hold plain colour and the pictures stay
 * valid RGB32. ReadPagePixels checks the picture before it sizes and fills a buffer;
 * PagePictureFromPixels goes the other way through the row writers.
 */
#include "imaging/page_pixels.h"

#include <new>

namespace folivant {

std::uint32_t* PixelWorkBuffer::Get(std::size_t count) {
  if (count > capacity_) {
    // The old block is freed before the new one is requested, so both never exist at once; its
    // contents are lost. Zeroing the capacity first leaves a consistent empty buffer if the
    // allocation throws.
    data_.reset();
    capacity_ = 0;
    // Uninitialised on purpose: every user writes before it reads.
    data_.reset(new std::uint32_t[count]);
    capacity_ = count;
  }
  return data_.get();
}

void PixelWorkBuffer::Release() {
  data_.reset();
  capacity_ = 0;
}

void CheckPagePicture(const QImage& picture) {
  if (picture.isNull()) throw PageImagingError("The picture is empty");
  if (picture.depth() < 32) throw PageImagingError(kColourDepthError);
}

const std::uint32_t* PagePixelsInPlace(const QImage& picture) {
  if (picture.isNull() || picture.format() != QImage::Format_RGB32) return nullptr;
  // A row 100 pixels wide must take exactly 400 bytes; with padding, the caller's row arithmetic
  // would drift.
  if (picture.bytesPerLine() != static_cast<qsizetype>(picture.width()) * 4) return nullptr;
  return reinterpret_cast<const std::uint32_t*>(picture.constBits());
}

void ReadPagePixelsInto(const QImage& picture, std::uint32_t* out) {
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
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(words->constScanLine(y));
    for (int x = 0; x < w; ++x) out[x] = row[x] & 0x00FFFFFFu;
    out += w;
  }
}

PixelBuffer ReadPagePixels(const QImage& picture) {
  CheckPagePicture(picture);
  // Widened before multiplying, so the product is not computed in int.
  PixelBuffer pixels(static_cast<std::size_t>(picture.width()) *
                     static_cast<std::size_t>(picture.height()));
  ReadPagePixelsInto(picture, pixels.data());
  return pixels;
}

void WritePagePixelRows(QImage& picture, int first_row, int rows, const std::uint32_t* pixels) {
  if (rows <= 0) return;
  // scanLine detaches a shared picture, so it is called once, before any raw pointer is used. The
  // byte stride divided by 4 gives pixels.
  auto* start = reinterpret_cast<std::uint32_t*>(picture.scanLine(first_row));
  WritePagePixelRows(start, picture.bytesPerLine() / 4, picture.width(), rows, pixels);
}

void WritePagePixelRows(std::uint32_t* destination, std::ptrdiff_t stride, int width, int rows,
                        const std::uint32_t* pixels) {
  for (int y = 0; y < rows; ++y) {
    // RGB32 keeps its top byte at 0xFF.
    for (int x = 0; x < width; ++x) destination[x] = pixels[x] | 0xFF000000u;
    destination += stride;
    pixels += width;
  }
}

QImage PagePictureFromPixels(const std::uint32_t* pixels, int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  if (picture.isNull()) throw std::bad_alloc();
  WritePagePixelRows(picture, 0, height, pixels);
  return picture;
}

}  // namespace folivant
