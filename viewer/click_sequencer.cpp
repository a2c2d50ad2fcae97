#include "viewer/click_sequencer.h"

#include <utility>

namespace folivant {

double PressPositionTwips(PressControl control, const PressGeometry& g, double x) {
  switch (control) {
    case PressControl::Page:
      return g.page_left + x * g.twips_per_pixel_x;
    case PressControl::Background:
      return g.viewport_left + x;
    case PressControl::MagnifierFrame:
      return g.lens_left + x;
    case PressControl::MagnifierPicture:
      return g.lens_left + g.lens_picture_left + x * g.twips_per_pixel_x;
  }
  return 0;
}

int PressSide(double position_twips, double viewport_width_twips, bool by_screen_half) {
  return by_screen_half && position_twips > viewport_width_twips * 0.5 ? 1 : 0;
}

ClickSequencer::ClickSequencer(Clock clock, std::int64_t wait_ms, Sink sink)
    : clock_(std::move(clock)), wait_ms_(wait_ms), sink_(std::move(sink)) {}

ClickSequencer::~ClickSequencer() { *alive_ = false; }

bool ClickSequencer::Press(PressControl control, int button, int side, double x, double y,
                           bool control_bar_sliding) {
  const bool page_area = control == PressControl::Page || control == PressControl::Background;
  if (page_area && button == 1 && control_bar_sliding) return false;
  if (!ValidButton(button)) return false;
  last_button_ = button;
  last_side_ = side;
  taken_[button] = false;
  taken_by_double_[button] = false;
  waits_.push_back({control, button, x, y, clock_() + wait_ms_});
  Settle();
  return true;
}

void ClickSequencer::DoubleClick(PressControl control) {
  const int button = last_button_;
  if (!ValidButton(button) || taken_[button]) return;
  taken_[button] = true;
  taken_by_double_[button] = true;
  if (!Emit({PressOutcome::Kind::DoubleClick, control, button, last_side_, last_press_x_, last_press_y_})) {
    return;
  }
  Settle();
}

void ClickSequencer::Tick() { Settle(); }

std::optional<std::int64_t> ClickSequencer::NextDeadline() const {
  if (waits_.empty()) return std::nullopt;
  return waits_.back().deadline;
}

bool ClickSequencer::Emit(const PressOutcome& outcome) {
  const std::shared_ptr<bool> alive = alive_;
  if (sink_) sink_(outcome);
  return *alive;
}

bool ClickSequencer::Settle() {
  // Each wait is taken off the list before its action runs, so an action
  // that presses, double-clicks or ticks again finds a consistent state.
  while (!waits_.empty()) {
    const Wait wait = waits_.back();
    const bool ends = clock_() >= wait.deadline || last_button_ != wait.button || taken_[wait.button];
    if (!ends) return true;
    waits_.pop_back();
    PressOutcome outcome{PressOutcome::Kind::SingleClick, wait.control, wait.button, last_side_, wait.x, wait.y};
    bool act = true;
    if (taken_[wait.button]) {
      // Taken by a double click: the first press to end reports it once;
      // taken by a later press of the same button: nothing.
      act = taken_by_double_[wait.button];
      taken_by_double_[wait.button] = false;
      outcome.kind = PressOutcome::Kind::DoubleClickPressEnded;
    } else {
      taken_[wait.button] = true;
    }
    if (act && !Emit(outcome)) return false;
    if (wait.control == PressControl::Page || wait.control == PressControl::Background) {
      last_press_x_ = wait.x;
      last_press_y_ = wait.y;
    }
  }
  return true;
}

}  // namespace folivant
