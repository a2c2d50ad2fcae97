#include "containers/unpacked_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/folder_entries.h"
#include "platform/folder_tree_walk.h"

namespace folivant {
namespace {

using platform::FolderCursor;
using platform::FolderEntry;
using platform::FolderEntryReader;

struct PlainFile {
  std::string name;
  std::uint64_t bytes = 0;
  bool operator<(const PlainFile& other) const { return name < other.name; }
};

// What a folder held when the walk arrived in it, each part in name order.
struct Snapshot {
  std::vector<PlainFile> files;
  std::vector<std::string> folders;
};

// Reads the folder the cursor stands in once, at arrival, so that entries
// written meanwhile can neither shift a position to come back to nor make
// the walk go on for ever. Kinds and sizes come from the entry itself,
// never from a link's target.
Snapshot TakeSnapshot(const FolderCursor& cursor) {
  Snapshot snapshot;
  FolderEntryReader reader(cursor.fd(), {.sizes = true});
  FolderEntry entry;
  while (reader.Next(entry)) {
    if (entry.is_regular_file) {
      snapshot.files.push_back({std::move(entry.name), static_cast<std::uint64_t>(entry.size)});
    } else if (entry.is_folder) {
      snapshot.folders.push_back(std::move(entry.name));
    }
  }
  std::sort(snapshot.files.begin(), snapshot.files.end());
  std::sort(snapshot.folders.begin(), snapshot.folders.end());
  return snapshot;
}

// Hands each regular file below `folder` to `visit` with the path of its
// folder relative to `folder` ("" or ending in "/"): a folder's files in
// name order, then its subfolders in name order, depth first. One folder
// is open at a time; per level the walk keeps the names of the subfolders
// still to visit. `visit` returns false to end the walk.
void WalkUnpackedTree(const std::string& folder,
                      const std::function<bool(const std::string& prefix, const PlainFile& file)>& visit) {
  if (folder.find('\0') != std::string::npos) return;
  // The folder itself is opened as named; only what lies below it is never
  // reached through a link.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  FolderCursor cursor(fd);
  ::close(fd);
  if (!cursor.ok()) return;

  // Per level from the top: the subfolders still to visit, last first.
  std::vector<std::vector<std::string>> pending;
  std::string prefix;
  bool arrived = true;
  while (true) {
    if (arrived) {
      Snapshot snapshot = TakeSnapshot(cursor);
      for (const PlainFile& file : snapshot.files) {
        if (!visit(prefix, file)) return;
      }
      std::reverse(snapshot.folders.begin(), snapshot.folders.end());
      pending.push_back(std::move(snapshot.folders));
      arrived = false;
    }
    std::vector<std::string>& here = pending.back();
    if (!here.empty()) {
      const std::string name = std::move(here.back());
      here.pop_back();
      // A subfolder gone or locked since the snapshot is skipped.
      if (cursor.Descend(name)) {
        prefix += name + "/";
        arrived = true;
      }
      continue;
    }
    pending.pop_back();
    if (pending.empty() || !cursor.Ascend()) return;
    prefix.pop_back();
    prefix.erase(prefix.rfind('/') + 1);
  }
}

}  // namespace

void ListUnpackedFiles(const std::string& folder, std::vector<std::string>& names, std::size_t limit) {
  if (names.size() >= limit) return;
  WalkUnpackedTree(folder, [&](const std::string& prefix, const PlainFile& file) {
    names.push_back(prefix + file.name);
    return names.size() < limit;
  });
}

std::uint64_t UnpackedBytes(const std::string& folder) {
  std::uint64_t total = 0;
  WalkUnpackedTree(folder, [&total](const std::string&, const PlainFile& file) {
    total += file.bytes;
    return true;
  });
  return total;
}

}  // namespace folivant
