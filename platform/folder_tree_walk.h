#pragma once
// Walking a folder tree with a fixed number of descriptors. The walk holds
// one folder open at a time; it goes down by opening a real folder of the
// current one (never through a symbolic link) and back up through "..",
// after checking that ".." is still the folder it came down from. Per level
// it keeps only that folder's identity (and the walker's position in it), no
// descriptor and no name, so a tree many thousands of levels deep costs
// neither descriptors nor a path string.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_contents.h"

namespace folivant::platform {

// A folder's identity on the system.
struct FolderId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FolderId&) const = default;
  auto operator<=>(const FolderId&) const = default;
};

// The folder a walk stands in.
class FolderCursor {
 public:
  // Starts at a copy of `folder_fd`, which stays the caller's.
  explicit FolderCursor(int folder_fd);
  ~FolderCursor();
  FolderCursor(const FolderCursor&) = delete;
  FolderCursor& operator=(const FolderCursor&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Levels below the starting folder.
  std::size_t depth() const { return above_.size(); }
  // The identity of the current folder.
  const FolderId& id() const { return here_; }
  // Goes into the real folder `name` of the current one. False, standing
  // where it stood, when that is not a real folder or cannot be opened.
  bool Descend(const std::string& name);
  // Goes back up to the folder it came down from. False at the starting
  // folder, and when ".." no longer leads there (a folder on the way was
  // moved meanwhile): the walk must then stop, and the cursor is no longer
  // ok().
  bool Ascend();

 private:
  void Close();

  int fd_ = -1;
  FolderId here_;
  std::vector<FolderId> above_;
};

// Reads the entries of a folder, without "." and "..", in directory order,
// with positions to come back to. It reads through the folder's own
// descriptor (moving its reading position), which must stay open while it
// is read; no other descriptor is taken. Entry types come from the
// directory where the file system records them, else from lstat, so a link
// is never taken for its target.
class FolderReader {
 public:
  // Reads the folder open as `folder_fd` from its start.
  explicit FolderReader(int folder_fd);
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  bool ok() const { return ok_; }
  // The next entry; false at the end or on a failure to read.
  bool Next(FolderEntry& entry);
  // The position of the entry Next returns next. It stays valid for the
  // same folder opened again as long as nothing in the folder changed.
  long Tell() const { return position_; }
  void Seek(long position);
  void Rewind() { Seek(0); }

 private:
  int fd_;
  bool ok_ = false;
  long position_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};

}  // namespace folivant::platform
