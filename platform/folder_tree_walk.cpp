#include "platform/folder_tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace folivant::platform {
namespace {

constexpr std::size_t kReadBytes = 32 * 1024;

bool IdOfOpen(int fd, FolderId& id) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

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

FolderReader::FolderReader(int folder_fd) : fd_(folder_fd) {
  try {
    buffer_.reset(new char[kReadBytes]);
  } catch (...) {
    return;
  }
  ok_ = fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

void FolderReader::Seek(long position) {
  if (!ok_) return;
  ok_ = ::lseek(fd_, position, SEEK_SET) == position;
  position_ = position;
  filled_ = at_ = 0;
}

bool FolderReader::Next(FolderEntry& entry) {
  while (ok_) {
    if (at_ >= filled_) {
      const ssize_t got = ::getdents64(fd_, buffer_.get(), kReadBytes);
      if (got <= 0) {
        if (got < 0) ok_ = false;
        return false;
      }
      filled_ = static_cast<std::size_t>(got);
      at_ = 0;
    }
    dirent64 e;
    const char* record = buffer_.get() + at_;
    std::memcpy(&e, record, offsetof(dirent64, d_name));
    const char* name = record + offsetof(dirent64, d_name);
    at_ += e.d_reclen;
    position_ = static_cast<long>(e.d_off);
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    bool is_folder = e.d_type == DT_DIR;
    if (e.d_type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      is_folder = S_ISDIR(st.st_mode);
    }
    entry.name = name;
    entry.is_folder = is_folder;
    return true;
  }
  return false;
}

}  // namespace folivant::platform
