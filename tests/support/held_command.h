#pragma once
// A command given while a mount of the test's own does not answer: it
// waits for the mount, and the window is watched while it does.
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"

namespace folivant::testing {

struct HeldCommand {
  // The interface thread's longest wait while the mount held the command.
  std::chrono::milliseconds longest{};
  // The pointer `window` showed meanwhile.
  Qt::CursorShape while_held = Qt::ArrowCursor;
};

// Runs `command` on a held `mount`: once a request of it waits on the
// mount, the interface thread is watched for 200 ms and the pointer of
// `window` noted; then Escape is given to `window` (`escape`), or the
// mount answers.
inline HeldCommand RunWhileHeld(HungMount& mount, QWidget* window, bool escape,
                                const std::function<void()>& command) {
  HeldCommand held;
  std::unique_ptr<InterfaceLatency> latency;
  QDeadlineTimer held_for;
  LoopSteps steps;
  steps
      .Then("the look held", [&] { return mount.Waiting() >= 1; },
            [&] {
              latency = std::make_unique<InterfaceLatency>();
              held_for.setRemainingTime(200);
            })
      .Then("a while held", [&] { return held_for.hasExpired(); },
            [&] {
              held.longest = latency->Longest();
              held.while_held = window->cursor().shape();
              if (escape) {
                QTest::keyClick(window, Qt::Key_Escape);
              } else {
                mount.Release();
              }
            });
  steps.Run(command);
  return held;
}

}  // namespace folivant::testing
