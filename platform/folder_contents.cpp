#include "platform/folder_contents.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/folder_entries.h"
#include "platform/folder_tree_walk.h"
#include "platform/fs_fault.h"
#include "platform/unique_fd.h"

namespace folivant::platform {
namespace {

bool IsHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

// One removal through a tree, depth first. A folder is read once from its
// start to its end: its entries are removed as they are met, and a
// subfolder met is entered and emptied before the reading goes on. Coming
// back up, the reading goes on where the subfolder was met, and the
// subfolder, now empty, is removed. A position is exact only while nothing
// before it has been removed (a file system may number its entries by
// their place); a reading that went on from a position that was not is done
// again from the start, which finds what it skipped.
class TreeRemoval {
 public:
  TreeRemoval(int folder_fd, const std::string& path, const RemovalRules& rules)
      : cursor_(folder_fd), rules_(rules), named_(FsFaultHookInstalled()) {
    if (named_) path_ = path;
  }

  bool Run() {
    if (!cursor_.ok()) return false;
    // The reading of the current folder, and of each folder above it.
    struct Reading {
      long at = 0;           // where it goes on
      bool exact = true;     // nothing removed in the folder before `at`
      bool left = false;     // an entry met stays
      bool skipped = false;  // went on from a position that was not exact
    };
    std::vector<Reading> above;
    Reading reading;
    bool from_start = true;
    // The folder just come back up from, removed when met.
    bool returned = false;
    FolderId returned_id;
    for (;;) {
      FolderEntryReader reader(cursor_.fd());
      if (!reader.ok()) return false;
      if (!from_start) reader.Seek(reading.at);
      bool descended = false;
      FolderEntry e;
      for (long at = reader.Tell(); reader.Next(e); at = reader.Tell()) {
        switch (Visit(e, returned, returned_id)) {
          case Outcome::kRemoved:
            reading.exact = false;
            break;
          case Outcome::kLeft:
            reading.left = true;
            break;
          case Outcome::kEntered:
            reading.at = at;
            above.push_back(reading);
            if (named_) path_ += e.name + "/";
            descended = true;
            break;
        }
        if (descended) break;
      }
      returned = false;
      if (descended) {
        reading = Reading{};
        from_start = true;
        continue;
      }
      if (!reader.ok() && cursor_.depth() == 0) return false;
      if (reading.skipped) {
        // Read again from the start, with what stays counted anew.
        reading = Reading{};
        from_start = true;
        continue;
      }
      // The folder was read whole.
      if (cursor_.depth() == 0) return !reading.left;
      returned_id = cursor_.id();
      if (!cursor_.Ascend()) return false;
      returned = true;
      reading = above.back();
      above.pop_back();
      reading.skipped = reading.skipped || !reading.exact;
      from_start = false;
      if (named_) {
        path_.pop_back();
        path_.erase(path_.rfind('/') + 1);
      }
    }
  }

 private:
  enum class Outcome { kRemoved, kLeft, kEntered };

  // Removes or enters the entry `e` of the current folder, or leaves it.
  Outcome Visit(const FolderEntry& e, bool& returned, const FolderId& returned_id) {
    if (rules_.keep_hidden && IsHidden(e.name)) return Outcome::kLeft;
    if (!e.is_folder) return RemoveFile(e.name) ? Outcome::kRemoved : Outcome::kLeft;
    struct stat st;
    if (::fstatat(cursor_.fd(), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      return Outcome::kLeft;
    }
    const FolderId id{st.st_dev, st.st_ino};
    if (returned && id == returned_id) {
      returned = false;
      if (RemoveEmpty(e.name)) return Outcome::kRemoved;
      stuck_.insert(id);
      return Outcome::kLeft;
    }
    if (!rules_.recurse || stuck_.count(id) != 0) return Outcome::kLeft;
    // Its owner's permissions come first, or it could be neither read nor
    // emptied; coming back up it is removed, so the change does not last.
    if (rules_.open_locked_folders && (st.st_mode & S_IRWXU) != S_IRWXU) OpenUpLockedFolder(cursor_.fd(), e.name);
    if (cursor_.Descend(e.name)) return Outcome::kEntered;
    stuck_.insert(id);
    return Outcome::kLeft;
  }

  // The entry's path for the fault hook; empty when the walk began with no
  // hook installed.
  std::string PathOf(const std::string& name) const { return named_ ? path_ + name : std::string(); }

  bool RemoveFile(const std::string& name) {
    if (rules_.keep_read_only) {
      struct stat st;
      if (::fstatat(cursor_.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return false;
      if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return false;
    }
    if (CheckFsFault(FsOp::Remove, PathOf(name))) return false;
    return ::unlinkat(cursor_.fd(), name.c_str(), 0) == 0;
  }

  bool RemoveEmpty(const std::string& name) {
    if (CheckFsFault(FsOp::Remove, PathOf(name))) return false;
    return ::unlinkat(cursor_.fd(), name.c_str(), AT_REMOVEDIR) == 0;
  }

  FolderCursor cursor_;
  const RemovalRules rules_;
  const bool named_;
  // The current folder's path with a trailing "/", kept only when named_.
  std::string path_;
  // Folders that could not be entered or emptied: never tried again.
  std::set<FolderId> stuck_;
};

}  // namespace

bool OpenUpLockedFolder(int parent_fd, const std::string& name) {
  // O_PATH needs no permission on the folder itself, and O_NOFOLLOW keeps a
  // link under the name from being taken. chmod takes no O_PATH descriptor,
  // so the change goes through the descriptor's /proc entry, which names the
  // folder opened whatever holds its name meanwhile.
  const UniqueFd folder(::openat(parent_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!folder.ok() || ::fstat(folder.get(), &st) != 0) return false;
  if ((st.st_mode & S_IRWXU) == S_IRWXU) return true;
  const std::string opened = "/proc/self/fd/" + std::to_string(folder.get());
  return ::chmod(opened.c_str(), (st.st_mode & 07777) | S_IRWXU) == 0;
}

RemovalRules EverythingRules() {
  RemovalRules rules;
  rules.open_locked_folders = true;
  return rules;
}

bool RemoveFolderTreeContents(int folder_fd, const std::string& path, const RemovalRules& rules) {
  return TreeRemoval(folder_fd, path, rules).Run();
}

bool RemoveFolderContents(int folder_fd, const std::string& path) {
  return RemoveFolderTreeContents(folder_fd, path, EverythingRules());
}

}  // namespace folivant::platform
