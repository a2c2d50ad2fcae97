#include "library/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "containers/container_kind.h"
#include "platform/answering/mount_queue.h"
#include "platform/folder_entries.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "platform/unique_fd.h"

namespace folivant {

using platform::CheckFsFault;
using platform::FsOp;

FolderWalk::FolderWalk(SearchPatterns patterns, std::unordered_set<std::string> closed_folders,
                       SearchListener& listener, const std::atomic<bool>& stop)
    : patterns_(std::move(patterns)), closed_(std::move(closed_folders)), listener_(listener), stop_(stop) {}

void FolderWalk::Walk(const std::string& folder) {
  // Depth first with an explicit stack, so that a deep tree cannot exhaust
  // the thread's stack; subfolders are pushed in reverse so that they are
  // taken in directory order.
  std::vector<std::string> pending{folder};
  bool first = true;
  std::vector<std::string> subfolders;
  while (!pending.empty() && !stop_.load(std::memory_order_relaxed)) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    subfolders.clear();
    WalkOne(current, first, subfolders);
    first = false;
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) pending.push_back(std::move(*it));
  }
}

void FolderWalk::WalkOne(const std::string& folder, bool follow_link, std::vector<std::string>& subfolders) {
  listener_.EnterFolder(folder);
  if (stop_.load(std::memory_order_relaxed)) return;
  const std::string prefix = platform::AddTrailingBackslash(folder);
  const std::string own = prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix;
  // Run in a mount's turn, the walk tells the queue where it is, so that
  // what it waits on holds back only the questions that would wait there
  // too.
  platform::AskingNow(own);
  if (CheckFsFault(FsOp::Open, own)) return;
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  const platform::UniqueFd fd(::open(prefix.c_str(), flags));
  // The open may have waited long on a mount that did not answer.
  if (!fd.ok() || stop_.load(std::memory_order_relaxed)) return;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return;
  if (!visited_.insert({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}).second) return;
  std::vector<platform::FolderEntry> entries;
  if (CheckFsFault(FsOp::Read, own) || !platform::ReadFolderEntries(fd.get(), entries)) return;

  for (const std::string& pattern : patterns_) {
    for (const platform::FolderEntry& e : entries) {
      if (stop_.load(std::memory_order_relaxed)) return;
      if (e.is_folder || !MatchesSearchPattern(e.name, pattern)) continue;
      const std::string path = prefix + e.name;
      platform::AskingNow(path);
      if (!HasArchiveSignature(path)) continue;
      // The file may have gone or become unreadable since its first bytes
      // were read: then it is no hit.
      const std::optional<double> key = GetFileFingerprint(path);
      if (key) listener_.Hit({path, *key, {}});
    }
  }
  for (const platform::FolderEntry& e : entries) {
    if (!e.is_folder) continue;
    std::string child = prefix + e.name;
    if (!closed_.contains(child)) subfolders.push_back(std::move(child));
  }
}

}  // namespace folivant
