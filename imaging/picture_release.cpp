#include "imaging/picture_release.h"

#include <memory>
#include <utility>

#include "imaging/background_work.h"

namespace folivant {
namespace {

// Before queued page preparation: a release takes milliseconds, and the
// memory it frees is what the next decodes need.
constexpr int kReleasePriority = 2;

}  // namespace

void ReleasePicture(QImage&& picture) {
  QImage held = std::move(picture);
  // Another holder keeps the memory alive: dropping this reference is cheap.
  if (held.isNull() || !held.isDetached() || held.sizeInBytes() < kReleaseOnWorkerBytes) return;
  auto box = std::make_shared<QImage>(std::move(held));
  PageWorkers().start([box] { *box = QImage(); }, kReleasePriority);
}

}  // namespace folivant
