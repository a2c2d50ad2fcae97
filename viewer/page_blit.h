#pragma once
// Where the shown page, or the two pages of a spread, land in a picture:
// their order (manga order, rotation), their arrangement (side by side or
// stacked), the gap between them and the centring of each page on its own.
// The plans are plain geometry in whole pixels; BlitPages and
// ComposeDoublePage draw over them with QPainter (printing, the magnifier,
// tests). The page view (viewer/page_view.h) paints from the same plans.
#include <array>

#include <QImage>
#include <QSize>

class QPainter;

namespace folivant {

// The double-page choices of the main window's menus and the state of the
// shown pair.
struct BlitArrangement {
  bool double_page = false;  // menuDoublePage: two pages at all
  bool side_by_side = false;  // menuDoublePageH: side by side, else stacked
  bool manga = false;         // MenuMangaDoublePage: right-to-left order
  bool separation = false;    // menudoublepagseparation: a gap between the pages
  int first_rotation = 0;     // FirstPageRotation: clockwise quarter turns, 0-3
  bool second_shown = false;  // SecondPage is not -1
  // The screen's size in pixels (the gap is a share of it).
  int screen_width = 0;
  int screen_height = 0;
  // GetDoublePageGapDivisor (app/value_helpers.h): 125 while margins are
  // cut, else 250.
  double gap_divisor = 250;

  bool operator==(const BlitArrangement&) const = default;
};

struct PageSize {
  int width = 0;
  int height = 0;
};

// One page's destination: `element` 0 is the first page of the pair, 1 the
// second; the whole page is drawn into the rectangle.
struct PagePlacement {
  int element = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The pages in drawing order.
struct BlitPlan {
  int count = 0;
  std::array<PagePlacement, 2> pages{};
};

// The gap in whole pixels (halves to even): `screen_pixels` x `factor` /
// `divisor` when `separation`, else 0.
int DoublePageGap(int screen_pixels, double factor, double divisor, bool separation);

// Two pages are drawn when a second page is shown and the double-page view
// is on.
bool TwoPagesShown(const BlitArrangement& arrangement);

// The destinations of the page or pair scaled by `scale_x` x `scale_y` into
// a target of `target_width` x `target_height` pixels. One page fills the
// whole target. Two pages: element 1 comes first in manga order; a quarter
// turn of the first page (rotation 1 or 3) swaps side by side and stacked,
// and rotation 2 or 3 reverses the order. The second page follows the first
// after the gap (its screen side times `gap_factor_x` side by side, or
// `gap_factor_y` stacked); each page is centred across on its own. Every
// value is rounded to whole pixels, halves to even.
BlitPlan PlanBlitPages(PageSize first, PageSize second, const BlitArrangement& arrangement,
                       int target_width, int target_height, double scale_x, double scale_y,
                       double gap_factor_x, double gap_factor_y);

// The picture that joins a pair at natural size: its size and the pages'
// places. Not `two_pages`: the first page alone. Otherwise element 1 first
// in manga order (the rotation changes nothing here), side by side or
// stacked as the menu says, the gap with factor 1 between them; the picture
// is the pages plus the gap along the join and the larger page across.
struct ComposePlan {
  int width = 0;
  int height = 0;
  BlitPlan pages;
};
ComposePlan PlanComposeDoublePage(bool two_pages, PageSize first, PageSize second,
                                  const BlitArrangement& arrangement);

// Draws the plan of PlanBlitPages into `target` (whose drawable size is
// `target_size`) with smooth scaling: area averaging when a page shrinks,
// bilinear when it grows. The target is not cleared: what no page covers
// keeps what the caller painted.
void BlitPages(const QImage& first, const QImage& second, QPainter& target, QSize target_size,
               double scale_x, double scale_y, double gap_factor_x, double gap_factor_y,
               const BlitArrangement& arrangement);

// The pair joined at natural size on white, for printing. Not `two_pages`:
// the first picture itself. A null picture when the joined picture would be
// larger than a decoded page may be.
QImage ComposeDoublePage(bool two_pages, const QImage& first, const QImage& second,
                         const BlitArrangement& arrangement);

// Draws `page` into `destination` of `painter`, scaled smoothly. Shrinking
// uses an area-averaged copy; growing and 1:1 draw straight from the page.
void DrawPageScaled(QPainter& painter, const QImage& page, const PagePlacement& destination);

}  // namespace folivant
