#pragma once
// Lets the events already posted to the interface thread run, without
// waiting any fixed time: a marker posted now is delivered after every
// event queued before it (posted events of one priority keep their order),
// so once it has run, so have they. What they post in turn comes after it.
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <chrono>
#include <memory>

namespace folivant::testing {

// False when the marker did not come within `limit` (the events are stuck).
inline bool RunEventsPostedSoFar(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto reached = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!*reached) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace folivant::testing
