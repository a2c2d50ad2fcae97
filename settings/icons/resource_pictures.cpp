/*
 * Paints small pictures from fixed pixel coordinates, each call on a new image of its own, so no
 * state passes from one call to the next. Within a picture the painter's pen and brush are the
 * shared state: the helpers draw with whatever is set, and several of them leave the brush empty.
 * The coordinates do not depend on the size constants, so a changed constant alters the canvas but
 * not the glyph on it.
 */
#include "settings/icons/resource_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace folivant {

namespace {

// The fill is needed because a new QImage has uninitialised pixels, which would show around the
// glyph.
QImage Transparent(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A painter set up for strokes of the given colour on a transparent image.
void Prepare(QPainter& p, const QColor& ink, double width) {
  // Replaces the pen and clears the brush, so icons 13 and 17 call it again midway to return to
  // plain strokes after using another pen.
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

// Outlined with the current pen and filled with the current brush; a caller that wants it solid
// sets the brush first.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
  p.drawPolygon(QPolygonF{{a, b, c}});
}

// `direction` may have any length except zero, which would divide by zero. The two base corners
// lie `size` behind the tip and 0.6 of `size` to either side. With tip (21, 5), direction (16, 0)
// and size 3.5 they are (17.5, 7.1) and (17.5, 2.9).
void Arrowhead(QPainter& p, QPointF tip, QPointF direction, double size) {
  const double len = std::hypot(direction.x(), direction.y());
  const QPointF d = direction / len;
  const QPointF n(-d.y(), d.x());
  Triangle(p, tip, tip - d * size + n * size * 0.6, tip - d * size - n * size * 0.6);
}

// The two ends must differ, as their difference gives the heads their direction. The heads are
// filled in the pen's colour, and the brush is empty afterwards, whatever the caller had set.
void DoubleArrow(QPainter& p, QPointF from, QPointF to) {
  p.drawLine(from, to);
  const QPen pen = p.pen();
  p.setBrush(pen.color());
  Arrowhead(p, to, to - from, 3.5);
  Arrowhead(p, from, from - to, 3.5);
  p.setBrush(Qt::NoBrush);
}

// The rim takes the current pen and only the handle a thicker one. The pen is put back because
// icons 11 and 12 draw their plus or minus right after this. The handle starts about 7.1 from the
// centre, just outside the radius of 6.5.
void Lens(QPainter& p, const QColor& ink) {
  p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
  QPen handle(ink, 3.2, Qt::SolidLine, Qt::RoundCap);
  const QPen saved = p.pen();
  p.setPen(handle);
  p.drawLine(QPointF(15.5, 15.5), QPointF(22, 22));
  p.setPen(saved);
}

void Page(QPainter& p, const QRectF& r) { p.drawRect(r); }

// The head has a fixed size of 4.5 whatever the radius, so it looks larger on the small arrow of
// icon 17.
void CircularArrow(QPainter& p, QPointF centre, double radius, const QColor& ink) {
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  // Qt takes sixteenths of a degree, counted anticlockwise from three o'clock. Starting at 100 and
  // sweeping -280 ends at -180, the leftmost point of the circle.
  p.drawArc(box, 100 * 16, -280 * 16);  // from the top, clockwise round to the upper left
  const double end = (100.0 - 280.0) * M_PI / 180.0;
  // The sine is subtracted because y grows downwards in the image. For icon 16, with centre (13,
  // 13.5) and radius 8.5, this gives (4.5, 13.5); the tangent there points straight up, and the
  // tip is then moved 2.5 along it to (4.5, 11).
  const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
  p.setBrush(ink);
  // The head points along the clockwise tangent at the arc's end.
  Arrowhead(p, tip + QPointF(std::sin(end), std::cos(end)) * 2.5, QPointF(std::sin(end), std::cos(end)), 4.5);
  p.setBrush(Qt::NoBrush);
}

}  // namespace

QImage DrawToolbarIcon(int number, bool for_dark_bar) {
  constexpr int s = kToolbarIconPixels;
  QImage image = Transparent(s, s);
  const QColor ink = for_dark_bar ? QColor(240, 240, 240) : QColor(32, 32, 32);
  QPainter p(&image);
  Prepare(p, ink, 2.0);
  switch (number) {
    case 1:  // next page
      p.setBrush(ink);
      Triangle(p, {8, 5}, {20, 13}, {8, 21});
      break;
    case 2:  // previous page
      p.setBrush(ink);
      Triangle(p, {18, 5}, {6, 13}, {18, 21});
      break;
    case 3:  // automatic show
      p.drawEllipse(QPointF(13, 13), 10, 10);
      p.setBrush(ink);
      Triangle(p, {10, 8}, {18.5, 13}, {10, 18});
      break;
    case 4:  // full screen: four corners pointing out
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
          // Each corner's two strokes run back towards the middle. For sx = sy = -1 the corner is
          // (4, 4) and the strokes end at (10, 4) and (4, 10).
          const QPointF c(13 + sx * 9, 13 + sy * 9);
          p.drawLine(c, c - QPointF(sx * 6, 0));
          p.drawLine(c, c - QPointF(0, sy * 6));
        }
      break;
    case 5:  // thumbnails: a grid of small pages
      p.setPen(QPen(ink, 1.5));
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) p.drawRect(QRectF(3.5 + col * 7, 3.5 + row * 7, 5, 5));
      break;
    case 6:  // double page
      Page(p, QRectF(3, 5, 9.5, 16));
      Page(p, QRectF(13.5, 5, 9.5, 16));
      break;
    case 7:  // change page pairs: pages and a turning arrow above
      Page(p, QRectF(3, 11, 9, 12));
      Page(p, QRectF(14, 11, 9, 12));
      DoubleArrow(p, QPointF(5, 5), QPointF(21, 5));
      break;
    case 8:  // fit width and height
      p.setPen(QPen(ink, 1.5));
      p.drawRect(QRectF(2.5, 2.5, 21, 21));
      DoubleArrow(p, QPointF(6.5, 13), QPointF(19.5, 13));
      DoubleArrow(p, QPointF(13, 6.5), QPointF(13, 19.5));
      break;
    case 9:  // fit width
      p.setPen(QPen(ink, 1.5));
      p.drawLine(QPointF(2.5, 4), QPointF(2.5, 22));
      p.drawLine(QPointF(23.5, 4), QPointF(23.5, 22));
      DoubleArrow(p, QPointF(5.5, 13), QPointF(20.5, 13));
      break;
    case 10:  // 100 %: "1:1"
      p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::SquareCap));
      p.drawLine(QPointF(7, 6), QPointF(7, 20));
      p.drawLine(QPointF(4.5, 8), QPointF(7, 6));
      p.drawLine(QPointF(19, 6), QPointF(19, 20));
      p.drawLine(QPointF(16.5, 8), QPointF(19, 6));
      p.setBrush(ink);
      // Without a pen the dots keep their radius of 1.4; the 2.4 wide stroke would swell them.
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(13, 10), 1.4, 1.4);
      p.drawEllipse(QPointF(13, 17), 1.4, 1.4);
      break;
    // Both numbers share the lens and the horizontal bar; 11 adds the upright that turns the minus
    // into a plus.
    case 11:  // zoom in
    case 12:  // zoom out
      Lens(p, ink);
      p.drawLine(QPointF(7.5, 10.5), QPointF(13.5, 10.5));
      if (number == 11) p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 13.5));
      break;
    case 13:  // magnifier: the lens over a page corner
      p.setPen(QPen(ink, 1.3));
      Page(p, QRectF(2.5, 2.5, 14, 18));
      Prepare(p, ink, 2.0);
      Lens(p, ink);
      break;
    case 14: {  // image improvement: half-filled disc
      p.drawEllipse(QPointF(13, 13), 9, 9);
      QPainterPath half;
      // The path starts at the top of the disc, where the arc begins, so no extra line joins them.
      // The positive sweep of 180 degrees runs anticlockwise through the left half, and closing
      // the path adds the upright diameter.
      half.moveTo(13, 4);
      half.arcTo(QRectF(4, 4, 18, 18), 90, 180);
      half.closeSubpath();
      p.fillPath(half, ink);
      break;
    }
    case 15:  // page transitions: a page sliding over another
      p.setPen(QPen(ink, 1.5));
      Page(p, QRectF(3.5, 4.5, 11, 15));
      // The front page needs an opaque fill to hide the edges of the page behind it, so its grey
      // is chosen to suit the bar.
      p.setBrush(for_dark_bar ? QColor(90, 90, 90) : QColor(220, 220, 220));
      Page(p, QRectF(10.5, 7.5, 11, 15));
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(1.5, 23), QPointF(8.5, 23));
      break;
    case 16:  // rotate clockwise
      CircularArrow(p, QPointF(13, 13.5), 8.5, ink);
      break;
    case 17: {  // save rotated page: a disk with a turning arrow
      p.setPen(QPen(ink, 1.5));
      QPainterPath disk;
      disk.moveTo(3, 3);
      disk.lineTo(19, 3);
      disk.lineTo(23, 7);
      disk.lineTo(23, 23);
      disk.lineTo(3, 23);
      disk.closeSubpath();
      p.drawPath(disk);
      p.drawRect(QRectF(7, 3, 10, 6));
      Prepare(p, ink, 1.6);
      CircularArrow(p, QPointF(13, 16), 4.2, ink);
      break;
    }
    default:
      break;
  }
  return image;
}

