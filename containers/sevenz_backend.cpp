#include "containers/sevenz_backend.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "app/window_helpers.h"
#include "app/work_folders.h"
#include "containers/container_members.h"
#include "containers/extract_failure.h"
#include "containers/free_space_message.h"
#include "containers/known_reads.h"
#include "containers/read_off_interface.h"
#include "containers/sevenz_program.h"
#include "containers/sevenz_progress.h"
#include "containers/unpacked_tree.h"
#include "containers/unreadable_file.h"
#include "platform/clock.h"
#include "platform/file_kind.h"
#include "platform/fs_fault.h"
#include "platform/free_space.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/program_run.h"
#include "platform/regular_file.h"
#include "platform/unique_fd.h"
#include "text/language.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetFolderPart;

namespace {

namespace fs = std::filesystem;
using platform::MsgIcon;

// Unreadable, encrypted, damaged or too large archives, a missing program,
// a failed copy: all of them are told this way.
void ShowSevenZipError(const std::string& archive) {
  platform::ShowMessageBox(kProductName, archive + " 7Zip Error", MsgIcon::Exclamation);
}

// Why the parts of `archive` that the program's listing reads cannot be
// read: its start header and the header at its end that the start points
// to (the first 16 MiB of it). 0 when they read, or when the file is no 7z
// archive or is cut short: the listing's own failure then stands.
int ListingReadError(const std::string& archive) {
  if (const int fault = platform::CheckFsFault(platform::FsOp::Open, archive)) return fault;
  errno = 0;
  const platform::UniqueFd fd = platform::OpenRegularFile(archive);
  if (!fd.ok()) return errno;
  // 0 when all `n` bytes read, -1 when the file ends first, else the errno.
  const auto read = [&](std::uint64_t offset, char* out, std::size_t n) {
    for (std::size_t got = 0; got < n;) {
      if (const int fault = platform::CheckFsReadFault(archive, offset + got, n - got)) return fault;
      const ssize_t r = ::pread(fd.get(), out + got, n - got, static_cast<off_t>(offset + got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return errno;
      if (r == 0) return -1;
      got += static_cast<std::size_t>(r);
    }
    return 0;
  };
  const auto le64 = [](const char* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
  };
  constexpr std::uint64_t kStartHeader = 32;
  constexpr std::uint64_t kMostRead = std::uint64_t{16} << 20;
  char start[kStartHeader];
  if (const int error = read(0, start, sizeof start); error != 0) return std::max(error, 0);
  if (std::string_view(start, 6) != std::string_view("7z\xBC\xAF\x27\x1C", 6)) return 0;
  const std::uint64_t offset = le64(start + 12);
  const std::uint64_t size = std::min(le64(start + 20), kMostRead);
  if (offset > std::numeric_limits<std::uint64_t>::max() - kStartHeader - size) return 0;
  std::vector<char> buffer(64 * 1024);
  for (std::uint64_t at = kStartHeader + offset, end = at + size; at < end;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - at));
    if (const int error = read(at, buffer.data(), n); error != 0) return std::max(error, 0);
    at += n;
  }
  return 0;
}

// How often the unpack folder is measured while the program writes.
constexpr std::int64_t kFolderCheckMs = 200;

// One run of the program (platform/program_run.h): standard output is
// handed to `on_output` when given, else dropped, and standard error is
// dropped. A run still going when it is destroyed is killed.
// `file_size_limit` (0: none) caps every file the program writes: a write
// past it ends the program, whatever its listing said. The archive's and
// the folders' names go to the program as their bytes.
platform::ProgramRun SevenZipRun(const std::string& program, const std::vector<std::string>& arguments,
                                 std::function<void(const QByteArray&)> on_output = {},
                                 std::uint64_t file_size_limit = 0) {
  platform::ProgramRunOptions options;
  if (on_output) {
    options.output = platform::ProgramRunOptions::Output::kStandardOutput;
    options.on_output = std::move(on_output);
  }
  if (file_size_limit > 0) {
    options.child_setup = [file_size_limit] {
      const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    };
  }
  return platform::ProgramRun(program, arguments, std::move(options));
}

// Adds up the entries and their sizes of a technical listing ("-slt") as
// its text arrives, and tells from the names whether the archive holds a
// page and whether any entry is encrypted. Only the part after the
// "----------" line describes entries. A name holding a line break can only
// add lines, so the totals never come out too small.
class ListingTotals {
 public:
  void Add(const QByteArray& text) {
    pending_ += text;
    qsizetype start = 0;
    for (qsizetype end; (end = pending_.indexOf('\n', start)) >= 0; start = end + 1) {
      Line(QByteArrayView(pending_).sliced(start, end - start));
      cut_ = false;
    }
    pending_.remove(0, start);
    // Only a line's start tells what it is: an endless line is cut short
    // and, should it give a size, that size counts as too large.
    if (pending_.size() > kLongestLine) {
      pending_.truncate(kPrefixKept);
      cut_ = true;
    }
  }
  // Ends the listing: the last entry is judged.
  void Finish() { EndEntry(); }

