#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "platform/regular_file.h"

namespace folivant::platform {
namespace {

constexpr size_t kChunk = 64 * 1024;

bool WriteAll(int fd, const std::string& path, std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t n = bytes.size() < kChunk ? bytes.size() : kChunk;
    if (int err = CheckFsFault(FsOp::Write, path)) {
      errno = err;
      return false;
    }
    const ssize_t w = ::write(fd, bytes.data(), n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

// The most links a write follows from its path, as many as the kernel
// follows in one path (MAXSYMLINKS); a longer chain is taken for a loop.
constexpr int kMaxLinkHops = 40;

// The path a write to `path` must replace: the end of the chain of symbolic
// links that starts there, whether or not a file stands at that end yet (a
// link made ahead of the file it names), else the path itself. Each link's
// text is taken as the kernel takes it: an absolute path as it is, a
// relative one from the folder that holds the link. False, errno set, when
// a link cannot be read or the chain does not end (a loop).
bool ResolveWriteTarget(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    // Nothing there, or a path that cannot be examined: the end of the
    // chain. What the write then finds there decides.
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (hops == kMaxLinkHops) {
      errno = ELOOP;
      return false;
    }
    char text[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), text, sizeof text);
    if (length <= 0) return false;
    if (static_cast<std::size_t>(length) == sizeof text) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string_view next(text, static_cast<std::size_t>(length));
    if (next.front() == '/') {
      target.assign(next);
    } else {
      // The folder part is kept as written: the kernel resolves it to the
      // folder that really holds the link, so ".." in the link's text goes
      // up from there, as it does for any program that opens the link.
      target = GetFolderPart(target) + std::string(next);
    }
  }
}

// The mode of a rewrite's new file: 0600 when only the owner may read it,
// else the mode of the regular file it replaces, else the default (0666 less
// the umask). `old` is null when nothing was at the path.
mode_t RewriteMode(const struct stat* old, FileAccess access) {
  if (access == FileAccess::kOwnerOnly) return 0600;
  if (old != nullptr && S_ISREG(old->st_mode)) return old->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

namespace {

// The first `max_bytes` bytes of the regular file at `path` (all of it for
// SIZE_MAX); `cut` tells whether the file holds more. Only regular files:
// never waits on a named pipe or a device.
bool ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string& out, bool& cut) {
  if (CheckFsFault(FsOp::Open, path)) return false;
  const int fd = OpenRegularFile(path).release();
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  std::string data;
  if (st.st_size > 0) data.reserve(std::min(static_cast<std::size_t>(st.st_size), max_bytes));
  char buf[kChunk];
  // One byte past the limit is asked for, so a file of exactly max_bytes
  // does not count as cut.
  while (data.size() <= max_bytes) {
    if (CheckFsFault(FsOp::Read, path)) {
      ::close(fd);
      return false;
    }
    const std::size_t room = max_bytes - data.size();
    const std::size_t wanted = room < sizeof buf ? room + 1 : sizeof buf;
    const ssize_t r = ::read(fd, buf, wanted);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (r == 0) break;
    data.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  cut = data.size() > max_bytes;
  if (cut) data.resize(max_bytes);
  out = std::move(data);
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out) {
  bool cut = false;
  return ReadRegularFile(path, SIZE_MAX, out, cut);
}

bool ReadFileStart(const std::string& path, std::size_t max_bytes, std::string& out, bool& cut) {
  return ReadRegularFile(path, max_bytes, out, cut);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, LinkAtPath links, FileAccess access) {
  const bool replace_link = links == LinkAtPath::kReplaceLink;
  // Following links: the temporary is made beside the chain's last target,
  // in that folder, and renamed there, so the links stay links. A target
  // not made yet is created when its folder exists; when that folder is
  // missing the temporary cannot be made and the write fails.
  std::string target = path;
  if (!replace_link && !ResolveWriteTarget(path, target)) return false;
  if (CheckFsFault(FsOp::Open, target)) return false;

  // Replacing a link: the link's own entry is what gets replaced, and a
  // planted link must not lend the new file its target's mode.
  struct stat old;
  const bool existed = (replace_link ? ::lstat(target.c_str(), &old) : ::stat(target.c_str(), &old)) == 0;
  // Only a regular file is replaced (or, with kReplaceLink, a link itself);
  // a missing one is created. A folder, a named pipe, a socket or a device
  // at the final target is no file of ours: renaming over it would put the
  // content in the place of that node for every program that uses it. A
  // target that cannot be examined is refused as well.
  if (existed && !S_ISREG(old.st_mode) && !(replace_link && S_ISLNK(old.st_mode))) return false;
  if (!existed && errno != ENOENT) return false;

  // mkstemp gives a unique name in the same folder, so the rename below
  // stays on one file system and is atomic. It creates the file new
  // (O_EXCL), never through a link of the same name. The name carries the
  // program's temporary mark, so the start-up clean-up can tell what an
  // interrupted save left from anything else in the folder.
  std::string tmp = target + std::string(kTemporaryMark) + "XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // Held until the temporary is renamed into place: a clean-up that cannot
  // take this lock knows a running write owns the file. Where the file
  // system has no such locks the write goes on unlocked; the clean-up then
  // cannot lock the file either and leaves it alone.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }

  // The temporary file is created 0600, so a secret is never readable by
  // others, not even for the moment before the mode is set.
  bool ok = ::fchmod(fd, RewriteMode(existed ? &old : nullptr, access)) == 0 && WriteAll(fd, target, bytes);
  if (ok && CheckFsFault(FsOp::Sync, target)) ok = false;
  if (ok && ::fsync(fd) != 0) ok = false;
  if (ok && CheckFsFault(FsOp::Rename, target)) ok = false;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  // Closed only now, which ends the lock: the data reached the disk with
  // fsync, so a failing close changes nothing in what the rename put there.
  ::close(fd);
  return ok;
}

bool IsWriteTemporaryName(std::string_view name) {
  constexpr std::size_t kRandomLength = 6;  // the XXXXXX of mkstemp
  if (name.size() <= kTemporaryMark.size() + kRandomLength) return false;  // the target's name is not empty
  const std::string_view random = name.substr(name.size() - kRandomLength);
  const std::string_view mark = name.substr(name.size() - kRandomLength - kTemporaryMark.size(), kTemporaryMark.size());
  if (mark != kTemporaryMark) return false;
  for (const char c : random) {
    const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

bool ReplaceFileThrough(const std::string& path, const std::string& temporary, std::string_view bytes) {
  if (CheckFsFault(FsOp::Open, path)) return false;
  // The rename replaces what is at `path` itself: a symbolic link there is
  // replaced, as WriteFileAtomically does with kReplaceLink, and does not
  // lend the new file its target's mode.
  struct stat old;
  const bool existed = ::lstat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return false;
  // A file or link at the temporary's name is a leftover of a save that
  // crashed (or a planted link, which must not be written through): it goes.
  // Anything else there is not ours to delete.
  struct stat leftover;
  if (::lstat(temporary.c_str(), &leftover) == 0) {
    if (!S_ISREG(leftover.st_mode) && !S_ISLNK(leftover.st_mode)) return false;
    ::unlink(temporary.c_str());
  }
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, RewriteMode(existed ? &old : nullptr, FileAccess::kKeepOrDefault)) == 0 &&
            WriteAll(fd, path, bytes);
  if (ok && CheckFsFault(FsOp::Sync, path)) ok = false;
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && CheckFsFault(FsOp::Rename, path)) ok = false;
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  if (CheckFsFault(FsOp::Open, path)) return false;
  // Only a regular file is appended to (or a missing one created): a named
  // pipe, a socket or a device at the path, or reached through a link, is
  // refused before it is opened, and once more from the open descriptor,
  // which O_NONBLOCK keeps from waiting on a pipe with no reader.
  if (IsSpecialFile(path)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  bool ok = WriteAll(fd, path, bytes);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool RemoveFile(const std::string& path) {
  if (CheckFsFault(FsOp::Remove, path)) return false;
  return ::unlink(path.c_str()) == 0;
}

ScopedFileLock::ScopedFileLock(const std::string& lock_path) {
  fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

ScopedFileLock::~ScopedFileLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

}  // namespace folivant::platform
