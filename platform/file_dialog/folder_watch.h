#pragma once
// Following folders for changes through inotify, by the folders' bytes.
// Safe to use from several threads: the interface thread says which folders
// to follow and reads the events (without waiting), the worker threads add
// the kernel's watches, since naming a folder can wait on its file system
// (a mount that hangs).
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace folivant::platform {

class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // The descriptor to wait on for events; -1 when the system gave none, and
  // nothing is followed.
  int Descriptor() const { return fd_; }

  // Follow `path` from its next Add on.
  void Want(const std::string& path);
  // Stop following `path`. Never waits on the file system.
  void Drop(const std::string& path);
  // Whether `path` is followed (wanted and not dropped since). Never waits
  // on the file system.
  bool Wanted(const std::string& path) const;
  // Puts the kernel's watch on the folder at `path` now, when the path is
  // wanted: a watch that stood for a folder since moved away or removed
  // (its end told by events the kernel dropped) gives way to one on the
  // folder there now, or to none. May wait on the folder's file system:
  // call it off the interface thread, before each read of the folder, so
  // that no change made after the read began is missed.
  void Add(const std::string& path);
  // Whether the last Add put a watch on `path` that still stands; a folder
  // followed without one has to be read again from time to time.
  bool Watched(const std::string& path) const;

  // The folders whose entries changed (or that went) since the last call,
  // each once, read without waiting. `lost` is set when the kernel dropped
  // events: every followed folder may have changed, and may have gone with
  // the watch still standing for it, so each is to be read (and Added)
  // again.
  std::vector<std::string> TakeChanged(bool& lost);

 private:
  void Forget(int wd);
  // Takes `path` off its watch, and the watch away when no path needs it.
  void Detach(const std::string& path);

  int fd_ = -1;
  mutable std::mutex mutex_;
  std::unordered_set<std::string> wanted_;
  std::unordered_map<std::string, int> wd_of_path_;
  // A folder reached by two paths has one watch.
  std::unordered_map<int, std::vector<std::string>> paths_of_wd_;
};

}  // namespace folivant::platform
