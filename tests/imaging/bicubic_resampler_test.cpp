// The bicubic resampler against golden values worked out by hand from the
// Catmull-Rom kernel, and its invariants: flat stays flat up to the edges,
// scale 1 is a copy, mirrored input gives mirrored output.
#include "imaging/bicubic_resampler.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "imaging/picture_resize.h"

namespace folivant {
namespace {

QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QImage Noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  return image;
}

// Eight pixels: four black then four white, along x or along y.
QImage Step(bool vertical) {
  QImage image = Filled(vertical ? 3 : 8, vertical ? 8 : 3, qRgb(0, 0, 0));
  for (int i = 4; i < 8; ++i)
    for (int j = 0; j < 3; ++j) image.setPixel(vertical ? j : i, vertical ? i : j, qRgb(255, 255, 255));
  return image;
}

int MaxChannelDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

TEST(BicubicResampler, FlatPicturesStayExactlyFlat) {
  const QRgb colour = qRgb(37, 200, 101);
  const struct {
    int from_w, from_h, to_w, to_h;
  } sizes[] = {{7, 5, 13, 11}, {7, 5, 3, 2}, {100, 50, 150, 100}, {64, 64, 5, 7},
               {1, 1, 5, 4},   {10, 1, 25, 3}, {1, 9, 2, 2},      {3000, 2, 3600, 3}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.from_w << "x" << s.from_h << " -> " << s.to_w << "x" << s.to_h);
    const QImage out = BicubicResize(Filled(s.from_w, s.from_h, colour), s.to_w, s.to_h);
    ASSERT_EQ(out.size(), QSize(s.to_w, s.to_h));
    ASSERT_EQ(out.format(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) ASSERT_EQ(out.pixel(x, y), colour) << x << "," << y;
  }
}

TEST(BicubicResampler, ScaleOneIsAnExactCopy) {
  for (const QSize size : {QSize(31, 17), QSize(1, 1), QSize(1, 6), QSize(4, 1)}) {
    const QImage source = Noise(size.width(), size.height(), 7);
    EXPECT_EQ(BicubicResize(source, size.width(), size.height()), source) << size.width();
  }
}

// A black-to-white step, doubled and halved. Doubling samples the source
// at (x + 0.5) / 2 - 0.5: at 3.25 the weights of the white pixels 4 and 5
// are K(0.75) + K(1.75) = 0.2266 - 0.0234, so 255 * 0.2031 = 51.8; at 3.75
// 255 - 51.8; next to the step the negative lobe clips to 0 and 255.
// Halving widens the kernel to 4 source pixels: output 1 (centre 2.5) gets
// (K(0.375) + K(0.625) + K(0.875)) / 2 of white = 16.9.
TEST(BicubicResampler, StepEdgeGoldenValues) {
  const std::vector<int> doubled = {0, 0, 0, 0, 0, 0, 0, 52, 203, 255, 255, 255, 255, 255, 255, 255};
  const std::vector<int> halved = {0, 17, 238, 255};
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const QImage source = Step(vertical);
    for (const std::vector<int>* golden : {&doubled, &halved}) {
      const int length = static_cast<int>(golden->size());
      const QImage out = vertical ? BicubicResize(source, 3, length) : BicubicResize(source, length, 3);
      for (int i = 0; i < length; ++i)
        for (int j = 0; j < 3; ++j) {
          const QRgb p = vertical ? out.pixel(j, i) : out.pixel(i, j);
          ASSERT_EQ(p, qRgb((*golden)[i], (*golden)[i], (*golden)[i])) << "at " << i << " line " << j;
        }
    }
  }
}

// Pixel centres map onto pixel centres, so resampling commutes with
// mirroring (a grid shifted by a fraction of a pixel would not).
TEST(BicubicResampler, MirroredInputGivesMirroredOutput) {
  const QImage source = Noise(13, 7, 3);
  for (const QSize to : {QSize(29, 17), QSize(16, 8), QSize(6, 3)}) {
    const QImage a = BicubicResize(source.mirrored(true, true), to.width(), to.height());
    const QImage b = BicubicResize(source, to.width(), to.height()).mirrored(true, true);
    EXPECT_LE(MaxChannelDifference(a, b), 1) << to.width();
  }
}

