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
#include <string>
#include <vector>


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

}  // namespace folivant::platform
