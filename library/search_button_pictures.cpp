#include "library/search_button_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace folivant {

namespace {

const QColor kInk(40, 40, 40);

// Three bars of rising height on a base line.
void DrawChart(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 110, 200));
  p.drawRect(QRectF(2, 9, 3, 5));
  p.setBrush(QColor(70, 160, 70));
  p.drawRect(QRectF(6.5, 5, 3, 9));
  p.setBrush(QColor(220, 150, 40));
  p.drawRect(QRectF(11, 2, 3, 12));
  p.setPen(QPen(kInk, 1.0));
  p.drawLine(QPointF(0.5, 14.5), QPointF(15.5, 14.5));
}

// A waste bin: lid with its handle, and a body with ribs.
void DrawBin(QPainter& p) {
  p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(200, 200, 200));
  p.drawPolygon(QPolygonF{{QPointF(3.5, 4.5), QPointF(12.5, 4.5), QPointF(11.5, 14.5), QPointF(4.5, 14.5)}});
  p.drawLine(QPointF(1.5, 3.5), QPointF(14.5, 3.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(6.5, 1.5, 3, 2));
  for (double x : {6.5, 8.0, 9.5}) p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
}

// A pencil writing on a line.
void DrawPencil(QPainter& p) {
  p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath body;
  body.moveTo(2, 14);
  body.lineTo(3, 10.5);
  body.lineTo(11.5, 2);
  body.lineTo(14, 4.5);
  body.lineTo(5.5, 13);
  body.closeSubpath();
  p.setBrush(QColor(240, 190, 60));
  p.drawPath(body);
  p.drawLine(QPointF(3, 10.5), QPointF(5.5, 13));
  p.setBrush(QColor(220, 90, 90));
  p.drawPolygon(QPolygonF{{QPointF(11.5, 2), QPointF(14, 4.5), QPointF(12.5, 6), QPointF(10, 3.5)}});
}

}  // namespace

QImage DrawSearchButtonPicture(SearchButtonPicture picture) {
  constexpr int s = kSearchButtonIconPixels;
  QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  switch (picture) {
    case SearchButtonPicture::RatingChart:
      DrawChart(p);
      break;
    case SearchButtonPicture::DeleteFile:
      DrawBin(p);
      break;
    case SearchButtonPicture::RenameFile:
      DrawPencil(p);
      break;
  }
  return image;
}

}  // namespace folivant
