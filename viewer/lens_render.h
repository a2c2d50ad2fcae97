#pragma once
// The magnifier's picture: only the part of the magnified page (or pair)
// that the lens shows, drawn on demand from the decoded page pictures into
// a buffer of the lens's size. The whole page is never drawn at the
// magnified scale, so the lens costs its own size in memory whatever the
// page and the scale.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>

#include "viewer/page_blit.h"

namespace folivant {

struct LensPicture {
  // The whole magnified picture's size in pixels and the scales and gap
  // factors it is planned with (as PlanBlitPages takes them).
  QSize picture_size;
  double scale_x = 1;
  double scale_y = 1;
  double gap_factor_x = 1;
  double gap_factor_y = 1;
  BlitArrangement arrangement;
  // 0x00BBGGRR, what no page covers.
  std::uint32_t back_colour = 0;
};

// Draws into `lens` (its size is the lens's, kept between calls; an RGB32
// picture) the part of the magnified picture whose top-left corner lies at
// `origin`, in the magnified picture's pixels. Each page's part is scaled
// from just the source pixels under the lens.
void RenderLensRegion(QImage& lens, const QImage& first, const QImage& second, const LensPicture& picture,
                      QPoint origin);

}  // namespace folivant
