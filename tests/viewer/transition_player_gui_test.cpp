// The frame loop painting the transition effects on their overlay: every
// effect ends showing the new view, frames are paced by the clock, and the
// loop stops without touching anything once its overlay is gone or hidden.
#include "viewer/transitions/transition_player.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace folivant {
namespace {

using E = TransitionEffect;

// 140 x 91 pixels: the checkerboard's 7 x 7 cells of 20 x 13 fill it exactly.
constexpr int kWidth = 140;
constexpr int kHeight = 91;

QImage Picture(QRgb base) {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, base ^ qRgb(x, y, (x + y) & 0xFF));
  }
  return picture;
}

// The smallest rectangle holding every pixel in which two pictures differ.
QRect Differences(const QImage& a, const QImage& b) {
  QRect area;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

// A clock that moves only when the loop waits.
struct FakeClock {
  double now = 0;
  int yields = 0;
  std::function<void(int yield)> on_yield;
  FrameClock Clock() {
    FrameClock clock;
    clock.now = [this] { return now; };
    clock.wait = [this](double seconds) {
      now += seconds <= 0 ? 0.001 : seconds;
      ++yields;
      if (on_yield) on_yield(yields);
    };
    return clock;
  }
};

class TransitionPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.resize(kWidth, kHeight);
    parent.show();
    overlay = new TransitionOverlay(&parent);
  }

  EffectArguments Arguments(bool forward, bool vertical) const {
    EffectArguments a;
    a.forward = forward;
    a.vertical = vertical;
    a.old_rect = a.new_rect = a.union_rect = Edges{0, kWidth, 0, kHeight};
    a.step = 9;
    a.width = kWidth;
    a.height = kHeight;
    return a;
  }

  QWidget parent;
  QPointer<TransitionOverlay> overlay;
  const QImage old_view = Picture(qRgb(0, 0, 200));
  const QImage new_view = Picture(qRgb(200, 0, 0));
};

TEST_F(TransitionPlayerTest, EveryEffectEndsShowingTheNewView) {
  for (E effect : {E::TurningPage, E::TurningDoublePage, E::TotalRotation, E::Shift, E::TotalShift, E::Expansion,
                   E::Push, E::Replace, E::Appear, E::ReplaceTwice, E::ReplaceCenter, E::Checkerboard}) {
    for (bool forward : {true, false}) {
      for (bool vertical : {true, false}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(effect)) + (forward ? " forward" : " backward") +
                     (vertical ? " vertical" : " horizontal"));
        overlay->Start(old_view);
        FakeClock clock;
        TransitionFrames frames(effect, Arguments(forward, vertical));
        ASSERT_EQ(PlayTransition(frames, overlay, new_view, old_view, Qt::black, clock.Clock()),
                  PlayOutcome::Finished);
        // With an odd height, the halves rounded to even leave the bottom row
        // to the reveal of the new view that follows every effect.
        const bool odd_row = vertical && (effect == E::ReplaceCenter || (effect == E::TurningDoublePage && forward));
        EXPECT_EQ(Differences(overlay->Surface(), new_view), odd_row ? QRect(0, kHeight - 1, kWidth, 1) : QRect());
        EXPECT_GT(clock.yields, 1);
      }
    }
  }
}

TEST_F(TransitionPlayerTest, EachFrameLastsItsDelayFromItsStart) {
  overlay->Start(old_view);
  FakeClock clock;
  EffectArguments arguments = Arguments(true, false);
  TransitionFrames count(E::Replace, arguments);
  int frame_count = 0;
  for (TransitionFrame frame; count.Next(frame);) ++frame_count;
  ASSERT_EQ(frame_count, 16);  // 140 / 9, rounded up
  TransitionFrames frames(E::Replace, arguments);
  PlayTransition(frames, overlay, new_view, old_view, Qt::black, clock.Clock());
  // One yield right after drawing (1 ms here), then a wait for the rest.
  EXPECT_EQ(clock.yields, 2 * frame_count);
  EXPECT_NEAR(clock.now, frame_count * 0.03, 1e-9);
}

TEST_F(TransitionPlayerTest, TheLoopStopsWhenItsOverlayGoesOrIsHidden) {
  for (bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    if (!overlay) overlay = new TransitionOverlay(&parent);
    overlay->Start(old_view);
    // The pictures are owned here and dropped while the loop waits, as a
    // page change that replaced them would.
    auto new_copy = std::make_unique<QImage>(new_view.copy());
    FakeClock clock;
    int yields_at_stop = 0;
    clock.on_yield = [&](int yield) {
      if (yield != 5) return;
      yields_at_stop = yield;
      if (destroy) {
        delete overlay.data();
      } else {
        overlay->hide();
      }
    };
    TransitionFrames frames(E::Push, Arguments(true, true));
    EXPECT_EQ(PlayTransition(frames, overlay, *new_copy, old_view, Qt::black, clock.Clock()),
              PlayOutcome::Interrupted);
    EXPECT_EQ(clock.yields, yields_at_stop) << "no frame after the stop";
  }
}

}  // namespace
}  // namespace folivant
