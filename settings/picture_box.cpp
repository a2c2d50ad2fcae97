/*
 * Holds a picture with its display settings and composes what the box shows. Painting and outside
 * readers both go through Composed, so they get the same pixels; only the border is added while
 * painting. Changes that affect the drawing ask for a repaint.
 */
#include "settings/picture_box.h"

#include <QPainter>

#include "settings/control_colours.h"

namespace folivant {

namespace {
constexpr std::uint32_t kWindowBackground = 0x80000005u;
}

PictureBox::PictureBox(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  SetBackColor(kWindowBackground);
  hide();
}

void PictureBox::SetPicture(const QImage& picture) {
  picture_ = picture;
  if (auto_size_ && !picture_.isNull()) resize(picture_.size());
  update();
}

void PictureBox::ClearPicture() {
  picture_ = QImage();
  update();
}

QImage PictureBox::Composed() const {
  // At least 1 x 1 pixel, because a QImage of size zero is null and cannot be painted on.
  QImage out(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  out.fill(ToQColor(BackColor()));
  if (!picture_.isNull()) {
    QPainter painter(&out);
    if (stretch_)
      painter.drawImage(out.rect(), picture_);
    else
      painter.drawImage(0, 0, picture_);
  }
  return out;
}

std::uint32_t PictureBox::BackColor() const { return GetBackColor(*this); }

void PictureBox::SetBackColor(std::uint32_t colour) {
  folivant::SetBackColor(*this, colour);
  update();
}

void PictureBox::SetAutoSize(bool on) {
  auto_size_ = on;
  if (auto_size_ && !picture_.isNull()) resize(picture_.size());
}

void PictureBox::SetStretch(bool on) {
  stretch_ = on;
  update();
}

void PictureBox::CopySettingsFrom(const PictureBox& model) {
  SetBackColor(model.BackColor());
  // Set directly, not through SetAutoSize, which could resize to this box's own picture; the
  // model's size is taken last.
  auto_size_ = model.auto_size_;
  stretch_ = model.stretch_;
  border_ = model.border_;
  scale_mode_ = model.scale_mode_;
  setCursor(model.cursor());
  setAcceptDrops(model.acceptDrops());
  resize(model.size());
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Composed());
  if (border_) {
    painter.setPen(palette().color(QPalette::Shadow));
    // A one-pixel outline reaches one pixel past its rectangle at the right and bottom, hence the
    // -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

}  // namespace folivant
