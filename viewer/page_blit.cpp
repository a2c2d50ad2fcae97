#include "viewer/page_blit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include <QPainter>

#include "imaging/picture_decoder.h"
#include "platform/rounding.h"

namespace folivant {
namespace {

// `value` in whole pixels, halves to even, held within the int range (0 for
// a value that is not a number).
int WholePixels(double value) {
  const std::optional<std::int64_t> rounded = platform::RoundHalfEvenToInt64(value);
  if (!rounded) return value > 0 ? INT_MAX : (value < 0 ? INT_MIN : 0);
  return static_cast<int>(std::clamp<std::int64_t>(*rounded, INT_MIN, INT_MAX));
}

PageSize SizeOf(const QImage& picture) { return {picture.width(), picture.height()}; }

// P then Q, side by side or stacked, each centred across in the target.
BlitPlan PlaceTwo(int first_element, PageSize p, PageSize q, bool side_by_side, int target_width,
                  int target_height, double scale_x, double scale_y, int gap) {
  BlitPlan plan;
  plan.count = 2;
  const double pw = scale_x * p.width, ph = scale_y * p.height;
  const double qw = scale_x * q.width, qh = scale_y * q.height;
  PagePlacement& first = plan.pages[0];
  PagePlacement& second = plan.pages[1];
  first.element = first_element;
  second.element = 1 - first_element;
  first.width = WholePixels(pw);
  first.height = WholePixels(ph);
  second.width = WholePixels(qw);
  second.height = WholePixels(qh);
  if (side_by_side) {
    first.x = 0;
    first.y = WholePixels((target_height - ph) / 2);
    second.x = WholePixels(pw + gap);
    second.y = WholePixels((target_height - qh) / 2);
  } else {
    first.x = WholePixels((target_width - pw) / 2);
    first.y = 0;
    second.x = WholePixels((target_width - qw) / 2);
    second.y = WholePixels(ph + gap);
  }
  return plan;
}

}  // namespace

int DoublePageGap(int screen_pixels, double factor, double divisor, bool separation) {
  if (!separation || !(divisor > 0)) return 0;
  return WholePixels(screen_pixels * factor / divisor);
}

bool TwoPagesShown(const BlitArrangement& arrangement) {
  return arrangement.second_shown && arrangement.double_page;
}

BlitPlan PlanBlitPages(PageSize first, PageSize second, const BlitArrangement& arrangement,
                       int target_width, int target_height, double scale_x, double scale_y,
                       double gap_factor_x, double gap_factor_y) {
  if (!TwoPagesShown(arrangement)) {
    BlitPlan plan;
    plan.count = 1;
    plan.pages[0] = {0, 0, 0, target_width, target_height};
    return plan;
  }
  bool element_one_first = arrangement.manga;
  bool side_by_side = arrangement.side_by_side;
  const int rotation = arrangement.first_rotation;
  if (rotation == 1 || rotation == 3) side_by_side = !side_by_side;
  if (rotation == 2 || rotation == 3) element_one_first = !element_one_first;
  const int gap = side_by_side ? DoublePageGap(arrangement.screen_width, gap_factor_x,
                                               arrangement.gap_divisor, arrangement.separation)
                               : DoublePageGap(arrangement.screen_height, gap_factor_y,
                                               arrangement.gap_divisor, arrangement.separation);
  const PageSize p = element_one_first ? second : first;
  const PageSize q = element_one_first ? first : second;
  return PlaceTwo(element_one_first ? 1 : 0, p, q, side_by_side, target_width, target_height,
                  scale_x, scale_y, gap);
}

ComposePlan PlanComposeDoublePage(bool two_pages, PageSize first, PageSize second,
                                  const BlitArrangement& arrangement) {
  ComposePlan compose;
  if (!two_pages) {
    compose.width = first.width;
    compose.height = first.height;
    compose.pages.count = 1;
    compose.pages.pages[0] = {0, 0, 0, first.width, first.height};
    return compose;
  }
  const bool side_by_side = arrangement.side_by_side;
  const int gap = side_by_side ? DoublePageGap(arrangement.screen_width, 1,
                                               arrangement.gap_divisor, arrangement.separation)
                               : DoublePageGap(arrangement.screen_height, 1,
                                               arrangement.gap_divisor, arrangement.separation);
  if (side_by_side) {
    compose.width = first.width + second.width + gap;
    compose.height = std::max(first.height, second.height);
  } else {
    compose.width = std::max(first.width, second.width);
    compose.height = first.height + second.height + gap;
  }
  const bool element_one_first = arrangement.manga;
  const PageSize p = element_one_first ? second : first;
  const PageSize q = element_one_first ? first : second;
  compose.pages = PlaceTwo(element_one_first ? 1 : 0, p, q, side_by_side, compose.width,
                           compose.height, 1, 1, gap);
  return compose;
}

void DrawPageScaled(QPainter& painter, const QImage& page, const PagePlacement& destination) {
  if (page.isNull() || destination.width <= 0 || destination.height <= 0) return;
  const QRect target(destination.x, destination.y, destination.width, destination.height);
  if (destination.width == page.width() && destination.height == page.height()) {
    painter.drawImage(target.topLeft(), page);
  } else if (destination.width <= page.width() && destination.height <= page.height()) {
    // Qt's painter samples bilinearly, which drops detail when shrinking;
    // the smooth scaled copy averages every source pixel.
    painter.drawImage(target.topLeft(), page.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation));
  } else {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, page);
    painter.restore();
  }
}

void BlitPages(const QImage& first, const QImage& second, QPainter& target, QSize target_size,
               double scale_x, double scale_y, double gap_factor_x, double gap_factor_y,
               const BlitArrangement& arrangement) {
  const BlitPlan plan =
      PlanBlitPages(SizeOf(first), SizeOf(second), arrangement, target_size.width(),
                    target_size.height(), scale_x, scale_y, gap_factor_x, gap_factor_y);
  for (int i = 0; i < plan.count; ++i)
    DrawPageScaled(target, plan.pages[i].element == 0 ? first : second, plan.pages[i]);
}

QImage ComposeDoublePage(bool two_pages, const QImage& first, const QImage& second,
                         const BlitArrangement& arrangement) {
  if (!two_pages) return first;
  const ComposePlan compose =
      PlanComposeDoublePage(true, SizeOf(first), SizeOf(second), arrangement);
  const std::int64_t pixels = std::int64_t{compose.width} * compose.height;
  if (compose.width <= 0 || compose.height <= 0 || pixels > kMaxDecodedPixels) return {};
  QImage joined(compose.width, compose.height, QImage::Format_RGB32);
  if (joined.isNull()) return {};
  joined.fill(Qt::white);
  QPainter painter(&joined);
  for (int i = 0; i < compose.pages.count; ++i)
    DrawPageScaled(painter, compose.pages.pages[i].element == 0 ? first : second,
                   compose.pages.pages[i]);
  return joined;
}

}  // namespace folivant
