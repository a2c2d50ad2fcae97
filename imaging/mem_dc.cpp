#include "imaging/mem_dc.h"

#include <QRect>
#include <utility>

namespace folivant {

void CMemDC::Release() {
  surface_ = QImage();
  width_ = 0;
  height_ = 0;
}

void CMemDC::CreateAtSize(std::int32_t width, std::int32_t height) {
  Release();
  if (width > 0 && height > 0) {
    QImage surface(width, height, QImage::Format_RGB32);
    if (surface.isNull()) return;  // out of memory: stays released
    surface.fill(0xFF000000u);
    surface_ = std::move(surface);
  }
  width_ = width;
  height_ = height;
}

void CMemDC::SetWidth(std::int32_t width) {
  if (width > width_) CreateAtSize(width, height_);
}

void CMemDC::SetHeight(std::int32_t height) {
  if (height > height_) CreateAtSize(width_, height);
}

void CMemDC::CreateFromPicture(const QImage& picture) {
  if (picture.isNull()) return;
  SetWidth(picture.width());
  SetHeight(picture.height());
  if (surface_.isNull()) return;
  QPainter painter(&surface_);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, picture);
}

void CMemDC::PaintPicture(QPaintDevice& target, int left, int top, int width, int height,
                          int src_left, int src_top, QPainter::CompositionMode mode) const {
  if (surface_.isNull()) return;
  if (width < 0) width = width_;
  if (height < 0) height = height_;
  QPainter painter(&target);
  painter.setCompositionMode(mode);
  painter.drawImage(QPoint(left, top), surface_, QRect(src_left, src_top, width, height));
}

QImage CMemDC::Picture(int left, int top, int width, int height) const {
  if (surface_.isNull()) return QImage();
  if (width < 0) width = width_;
  if (height < 0) height = height_;
  if (width == 0 || height == 0) return QImage();
  QImage picture(width, height, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(0xFF000000u);
  QPainter painter(&picture);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), surface_, QRect(left, top, width, height));
  return picture;
}

}  // namespace folivant
