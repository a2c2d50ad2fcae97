#pragma once
// The slide show: its switch (menuAutoShow) and its 100 ms tick, which turns
// the page (or jumps a line) once the page has been shown for its time.
//
// The time a page has been shown is the larger of the ticks counted since
// the page change (100 ms each) and the time on the monotonic clock since
// the first of those ticks, so a show whose ticks come late (slow pages,
// a busy machine) still turns each page when its time is up.
//
// The tick turns the page through the window, which lets events run: the
// window may close or another document start meanwhile. The tick then
// leaves the timer off unless the show is still switched on.
#include <cstdint>

#include "imaging/viewing_state.h"

namespace folivant {

class SlideShowWindow {
 public:
  virtual ~SlideShowWindow() = default;
  // The window has closed: nothing more is asked of it.
  virtual bool Closed() const = 0;
  // menuAutoShow's check mark: the show runs.
  virtual bool AutoShowChecked() const = 0;
  virtual void SetAutoShowChecked(bool checked) = 0;
  // TimerAutoShow.
  virtual bool TimerEnabled() const = 0;
  virtual void StartTimer(int interval_ms) = 0;
  virtual void StopTimer() = 0;
  // cmdAuto in the activated colour, or in cmdSig's own.
  virtual void SetAutoButtonActive(bool active) = 0;
  // Enables the double-page item and button and the interval item again
  // (a presentation disabled them).
  virtual void EnableCommandsAfterPresentation() = 0;
  virtual bool FullScreen() const = 0;
  virtual void menuFullScreen_Click() = 0;
  // Counts as activity for the screensaver.
  virtual void SendZeroMouseMove() = 0;
  // The two ways of advancing.
  virtual void MenuSiguiente_Click() = 0;
  virtual void SaltoDeLinea() = 0;
};

// The slide-show time in seconds of `page`. Pages beyond the table
// (documents of more than 9,999 pages) take the time of its last page, as a
// page without its own time repeats the one before it.
double SlideshowPageTime(const ConfigGlobals& globals, int page);

class SlideShow {
 public:
  static constexpr int kTickMs = 100;

  // `state` reaches CurrentPage, PageTimes, PresentationActive,
  // PageChangeBusy, SlideshowTickCount and line 210.
  SlideShow(SlideShowWindow& window, ViewingState state) : window_(window), state_(state) {}

  // Switches the show: flips menuAutoShow and applies the new state.
  void menuAutoShow_Click();
  // Applies menuAutoShow's present mark: starts or stops the show. The
  // menu item's own trigger has flipped the mark already.
  void Apply(bool running);
  // One tick of TimerAutoShow.
  void TimerAutoShow_Timer();

 private:
  SlideShowWindow& window_;
  ViewingState state_;
  // Monotonic time of the first tick after the last page change.
  std::int64_t count_start_ms_ = 0;
  bool ticking_ = false;
};

}  // namespace folivant
