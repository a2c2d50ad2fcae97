#include "media/strip_glyphs.h"

#include <QPainter>
#include <QPolygonF>

namespace folivant {
namespace {

// The ink of the toolbar's icons for a light bar.
const QColor kInk(32, 32, 32);

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF{{a, b, c}}); }

}  // namespace

QImage DrawStripGlyph(StripGlyph glyph, int pixels) {
  if (pixels < 1) return {};
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // Each glyph is laid out on a 12 x 12 grid and scaled to the size asked.
  p.scale(pixels / 12.0, pixels / 12.0);
  switch (glyph) {
    case StripGlyph::Play:
      Triangle(p, {3, 1.5}, {10.5, 6}, {3, 10.5});
      break;
    case StripGlyph::Pause:
      p.drawRect(QRectF(2.5, 2, 2.5, 8));
      p.drawRect(QRectF(7, 2, 2.5, 8));
      break;
    case StripGlyph::Stop:
      p.drawRect(QRectF(2.5, 2.5, 7, 7));
      break;
    case StripGlyph::Previous:  // a bar, then two triangles pointing at it
      p.drawRect(QRectF(1.5, 2.5, 1.5, 7));
      Triangle(p, {7, 2.5}, {3, 6}, {7, 9.5});
      Triangle(p, {11, 2.5}, {7, 6}, {11, 9.5});
      break;
    case StripGlyph::Next:  // two triangles pointing at a bar
      Triangle(p, {1, 2.5}, {5, 6}, {1, 9.5});
      Triangle(p, {5, 2.5}, {9, 6}, {5, 9.5});
      p.drawRect(QRectF(9, 2.5, 1.5, 7));
      break;
    case StripGlyph::VolumeDown:
      Triangle(p, {1.5, 3}, {10.5, 3}, {6, 9.5});
      break;
    case StripGlyph::VolumeUp:
      Triangle(p, {1.5, 9}, {10.5, 9}, {6, 2.5});
      break;
  }
  return image;
}

}  // namespace folivant
