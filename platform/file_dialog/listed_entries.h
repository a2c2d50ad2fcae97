#pragma once
// A folder's entries read with the file system's bytes, each with what it
// names after symbolic links: the reading behind the file dialogs' folder
// model, run on its worker threads.
#include <cstdint>
#include <string>
#include <vector>

namespace folivant::platform {

struct ListedEntry {
  std::string name;  // the file system's bytes
  bool folder = false;  // a folder, also through a symbolic link
  std::uint64_t size = 0;  // of a file
  std::int64_t modified_ns = 0;  // since the epoch
};

// Every entry of the folder `path` in directory order but "." and "..",
// hidden ones included (the model hides them on request), broken links and
// entries gone while read left out. 0, or the errno value that kept the
// folder from being read (`entries` is then empty). The folder is opened by
// OpenFolderToRead (folder_entries.h), which asks the file-system fault hook
// (FsOp::Open, then FsOp::Read), so a test can make the read fail, count it
// or hold it.
int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries);

}  // namespace folivant::platform
