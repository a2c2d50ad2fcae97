#pragma once
// The frame loop of the page transitions: paints the frames of an effect
// onto the transition overlay that covers the page view, one frame per
// frame delay, letting the program answer input between frames.
//
// The loop owns nothing that input could free: the two source pictures are
// the caller's, the surface belongs to the overlay, and the overlay is
// watched through a QPointer. After every yield the loop stops at once when
// the overlay has gone (its window closed) or was hidden (the new view was
// revealed by something that ran meanwhile).
#include <functional>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "viewer/transitions/transition_frames.h"

class QPainter;

namespace folivant {

// Draws one frame onto `painter`'s surface (of `surface_rect`): the clear
// with `back`, then each copy from the new or the old view; copies are cut
// to their picture, scaled copies are smoothed.
void PaintTransitionFrame(QPainter& painter, const QRect& surface_rect, const TransitionFrame& frame,
                          const QImage& new_view, const QImage& old_view, const QColor& back);

// The part of the surface a frame changes.
QRect FrameChangedArea(const TransitionFrame& frame, const QRect& surface_rect);

// The transition surface shown over the view while an effect plays.
class TransitionOverlay : public QWidget {
 public:
  explicit TransitionOverlay(QWidget* parent = nullptr);
  // The picture every frame is drawn on.
  QImage& Surface() { return surface_; }
  // Takes `first` as the surface, covers the parent from 0, 0 at its size
  // and shows itself on top.
  void Start(const QImage& first);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage surface_;
};

// Time for the frame loop. `now` counts seconds on a clock that never goes
// back; `wait` lets events run for at most the seconds given (0: once).
struct FrameClock {
  std::function<double()> now;
  std::function<void(double seconds)> wait;
};

// The monotonic clock, waiting in a local event loop.
FrameClock MonotonicFrameClock();

enum class PlayOutcome { Finished, Interrupted };

// Plays every frame of `frames` on `overlay`, each waited for until its
// delay has passed since its start.
PlayOutcome PlayTransition(TransitionFrames& frames, const QPointer<TransitionOverlay>& overlay,
                           const QImage& new_view, const QImage& old_view, const QColor& back,
                           const FrameClock& clock);

}  // namespace folivant
