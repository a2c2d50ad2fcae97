#include "containers/sevenz_backend.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/document_state.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "app/window_helpers.h"
#include "app/work_folders.h"
#include "containers/container_members.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::MsgIcon;

// Unreadable, encrypted, damaged or too large archives, a missing program,
// a failed copy: all of them are told this way.
void ShowSevenZipError(const std::string& archive) {
  platform::ShowMessageBox(kProductName, archive + " 7Zip Error", MsgIcon::Exclamation);
}

struct ProgramRun {
  bool finished = false;  // ended by itself within the time limit
  int exit_code = -1;
  QByteArray output;
};

// Runs the program with an argument vector and no standard input; standard
// output is kept when asked for, everything else is dropped. A run that
// outlives the limit is killed.
ProgramRun RunProgram(const std::string& program, const QStringList& arguments,
                      std::chrono::milliseconds limit, bool keep_output) {
  ProgramRun run;
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (!keep_output) process.setStandardOutputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted()) return run;
  const int wait = static_cast<int>(std::min<long long>(limit.count(), 0x7FFFFFFF));
  if (!process.waitForFinished(wait)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.finished = process.exitStatus() == QProcess::NormalExit;
  run.exit_code = process.exitCode();
  if (keep_output) run.output = process.readAllStandardOutput();
  return run;
}

struct ArchiveTotals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Adds up the entries and their sizes in a technical listing ("-slt"). Only
// the part after the "----------" line describes entries. A name holding a
// line break can only add lines, so the totals never come out too small.
ArchiveTotals ReadTotals(const QByteArray& listing) {
  ArchiveTotals totals;
  bool in_entries = false;
  for (const QByteArray& raw : listing.split('\n')) {
    const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
    if (line == "----------") {
      in_entries = true;
    } else if (in_entries && line.startsWith("Path = ")) {
      ++totals.files;
    } else if (in_entries && line.startsWith("Size = ")) {
      std::uint64_t size = 0;
      const char* first = line.constData() + 7;
      const char* last = line.constData() + line.size();
      const auto [end, error] = std::from_chars(first, last, size);
      if (error != std::errc() || end != last) size = first == last ? 0 : UINT64_MAX;
      totals.bytes = size > UINT64_MAX - totals.bytes ? UINT64_MAX : totals.bytes + size;
    }
  }
  return totals;
}

// The unpacked files below `folder`, names relative to it with "/": each
// folder's regular files in name order, then each subfolder in name order,
// depth first. Links and special files are left out and never followed.
// Stops at `limit` names.
void ListUnpackedFiles(const fs::path& folder, const std::string& prefix, std::vector<std::string>& names,
                       std::size_t limit) {
  std::error_code error;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    const std::string name = it->path().filename().string();
    if (fs::is_regular_file(status)) files.push_back(name);
    if (fs::is_directory(status)) folders.push_back(name);
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : files) {
    if (names.size() >= limit) return;
    names.push_back(prefix + name);
  }
  for (const std::string& name : folders) {
    if (names.size() >= limit) return;
    ListUnpackedFiles(folder / name, prefix + name + "/", names, limit);
  }
}

// A fresh, empty folder at `path`; false when it cannot be made.
bool MakeEmptyFolder(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (error) return false;
  return fs::create_directory(path, error) && !error;
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  fs::remove_all(path, error);
}

std::string RunSevenZipFolder() {
  std::string& folder = GetRunFolders().SevenZipWorkFolder;
  if (folder.empty() || !PathExists(folder)) folder = GetTempWorkFolder("FL7Z", true);
  return folder;
}

// Copies the regular file `source` (never through a link) to a temporary
// name in the destination folder and renames it over `dest`.
bool CopyPlainFile(const std::string& source, const std::string& dest) {
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return false;
  }
  const std::string temporary = dest + ".fltmp." + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), dest.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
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

SevenZipBackend::SevenZipBackend(BaseFolder base_folder, SevenZipLimits limits, std::string program)
    : base_folder_(base_folder ? std::move(base_folder) : BaseFolder(RunSevenZipFolder)),
      limits_(limits),
      program_(std::move(program)) {}

bool SevenZipBackend::List(const std::string& archive, PageEntries& pages, const ListRequest& request) {
  const auto fail = [&](const std::string& unpack_folder) {
    RemoveTree(unpack_folder);
    if (request.report_errors) ShowSevenZipError(archive);
    return false;
  };
  std::error_code error;
  if (!fs::is_regular_file(archive, error)) return fail({});
  const std::string base = base_folder_();
  if (base.empty()) return fail({});
  const std::string first = AddTrailingBackslash(base) + "FL7Z/";
  const std::string second = AddTrailingBackslash(base) + "FL7Zb/";
  const std::string target = current_ == first ? second : first;
  if (!MakeEmptyFolder(target)) return fail(target);

  // The archive's own listing first: an archive with encrypted names fails
  // here, and one that would unpack to too much is refused unopened.
  const QString archive_argument = QString::fromStdString(archive);
  const ProgramRun listing =
      RunProgram(program_, {"l", "-slt", "-p", "--", archive_argument}, limits_.time_limit, true);
  if (!listing.finished || listing.exit_code != 0) return fail(target);
  const ArchiveTotals totals = ReadTotals(listing.output);
  if (totals.files > limits_.max_files || totals.bytes > limits_.max_unpacked_bytes) return fail(target);

  const ProgramRun unpack = RunProgram(
      program_,
      {"x", "-y", "-bso0", "-bsp0", "-p", "-o" + QString::fromStdString(target), "--", archive_argument},
      limits_.time_limit, false);
  if (!unpack.finished || unpack.exit_code != 0) return fail(target);

  std::vector<std::string> names;
  ListUnpackedFiles(target, "", names, kSevenZipListedEntryLimit);

  ContainerMemberChoice choice(request.want_info);
  PageEntries found;
  for (const std::string& name : names) {
    if (choice.Add(name, false) == MemberKind::kPage) found.push_back(target + name);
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
  // Only now is the container shown before this one given up.
  if (!current_.empty() && current_ != target) RemoveTree(current_);
  current_ = target;
  pages = std::move(found);
  return true;
}

bool SevenZipBackend::Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                              const std::string& dest_name, bool report_errors) {
  const std::string dest = AddTrailingBackslash(dest_folder) + dest_name;
  if (IsInside(entry, current_) && CopyPlainFile(entry, dest)) return true;
  if (report_errors) {
    StopAutoShow();
    ShowSevenZipError(archive);
  }
  return false;
}

}  // namespace folivant
