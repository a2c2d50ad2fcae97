#pragma once
// The reads of folders, counted through the file-system fault hook, which a
// folder read asks first: a folder may be made to fail with an errno value,
// or its reads made to wait until released, as a folder on a hung network
// mount would. The file dialogs' questions of what a path is (FsOp::Stat)
// are counted, failed and held the same way. A held read waits at most 30 s,
// so code that wrongly waits for it still goes on and its test fails rather
// than hangs.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/fs_fault.h"

namespace folivant::testing {

class HeldFolderReads {
 public:
  HeldFolderReads()
      : scope_([this](platform::FsOp op, const std::string& path) {
          if (op != platform::FsOp::Open && op != platform::FsOp::Stat) return 0;
          std::unique_lock<std::mutex> lock(mutex_);
          ++(op == platform::FsOp::Open ? reads_ : stats_)[path];
          if (op == held_op_ && path == held_) {
            ++holding_;
            released_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_active_; });
            --holding_;
          }
          const auto failure = failures_.find({op, path});
          return failure == failures_.end() ? 0 : failure->second;
        }) {}
  // A read still held is let go, and ended, before the hook goes.
  ~HeldFolderReads() {
    Release();
    while (Holding() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  HeldFolderReads(const HeldFolderReads&) = delete;
  HeldFolderReads& operator=(const HeldFolderReads&) = delete;

  int Reads(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return reads_[path];
  }
  // The stats of `path` asked.
  int Stats(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stats_[path];
  }
  void Fail(const std::string& path, int error, platform::FsOp op = platform::FsOp::Open) {
    const std::lock_guard<std::mutex> lock(mutex_);
    failures_[{op, path}] = error;
  }
  // Reads (or with FsOp::Stat the stats) of `path` wait until Release; one
  // path is held at a time.
  void Hold(const std::string& path, platform::FsOp op = platform::FsOp::Open) {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = path;
    held_op_ = op;
    held_active_ = true;
  }
  void HoldStat(const std::string& path) { Hold(path, platform::FsOp::Stat); }
  // The reads and stats waiting now.
  int Holding() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
  }
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      held_active_ = false;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, int> reads_;
  std::map<std::string, int> stats_;
  std::map<std::pair<platform::FsOp, std::string>, int> failures_;
  std::string held_;
  platform::FsOp held_op_ = platform::FsOp::Open;
  bool held_active_ = false;
  int holding_ = 0;
  platform::ScopedFsFault scope_;
};

}  // namespace folivant::testing
