#pragma once
// The "Try me!" hint's life as a state machine, driven by the ticks of the
// window's hint timer: it says what the window does on each tick and how
// long the timer waits for the next one. Nothing here waits; the timer is
// the clock, so tests drive the machine tick by tick.
//
// An auto-hiding bar is first called into view: the hint waits one short
// tick for it, then places its box beside the feature's button. The box
// then blinks: shown 200 ms after the start, nine times for 900 ms with
// 300-ms gaps, and the hint ends by itself at the 18th tick, about 10.7 s
// after it started. Using the hinted feature meanwhile ends it early and
// records the feature as tried; using another hinted feature records that
// one and leaves the box blinking.

namespace folivant {

class TryMeHints {
 public:
  static constexpr int kBarWaitMs = 200;    // the bar's slide-in starts first
  static constexpr int kFirstShowMs = 200;  // from the box's placing to its first showing
  static constexpr int kShownMs = 900;
  static constexpr int kHiddenMs = 300;
  static constexpr int kLastTick = 18;

  enum class Phase { Idle, WaitingForBar, Blinking };

  // What the window does on a tick.
  enum class Action {
    PlaceBox,  // the bar was called in: place the (hidden) box by the button
    ShowBox,
    HideBox,
    End,  // hide the box, stop the timer, let the bar go
  };
  struct Tick {
    Action action;
    int next_ms;  // the timer's next interval; 0 when it stops
  };

  struct Acknowledgement {
    bool record = false;  // store the feature as tried
    bool end = false;     // the hint of that feature ends
  };

  // Starts hint `hint` (1-3), replacing whatever ran. With `bar_in_view`
  // the box is placed at once (Phase Blinking); otherwise the first tick
  // places it. Returns the timer's first interval.
  int Start(int hint, bool bar_in_view);
  Tick OnTick();
  // The command of feature `hint` was used.
  Acknowledgement Acknowledge(int hint);
  // Ends the hint without recording anything.
  void Stop();

  Phase State() const { return phase_; }
  bool Running() const { return phase_ != Phase::Idle; }
  // The running hint's number; 0 when none runs.
  int Hint() const { return hint_; }
  // Ticks since the box was placed (TryMeTickCount).
  int TickCount() const { return ticks_; }
  bool BoxVisible() const { return box_visible_; }

 private:
  Phase phase_ = Phase::Idle;
  int hint_ = 0;
  int ticks_ = 0;
  bool box_visible_ = false;
};

}  // namespace folivant
