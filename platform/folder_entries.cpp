/*
 * Lists a folder through the kernel's getdents64 call, filling one buffer and handing out its
 * records singly. Reading by path first opens the folder, then takes the same route as reading by
 * descriptor: a FolderEntryReader whose Next is called until it returns false. A false return
 * means either the end or a failure, so ok() has to be asked afterwards. Failures travel inward as
 * errno values and become a bool plus errno only at the outermost functions.
 */
#include "platform/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/fs_fault.h"
#include "platform/unique_fd.h"

namespace folivant::platform {
namespace {

constexpr std::size_t kReadBytes = 32 * 1024;

bool IsDotOrDotDot(const char* name) {
  // Tested left to right, so no byte past the terminating NUL is read; "..a" fails at its third
  // byte and counts as an ordinary name.
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// 0 when every entry was read, else the errno value that tells why not.
int ReadAll(int folder_fd, std::vector<FolderEntry>& entries, const FolderReading& how) {
  FolderEntryReader reader(folder_fd, how);
  try {
    for (FolderEntry e; reader.Next(e);) entries.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return reader.ok() ? 0 : reader.error();
}

// 0 when the folder at `folder` was read whole, else the errno value that
// tells why not.
int ReadAll(const std::string& folder, std::vector<FolderEntry>& entries, const FolderReading& how) {
  int error = 0;
  const UniqueFd fd = OpenFolderToRead(folder, error);
  return fd.ok() ? ReadAll(fd.get(), entries, how) : error;
}

// Sets errno once every descriptor is closed, so nothing overwrites it.
bool Finish(int error, std::vector<FolderEntry>& entries) {
  if (error == 0) return true;
  entries.clear();
  errno = error;
  return false;
}

}  // namespace

FolderEntryReader::FolderEntryReader(int folder_fd, const FolderReading& how) : fd_(folder_fd), how_(how) {
  if (fd_ < 0) {
    Fail(EBADF);
    return;
  }
  buffer_.reset(new (std::nothrow) char[kReadBytes]);
  if (!buffer_) {
    Fail(ENOMEM);
    return;
  }
  // Must precede Seek, which returns at once while ok_ is false.
  ok_ = true;
  Seek(0);
}

void FolderEntryReader::Fail(int error) {
  ok_ = false;
  error_ = error;
}

void FolderEntryReader::Seek(long position) {
  if (!ok_) return;
  if (::lseek(fd_, position, SEEK_SET) != position) Fail(errno);
  position_ = position;
  // Drops the buffered records, which belong to the old position, so the following Next asks the
  // kernel again.
  filled_ = at_ = 0;
}

bool FolderEntryReader::Next(FolderEntry& entry) {
  while (ok_) {
    if (at_ >= filled_) {
      const ssize_t got = ::getdents64(fd_, buffer_.get(), kReadBytes);
      if (got <= 0) {
        if (got < 0) Fail(errno);
        // Zero bytes is the end of the folder and leaves ok_ true.
        return false;
      }
      filled_ = static_cast<std::size_t>(got);
      at_ = 0;
    }
    dirent64 e;
    const char* record = buffer_.get() + at_;
    // Only the fixed header is copied: a record is as long as its name needs, so copying a whole
    // dirent64 could run past the buffer's end.
    std::memcpy(&e, record, offsetof(dirent64, d_name));
    const char* name = record + offsetof(dirent64, d_name);
    // Both positions move on before any `continue` below, so a skipped entry is not met again.
    // With at_ at 48 and a record of 24 bytes, the next starts at 72.
    at_ += e.d_reclen;
    position_ = static_cast<long>(e.d_off);
    if (IsDotOrDotDot(name) || (!how_.hidden && name[0] == '.')) continue;
    // The folder records most kinds; the entry itself is asked only for
    // what it leaves open: an unknown kind, a link's target, a file's size.
    const int stat_flags = how_.follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
    struct stat st;
    bool examined = false;
    unsigned char type = e.d_type;
    if ((type == DT_UNKNOWN && how_.kinds) || (type == DT_LNK && how_.follow_links)) {
      if (::fstatat(fd_, name, &st, stat_flags) != 0) continue;
      examined = true;
      type = IFTODT(st.st_mode);
    }
    entry.is_folder = type == DT_DIR;
    entry.is_regular_file = type == DT_REG;
    entry.size = 0;
    if (how_.sizes && entry.is_regular_file) {
      if (!examined && ::fstatat(fd_, name, &st, stat_flags) != 0) continue;
      entry.size = static_cast<std::uintmax_t>(st.st_size);
    }
    entry.name = name;
    return true;
  }
  return false;
}

UniqueFd OpenFolderToRead(const std::string& folder, int& error) {
  if (folder.empty()) {
    error = ENOENT;
  } else if (folder.find('\0') != std::string::npos) {
    // c_str() would end at the NUL, so "a\0b" would open "a" instead.
    error = EINVAL;
  } else {
    error = CheckFsFault(FsOp::Open, folder);
  }
  if (error != 0) return UniqueFd();
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) {
    error = errno;
    return fd;
  }
  error = CheckFsFault(FsOp::Read, folder);
  // Without std::move the conditional would copy fd.
  return error == 0 ? std::move(fd) : UniqueFd();
}

bool ReadFolderEntries(int folder_fd, std::vector<FolderEntry>& entries, const FolderReading& how) {
  entries.clear();
  return Finish(ReadAll(folder_fd, entries, how), entries);
}

bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries, const FolderReading& how) {
  entries.clear();
  return Finish(ReadAll(folder, entries, how), entries);
}

}  // namespace folivant::platform