  std::uint64_t files() const { return files_; }
  std::uint64_t bytes() const { return bytes_; }
  // The archive's own size as the program gives it; 0 when it did not.
  std::uint64_t archive_bytes() const { return archive_bytes_; }
  std::uint64_t pages() const { return pages_; }
  bool encrypted() const { return encrypted_; }
  bool nested_container_seen() const { return choice_.nested_container_seen(); }
  // The entries, and the pages among them, whose names hold a part longer
  // than a file name can be here: the program cannot write them.
  const std::vector<std::string>& unwritable() const { return unwritable_; }
  const std::vector<std::string>& unwritable_pages() const { return unwritable_pages_; }

 private:
  void Line(QByteArrayView line) {
    if (line.endsWith('\r')) line.chop(1);
    if (line == "----------") {
      in_entries_ = true;
    } else if (!in_entries_ && line.startsWith("Physical Size = ")) {
      const char* first = line.data() + 16;
      const char* last = line.data() + line.size();
      std::uint64_t size = 0;
      const auto [end, error] = std::from_chars(first, last, size);
      archive_bytes_ = !cut_ && error == std::errc() && end == last ? size : 0;
    } else if (in_entries_ && line.startsWith("Path = ")) {
      EndEntry();
      ++files_;
      entry_ = line.sliced(7).toByteArray().toStdString();
      entry_open_ = true;
      folder_ = false;
    } else if (in_entries_ && line == "Folder = +") {
      folder_ = true;
    } else if (in_entries_ && line == "Encrypted = +") {
      encrypted_ = true;
    } else if (in_entries_ && line.startsWith("Size = ")) {
      std::uint64_t size = 0;
      const char* first = line.data() + 7;
      const char* last = line.data() + line.size();
      const auto [end, error] = std::from_chars(first, last, size);
      if (cut_ || error != std::errc() || end != last) size = first == last ? 0 : UINT64_MAX;
      bytes_ = size > UINT64_MAX - bytes_ ? UINT64_MAX : bytes_ + size;
    }
  }
  void EndEntry() {
    if (!entry_open_) return;
    entry_open_ = false;
    const bool page = choice_.Add(entry_, folder_) == MemberKind::kPage;
    if (page) ++pages_;
    if (!EveryPartFits(entry_)) {
      unwritable_.push_back(entry_);
      if (page) unwritable_pages_.push_back(entry_);
    }
  }

  static constexpr qsizetype kLongestLine = 1 << 16;
  static constexpr qsizetype kPrefixKept = 16;
  QByteArray pending_;
  bool cut_ = false;
  bool in_entries_ = false;
  std::uint64_t files_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t archive_bytes_ = 0;
  std::uint64_t pages_ = 0;
  bool encrypted_ = false;
  ContainerMemberChoice choice_{false};
  std::string entry_;
  bool entry_open_ = false;
  bool folder_ = false;
  std::vector<std::string> unwritable_;
  std::vector<std::string> unwritable_pages_;
};

// Writes the names that the unpack leaves out, one a line, for 7zz's "-x@"
// (read as UTF-8, names taken literally with "-spd"); false when it cannot.
bool WriteExcludedNames(const std::string& path, const std::vector<std::string>& names) {
  const platform::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.ok()) return false;
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t put = ::write(file.get(), text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// A fresh, empty folder at `path`; false when it cannot be made. What an
// earlier unpack left there goes whole, whatever its names and modes.
bool MakeEmptyFolder(const std::string& path) {
  if (!DeleteWorkFolderTree(path)) return false;
  std::error_code error;
  return fs::create_directory(path, error) && !error;
}

// The folder beside the unpack folder `unpack` (trailing "/") that holds
// the pages read whole through the program's standard output, under names
// of this program's own: inside the unpack folder any name may be a page's.
std::string LongPageFolder(const std::string& unpack) { return unpack.substr(0, unpack.size() - 1) + "-long/"; }

// Deletes an unpack folder with its folder of pages read whole.
void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  DeleteWorkFolderTree(path);
  DeleteWorkFolderTree(LongPageFolder(path));
}

// Writes what the program hands out to a new file, up to a cap; a write
// that fails or passes the cap makes the whole output fail.
class OutputFile {
 public:
  OutputFile(const std::string& path, std::uint64_t cap)
      : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)), cap_(cap) {}

  void Add(const QByteArray& bytes) {
    if (!ok()) return;
    written_ += static_cast<std::uint64_t>(bytes.size());
    if (written_ > cap_) {
      over_cap_ = true;
      return;
    }
    for (qsizetype done = 0; done < bytes.size();) {
      const ssize_t put = ::write(file_.get(), bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        failed_ = true;
        return;
      }
      done += put;
    }
  }
  bool ok() const { return file_.ok() && !failed_ && !over_cap_; }
  std::uint64_t written() const { return written_; }

 private:
  platform::UniqueFd file_;
  std::uint64_t cap_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
  bool over_cap_ = false;
};

