#include "app/manage_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_kind.h"
#include "platform/fs_fault.h"
#include "platform/interface_language.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/rename_into_place.h"
#include "text/language.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetFileNamePart;
using platform::GetFolderPart;
using platform::GetFolderPartOrPath;

namespace {

using platform::CheckFsFault;
using platform::FsOp;
using platform::RenameNoReplace;

constexpr size_t kCopyChunk = 64 * 1024;

// A path the system calls can take: not empty and without an embedded NUL,
// which would silently cut the path short at the system boundary.
bool Usable(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

bool IsOnePathComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Runs the fault hook; on an injected fault sets errno and returns true.
bool Faulted(FsOp op, const std::string& path) {
  if (const int err = CheckFsFault(op, path)) {
    errno = err;
    return true;
  }
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }

// A question of the active language, then the name it is about on a line of
// its own, so that the question reads whole in every language.
std::string QuestionAbout(const char* question_key, const std::string& name) {
  return Text(question_key) + "\n\"" + name + "\"";
}

bool AskYesNo(QWidget* owner, const std::string& title, const std::string& text) {
  return platform::ShowMessageBox(title, text, platform::MsgIcon::Question, platform::MsgButtons::YesNo, owner) ==
         platform::MsgResult::Yes;
}

bool WriteAll(int fd, const std::string& target, const char* data, size_t size) {
  while (size > 0) {
    if (Faulted(FsOp::Write, target)) return false;
    const ssize_t w = ::write(fd, data, size);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}

// Copies the regular file `source` to `target` through a temporary file in
// the target's folder, renamed into place only once it is complete and on
// the disk. With `replace` false an entry appearing at `target` meanwhile is
// not replaced (the call fails with EEXIST). On failure errno tells why,
// `at_target` whether the target's side failed (making, writing or renaming
// the copy) rather than the reading of the source, and nothing is left at
// the temporary name.
bool CopyThroughTemporary(const std::string& source, const std::string& target, bool replace, bool& at_target) {
  at_target = false;
  if (Faulted(FsOp::Open, source)) return false;
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  int open_error = 0;
  if (::fstat(in, &st) != 0) {
    open_error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    open_error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  if (open_error) {
    ::close(in);
    errno = open_error;
    return false;
  }
  const std::string folder = GetFolderPart(target);
  at_target = true;
  // A short hidden name: the target's own name may be near the length limit,
  // and folder listings skip hidden names while the copy runs.
  std::string tmp = (folder.empty() ? std::string() : folder) + ".flcopy.XXXXXX";
  if (Faulted(FsOp::Open, target)) {
    ::close(in);
    return false;
  }
  const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    errno = err;
    return false;
  }
  bool ok = true;
  char buf[kCopyChunk];
  while (ok) {
    if (Faulted(FsOp::Read, source)) {
      ok = false;
      at_target = false;
      break;
    }
    const ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      ok = false;
      at_target = false;
      break;
    }
    if (r == 0) break;
    ok = WriteAll(out, target, buf, static_cast<size_t>(r));
  }
  // The copy keeps the source's permissions and times, as a file manager's does.
  if (ok && ::fchmod(out, st.st_mode & 0777) != 0) ok = false;
  if (ok) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  if (ok && Faulted(FsOp::Sync, target)) ok = false;
  if (ok && ::fsync(out) != 0) ok = false;
  int err = ok ? 0 : errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  ::close(in);
  if (ok && Faulted(FsOp::Rename, target)) {
    ok = false;
    err = errno;
  }
  if (ok) {
    ok = replace ? ::rename(tmp.c_str(), target.c_str()) == 0 : RenameNoReplace(tmp, target);
    if (!ok) err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = err;
  }
  return ok;
}

// Moves by renaming; across file systems by copying and deleting the source.
// `at_target` as for CopyThroughTemporary: a refused rename is the target's.
bool MoveFile(const std::string& source, const std::string& target, bool replace, bool& at_target) {
  at_target = true;
  if (Faulted(FsOp::Rename, target)) return false;
  const bool renamed = replace ? ::rename(source.c_str(), target.c_str()) == 0 : RenameNoReplace(source, target);
  if (renamed) return true;
  if (errno != EXDEV) return false;
  if (!CopyThroughTemporary(source, target, replace, at_target)) return false;
  at_target = false;
  if (Faulted(FsOp::Remove, source)) return false;
  return ::unlink(source.c_str()) == 0;
}

}  // namespace

// The box title and the failed action ("Cannot delete") are texts of the
// active language; the path and the system's own words for the failure
// follow the action.
void ShowFileError(QWidget* owner, const char* title_key, const char* action_key, const std::string& path, int err) {
  platform::ShowMessageBox(Text(title_key), Text(action_key) + " \"" + path + "\": " + platform::ReasonText(err) + ".",
                           platform::MsgIcon::Critical, platform::MsgButtons::Ok, owner);
}

// ---- Tests and single-file operations ----

bool DeleteFileIfExists(const std::string& path) {
  if (path.empty()) return true;
  if (!Usable(path)) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (S_ISDIR(st.st_mode)) return false;
  // A file whose owner write bit is clear is read-only and stays, as the
  // rest of the program expects of a read-only file. A link's own mode is
  // always writable, so links are deleted (never their targets).
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return false;
  if (CheckFsFault(FsOp::Remove, path)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool MakeFolderIfMissing(const std::string& path) {
  if (PathExists(path)) return true;
  if (!Usable(path) || CheckFsFault(FsOp::MakeDir, path)) return false;
  ::mkdir(path.c_str(), 0777);
  return PathExists(path);
}

bool CreateEmptyFile(const std::string& path) {
  if (!Usable(path) || CheckFsFault(FsOp::Open, path)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool HasNonAsciiOrPercent(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 128 || c == '%') return true;
  }
  return false;
}

// ---- Shell operations ----

bool ShellDeleteFile(const std::string& path, bool confirm, QWidget* owner) {
  if (!PathExists(path)) return true;
  if (platform::IsFolderNoFollow(path)) {
    ShowFileError(owner, "MSGBOX_ERRORDELETINGFILE", "MSGBOX_CANNOTDELETE", path, EISDIR);
    return false;
  }
  if (confirm &&
      !AskYesNo(owner, Text("MSGBOX_DELETEFILE"), QuestionAbout("MSGBOX_DELETEFILEASK", GetFileNamePart(path)))) {
    return false;
  }
  if (Faulted(FsOp::Remove, path) || ::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return true;  // gone meanwhile: nothing left to delete
    ShowFileError(owner, "MSGBOX_ERRORDELETINGFILE", "MSGBOX_CANNOTDELETE", path, errno);
    return false;
  }
  return true;
}

int ShellRenameFile(QWidget* owner, const std::string& folder, const std::string& old_name,
                    const std::string& new_name, bool overwrite, bool no_error_dialog) {
  if (old_name == new_name) return kRenameDone;
  if (!IsOnePathComponent(new_name)) return kRenameNotAttempted;
  const std::string base = AddTrailingBackslash(folder);
  const std::string source = base + old_name;
  const std::string target = base + new_name;
  if (!PathExists(source)) return kRenameNotAttempted;
  if (!overwrite && PathExists(target)) return kRenameNotAttempted;

  bool renamed = false;
  if (!Faulted(FsOp::Rename, target)) {
    renamed = overwrite ? ::rename(source.c_str(), target.c_str()) == 0 : RenameNoReplace(source, target);
  }
  if (renamed) return kRenameDone;
  // The target appeared after the check above: it was not replaced.
  if (!overwrite && errno == EEXIST) return kRenameNotAttempted;
  if (!no_error_dialog) ShowFileError(owner, "MSGBOX_ERRORRENAMINGFILE", "MSGBOX_CANNOTRENAME", source, errno);
  return kRenameFailed;
}

namespace {

// ShellCopyOrMoveFile and ShellCopyOrMoveFileToName: `destination_is_name`
// makes the destination the target's own name, never a folder to put the
// file in. `why` is set to the reason of the error box shown, 0 when none.
bool CopyOrMoveOneFile(QWidget* owner, const std::string& source, const std::string& destination, bool confirm,
                       bool move, bool destination_is_name, int& why) {
  why = 0;
  if (!PathExists(source)) return false;
  const char* title_key = move ? "MSGBOX_ERRORMOVINGFILE" : "MSGBOX_ERRORCOPYINGFILE";
  const char* action_key = move ? "MSGBOX_CANNOTMOVE" : "MSGBOX_CANNOTCOPY";
  // The reason is kept as the box is shown: showing it may change errno.
  const auto fail = [&](const std::string& path, int err) {
    why = err;
    ShowFileError(owner, title_key, action_key, path, err);
    return false;
  };

  struct stat folder_st, dest_st;
  bool into_folder = false;
  if (!destination_is_name) {
    const std::string source_folder = GetFolderPartOrPath(source);
    if (AddTrailingBackslash(source_folder) == AddTrailingBackslash(destination)) return true;
    into_folder = Usable(destination) && ::stat(destination.c_str(), &dest_st) == 0 && S_ISDIR(dest_st.st_mode);
    if (into_folder && ::stat(source_folder.c_str(), &folder_st) == 0 && SameFile(folder_st, dest_st)) return true;
  }

  struct stat src_st;
  if (::stat(source.c_str(), &src_st) != 0) return fail(source, errno);
  if (S_ISDIR(src_st.st_mode)) return fail(source, EISDIR);  // single files only
  if (!Usable(destination)) return fail(source, ENOENT);

  const std::string target = into_folder ? AddTrailingBackslash(destination) + GetFileNamePart(source) : destination;
  // What stands at the target's name itself: a symbolic link there, to
  // whatever it points, is an existing file like any other. It is asked
  // about and replaced itself by the rename below; nothing is ever written
  // where it points.
  struct stat target_st;
  const bool target_exists = ::lstat(target.c_str(), &target_st) == 0;
  if (target_exists) {
    struct stat src_lst;
    const bool onto_itself = target == source || SameFile(target_st, src_st) ||
                             (::lstat(source.c_str(), &src_lst) == 0 && SameFile(target_st, src_lst));
    if (onto_itself) return true;
    if (S_ISDIR(target_st.st_mode)) return fail(target, EISDIR);
    if (confirm &&
        !AskYesNo(owner, Text("MSGBOX_REPLACEFILE"), QuestionAbout("MSGBOX_REPLACEFILEASK", GetFileNamePart(target)))) {
      return false;
    }
  }

  // A failure of the target's side (a share that refuses writes, a full
  // disk) names the target; one of reading the source names the source.
  bool at_target = false;
  const bool done = move ? MoveFile(source, target, target_exists, at_target)
                         : CopyThroughTemporary(source, target, target_exists, at_target);
  if (!done) return fail(at_target ? target : source, errno);
  return true;
}

}  // namespace

bool ShellCopyOrMoveFile(QWidget* owner, const std::string& source, const std::string& destination,
                         bool /*simple_progress*/, bool confirm, bool move) {
  int why = 0;
  return CopyOrMoveOneFile(owner, source, destination, confirm, move, /*destination_is_name=*/false, why);
}

bool ShellCopyOrMoveFileToName(QWidget* owner, const std::string& source, const std::string& target, bool confirm,
                               bool move, int* why) {
  int told = 0;
  const bool done = CopyOrMoveOneFile(owner, source, target, confirm, move, /*destination_is_name=*/true, told);
  if (why != nullptr) *why = told;
  return done;
}

// ---- Natural-order split ----

void SplitAtLastNumber(std::string_view name, std::string& prefix, std::string& number, std::string& suffix) {
  prefix.clear();
  number.clear();
  suffix.clear();
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t end = name.size();
  while (end > 0 && !is_digit(name[end - 1])) --end;
  size_t start = end;
  while (start > 0 && is_digit(name[start - 1])) --start;
  suffix.assign(name.substr(end));
  number.assign(name.substr(start, end - start));
  prefix.assign(name.substr(0, start));
}

}  // namespace folivant
