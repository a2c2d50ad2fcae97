#include "mainwindow/control_bar_slide.h"

namespace folivant {

void ControlBarSlider::SlideIn() { Begin(Kind::In); }

void ControlBarSlider::SlideOut() {
  // No slide-out while a hint blinks or while the bar stays in view.
  if (host_.HintRunning() || host_.Pinned()) return;
  host_.ParkFocus();
  Begin(Kind::Out);
}

void ControlBarSlider::Begin(Kind kind) {
  const int position = host_.Position();
  if (position < 0 || position > 2) return;
  const double w = host_.BarWidth();
  const double h = host_.BarHeight();
  // Slides that have nothing to walk only settle the bar.
  bool walks = false;
  switch (position) {
    case 0:
      walks = kind == Kind::In ? host_.BarLeft() < -kStep : host_.BarLeft() > -w;
      if (kind == Kind::In && !walks && host_.BarLeft() < 0) host_.SetBarLeft(0);
      break;
    case 2:
      walks = kind == Kind::In ? host_.BarTop() < -kStep : host_.BarTop() > -h;
      if (kind == Kind::In && !walks && host_.BarTop() < 0) host_.SetBarTop(0);
      break;
    default:
      walks = kind == Kind::In ? host_.BarLeft() > host_.ViewportWidth() - w + kStep
                               : host_.BarLeft() < host_.ViewportWidth();
      break;
  }
  if (!walks) return;
  running_.push_back(kind);
  ticker_.Stop();
  RunUntilWaiting();
}

bool ControlBarSlider::Advance(Kind kind) {
  const bool near = host_.PointerNear();
  const bool pinned = host_.Pinned();
  // A bar pinned meanwhile (full screen left while it slid out, or while a
  // slide-in ran over an unfinished slide-out) stays: the slide-out ends
  // where the bar stands, as one never starts on a pinned bar.
  if (kind == Kind::Out && pinned) return false;
  const double w = host_.BarWidth();
  const double h = host_.BarHeight();
  switch (host_.Position()) {
    case 0:
      if (kind == Kind::In && host_.BarLeft() < -kStep && (near || pinned)) {
        host_.SetBarLeft(host_.BarLeft() + kStep);
        return true;
      }
      if (kind == Kind::Out && host_.BarLeft() > -w + kStep && !near) {
        host_.SetBarLeft(host_.BarLeft() - kStep);
        return true;
      }
      return false;
    case 2:
      if (kind == Kind::In && host_.BarTop() < -kStep && (near || pinned)) {
        host_.SetBarTop(host_.BarTop() + kStep);
        return true;
      }
      if (kind == Kind::Out && host_.BarTop() > -h + kStep && !near) {
        host_.SetBarTop(host_.BarTop() - kStep);
        return true;
      }
      return false;
    case 1: {
      const double target = host_.RightEdge() - w;
      if (kind == Kind::In && host_.BarLeft() > target + kStep && (near || pinned)) {
        host_.SetBarLeft(host_.BarLeft() - kStep);
        return true;
      }
      if (kind == Kind::Out && host_.BarLeft() < host_.RightEdge() - kStep && !near) {
        host_.SetBarLeft(host_.BarLeft() + kStep);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void ControlBarSlider::Finish(Kind kind) {
  // A pinned bar always ends in its place, also when its steps ran while
  // the pointer was elsewhere: the layout puts the page beside it there.
  // A slide-out that finds the bar pinned leaves it alone.
  if (kind == Kind::Out && host_.Pinned()) return;
  const bool near = host_.PointerNear() || (kind == Kind::In && host_.Pinned());
  switch (host_.Position()) {
    case 0:
      if (kind == Kind::In && near) host_.SetBarLeft(0);
      if (kind == Kind::Out && !near) host_.SetBarLeft(-host_.BarWidth());
      break;
    case 2:
      if (kind == Kind::In && near) host_.SetBarTop(0);
      if (kind == Kind::Out && !near) host_.SetBarTop(-host_.BarHeight());
      break;
    case 1:
      if (kind == Kind::In && near) host_.SetBarLeft(host_.RightEdge() - host_.BarWidth());
      if (kind == Kind::Out && !near) host_.SetBarLeft(host_.RightEdge());
      break;
    default:
      break;
  }
}

void ControlBarSlider::RunUntilWaiting() {
  // The innermost slide moves; a finished one hands over to the one it
  // interrupted, which checks its own loop again at once.
  while (!running_.empty()) {
    const Kind kind = running_.back();
    if (Advance(kind)) {
      ticker_.Start(kTickMilliseconds, [this] { Tick(); });
      return;
    }
    Finish(kind);
    running_.pop_back();
  }
}

void ControlBarSlider::Tick() { RunUntilWaiting(); }

}  // namespace folivant
