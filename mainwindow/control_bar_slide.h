#pragma once
// The control bar's slides into and out of view, as a state machine driven
// by a ticker: each tick moves the bar 80 twips, and every step re-reads
// whether the pointer is near the bar and whether the bar is pinned, so a
// pointer that leaves or returns ends a slide where it stands. A slide
// started while another runs takes over; when it ends, the interrupted
// one resumes from its next check (which usually finds its reason gone).
//
// Plain C++: the bar and the clock come through two small interfaces, so the
// window drives real widgets with a QTimer and tests use a fake clock.
#include <functional>
#include <vector>

namespace folivant {

class ControlBarHost {
 public:
  virtual ~ControlBarHost() = default;
  // Line 108: "0" left, "1" right, "2" top; any other value: no slide.
  virtual int Position() const = 0;
  virtual double BarLeft() const = 0;
  virtual double BarTop() const = 0;
  virtual void SetBarLeft(double left) = 0;
  virtual void SetBarTop(double top) = 0;
  virtual double BarWidth() const = 0;
  virtual double BarHeight() const = 0;
  // The side list's left edge while it is shown, else the client width.
  virtual double RightEdge() const = 0;
  virtual double ViewportWidth() const = 0;
  virtual bool PointerNear() const = 0;
  virtual bool Pinned() const = 0;
  // A "Try me!" hint blinks: the bar stays in view meanwhile.
  virtual bool HintRunning() const = 0;
  // Moves the keyboard focus off the toolbar buttons before the bar goes.
  virtual void ParkFocus() = 0;
};

// Calls back once after a delay; Start again re-arms it.
class SlideTicker {
 public:
  virtual ~SlideTicker() = default;
  virtual void Start(int milliseconds, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
};

class ControlBarSlider {
 public:
  static constexpr double kStep = 80;          // twips per tick
  static constexpr int kTickMilliseconds = 30;

  ControlBarSlider(ControlBarHost& host, SlideTicker& ticker) : host_(host), ticker_(ticker) {}

  // Slides the bar into view (SacarfrmControles).
  void SlideIn();
  // Slides the bar out of view (MeterfrmControles).
  void SlideOut();
  // A slide is running (ControlBarSliding).
  bool Sliding() const { return !running_.empty(); }

 private:
  enum class Kind { In, Out };
  void Begin(Kind kind);
  // One check of the running slide's loop: moves the bar and waits for the
  // next tick, or finishes the slide. True when it waits.
  bool Advance(Kind kind);
  void Finish(Kind kind);
  void Tick();
  void RunUntilWaiting();

  ControlBarHost& host_;
  SlideTicker& ticker_;
  // The running slides, the innermost last.
  std::vector<Kind> running_;
};

}  // namespace folivant
