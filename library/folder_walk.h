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
#include <vector>

#include "library/library_results.h"
#include "library/search_patterns.h"
#include "platform/folder_entries.h"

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

  // Sets the walk to `folder` and everything below it, asking nothing yet.
  // In each folder the hits come in directory order, all cbr names first,
  // then cbz, cba and cb7; then the subfolders are walked in directory
  // order. `folder` itself may be a link to a folder. Folders walked by an
  // earlier walk are not walked again.
  void Begin(const std::string& folder);

  // Walks on from where the walk is. True once it is done or stopped.
  // False when it stopped before asking a path (HeldAt) that a question of
  // the mount queue, overdue, hangs on (platform::AskingWouldWait): an
  // earlier walk stuck on a mount that does not answer, say. The caller
  // asks the queue to run the rest from there, which then waits without a
  // thread until that question moves on; the next call goes on with the
  // folder or the file it stopped before.
  bool Go();
  const std::string& HeldAt() const { return held_at_; }

  // Why the folder the walk was set to (Begin) could not be opened or read
  // (an errno value), once the walk came to it; 0 while it could, or was
  // not tried (the walk stopped first).
  int RootError() const { return root_error_; }
  // Whether the walk came to that folder and tried to read it.
  bool RootTried() const { return root_tried_; }

  // Begin, then Go once: the whole walk, or as far as it is held back.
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
  // The folder being walked, and how far.
  struct Current {
    bool active = false;  // false between folders
    std::string folder;
    std::string prefix;  // the folder with a trailing "/"
    bool follow_link = false;
    bool listed = false;
    std::vector<platform::FolderEntry> entries;
    std::size_t pattern = 0;
    std::size_t entry = 0;
  };

  // Walks the current folder's files, then puts its subfolders on
  // `pending_`. False when held back (HeldAt).
  bool WalkOne();
  // Lists the current folder. False when it gives nothing (it cannot be
  // read, was walked already, or the walk stopped).
  bool List();
  bool Held(const std::string& path);

  SearchPatterns patterns_;
  std::unordered_set<std::string> closed_;
  SearchListener& listener_;
  const std::atomic<bool>& stop_;
  std::unordered_set<FolderId, FolderIdHash> visited_;
  // Depth first with an explicit stack, so that a deep tree cannot exhaust
  // the thread's stack; the folder on top is walked next.
  std::vector<std::string> pending_;
  Current current_;
  bool first_ = false;
  std::string held_at_;
  int root_error_ = 0;
  bool root_tried_ = false;
};

}  // namespace folivant
