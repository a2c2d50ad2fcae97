#pragma once
// Whole-file reads and writes shared by every file the program keeps.
//
// A rewrite never edits a file in place: the new content goes to a temporary
// file in the same folder, is flushed, and is renamed over the old name. A
// crash, a full disk or an injected fault therefore leaves either the old
// file or the new one, never a file cut short. All operations consult the
// fault hook of fs_fault.h.
#include <cstddef>
#include <string>
#include <string_view>

namespace folivant::platform {

// The whole file as bytes. False, `out` untouched, when it cannot be opened
// or read (a folder, a named pipe or a device at the path counts as
// unreadable, and is never waited on).
bool ReadWholeFile(const std::string& path, std::string& out);

// At most the first `max_bytes` bytes of the file, read as ReadWholeFile
// reads (the same refusals); `cut` tells whether the file went on past them.
// Readers that use only the start of a file of any size hold no more.
bool ReadFileStart(const std::string& path, std::size_t max_bytes, std::string& out, bool& cut);

// What a rewrite does when the path is a symbolic link.
enum class LinkAtPath {
  // The file the link points to is replaced and the link stays: a user who
  // keeps a file of the program elsewhere and links to it keeps that set-up.
  // A chain of links is followed to its end; a file missing there is
  // created when its folder exists (a link laid out before the program's
  // first run), else the write fails. A chain that does not end (a loop) is
  // refused.
  kWriteTarget,
  // The link itself is replaced by the new file; nothing outside the folder
  // is touched. For the program's own files in the private runtime folder,
  // where a link can only have been planted.
  kReplaceLink,
};

// Who may read the file a rewrite leaves.
enum class FileAccess {
  // A new file gets the default mode (0666 less the umask); an existing one
  // keeps its mode.
  kKeepOrDefault,
  // Always 0600: only the owner reads or writes it, whatever mode an earlier
  // copy had. For files that hold secrets.
  kOwnerOnly,
};

// The mark between a target's name and the six random letters and digits of
// the temporary that WriteFileAtomically writes beside it
// ("ratings.txt.fltmp-Ab12Cd").
inline constexpr std::string_view kTemporaryMark = ".fltmp-";

// True when `name` (a file name without folder) has exactly the form of a
// WriteFileAtomically temporary: a non-empty target name, kTemporaryMark,
// then six ASCII letters or digits and nothing more.
bool IsWriteTemporaryName(std::string_view name);

// Replaces the file's content with `bytes`, atomically, with the mode
// `access` asks for. The temporary is held under an exclusive flock from its
// creation until it has been renamed into place, so that a clean-up can
// tell a live write from a temporary that an interrupted save left. A symbolic link at the path is handled as `links`
// says. Only a regular file is replaced, or a missing one created: when the
// final target (after a followed link) is a folder, a named pipe, a socket,
// a device or cannot be examined, nothing is written or renamed and the
// call fails as for a file that may not be written. False when anything
// failed; the old file is then untouched and no temporary is left.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         LinkAtPath links = LinkAtPath::kWriteTarget,
                         FileAccess access = FileAccess::kKeepOrDefault);

// Replaces the file at `path` with `bytes` through the temporary file
// `temporary`, which must lie in the same folder: the bytes go to it, are
// flushed to the disk, and it is renamed over `path`; the file keeps its
// mode. A symbolic link at `path` is replaced as with kReplaceLink: its
// target is untouched and the new file gets the default mode. A leftover
// file or link at `temporary` (from a crash) is removed first; anything else
// there makes the call fail and stays. The temporary is created new, never
// through a link. False when anything failed; `path` is then untouched and
// no temporary of ours is left.
bool ReplaceFileThrough(const std::string& path, const std::string& temporary, std::string_view bytes);

// Appends `bytes` to the file, creating it when missing. False, nothing
// written, when the path (or what a link there points to) is anything but a
// regular file.
bool AppendToFile(const std::string& path, std::string_view bytes);

// Deletes a file (not a folder). True when it was deleted.
bool RemoveFile(const std::string& path);

// Holds an exclusive advisory lock (flock) on `lock_path`, creating the file
// when needed, for the lifetime of the object. Used around read-merge-write
// of files that two running instances share. A lock file is always the
// program's own, so a symbolic link at its path is never followed (nor a
// file created where it points). locked() is false when the lock file could
// not be opened; callers then go on unlocked.
class ScopedFileLock {
 public:
  explicit ScopedFileLock(const std::string& lock_path);
  ~ScopedFileLock();
  ScopedFileLock(const ScopedFileLock&) = delete;
  ScopedFileLock& operator=(const ScopedFileLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace folivant::platform
