#include "containers/zip/entry_output.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "containers/zip/zip_messages.h"
#include "platform/file_kind.h"
#include "platform/fs_fault.h"
#include "platform/interface_language.h"
#include "platform/missing_folders.h"
#include "platform/path_parts.h"
#include "platform/unique_fd.h"

namespace folivant::zip {
namespace {

using platform::CheckFsFault;
using platform::FsOp;

constexpr std::size_t kMaxNamePart = NAME_MAX;  // bytes in one file name
constexpr std::size_t kWriteChunk = 1 << 20;

using Fd = platform::UniqueFd;

bool IsDriveLetterPrefix(std::string_view part) {
  return part.size() >= 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

// Enters (making it when missing) the folder `name` below `dir`, never
// through a symbolic link.
Fd EnterSubfolder(int dir, const std::string& name, const std::string& shown_path) {
  if (int err = CheckFsFault(FsOp::MakeDir, shown_path)) {
    errno = err;
    return Fd();
  }
  if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) return Fd();
  if (int err = CheckFsFault(FsOp::Open, shown_path)) {
    errno = err;
    return Fd();
  }
  return Fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, const std::string& shown_path) {
  while (size > 0) {
    if (int err = CheckFsFault(FsOp::Write, shown_path)) {
      errno = err;
      return false;
    }
    const std::size_t n = size < kWriteChunk ? size : kWriteChunk;
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    size -= static_cast<std::size_t>(w);
  }
  return true;
}

std::optional<timespec> DosToTimespec(std::uint16_t dos_date, std::uint16_t dos_time) {
  std::optional<std::tm> tm = DosDateTimeToDate(dos_date, dos_time);
  if (!tm) return std::nullopt;
  const std::time_t t = std::mktime(&*tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return timespec{t, 0};
}

}  // namespace

std::optional<std::vector<std::string>> SafeEntryPath(std::string_view file_name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  bool first = true;
  while (start <= file_name.size()) {
    std::size_t end = file_name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = file_name.size();
    std::string_view part = file_name.substr(start, end - start);
    if (first && IsDriveLetterPrefix(part)) part.remove_prefix(2);
    first = false;
    if (part.find('\0') != std::string_view::npos || part.size() > kMaxNamePart) return std::nullopt;
    if (!part.empty() && part != "." && part != "..") parts.emplace_back(part);
    start = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::optional<std::tm> DosDateTimeToDate(std::uint16_t dos_date, std::uint16_t dos_time) {
  const int year = 1980 + (dos_date >> 9);
  const int month = (dos_date >> 5) & 15;
  const int day = dos_date & 31;
  const int hour = dos_time >> 11;
  const int minute = (dos_time >> 5) & 63;
  const int second = (dos_time & 31) * 2;
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // local time, with whatever daylight saving applies then
  return tm;
}

bool SetFileDateFromDos(const std::string& path, std::uint16_t dos_date, std::uint16_t dos_time) {
  const std::optional<timespec> when = DosToTimespec(dos_date, dos_time);
  if (!when) return false;
  const timespec times[2] = {{0, UTIME_NOW}, *when};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool MakeFolderPath(const std::string& folder) {
  const platform::MissingFoldersMade made = platform::MakeMissingFolders(folder, 0777);
  if (made.error == 0) return true;
  ReportZipError(made.level + ": " + platform::ReasonText(made.error));
  return false;
}

bool WriteEntryFile(std::string_view file_name, const std::string& folder, const std::uint8_t* data,
                    std::size_t size, std::uint16_t dos_date, std::uint16_t dos_time) {
  const std::optional<std::vector<std::string>> parts = SafeEntryPath(file_name);
  if (!parts) return false;
  // No folder at all is taken as the root.
  std::string shown = folder.empty() ? std::string("/") : platform::AddTrailingBackslash(folder);

  // The target folder is the caller's; make it when missing. A failure has
  // been reported; opening it then fails too.
  MakeFolderPath(shown);
  if (CheckFsFault(FsOp::Open, shown)) return false;
  Fd dir(::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return false;
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    shown += (*parts)[i] + "/";
    dir = EnterSubfolder(dir.get(), (*parts)[i], shown);
    if (!dir.ok()) return false;
  }
  const std::string& final_name = parts->back();
  const std::string final_path = shown + final_name;

  // A temporary name of our own beside the final one; O_EXCL and O_NOFOLLOW
  // make sure it is a new file and not something planted there.
  static std::atomic<unsigned> counter{0};
  std::string temp_name;
  Fd file;
  for (int attempt = 0; attempt < 100 && !file.ok(); ++attempt) {
    temp_name = ".fltmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (int err = CheckFsFault(FsOp::Open, shown + temp_name)) {
      errno = err;
      return false;
    }
    file = Fd(::openat(dir.get(), temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.ok() && errno != EEXIST) return false;
  }
  if (!file.ok()) return false;

  bool ok = WriteAll(file.get(), data, size, final_path);
  if (ok && (dos_date != 0 || dos_time != 0)) {
    // Setting the times is best effort: a failure leaves the write time.
    if (const std::optional<timespec> when = DosToTimespec(dos_date, dos_time)) {
      const timespec times[2] = {{0, UTIME_NOW}, *when};
      ::futimens(file.get(), times);
    }
  }
  if (::close(file.release()) != 0) ok = false;
  if (ok) {
    if (int err = CheckFsFault(FsOp::Rename, final_path)) {
      errno = err;
      ok = false;
    } else {
      ok = ::renameat(dir.get(), temp_name.c_str(), dir.get(), final_name.c_str()) == 0;
    }
  }
  if (!ok) {
    const int saved = errno;
    ::unlinkat(dir.get(), temp_name.c_str(), 0);
    errno = saved;
  }
  return ok;
}

}  // namespace folivant::zip
