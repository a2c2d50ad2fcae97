#pragma once
// CMemDC: an off-screen drawing surface that holds one picture (a page
// thumbnail) so it can be painted onto another surface or handed out as a
// picture of its own.
//
// The surface only grows: writing a width or height larger than the current
// one makes a new, black surface of the larger size (the old pixels are
// dropped); a smaller or equal value changes nothing. A fresh object has no
// surface and a size of 0 x 0.
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <cstdint>

namespace folivant {

class CMemDC {
 public:
  CMemDC() = default;

  // Grows the surface to at least the picture's size (width first, then
  // height) and copies the picture to its top-left corner; whatever lies
  // outside the picture keeps its pixels. A null picture changes nothing.
  void CreateFromPicture(const QImage& picture);

  // Copies the area of the surface at (src_left, src_top), width x height
  // (a negative width or height means the surface's own), to (left, top) of
  // `target`, combined as `mode` says (the default is a plain copy). Nothing
  // happens while there is no surface.
  void PaintPicture(QPaintDevice& target, int left, int top, int width, int height, int src_left,
                    int src_top,
                    QPainter::CompositionMode mode = QPainter::CompositionMode_Source) const;

  // A new RGB32 picture of the area at (left, top), width x height (a
  // negative width or height means the surface's own). Parts of the area
  // beyond the surface are black. A null picture while there is no surface.
  QImage Picture(int left, int top, int width, int height) const;

  // The surface itself (null while there is none).
  const QImage& hdc() const { return surface_; }

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Grow-only: a larger value makes a new surface of (value, Height()).
  void SetWidth(std::int32_t width);
  // Grow-only: a larger value makes a new surface of (Width(), value).
  void SetHeight(std::int32_t height);

 private:
  // Drops the surface and makes a new black one of width x height. With a
  // zero side there are no pixels but the size is kept, so that writing the
  // other side afterwards completes it; when the memory cannot be had,
  // everything stays released.
  void CreateAtSize(std::int32_t width, std::int32_t height);
  void Release();

  QImage surface_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace folivant