// Colours are fixed here, with no variant for dark menus. The switch has no default: a new
// StyleIcon value without a case would give a blank image.
QImage DrawStyleIcon(StyleIcon icon) {
  constexpr int s = kStyleIconPixels;
  QImage image = Transparent(s, s);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
    case StyleIcon::Bat: {  // a winged silhouette on a pale moon
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(240, 220, 90));
      p.drawEllipse(QRectF(0.5, 2.5, 15, 11));
      QPainterPath wings;
      // One closed outline, mirrored about x = 8: along the top edge from the left wing tip to the
      // right one, then back along the scalloped lower edge.
      wings.moveTo(1.5, 6);
      wings.quadTo(4, 6, 5, 9);
      wings.lineTo(6.5, 6.5);
      wings.lineTo(8, 8);
      wings.lineTo(9.5, 6.5);
      wings.lineTo(11, 9);
      wings.quadTo(12, 6, 14.5, 6);
      wings.quadTo(13, 10, 12, 12);
      wings.quadTo(10, 10, 8, 12.5);
      wings.quadTo(6, 10, 4, 12);
      wings.quadTo(3, 10, 1.5, 6);
      p.fillPath(wings, QColor(20, 20, 20));
      break;
    }
    case StyleIcon::Spider: {  // a web
      p.setPen(QPen(QColor(30, 30, 30), 1.0));
      const QPointF c(7.5, 7.5);  // on pixel centres, so the straight threads stay crisp
      for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        p.drawLine(c, c + QPointF(7 * std::cos(a), 7 * std::sin(a)));
      }
      for (double r : {3.5, 7.0}) {
        QPolygonF ring;
        // Nine points for eight corners: the last repeats the first and closes the ring. The
        // corners use the same 45 degree steps as the threads, so they lie on them.
        for (int k = 0; k <= 8; ++k) ring << c + QPointF(r * std::cos(k * M_PI / 4), r * std::sin(k * M_PI / 4));
        p.drawPolyline(ring);
      }
      break;
    }
    case StyleIcon::Hulk:  // a green fist-like round shape
      p.setPen(QPen(QColor(20, 80, 20), 1.0));
      p.setBrush(QColor(70, 170, 60));
      p.drawRoundedRect(QRectF(2.5, 3.5, 11, 10), 3, 3);
      p.drawLine(QPointF(5.5, 4), QPointF(5.5, 8));
      p.drawLine(QPointF(8, 4), QPointF(8, 8));
      p.drawLine(QPointF(10.5, 4), QPointF(10.5, 8));
      break;
    case StyleIcon::Pink: {  // a heart
      QPainterPath heart;
      // Runs from the bottom point up the left lobe to the dip at (8, 5.5), then down the right
      // lobe, whose control points mirror the left ones about x = 8.
      heart.moveTo(8, 14);
      heart.cubicTo(1, 9, 1, 3, 5, 3);
      heart.cubicTo(7, 3, 8, 5, 8, 5.5);
      heart.cubicTo(8, 5, 9, 3, 11, 3);
      heart.cubicTo(15, 3, 15, 9, 8, 14);
      p.fillPath(heart, QColor(235, 110, 170));
      break;
    }
    case StyleIcon::Sky:  // a cloud before a blue sky
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(90, 160, 230));
      p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(3, 7, 6, 5));
      p.drawEllipse(QRectF(6, 5, 6, 6));
      p.drawEllipse(QRectF(8.5, 7.5, 5, 4.5));
      break;
    case StyleIcon::Custom:  // a palette of four colours
      p.setPen(QPen(QColor(90, 60, 30), 1.0));
      p.setBrush(QColor(225, 195, 150));
      p.drawEllipse(QRectF(1, 2, 14, 12));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(220, 40, 40));
      p.drawEllipse(QPointF(5, 6), 1.7, 1.7);
      p.setBrush(QColor(40, 160, 60));
      p.drawEllipse(QPointF(9, 5), 1.7, 1.7);
      p.setBrush(QColor(40, 80, 220));
      p.drawEllipse(QPointF(11.5, 8.5), 1.7, 1.7);
      p.setBrush(QColor(240, 200, 40));
      p.drawEllipse(QPointF(6, 10.5), 1.7, 1.7);
      break;
  }
  return image;
}

