#include "viewer/transitions/transition_player.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace folivant {
namespace {

constexpr double kShortestWait = 1e-4;  // seconds

QRect RectOf(const Box& box) { return QRect(box.x, box.y, box.w, box.h); }

void DrawCopy(QPainter& painter, const FrameCopy& copy, const QImage& picture) {
  const QRect source = RectOf(copy.source);
  const QRect dest = RectOf(copy.dest);
  // Only pixels of the picture are copied; the destination keeps its place.
  const QRect cut = source & picture.rect();
  if (cut.isEmpty() || dest.isEmpty()) return;
  if (source.size() == dest.size()) {
    painter.drawImage(dest.topLeft() + (cut.topLeft() - source.topLeft()), picture, cut);
    return;
  }
  const double sx = static_cast<double>(dest.width()) / source.width();
  const double sy = static_cast<double>(dest.height()) / source.height();
  const QRectF target(dest.x() + (cut.x() - source.x()) * sx, dest.y() + (cut.y() - source.y()) * sy,
                      cut.width() * sx, cut.height() * sy);
  painter.drawImage(target, picture, QRectF(cut));
}

}  // namespace

void PaintTransitionFrame(QPainter& painter, const QRect& surface_rect, const TransitionFrame& frame,
                          const QImage& new_view, const QImage& old_view, const QColor& back) {
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (frame.clear) painter.fillRect(surface_rect, back);
  for (int i = 0; i < frame.copy_count; ++i) {
    const FrameCopy& copy = frame.copies[i];
    DrawCopy(painter, copy, copy.picture == FramePicture::NewView ? new_view : old_view);
  }
}

QRect FrameChangedArea(const TransitionFrame& frame, const QRect& surface_rect) {
  if (frame.clear) return surface_rect;
  QRect area;
  for (int i = 0; i < frame.copy_count; ++i) area |= RectOf(frame.copies[i].dest);
  return area & surface_rect;
}

TransitionOverlay::TransitionOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName("TransitionOverlay");
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  hide();
}

void TransitionOverlay::Start(const QImage& first) {
  surface_ = first;
  setGeometry(QRect(QPoint(0, 0), first.size()));
  show();
  raise();
}

void TransitionOverlay::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), surface_, event->rect());
}

FrameClock MonotonicFrameClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  FrameClock clock;
  clock.now = [timer] { return static_cast<double>(timer->nsecsElapsed()) / 1e9; };
  clock.wait = [](double seconds) {
    if (seconds <= 0) {
      QCoreApplication::processEvents();
      return;
    }
    // Sleeps in the event loop rather than spinning, and wakes for input.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::max(1, static_cast<int>(std::ceil(seconds * 1000))));
    loop.exec();
  };
  return clock;
}

PlayOutcome PlayTransition(TransitionFrames& frames, const QPointer<TransitionOverlay>& overlay,
                           const QImage& new_view, const QImage& old_view, const QColor& back,
                           const FrameClock& clock) {
  auto gone = [&overlay] { return overlay.isNull() || overlay->isHidden(); };
  TransitionFrame frame;
  while (frames.Next(frame)) {
    if (gone()) return PlayOutcome::Interrupted;
    const double start = clock.now();
    if (frame.Draws()) {
      QImage& surface = overlay->Surface();
      const QRect whole = surface.rect();
      {
        QPainter painter(&surface);
        PaintTransitionFrame(painter, whole, frame, new_view, old_view, back);
      }
      const QRect changed = FrameChangedArea(frame, whole);
      if (!changed.isEmpty()) overlay->repaint(changed);
    }
    clock.wait(0);
    for (;;) {
      if (gone()) return PlayOutcome::Interrupted;
      const double left = frame.delay - (clock.now() - start);
      // Less than the timers can wait for ends the frame.
      if (left < kShortestWait) break;
      clock.wait(left);
    }
  }
  return PlayOutcome::Finished;
}

}  // namespace folivant
