#include "platform/file_dialog/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/fs_fault.h"

namespace folivant::platform {
namespace {

// Entries made, removed, renamed in or out, written or touched; the folder
// itself removed or moved away.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch() {
  if (CheckFsFault(FsOp::Watch, std::string()) == 0) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::Want(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  wanted_.insert(path);
}

void FolderWatch::Drop(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  wanted_.erase(path);
  Detach(path);
}

bool FolderWatch::Wanted(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return wanted_.count(path) != 0;
}

void FolderWatch::Detach(const std::string& path) {
  const auto found = wd_of_path_.find(path);
  if (found == wd_of_path_.end()) return;
  const int wd = found->second;
  wd_of_path_.erase(found);
  std::vector<std::string>& paths = paths_of_wd_[wd];
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
  if (paths.empty()) {
    paths_of_wd_.erase(wd);
    ::inotify_rm_watch(fd_, wd);
  }
}

void FolderWatch::Add(const std::string& path) {
  if (fd_ < 0) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (wanted_.count(path) == 0) return;
  }
  // Outside the lock: the lookup of the path may wait. The kernel gives
  // the watch the folder has already when it has one.
  const int wd = CheckFsFault(FsOp::Watch, path) == 0 ? ::inotify_add_watch(fd_, path.c_str(), kEvents) : -1;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (wanted_.count(path) == 0) {
    // Dropped while the watch was put on, and no other path needs it.
    if (wd >= 0 && paths_of_wd_.count(wd) == 0) ::inotify_rm_watch(fd_, wd);
    return;
  }
  const auto found = wd_of_path_.find(path);
  if (found != wd_of_path_.end() && found->second == wd) return;
  Detach(path);
  if (wd < 0) return;
  wd_of_path_.emplace(path, wd);
  paths_of_wd_[wd].push_back(path);
}

bool FolderWatch::Watched(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return wd_of_path_.count(path) != 0;
}

void FolderWatch::Forget(int wd) {
  const auto found = paths_of_wd_.find(wd);
  if (found == paths_of_wd_.end()) return;
  for (const std::string& path : found->second) wd_of_path_.erase(path);
  paths_of_wd_.erase(found);
}

std::vector<std::string> FolderWatch::TakeChanged(bool& lost) {
  std::vector<std::string> changed;
  if (fd_ < 0) return changed;
  alignas(inotify_event) char buffer[16384];
  const std::lock_guard<std::mutex> lock(mutex_);
  while (true) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if (event.mask & IN_Q_OVERFLOW) lost = true;
      const auto found = paths_of_wd_.find(event.wd);
      if (found == paths_of_wd_.end()) continue;
      for (const std::string& path : found->second) {
        if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
      }
      // The kernel took the watch away (the folder went): a later read
      // puts it on again if the folder comes back.
      if (event.mask & IN_IGNORED) Forget(event.wd);
      // The folder was moved away, its watch with it: the read this asks
      // for puts one on whatever folder is at the path now.
      if (event.mask & IN_MOVE_SELF) {
        Forget(event.wd);
        ::inotify_rm_watch(fd_, event.wd);
      }
    }
  }
  return changed;
}

}  // namespace folivant::platform