std::string RunSevenZipFolder() {
  std::string& folder = GetRunFolders().SevenZipWorkFolder;
  if (folder.empty() || !PathExists(folder)) folder = GetTempWorkFolder("FL7Z", true);
  return folder;
}

enum class Placed {
  kDone,
  kSourceFailed,  // the unpacked page could not be read: the page's own failure
  kDestFailed,    // the destination could not be written: the work folder's
};

// Places the regular file `source` (never reached through a link) at
// `dest` by way of a temporary name in the destination folder. A hard link
// to the opened file is made where it can be, so a page handed out holds no
// second copy on the disk (a page may be gigabytes); a copy where it cannot
// (another file system), and for a read-only file, whose link its user
// could not delete.
// As every back-end's extraction does, the page replaces what stands at
// `dest`: the caller names a file of its own there, made anew.
Placed PlacePlainFile(const std::string& source, const std::string& dest) {
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return Placed::kSourceFailed;
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return Placed::kSourceFailed;
  }
  // A short name of the program's own: the page's name may already be as
  // long as a file name can be.
  static std::atomic<unsigned> counter{0};
  const std::string temporary = GetFolderPart(dest) + ".fltmp." + std::to_string(::getpid()) + "." +
                                std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
  ::unlink(temporary.c_str());
  if (const int fault = platform::CheckFsFault(platform::FsOp::Open, temporary); fault != 0) {
    ::close(in);
    errno = fault;
    return Placed::kDestFailed;
  }
  const std::string opened = "/proc/self/fd/" + std::to_string(in);
  if ((info.st_mode & S_IWUSR) != 0 &&
      ::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    ::close(in);
    if (::rename(temporary.c_str(), dest.c_str()) == 0) return Placed::kDone;
    ::unlink(temporary.c_str());
    return Placed::kDestFailed;
  }
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return Placed::kDestFailed;
  }
  Placed result = Placed::kDone;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      result = Placed::kSourceFailed;
      break;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) {
        result = Placed::kDestFailed;
        break;
      }
      done += put;
    }
    if (result != Placed::kDone) break;
  }
  ::close(in);
  if (::close(out) != 0 && result == Placed::kDone) result = Placed::kDestFailed;
  if (result == Placed::kDone && ::rename(temporary.c_str(), dest.c_str()) != 0) result = Placed::kDestFailed;
  if (result != Placed::kDone) ::unlink(temporary.c_str());
  return result;
}

// True when `entry` names something strictly below `folder` without "."
// or ".." parts.
bool IsInside(const std::string& entry, const std::string& folder) {
  if (folder.empty() || entry.size() <= folder.size() || entry.compare(0, folder.size(), folder) != 0) {
    return false;
  }
  std::string_view rest(entry);
  rest.remove_prefix(folder.size());
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

}  // namespace

SevenZipBackend::SevenZipBackend(BaseFolder base_folder, SevenZipLimits limits, std::string program,
                                 ConfigStore* config)
    : base_folder_(base_folder ? std::move(base_folder) : BaseFolder(RunSevenZipFolder)),
      limits_(limits),
      program_(std::move(program)),
      config_(config ? config : &GetConfigStore()) {}

