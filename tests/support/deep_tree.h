#pragma once
// Folder chains thousands of levels deep, for the tests of the walks that
// must hold a fixed number of descriptors whatever the depth. They are
// made and removed the same way: never with a descriptor per level.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/folder_contents.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

// Makes a chain of `levels` folders named "d" below the new folder `top`,
// each made and entered from the one above with only that one open, and
// the file `leaf` (when given) at the bottom.
inline bool MakeDeepTree(const std::string& top, int levels, const char* leaf) {
  if (::mkdir(top.c_str(), 0700) != 0) return false;
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; fd >= 0 && level < levels; ++level) {
    const int next = ::mkdirat(fd, "d", 0700) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ::close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  const int file = leaf != nullptr ? ::openat(fd, leaf, O_WRONLY | O_CREAT | O_CLOEXEC, 0600) : 0;
  if (file > 0) ::close(file);
  ::close(fd);
  return file >= 0;
}

// Empties and removes a tree of any depth (the test folder's own clean-up
// holds a descriptor per level).
inline void RemoveDeepTree(const std::string& top) {
  const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  platform::RemoveFolderContents(fd, top + "/");
  ::close(fd);
  ::rmdir(top.c_str());
}

// A private folder for the deep trees: in memory where /dev/shm is there
// (a file system with a journal takes many times longer to make and remove
// a deep tree), else in the test's temporary folder. Whatever is left in
// it goes with it, however deep.
class DeepTreeFolder {
 public:
  DeepTreeFolder() {
    std::string shm = "/dev/shm/folivant-deep-XXXXXX";
    if (::mkdtemp(shm.data()) != nullptr) path_ = shm;
  }
  ~DeepTreeFolder() { RemoveDeepTree(Path()); }
  DeepTreeFolder(const DeepTreeFolder&) = delete;
  DeepTreeFolder& operator=(const DeepTreeFolder&) = delete;

  const std::string& Path() const { return path_.empty() ? fallback_.path() : path_; }

 private:
  TempDir fallback_;
  std::string path_;
};

}  // namespace folivant::testing
