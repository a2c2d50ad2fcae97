#include "viewer/lens_render.h"

#include <QPainter>
#include <QRectF>

#include "platform/bgr_colour.h"

namespace folivant {

void RenderLensRegion(QImage& lens, const QImage& first, const QImage& second, const LensPicture& picture,
                      QPoint origin) {
  lens.fill(ColourFromBgr(picture.back_colour));
  if (first.isNull() || lens.isNull()) return;
  const BlitPlan plan = PlanBlitPages(PageSize{first.width(), first.height()},
                                      PageSize{second.width(), second.height()}, picture.arrangement,
                                      picture.picture_size.width(), picture.picture_size.height(), picture.scale_x,
                                      picture.scale_y, picture.gap_factor_x, picture.gap_factor_y);
  const QRect view(origin, lens.size());
  QPainter painter(&lens);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (int i = 0; i < plan.count; ++i) {
    const PagePlacement& place = plan.pages[static_cast<std::size_t>(i)];
    const QImage& page = place.element == 0 ? first : second;
    if (page.isNull() || place.width <= 0 || place.height <= 0) continue;
    const QRect destination = QRect(place.x, place.y, place.width, place.height).intersected(view);
    if (destination.isEmpty()) continue;
    // The source pixels under the visible part of the page.
    const double per_x = static_cast<double>(page.width()) / place.width;
    const double per_y = static_cast<double>(page.height()) / place.height;
    const QRectF source((destination.x() - place.x) * per_x, (destination.y() - place.y) * per_y,
                        destination.width() * per_x, destination.height() * per_y);
    painter.drawImage(QRectF(destination.translated(-origin)), page, source);
  }
}

}  // namespace folivant
