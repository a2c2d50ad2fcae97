#include "viewer/magnifier.h"

#include <cmath>
#include <string>

#include "platform/rounding.h"

namespace folivant {

MagnifierScale MagnifiedScale(int level, double zoom_x, double zoom_y) {
  if (level == 0) {
    // 100 % below a 75 % view, four thirds of the view above it, then the
    // page's proportions kept from the larger of the two.
    MagnifierScale scale{zoom_x < 0.75 ? 1.0 : zoom_x / 0.75, zoom_y < 0.75 ? 1.0 : zoom_y / 0.75};
    if (scale.y > scale.x) {
      scale.x = zoom_x * scale.y / zoom_y;
    } else {
      scale.y = zoom_y * scale.x / zoom_x;
    }
    return scale;
  }
  const double factor = level == 1 ? 1.7 : 2.5;
  return {factor * zoom_x, factor * zoom_y};
}

int LensDivisor(int size) { return size == 2 ? 2 : size == 1 ? 3 : 4; }

void Magnifier::cmdModoZoom_Click() {
  const bool on = !window_.ModeOn();
  window_.SetModeOn(on);
  if (on) {
    RecargarLupa();
  } else {
    window_.SetLensVisible(false);
  }
  window_.ShowModeState(on);
  window_.ParkFocus();
}

void Magnifier::ChooseLevel(int level) {
  window_.CheckLevel(level);
  store_.ChangeLine(CfgLoupeZoom, std::to_string(level));
  RecargarLupa();
}

void Magnifier::ChooseSize(int size) {
  window_.CheckSize(size);
  store_.ChangeLine(CfgLoupeSize, std::to_string(size));
  RecargarLupa();
}

void Magnifier::RecargarLupa() {
  if (!window_.ModeOn()) {
    if (window_.LensVisible()) window_.SetLensVisible(false);
    window_.ClearMagnifiedPicture();
    ResetLupa();
    return;
  }
  if (window_.LensVisible()) window_.SetLensVisible(false);
  const int divisor = LensDivisor(window_.CheckedSize());
  lens_width_ = window_.ScreenWidth() / divisor;
  lens_height_ = window_.ScreenHeight() / divisor;
  window_.PlaceLens(-lens_width_, -lens_height_, lens_width_, lens_height_);
  window_.HidePointerOverLens();
  const double zoom_x = window_.ZoomX();
  const double zoom_y = window_.ZoomY();
  const MagnifierScale scale = MagnifiedScale(window_.CheckedLevel(), zoom_x, zoom_y);
  window_.ClearMagnifiedPicture();
  const PagePictureBox page = window_.PagePicture();
  picture_height_ = page.height * scale.y / zoom_y;
  window_.SetMagnifiedPicture(page.width * scale.x / zoom_x, picture_height_, scale);
  ResetLupa();
}

void Magnifier::ResetLupa() {
  if (window_.LensVisible()) window_.SetLensVisible(false);
  loupe_x_ = -1000;
  loupe_y_ = -1000;
}

void Magnifier::MoveLoupe(float x, float y) {
  if (!window_.ModeOn() || std::fabs(loupe_y_ - y) + std::fabs(loupe_x_ - x) < 50.0f) return;
  loupe_x_ = x;
  loupe_y_ = y;
  if (x > 0 && y > 0 && window_.PagePictureVisible()) {
    const PagePictureBox page = window_.PagePicture();
    const double px = platform::RoundHalfEven(x - page.left);
    const double py = platform::RoundHalfEven(y - page.top);
    // The height ratio serves both axes.
    const double ratio = page.height > 0 ? picture_height_ / page.height : 1.0;
    window_.ShowMagnifiedAt(lens_width_ / 2 - px * ratio, lens_height_ / 2 - py * ratio);
    window_.PlaceLens(x - lens_width_ / 2, y - lens_height_ / 2, lens_width_, lens_height_);
    if (!window_.LensVisible()) window_.SetLensVisible(true);
  } else {
    window_.SetLensVisible(false);
  }
}

}  // namespace folivant