bool SevenZipBackend::List(const std::string& archive, PageEntries& pages, const ListRequest& request) {
  const auto fail = [&](const std::string& unpack_folder) {
    RemoveTree(unpack_folder);
    if (request.report_errors) ShowSevenZipError(archive);
    return false;
  };
  // A file the opening gate read on a worker is a regular file: it is not
  // asked of its mount again here, on the interface thread.
  if (KnownRead(archive) == nullptr && !platform::IsRegularFile(archive)) return fail({});
  const std::string program = LocateSevenZipProgram(*config_, program_);
  if (program.empty()) return false;
  const std::string base = base_folder_();
  if (base.empty()) return fail({});
  const std::string first = AddTrailingBackslash(base) + "FL7Z/";
  const std::string second = AddTrailingBackslash(base) + "FL7Zb/";
  const std::string target = current_ == first ? second : first;
  SevenZipWait wait(archive, limits_.progress_delay);
  const std::int64_t deadline = platform::GetClock().MonotonicMs() + limits_.time_limit.count();

  // The archive's own listing comes first: its totals are checked against
  // the caps (as they arrive, so a huge listing is stopped early) and the
  // free space, and an archive with encrypted entries or without pages is
  // refused, all before anything is unpacked, so the container on view
  // stays readable. Only a real 7z archive is read ("-t7z"): a bzip2 or gzip
  // stream named .cb7 has no listing to check and is refused here.
  ListingTotals totals;
  const auto over_caps = [&] {
    return totals.files() > limits_.max_files || totals.bytes() > limits_.max_unpacked_bytes;
  };
  {
    platform::ProgramRun listing = SevenZipRun(program, {"l", "-slt", "-t7z", "-p", "--", archive},
                                               [&totals](const QByteArray& text) { totals.Add(text); });
    const SevenZipWaitEnd end = wait.Until([&] { return over_caps() || listing.Ended(); }, deadline);
    if (end == SevenZipWaitEnd::kCancelled) return false;
    if (end == SevenZipWaitEnd::kDone && !over_caps() && !listing.Succeeded() && request.report_errors) {
      // A listing that failed as the file's reads failed is told with their
      // reason: the program's own words do not say it. Asked on a worker,
      // as the file's mount may not answer.
      const std::optional<int> error =
          ReadOffInterface<int>(archive, true, [archive] { return ListingReadError(archive); });
      if (!error) return false;
      if (*error != 0) {
        ShowUnreadableFile(archive, *error);
        return false;
      }
    }
    if (end != SevenZipWaitEnd::kDone || over_caps() || !listing.Succeeded()) return fail({});
  }
  totals.Finish();
  if (over_caps() || totals.encrypted()) return fail({});
  if (totals.pages() == 0) {
    if (!request.report_errors) {
      pages.clear();
      return true;
    }
    ShowNoPagesMessage(archive, totals.nested_container_seen());
    return false;
  }
  if (const auto shortage = platform::FreeSpaceShortage(base, totals.bytes())) {
    if (request.report_errors) {
      platform::ShowMessageBox(kProductName, archive + "\n" + FreeSpaceShortageText(*shortage), MsgIcon::Exclamation);
    }
    return false;
  }

  // The container on view is given up before the unpack, so two unpacked
  // archives never lie on the disk at once.
  if (!current_.empty()) {
    RemoveTree(current_);
    current_.clear();
    long_pages_.clear();
  }
  if (!MakeEmptyFolder(target)) return fail(target);

  // The unpack is held to the cap as it writes, whatever the listing said:
  // no file may grow past it, and the folder is measured as it fills.
  // Names this system cannot hold are left out, or the whole unpack would
  // fail on them.
  std::vector<std::string> unpack_arguments = {"x", "-y", "-t7z", "-bso0", "-bsp0", "-p", "-o" + target};
  const std::string excluded_list = AddTrailingBackslash(base) + "FL7Z-excluded.txt";
  if (!totals.unwritable().empty()) {
    if (!WriteExcludedNames(excluded_list, totals.unwritable())) return fail(target);
    unpack_arguments.insert(unpack_arguments.end(), {"-spd", "-scsUTF-8", "-x@" + excluded_list});
  }
  unpack_arguments.insert(unpack_arguments.end(), {"--", archive});
  const auto drop_excluded_list = [&] {
    if (!totals.unwritable().empty()) ::unlink(excluded_list.c_str());
  };
  bool over_cap = false;
  platform::ProgramRun unpack = SevenZipRun(program, unpack_arguments, {}, limits_.max_unpacked_bytes);
  std::int64_t last_check = platform::GetClock().MonotonicMs();
  const SevenZipWaitEnd end = wait.Until(
      [&] { return over_cap || unpack.Ended(); }, deadline,
      [&] {
        const std::int64_t now = platform::GetClock().MonotonicMs();
        if (now - last_check < kFolderCheckMs) return;
        last_check = now;
        const std::uint64_t written = UnpackedBytes(target);
        over_cap = written > limits_.max_unpacked_bytes;
        // A solid block is unpacked whole before any of it is written: what
        // the program has read of the archive tells the progress meanwhile.
        wait.SetUnpackProgress(BytesReadBy(unpack.process_id()), totals.archive_bytes(), written, totals.bytes());
      });
  if (end == SevenZipWaitEnd::kCancelled) {
    unpack.Stop();
    drop_excluded_list();
    RemoveTree(target);
    return false;
  }
  if (end != SevenZipWaitEnd::kDone || over_cap || !unpack.Succeeded() ||
      UnpackedBytes(target) > limits_.max_unpacked_bytes) {
    unpack.Stop();
    drop_excluded_list();
    return fail(target);
  }
  drop_excluded_list();

  std::vector<std::string> names;
  ListUnpackedFiles(target, names, static_cast<std::size_t>(limits_.max_files));
  // The pages left out of the unpack are read one by one through the
  // program's standard output ("e -so", the name taken literally) into
  // files of this program's own names, each held to what is left of the
  // cap; they stay pages under their names in the archive.
  std::map<std::string, std::string> long_pages;
  const std::string long_folder = LongPageFolder(target);
  // The unpack is measured again only when such pages are to be read.
  std::uint64_t written = 0;
  if (!totals.unwritable_pages().empty()) {
    if (!MakeEmptyFolder(long_folder)) return fail(target);
    written = UnpackedBytes(target);
  }
  for (const std::string& page : totals.unwritable_pages()) {
    if (names.size() >= static_cast<std::size_t>(limits_.max_files)) break;
    const std::string work_file = long_folder + std::to_string(long_pages.size());
    OutputFile output(work_file, limits_.max_unpacked_bytes - std::min(written, limits_.max_unpacked_bytes));
    if (!output.ok()) return fail(target);
    platform::ProgramRun read = SevenZipRun(program, {"e", "-so", "-t7z", "-bsp0", "-p", "-spd", "--", archive, page},
                                            [&output](const QByteArray& bytes) { output.Add(bytes); });
    const SevenZipWaitEnd read_end = wait.Until([&] { return !output.ok() || read.Ended(); }, deadline);
    if (read_end == SevenZipWaitEnd::kCancelled) {
      read.Stop();
      RemoveTree(target);
      return false;
    }
    if (read_end != SevenZipWaitEnd::kDone || !read.Succeeded() || !output.ok()) {
      read.Stop();
      return fail(target);
    }
    written += output.written();
    wait.SetProgress(written, totals.bytes());
    names.push_back(page);
    long_pages.emplace(target + page, work_file);
  }

  // The page cap counts pages; other files never use it up.
  ContainerMemberChoice choice(request.want_info);
  PageEntries found;
  for (const std::string& name : names) {
    if (choice.Add(name, false) == MemberKind::kPage && found.size() < kSevenZipPageLimit) {
      found.push_back(target + name);
    }
  }
  if (found.empty()) {
    RemoveTree(target);
    if (!request.report_errors) {
      pages.clear();
      return true;
    }
    ShowNoPagesMessage(archive, choice.nested_container_seen());
    return false;
  }
  if (request.info_entry && choice.description_entry()) *request.info_entry = target + *choice.description_entry();
  if (request.presentation_entry && choice.slideshow_entry()) {
    *request.presentation_entry = target + *choice.slideshow_entry();
  }
  current_ = target;
  long_pages_ = std::move(long_pages);
  pages = std::move(found);
  return true;
}

bool PlaceUnpackedFile(const std::string& source, const std::string& dest) {
  return PlacePlainFile(source, dest) == Placed::kDone;
}

std::string SevenZipBackend::UnpackedFile(const std::string& entry) const {
  if (const auto long_page = long_pages_.find(entry); long_page != long_pages_.end()) return long_page->second;
  return IsInside(entry, current_) ? entry : std::string();
}

bool SevenZipBackend::Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                              const std::string& dest_name, bool report_errors) {
  const std::string dest = AddTrailingBackslash(dest_folder) + dest_name;
  const std::string source = UnpackedFile(entry);
  const Placed placed = source.empty() ? Placed::kSourceFailed : PlacePlainFile(source, dest);
  if (placed == Placed::kDone) return true;
  // A work folder that cannot be written fails every page alike: the pages
  // stay, and the reader is told once per document.
  const ExtractFailure cause = placed == Placed::kDestFailed ? ExtractFailure::kWorkFolder : ExtractFailure::kPage;
  if (cause != ExtractFailure::kPage) NoteExtractFailure(cause);
  if (report_errors && FailureMessageDue(cause)) {
    StopAutoShow();
    ShowSevenZipError(archive);
  }
  return false;
}

}  // namespace folivant