QImage DrawPagePlaceholder(bool decoder_missing) {
  constexpr int w = 150, h = 200;
  // Opaque, unlike the icons, since the grey ground covers the whole picture.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(236, 236, 236));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 150, 150), 2));
  // The 2 pixel pen is centred on a rectangle set in by 1, so the border ends flush with the image
  // edge and nothing is cut off.
  p.drawRect(QRectF(1, 1, w - 2, h - 2));
  // A page with a folded corner.
  QPainterPath page;
  page.moveTo(45, 50);
  page.lineTo(90, 50);
  page.lineTo(105, 65);
  page.lineTo(105, 150);
  page.lineTo(45, 150);
  page.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.drawLine(QPointF(90, 50), QPointF(90, 65));
  p.drawLine(QPointF(90, 65), QPointF(105, 65));
  if (decoder_missing) {
    // A question mark of strokes: the picture may be fine, it cannot be read here.
    p.setPen(QPen(QColor(40, 90, 180), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // From 160 degrees, a sweep of -250 ends at -90, the bottom of the circle at (75, 101), which
    // is where the stem begins.
    p.drawArc(QRectF(62, 75, 26, 26), 160 * 16, -250 * 16);
    p.drawLine(QPointF(75, 101), QPointF(75, 115));
    // A point drawn with a round 6 pixel pen comes out as the dot.
    p.drawPoint(QPointF(75, 132));
  } else {
    p.setPen(QPen(QColor(200, 40, 40), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(58, 82), QPointF(92, 124));
    p.drawLine(QPointF(92, 82), QPointF(58, 124));
  }
  return image;
}

QImage DrawNeutralIcon() {
  constexpr int s = kNeutralIconPixels;
  QImage image = Transparent(s, s);
  QPainter p(&image);
  p.setPen(QPen(QColor(110, 110, 110), 1));
  p.setBrush(Qt::white);
  // No antialiasing here: whole coordinates and a 1 pixel pen give sharp lines. The outline covers
  // pixels 3 to 29, one more than the width of 26, which leaves 4 to 28 for the inside.
  p.drawRect(QRect(3, 3, 26, 26));
  p.fillRect(QRect(4, 4, 25, 5), QColor(200, 210, 200));
  p.setPen(QPen(QColor(170, 170, 170), 1));
  // The first line lies directly below the band, which fills rows 4 to 8. Lines fall at y = 9, 14,
  // 19 and 24 and at x = 11, 18 and 25.
  for (int y = 9; y < 29; y += 5) p.drawLine(4, y, 28, y);
  for (int x = 11; x < 29; x += 7) p.drawLine(x, 4, x, 28);
  return image;
}

}  // namespace folivant
