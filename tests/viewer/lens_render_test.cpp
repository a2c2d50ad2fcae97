// The lens's region drawn alone matches the same region of the whole
// magnified picture, for one page and for a pair with its gap, at the lens's
// edges and past the picture's edges.
#include "viewer/lens_render.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace folivant {
namespace {

QImage Gradient(int width, int height, int seed) {
  QImage page(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      page.setPixel(x, y, qRgb((x * 255 / width + seed) & 0xFF, (y * 255 / height) & 0xFF, (seed * 3) & 0xFF));
    }
  }
  return page;
}

// The largest difference of a channel between the lens and the same place
// of the whole picture.
int LargestDifference(const QImage& lens, const QImage& whole, QPoint origin) {
  int largest = 0;
  for (int y = 0; y < lens.height(); ++y) {
    for (int x = 0; x < lens.width(); ++x) {
      const QRgb a = lens.pixel(x, y);
      const QRgb b = whole.pixel(x + origin.x(), y + origin.y());
      largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
    }
  }
  return largest;
}

TEST(LensRender, TheLensRegionMatchesTheWholeMagnifiedPicture) {
  const QImage first = Gradient(200, 300, 10);
  const QImage second = Gradient(200, 300, 140);
  struct Case {
    const char* name;
    bool pair;
    bool manga;
    double scale;
  };
  const Case cases[] = {
      {"one page at 2.5", false, false, 2.5},
      {"pair at 1.7 with a gap", true, false, 1.7},
      {"manga pair at 2", true, true, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LensPicture picture;
    picture.arrangement.double_page = c.pair;
    picture.arrangement.second_shown = c.pair;
    picture.arrangement.side_by_side = true;
    picture.arrangement.manga = c.manga;
    picture.arrangement.separation = true;
    picture.arrangement.screen_width = 1000;
    picture.arrangement.screen_height = 800;
    picture.scale_x = picture.scale_y = c.scale;
    picture.gap_factor_x = picture.gap_factor_y = c.scale;
    picture.back_colour = 0x00102030;
    const int gap = c.pair ? DoublePageGap(1000, c.scale, 250, true) : 0;
    picture.picture_size = QSize(static_cast<int>(200 * c.scale) * (c.pair ? 2 : 1) + gap,
                                 static_cast<int>(300 * c.scale));

    QImage whole(picture.picture_size, QImage::Format_RGB32);
    whole.fill(qRgb(0x30, 0x20, 0x10));
    {
      QPainter painter(&whole);
      BlitPages(first, second, painter, whole.size(), c.scale, c.scale, c.scale, c.scale, picture.arrangement);
    }
    QImage lens(120, 90, QImage::Format_RGB32);
    for (QPoint origin : {QPoint(0, 0), QPoint(137, 211), QPoint(picture.picture_size.width() / 2 - 60, 40),
                          QPoint(picture.picture_size.width() - 120, picture.picture_size.height() - 90)}) {
      RenderLensRegion(lens, first, second, picture, origin);
      EXPECT_LE(LargestDifference(lens, whole, origin), 6) << origin.x() << ", " << origin.y();
    }
    // Past the picture's top-left corner: the back colour.
    RenderLensRegion(lens, first, second, picture, QPoint(-60, -45));
    EXPECT_EQ(lens.pixel(10, 10) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(lens.size(), QSize(120, 90)) << "the buffer keeps its size";
  }
}

}  // namespace
}  // namespace folivant
