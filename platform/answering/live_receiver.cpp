#include "platform/answering/live_receiver.h"

#include <QMetaObject>

#include <utility>

namespace folivant::platform {

bool LiveReceiver::Post(std::function<void()> call) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (receiver_ == nullptr) return false;
  QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
  return true;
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
