#include "mainwindow/slide_show.h"

#include <algorithm>

#include "platform/clock.h"

namespace folivant {

double SlideshowPageTime(const ConfigGlobals& globals, int page) {
  const auto& times = globals.PageTimes;
  if (times.size() < 2) return 0;
  const int last = static_cast<int>(times.size()) - 1;
  return times[static_cast<std::size_t>(std::clamp(page, 1, last))];
}

void SlideShow::menuAutoShow_Click() {
  const bool running = !window_.AutoShowChecked();
  window_.SetAutoShowChecked(running);
  Apply(running);
}

void SlideShow::Apply(bool running) {
  if (running) {
    state_.viewer->SlideshowTickCount = 0;
    window_.StartTimer(kTickMs);
    window_.SetAutoButtonActive(true);
    return;
  }
  window_.StopTimer();
  window_.SetAutoButtonActive(false);
  if (state_.globals->PresentationActive) {
    state_.globals->PresentationActive = false;
    window_.EnableCommandsAfterPresentation();
    if (window_.FullScreen()) window_.menuFullScreen_Click();
  }
}

void SlideShow::TimerAutoShow_Timer() {
  ViewerGlobals& viewer = *state_.viewer;
  // A page change in progress: the tick is skipped and not counted.
  if (viewer.PageChangeBusy || ticking_) return;
  window_.StopTimer();
  if (!window_.AutoShowChecked()) return;
  window_.SendZeroMouseMove();

  const std::int64_t now = platform::GetClock().MonotonicMs();
  if (viewer.SlideshowTickCount <= 0) count_start_ms_ = now;
  // The product in 32 bits as the count is kept; the clock's time since
  // the first tick when the ticks came late.
  const std::int64_t counted_ms =
      static_cast<std::int64_t>(kTickMs) * static_cast<std::int32_t>(viewer.SlideshowTickCount);
  const std::int64_t elapsed_ms = std::max(counted_ms, now - count_start_ms_);
  const double elapsed = static_cast<double>(elapsed_ms) / 1000.0;

  if (elapsed < SlideshowPageTime(*state_.globals, *state_.CurrentPage)) {
    viewer.SlideshowTickCount += 1;
  } else {
    ticking_ = true;
    struct EndTick {
      bool& flag;
      ~EndTick() { flag = false; }
    } end{ticking_};
    if (state_.store->Line(CfgSlideshowByLineJump) == "1") {
      window_.SaltoDeLinea();
    } else {
      window_.MenuSiguiente_Click();
    }
    // The window closed meanwhile: nothing more is asked of it.
    if (window_.Closed()) return;
    viewer.SlideshowTickCount = 0;
  }
  // Stopped while the page turned (the end of the comic, a new document,
  // the reader): the timer stays off.
  if (window_.AutoShowChecked()) window_.StartTimer(kTickMs);
}

}  // namespace folivant
