#pragma once
// The folder walk of a library search: depth first below one folder, with
// the files whose names match the search patterns and whose first bytes are
// an archive's taken as hits, each with its content fingerprint.
//
// The walk never follows a symbolic link to a folder (a link to a file is a
// file), never enters a folder it has walked already in this search (bind
// mounts and the like can make a tree reach itself), and never enters the
// folders it is told to leave closed (mount points walked on their own or
// not at all). A folder that cannot be opened or read gives nothing and a
// file that cannot be read is no hit; the walk goes on either way.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "library/library_results.h"
#include "library/search_patterns.h"

namespace folivant {

struct SearchHit {
  std::string path;
  double key = 0;
  // Filled when the search was asked to look at each hit (SearchRequest).
  FileFacts facts;
};

// Told what the walk does; called on the walking thread.
class SearchListener {
 public:
  virtual ~SearchListener() = default;
  // A folder is about to be walked (its text as the walk names it).
  virtual void EnterFolder(const std::string& folder) = 0;
  virtual void Hit(SearchHit hit) = 0;
};

class FolderWalk {
 public:
  // `closed_folders`: full paths (no trailing "/") that the walk does not
  // enter from above. `stop` is tested before each folder and each entry.
  FolderWalk(SearchPatterns patterns, std::unordered_set<std::string> closed_folders, SearchListener& listener,
             const std::atomic<bool>& stop);

  // Walks `folder` and everything below it. In each folder the hits come in
  // directory order, all cbr names first, then cbz, cba and cb7; then the
  // subfolders are walked in directory order. `folder` itself may be a link
  // to a folder. Folders walked by an earlier call are not walked again.
  void Walk(const std::string& folder);

 private:
  struct FolderId {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FolderId&) const = default;
  };
  struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const { return std::hash<std::uint64_t>()(id.inode * 31 + id.device); }
  };

  // Walks one folder's files; appends its subfolders' paths to `subfolders`.
  void WalkOne(const std::string& folder, bool follow_link, std::vector<std::string>& subfolders);

  SearchPatterns patterns_;
  std::unordered_set<std::string> closed_;
  SearchListener& listener_;
  const std::atomic<bool>& stop_;
  std::unordered_set<FolderId, FolderIdHash> visited_;
};

}  // namespace folivant
