#pragma once
// A held mount (hung_mount.h) brought to the bound of questions that hang
// (mount_queue.h): with the mount queue's limits lowered while it lives,
// questions of the held part hang until the program holds as many overdue
// ones as it may, so that a question asked of the mount from then on is
// refused at once as not answering (ETIMEDOUT). When it goes, the mount is
// let go and the limits are set back.
#include <QObject>
#include <QtCore/qtestsupport_core.h>

#include <chrono>
#include <string>

#include "platform/answering/asker.h"
#include "platform/answering/mount_queue.h"
#include "platform/file_kind.h"
#include "tests/support/hung_mount.h"

namespace folivant::testing {

class MountAtBound {
 public:
  static constexpr int kCeiling = 2;
  static constexpr int kHung = platform::kMountRunning + kCeiling;

  // Makes folders of its own on `mount`, which is not held yet, then holds
  // it and asks them until the bound is reached.
  explicit MountAtBound(HungMount& mount)
      : mount_(mount),
        old_(platform::SetMountQueueLimits(platform::MountQueueLimits{std::chrono::milliseconds(30), kCeiling})) {
    for (int i = 0; i < kHung; ++i) mount_.AddFolder("slow/bound" + std::to_string(i));
    mount_.Hold();
    for (int i = 0; i < kHung; ++i) {
      const std::string path = mount_.Slow() + "/bound" + std::to_string(i);
      asker_.Ask<platform::PathExamined>(
          i, path, std::string(), [path] { return platform::ExaminePath(path); },
          [](const platform::Answer<platform::PathExamined>&) {});
    }
    reached_ = mount_.WaitForWaiting(kHung);
    // Past the grace time of them all.
    QTest::qWait(60);
  }
  ~MountAtBound() {
    mount_.Release();
    platform::SetMountQueueLimits(old_);
  }
  MountAtBound(const MountAtBound&) = delete;
  MountAtBound& operator=(const MountAtBound&) = delete;

  // Whether the questions that fill the bound hang.
  bool Reached() const { return reached_; }

 private:
  HungMount& mount_;
  platform::MountQueueLimits old_;
  QObject receiver_;
  platform::Asker asker_{&receiver_};
  bool reached_ = false;
};

}  // namespace folivant::testing
