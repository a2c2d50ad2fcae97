// The control bar's slide clock for tests: a tick happens only when the
// test fires it.
#pragma once
#include <functional>
#include <utility>

#include "mainwindow/control_bar_slide.h"

namespace folivant::testing {

class FakeSlideTicker : public SlideTicker {
 public:
  void Start(int milliseconds, std::function<void()> tick) override {
    interval = milliseconds;
    pending = std::move(tick);
  }
  void Stop() override { pending = nullptr; }
  bool Fire() {
    if (!pending) return false;
    auto tick = std::move(pending);
    pending = nullptr;
    tick();
    return true;
  }
  int RunOut() {
    int ticks = 0;
    while (Fire()) ++ticks;
    return ticks;
  }
  int interval = 0;
  std::function<void()> pending;
};

}  // namespace folivant::testing
