/*
 * Each move opens the next folder relative to the one held, reads its identity, and only then
 * closes the old descriptor. Descend pushes the identity it leaves onto above_; Ascend compares
 * what ".." opened with the top of that stack before popping it. A failed Descend leaves the
 * cursor where it was, while a failed check in Ascend closes it for good.
 */
#include "platform/folder_tree_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

namespace folivant::platform {
namespace {

bool IdOfOpen(int fd, FolderId& id) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

// The duplicate shares its directory read position with folder_fd, as both refer to one open file
// description.
FolderCursor::FolderCursor(int folder_fd) : fd_(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0)) {
  if (fd_ >= 0 && !IdOfOpen(fd_, here_)) Close();
}

FolderCursor::~FolderCursor() { Close(); }

void FolderCursor::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  above_.clear();
}

bool FolderCursor::Descend(const std::string& name) {
  if (fd_ < 0 || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return false;
  }
  // O_NOFOLLOW: a name swapped for a link since it was read is not entered.
  const int child = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (child < 0) return false;
  FolderId child_id;
  bool pushed = false;
  if (IdOfOpen(child, child_id)) {
    // push_back can throw when memory runs out; the child is then closed and the cursor still
    // stands in here_.
    try {
      above_.push_back(here_);
      pushed = true;
    } catch (...) {
    }
  }
  if (!pushed) {
    ::close(child);
    return false;
  }
  ::close(fd_);
  fd_ = child;
  here_ = child_id;
  return true;
}

bool FolderCursor::Ascend() {
  if (fd_ < 0 || above_.empty()) return false;
  const int parent = ::openat(fd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FolderId parent_id;
  const bool same = parent >= 0 && IdOfOpen(parent, parent_id) && parent_id == above_.back();
  if (!same) {
    if (parent >= 0) ::close(parent);
    Close();
    return false;
  }
  ::close(fd_);
  fd_ = parent;
  here_ = parent_id;
  above_.pop_back();
  return true;
}

}  // namespace folivant::platform
