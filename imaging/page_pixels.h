#pragma once
// The page picture as the filter library sees it: width x height 32-bit
// values 0x00RRGGBB, rows from the top, no gap between rows. Pictures are
// QImages; these two routines are the only places that move pixels between
// a picture and such a buffer.
#include <cstdint>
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

// The picture's pixels in a fresh buffer, the top byte cleared (the library
// reads a non-zero top byte as a special value). Throws PageImagingError for
// a picture of fewer than 32 bits per pixel or an empty one, and
// std::bad_alloc when the buffer cannot be had.
PixelBuffer ReadPagePixels(const QImage& picture);

// A new RGB32 picture of width x height holding `pixels` (top byte ignored).
// Throws std::bad_alloc when the picture cannot be allocated.
QImage PagePictureFromPixels(const std::uint32_t* pixels, int width, int height);

}  // namespace folivant
