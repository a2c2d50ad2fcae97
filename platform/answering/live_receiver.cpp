/*
 * Queues calls to a receiver and counts them under one mutex, so that a wait can sleep until a new
 * call is posted, then run it without turning the whole event loop.
 */
#include "platform/answering/live_receiver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <utility>

namespace folivant::platform {

bool LiveReceiver::Post(std::function<void()> call) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (receiver_ == nullptr) return false;
  // Queued even from the receiver's own thread: run directly, a call that posts again would
  // deadlock on mutex_.
  QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
  ++posts_;
  posted_.notify_all();
  return true;
}

std::uint64_t LiveReceiver::Posts() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return posts_;
}

// Read `seen` before RunPosted: if it was 3 and a call lands in between, posts_ is 4 and this
// returns at once.
bool LiveReceiver::WaitForPost(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return posted_.wait_until(lock, deadline, [&] { return posts_ > seen; });
}

void LiveReceiver::RunPosted() {
  QObject* receiver = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    receiver = receiver_;
  }
  // Outside the lock: a call run may post again. The receiver lives: this
  // runs on its thread, which alone cuts it.
  if (receiver != nullptr) QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
}

void LiveReceiver::Cut() {
  const std::lock_guard<std::mutex> lock(mutex_);
  receiver_ = nullptr;
}

bool LiveReceiver::Gone() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return receiver_ == nullptr;
}

}  // namespace folivant::platform
