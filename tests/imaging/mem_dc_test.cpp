// The memory drawing surface: grow-only size, copies in and out.
#include "imaging/mem_dc.h"

#include <gtest/gtest.h>

#include <QImage>

namespace folivant {
namespace {

constexpr QRgb kBlack = 0xFF000000u;

// Every pixel different, so a shifted or cut copy shows.
QImage Pattern(int width, int height, int salt = 0) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 7 + salt) & 0xFF, (y * 13 + salt) & 0xFF, (x + y) & 0xFF));
  return image;
}

QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// True when `image` at (left, top) shows `part` exactly.
bool Shows(const QImage& image, int left, int top, const QImage& part) {
  return image.copy(left, top, part.width(), part.height()) == part;
}

TEST(CMemDC, StartsWithoutASurface) {
  CMemDC dc;
  EXPECT_EQ(dc.Width(), 0);
  EXPECT_EQ(dc.Height(), 0);
  EXPECT_TRUE(dc.hdc().isNull());
  EXPECT_TRUE(dc.Picture(0, 0, -1, -1).isNull());
  QImage target = Filled(4, 4, qRgb(9, 9, 9));
  dc.PaintPicture(target, 0, 0, -1, -1, 0, 0);
  EXPECT_EQ(target, Filled(4, 4, qRgb(9, 9, 9)));
}

// Starting from a 200 x 100 surface holding a picture: only a larger value
// makes a new (black) surface, and it keeps the other side.
TEST(CMemDC, SizeOnlyGrows) {
  struct Case {
    const char* what;
    bool width;  // which side is written
    std::int32_t value;
    std::int32_t expect_width, expect_height;
    bool picture_kept;
  };
  const Case cases[] = {
      {"smaller width", true, 100, 200, 100, true},
      {"equal width", true, 200, 200, 100, true},
      {"negative width", true, -5, 200, 100, true},
      {"larger width", true, 300, 300, 100, false},
      {"smaller height", false, 50, 200, 100, true},
      {"equal height", false, 100, 200, 100, true},
      {"larger height", false, 150, 200, 150, false},
  };
  const QImage picture = Pattern(200, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMemDC dc;
    dc.CreateFromPicture(picture);
    if (c.width) dc.SetWidth(c.value);
    else dc.SetHeight(c.value);
    EXPECT_EQ(dc.Width(), c.expect_width);
    EXPECT_EQ(dc.Height(), c.expect_height);
    ASSERT_EQ(dc.hdc().size(), QSize(c.expect_width, c.expect_height));
    if (c.picture_kept) EXPECT_EQ(dc.hdc(), picture);
    else EXPECT_EQ(dc.hdc(), Filled(c.expect_width, c.expect_height, kBlack));
  }
}

// A first side written alone is remembered without pixels; the second one
// completes the surface.
TEST(CMemDC, OneSideAloneWaitsForTheOther) {
  CMemDC dc;
  dc.SetWidth(300);
  EXPECT_EQ(dc.Width(), 300);
  EXPECT_EQ(dc.Height(), 0);
  EXPECT_TRUE(dc.hdc().isNull());
  dc.SetHeight(200);
  EXPECT_EQ(dc.hdc().size(), QSize(300, 200));
  EXPECT_EQ(dc.hdc().format(), QImage::Format_RGB32);
}

TEST(CMemDC, SmallerPictureOverwritesOnlyTheTopLeftCorner) {
  CMemDC dc;
  dc.CreateFromPicture(Filled(200, 100, qRgb(255, 0, 0)));
  const QImage small = Pattern(80, 30);
  dc.CreateFromPicture(small);
  ASSERT_EQ(dc.hdc().size(), QSize(200, 100));
  EXPECT_TRUE(Shows(dc.hdc(), 0, 0, small));
  EXPECT_EQ(dc.hdc().pixel(80, 0), qRgb(255, 0, 0));
  EXPECT_EQ(dc.hdc().pixel(0, 30), qRgb(255, 0, 0));
  EXPECT_EQ(dc.hdc().pixel(199, 99), qRgb(255, 0, 0));
}

// Wider but shorter: the width grows (dropping the old pixels), the height
// stays, and the rows below the new picture are the new surface's black.
TEST(CMemDC, WiderShorterPictureGrowsTheWidthOnly) {
  CMemDC dc;
  dc.CreateFromPicture(Filled(200, 100, qRgb(255, 0, 0)));
  const QImage wide = Pattern(300, 50);
  dc.CreateFromPicture(wide);
  EXPECT_EQ(dc.Width(), 300);
  EXPECT_EQ(dc.Height(), 100);
  EXPECT_TRUE(Shows(dc.hdc(), 0, 0, wide));
  EXPECT_TRUE(Shows(dc.hdc(), 0, 50, Filled(300, 50, kBlack)));
}

TEST(CMemDC, PictureCopiesAnArea) {
  CMemDC dc;
  const QImage picture = Pattern(120, 90, 5);
  dc.CreateFromPicture(picture);

  const QImage whole = dc.Picture(0, 0, -1, -1);
  EXPECT_EQ(whole.format(), QImage::Format_RGB32);
  EXPECT_EQ(whole, picture);

  EXPECT_EQ(dc.Picture(10, 20, 30, 40), picture.copy(10, 20, 30, 40));
  // A negative side means the surface's own, counted from the area's corner.
  EXPECT_EQ(dc.Picture(100, 0, 30, -1).size(), QSize(30, 90));

  // What lies beyond the surface is black.
  const QImage over = dc.Picture(110, 80, 20, 20);
  ASSERT_EQ(over.size(), QSize(20, 20));
  EXPECT_TRUE(Shows(over, 0, 0, picture.copy(110, 80, 10, 10)));
  EXPECT_EQ(over.pixel(15, 5), kBlack);
  EXPECT_EQ(over.pixel(5, 15), kBlack);

  // The copy is the caller's: later changes of the surface do not reach it.
  dc.CreateFromPicture(Filled(120, 90, qRgb(0, 0, 255)));
  EXPECT_EQ(whole, picture);
}

TEST(CMemDC, PaintPictureCopiesOntoATarget) {
  CMemDC dc;
  const QImage picture = Pattern(60, 40, 3);
  dc.CreateFromPicture(picture);

  QImage target = Filled(100, 100, qRgb(0, 255, 0));
  dc.PaintPicture(target, 0, 0, -1, -1, 0, 0);
  EXPECT_TRUE(Shows(target, 0, 0, picture));
  EXPECT_EQ(target.pixel(60, 0), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(0, 40), qRgb(0, 255, 0));

  QImage shifted = Filled(100, 100, qRgb(0, 255, 0));
  dc.PaintPicture(shifted, 25, 30, 20, 10, 5, 7);
  EXPECT_TRUE(Shows(shifted, 25, 30, picture.copy(5, 7, 20, 10)));
  EXPECT_EQ(shifted.pixel(24, 30), qRgb(0, 255, 0));
  EXPECT_EQ(shifted.pixel(45, 30), qRgb(0, 255, 0));
  EXPECT_EQ(shifted.pixel(25, 40), qRgb(0, 255, 0));
}

}  // namespace
}  // namespace folivant
