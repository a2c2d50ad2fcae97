#pragma once
// Injectable file-system faults for tests. Every file operation of our own
// I/O layer asks CheckFsFault first; a test installs a hook that makes chosen
// operations fail with an errno value, so full disks, unwritable files and
// failures in the middle of a write can be tested without chmod (CI runs as
// root, which chmod cannot stop).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace folivant::platform {

enum class FsOp {
  Open,     // opening a file for reading or writing
  Read,     // a read from an open file
  Write,    // each chunk written to an open file
  Sync,     // flushing a written file to the disk
  Rename,   // renaming into place
  Link,     // a second name for a file, the way to rename without replacing
            // where the file system refuses the kernel's flag for it
  Remove,   // deleting a file or an empty folder
  MakeDir,  // creating a folder
  Watch,    // following a folder for changes; an empty path: getting the
            // means to follow any folder
  Stat,     // asking what a path is, for the file dialogs (file_kind.h ExaminePath),
            // and whether a folder changed (listed_entries.h StampFolder)
};

// Returns 0 to let the operation proceed, or an errno value to make it fail.
using FsFaultHook = std::function<int(FsOp op, const std::string& path)>;

// 0 when no hook is installed or the hook lets the operation through.
int CheckFsFault(FsOp op, const std::string& path);

// Whether a hook is installed. A walk through a folder tree asks it once,
// when it begins, and only then keeps the path of the folder it stands in,
// which grows with the depth: a walk that began with no hook installed names
// its entries to a hook installed meanwhile by an empty path.
bool FsFaultHookInstalled();

// A hook of reads by their place in the file: 0 to let the read of `size`
// bytes at `offset` of `path` proceed, or an errno value to make it fail,
// as a disk that fails past its first sectors, or a share that fails
// mid-file, fails the reads that reach that far.
using FsReadFaultHook = std::function<int(const std::string& path, std::uint64_t offset, std::size_t size)>;

// The fault of a read of `size` bytes at `offset` of `path`:
// CheckFsFault(FsOp::Read, path) first, then the read hook's answer.
int CheckFsReadFault(const std::string& path, std::uint64_t offset, std::size_t size);

// Installs a hook for the current scope; the previous hook comes back after.
class ScopedFsFault {
 public:
  explicit ScopedFsFault(FsFaultHook hook);
  ~ScopedFsFault();
  ScopedFsFault(const ScopedFsFault&) = delete;
  ScopedFsFault& operator=(const ScopedFsFault&) = delete;

 private:
  FsFaultHook previous_;
};

// Installs a read hook for the current scope; the previous one comes back
// after. It is asked besides the hook of ScopedFsFault.
class ScopedFsReadFault {
 public:
  explicit ScopedFsReadFault(FsReadFaultHook hook);
  ~ScopedFsReadFault();
  ScopedFsReadFault(const ScopedFsReadFault&) = delete;
  ScopedFsReadFault& operator=(const ScopedFsReadFault&) = delete;

 private:
  FsReadFaultHook previous_;
};

}  // namespace folivant::platform
