#include "mainwindow/try_me_hints.h"

namespace folivant {

int TryMeHints::Start(int hint, bool bar_in_view) {
  hint_ = hint;
  ticks_ = 0;
  box_visible_ = false;
  phase_ = bar_in_view ? Phase::Blinking : Phase::WaitingForBar;
  return bar_in_view ? kFirstShowMs : kBarWaitMs;
}

TryMeHints::Tick TryMeHints::OnTick() {
  switch (phase_) {
    case Phase::Idle:
      return {Action::End, 0};
    case Phase::WaitingForBar:
      phase_ = Phase::Blinking;
      return {Action::PlaceBox, kFirstShowMs};
    case Phase::Blinking:
      break;
  }
  if (++ticks_ >= kLastTick) {
    Stop();
    return {Action::End, 0};
  }
  box_visible_ = !box_visible_;
  return {box_visible_ ? Action::ShowBox : Action::HideBox, box_visible_ ? kShownMs : kHiddenMs};
}

TryMeHints::Acknowledgement TryMeHints::Acknowledge(int hint) {
  // Only a blinking box records: the feature used while the bar was still
  // being called in, or with no hint at all, was not tried through a hint.
  if (phase_ != Phase::Blinking) return {};
  const bool same = hint == hint_;
  if (same) Stop();
  return {true, same};
}

void TryMeHints::Stop() {
  phase_ = Phase::Idle;
  hint_ = 0;
  ticks_ = 0;
  box_visible_ = false;
}

}  // namespace folivant
