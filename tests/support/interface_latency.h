#pragma once
// How long the interface thread takes to answer: a watcher thread posts a
// marker to it every 10 ms, and each marker notes how long it waited to run.
// A thread that answers its events within a few ms shows that; one held in a
// call (a stat on a mount that does not answer) shows the whole wait.
//
// Markers run only while the interface thread runs its event loop: start
// the watch (or Reset it) where the test hands the thread to the event loop
// (QTest::qWaitFor, a dialog's exec), not before a long step of the test's
// own.
#include <chrono>
#include <memory>

namespace folivant::testing {

class InterfaceLatency {
 public:
  InterfaceLatency();
  ~InterfaceLatency();
  InterfaceLatency(const InterfaceLatency&) = delete;
  InterfaceLatency& operator=(const InterfaceLatency&) = delete;

  // The longest any marker has waited so far, one still waiting included.
  std::chrono::milliseconds Longest() const;
  // The markers posted so far count no more.
  void Reset();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace folivant::testing
