#pragma once
// The page picture as the filter library sees it: width x height 32-bit
// values 0x00RRGGBB, rows from the top, no gap between rows. Pictures are
// QImages; these two routines are the only places that move pixels between
// a picture and such a buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QImage>

namespace folivant {

using PixelBuffer = std::vector<std::uint32_t>;

// An error of the page imaging routines; what() is the description shown
// to the reader.
class PageImagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The description of a picture with fewer than 32 bits per pixel.
inline constexpr const char kColourDepthError[] = "32 bits Color Depth configuration needed";

// Working memory kept between calls: it grows to the largest count asked
// for and is kept until released, so a page of a size already seen costs no
// fresh memory (no page faults, no zeroing).
class PixelWorkBuffer {
 public:
  // At least `count` values, contents undefined. Throws std::bad_alloc.
  std::uint32_t* Get(std::size_t count);
  std::uint32_t* data() const { return data_.get(); }
  // The values held now; 0 once released.
  std::size_t capacity() const { return capacity_; }
  // Gives the memory back; the next Get allocates afresh.
  void Release();

 private:
  std::unique_ptr<std::uint32_t[]> data_;
  std::size_t capacity_ = 0;
};

// Throws what ReadPagePixels throws for a picture the library cannot take.
void CheckPagePicture(const QImage& picture);

// The picture's own memory when the library can read it as it is: RGB32
// (top byte 0xFF, which the library reads as "keep the colour"), rows
// without a gap. nullptr for any other layout.
const std::uint32_t* PagePixelsInPlace(const QImage& picture);

// The picture's pixels written into `out` (width x height values), the top
// byte cleared. The picture must have passed CheckPagePicture.
void ReadPagePixelsInto(const QImage& picture, std::uint32_t* out);

// Rows first_row .. first_row + rows - 1 of `picture` (RGB32, not shared)
// set from `pixels` (rows x width values, top byte ignored).
void WritePagePixelRows(QImage& picture, int first_row, int rows, const std::uint32_t* pixels);
// The same into raw rows: `rows` rows of `width` pixels, `stride` pixels
// apart, starting at `destination`. Touches no QImage, so threads may write
// disjoint rows of one picture at once.
void WritePagePixelRows(std::uint32_t* destination, std::ptrdiff_t stride, int width, int rows,
                        const std::uint32_t* pixels);

// The picture's pixels in a fresh buffer, the top byte cleared (the library
// reads a non-zero top byte as a special value). Throws PageImagingError for
// a picture of fewer than 32 bits per pixel or an empty one, and
// std::bad_alloc when the buffer cannot be had.
PixelBuffer ReadPagePixels(const QImage& picture);

// A new RGB32 picture of width x height holding `pixels` (top byte ignored).
// Throws std::bad_alloc when the picture cannot be allocated.
QImage PagePictureFromPixels(const std::uint32_t* pixels, int width, int height);

}  // namespace folivant
