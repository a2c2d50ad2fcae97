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

// The longest a test lets the interface thread take to answer while the
// code under test waits on the file system (a held test mount): what
// Longest() must stay below. A loaded machine (CI running many test
// programs side by side) now and then holds an event back some hundreds of
// ms; a wait on a held mount lasts until the test lets it go, seconds (the
// fixture answers at the latest a minute after its hold), so the one keeps
// under this bound and the other breaks it. A direct call of the interface
// thread on the mount is caught apart from this: the fixture counts it
// (hung_mount.h, FromInterfaceThread).
inline constexpr std::chrono::milliseconds kInterfaceLatencyBound{1000};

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
