#pragma once
// Reading a folder's entries as the file system's bytes. A name comes as
// its bytes, whether or not they are UTF-8, and its kind comes from the
// folder itself where the file system records it, else from the entry
// (fstatat), so a listing costs a call per entry only where it must. The
// order is the folder's own; a caller that shows the names sorts them its
// own way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace folivant::platform {

// How a folder's entries are read.
struct FolderReading {
  // Kinds and sizes are those of what a symbolic link points to, and a link
  // that leads nowhere is left out. Without it a link is neither a folder
  // nor a regular file, so a walk never leaves a tree through one.
  bool follow_links = false;
  // Names beginning with "." are listed.
  bool hidden = true;
  // The size of each regular file is read.
  bool sizes = false;
  // Nothing is asked of the entries themselves: each kind is the one the
  // folder records (none on many shares: `kind_known` says so), and
  // `follow_links` and `sizes` are not heeded. A mount point's entry so
  // tells the kind of what the mount covers without asking the mounted
  // volume, and a caller that asks each entry itself, side by side, has
  // each asked once.
  bool recorded_kinds = false;
};

struct FolderEntry {
  std::string name;              // the file system's bytes
  bool is_folder = false;        // a folder
  bool is_regular_file = false;  // a regular file; neither for anything else
  std::uintmax_t size = 0;       // of a regular file, when sizes are read
  bool kind_known = true;        // false: the folder records none (recorded_kinds)
};

// Reads the entries of a folder, without "." and "..", in directory order,
// with positions to come back to. It reads through the folder's own
// descriptor (moving its reading position), which must stay open while it
// is read; no other descriptor is taken. An entry that cannot be examined
// where its kind or size is needed (it went meanwhile, a followed link leads
// nowhere) is left out.
class FolderEntryReader {
 public:
  // Reads the folder open as `folder_fd` from its start.
  explicit FolderEntryReader(int folder_fd, const FolderReading& how = {});
  FolderEntryReader(const FolderEntryReader&) = delete;
  FolderEntryReader& operator=(const FolderEntryReader&) = delete;

  bool ok() const { return ok_; }
  // Once ok() is false, the errno value that tells why.
  int error() const { return error_; }
  // The next entry; false at the end or on a failure to read.
  bool Next(FolderEntry& entry);
  // The position of the entry Next returns next. It stays valid for the
  // same folder opened again as long as nothing in the folder changed.
  long Tell() const { return position_; }
  void Seek(long position);
  void Rewind() { Seek(0); }

 private:
  void Fail(int error);

  int fd_;
  FolderReading how_;
  bool ok_ = false;
  int error_ = 0;
  long position_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};

// The folder at `folder` opened to read its entries, as named (a symbolic
// link to a folder leads to it). An invalid descriptor, with `error` the
// errno value that tells why, when it cannot be opened (ENOENT, ENOTDIR,
// EACCES …); `error` is 0 otherwise. The fault hook (fs_fault.h) is asked
// with FsOp::Open for `folder` before it is opened and with FsOp::Read once
// it is, so a test can make the open or the read fail, count the reads or
// hold them.
UniqueFd OpenFolderToRead(const std::string& folder, int& error);

// The entries of the folder open as `folder_fd`, in directory order, as
// FolderEntryReader reads them. False when the folder cannot be read to its
// end; `entries` then holds nothing and errno tells why. `folder_fd` stays
// open.
bool ReadFolderEntries(int folder_fd, std::vector<FolderEntry>& entries, const FolderReading& how = {});

// The same for the folder at `folder`, opened by OpenFolderToRead. False,
// with errno telling why, when it cannot be opened or read to its end.
bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries, const FolderReading& how = {});

}  // namespace folivant::platform