TEST(BicubicResampler, OnePixelPictures) {
  const QImage dot = Filled(1, 1, qRgb(9, 99, 199));
  EXPECT_EQ(BicubicResize(dot, 3, 2), Filled(3, 2, qRgb(9, 99, 199)));
  // A row of one pixel height keeps each column's colour on every line.
  QImage row(5, 1, QImage::Format_RGB32);
  for (int x = 0; x < 5; ++x) row.setPixel(x, 0, qRgb(x * 50, 0, 0));
  const QImage tall = BicubicResize(row, 5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(tall.pixel(x, y), row.pixel(x, 0));
  // A 2 x 2 checkerboard shrunk to one pixel is its mean.
  QImage checker = Filled(2, 2, qRgb(0, 0, 0));
  checker.setPixel(1, 0, qRgb(255, 255, 255));
  checker.setPixel(0, 1, qRgb(255, 255, 255));
  EXPECT_NEAR(qRed(BicubicResize(checker, 1, 1).pixel(0, 0)), 128, 1);
}

// One resampler reused for other sizes and pictures gives what a fresh one
// gives (its cached weights and rows must not leak into the next call).
TEST(BicubicResampler, ReuseMatchesAFreshResampler) {
  BicubicResampler reused;
  const struct {
    QSize from, to;
    unsigned seed;
  } calls[] = {{{40, 30}, {50, 40}, 1}, {{40, 30}, {50, 40}, 2}, {{20, 10}, {7, 9}, 3}, {{40, 30}, {50, 40}, 4}};
  for (const auto& c : calls) {
    const QImage source = Noise(c.from.width(), c.from.height(), c.seed);
    EXPECT_EQ(reused.Resize(source, c.to.width(), c.to.height()),
              BicubicResize(source, c.to.width(), c.to.height()))
        << c.seed;
  }
}

TEST(BicubicResampler, RegionIsExactlyThatPartOfTheWhole) {
  // Enlarging, shrinking, and one axis of each; regions at the edges and
  // inside, with one resampler reused across them.
  BicubicResampler reused;
  const struct {
    QSize from, to;
    QRect region;
  } cases[] = {{{30, 20}, {200, 130}, {0, 0, 200, 130}},  {{30, 20}, {200, 130}, {37, 51, 60, 11}},
               {{30, 20}, {200, 130}, {150, 100, 50, 30}}, {{60, 50}, {17, 12}, {3, 2, 9, 8}},
               {{60, 50}, {300, 20}, {120, 5, 41, 15}}};
  for (const auto& c : cases) {
    const QImage source = Noise(c.from.width(), c.from.height(), 7);
    const QImage whole = BicubicResize(source, c.to.width(), c.to.height());
    EXPECT_EQ(reused.ResizeRegion(source, c.to.width(), c.to.height(), c.region), whole.copy(c.region))
        << c.region.x() << "," << c.region.y();
  }
  EXPECT_TRUE(reused.ResizeRegion(Filled(4, 4, 0), 8, 8, QRect(4, 4, 5, 1)).isNull());
  EXPECT_TRUE(reused.ResizeRegion(Filled(4, 4, 0), 8, 8, QRect()).isNull());
}

TEST(BicubicResampler, RefusesEmptyRequests) {
  EXPECT_TRUE(BicubicResize(QImage(), 5, 5).isNull());
  EXPECT_TRUE(BicubicResize(Filled(4, 4, 0), 0, 5).isNull());
  EXPECT_TRUE(BicubicResize(Filled(4, 4, 0), 5, -1).isNull());
}

TEST(ResizePictureByScale, SizeIsTheScaledSizeRoundedHalvesToEven) {
  BicubicResampler resampler;
  const struct {
    QSize from;
    double sx, sy;
    QSize expected;  // invalid: refused
  } cases[] = {
      {{100, 50}, 1.5, 2.0, {150, 100}},
      {{5, 3}, 1.5, 1.5, {8, 4}},  // 7.5 -> 8, 4.5 -> 4
      {{100, 50}, 1.0, 1.0, {100, 50}},
      {{100, 50}, 0.001, 1.0, {}},  // 0.1 pixel wide
      {{100, 50}, 0.0, 1.0, {}},
      {{100, 50}, std::nan(""), 1.0, {}},
      {{100, 50}, 1e9, 1e9, {}},  // beyond the decode limit
  };
  for (const auto& c : cases) {
    const QImage out = ResizePictureByScale(Filled(c.from.width(), c.from.height(), qRgb(1, 2, 3)),
                                            c.sx, c.sy, resampler);
    if (!c.expected.isValid()) {
      EXPECT_TRUE(out.isNull()) << c.sx;
    } else {
      EXPECT_EQ(out.size(), c.expected) << c.sx;
    }
  }
}

}  // namespace
}  // namespace folivant
