#pragma once
// A library search run off the interface thread, so that the dialog that
// started it stays responsive: it shows the folder being walked, inserts the
// hits as they come and honours Stop at once. One search at a time: a second
// start while one runs is refused.
//
// Each folder the search starts from (the folder, or each volume's root)
// is walked in its mount's turn, on a thread of the mount queue
// (platform/answering/mount_queue.h), one after the other. The walk may
// wait on a mount that does not answer, inside a call the system does not
// give back before the mount answers. Nobody waits for it: Stop ends the
// search at once, the walk goes on by itself until the mount answers, and
// whatever it finds after the Stop is dropped; a root still waiting for its
// turn is then not walked at all. A walk that comes to a folder or a file
// where a question asked earlier hangs, overdue (the walk of a search
// stopped before, on a share that does not answer), does not ask it as
// well: it waits for that one in the mount queue without a thread, the
// folder it came to shown as the one being walked meanwhile, and goes on
// from there once the share answers. Searches started and stopped again
// and again on or above a folder that hangs so hold the few threads that
// hung there before the first of them were overdue, not one more each
// time, and neither the dialog's closing nor the program's exit waits on a
// mount. A root the queue refuses (its mount does not answer, and the
// program holds as many questions overdue as it may) gives no more, as a
// folder that cannot be read. A search none of whose roots could be read
// tells which and why (Unread), so that it is not taken for one that
// looked and found nothing.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/folder_walk.h"
#include "library/library_results.h"
#include "library/search_patterns.h"
#include "library/search_volumes.h"

namespace folivant {

struct SearchRequest {
  // kSearchModeAllVolumes, kSearchModeLocalVolumes or kSearchModeFolder.
  std::int16_t mode = kSearchModeFolder;
  // The folder of the folder scope.
  std::string folder;
  SearchPatterns patterns = BuildSearchPatterns(false, "");
  // Each hit is looked at on the walk's thread (SearchHit::facts), for a
  // list sorted by size or date.
  bool examine = false;
};

// Where the volumes come from; the real system's by default.
struct VolumeSource {
  std::function<std::vector<MountEntry>()> mount_table = ReadMountTable;
  RemovableTest removable = IsRemovableBlockDevice;
};

class LibrarySearch {
 public:
  explicit LibrarySearch(VolumeSource volumes = {});
  // Stops a running walk; it is not waited for (see above).
  ~LibrarySearch();
  LibrarySearch(const LibrarySearch&) = delete;
  LibrarySearch& operator=(const LibrarySearch&) = delete;

  // Starts the walk. False, nothing started, while an earlier search has
  // not been collected by a Poll that reported its end.
  //  - folder scope: the folder and everything below it, mount points of
  //    pseudo file systems left out;
  //  - local scope: every fixed volume, each from its own root;
  //  - global scope: every volume but pseudo file systems.
  // A drive-scope walk never enters another mount point from above. The
  // volumes are read here (the mount table and the kernel's device facts,
  // which never wait on a mount); the walk itself runs off this thread.
  bool Start(const SearchRequest& request);

  // Ends the search: the next Poll reports its end, with the hits found
  // before this call and none found after.
  void RequestStop();

  // True from Start until the Poll that reports the end.
  bool Running() const { return running_; }

  // Moves the hits found since the last call into `hits` (appended, walk
  // order) and the folder being walked into `folder`. True once the walk
  // has ended or was stopped and every hit it keeps has been handed over;
  // the search can then be started again.
  bool Poll(std::vector<SearchHit>& hits, std::string& folder);

  // A folder the search started from that could not be read, and why.
  struct UnreadFolder {
    std::string folder;  // as the request named it; empty: none
    // An errno value: the folder's own (EACCES, ENOENT, EIO …), or the mount
    // queue's refusal (ETIMEDOUT: its mount does not answer).
    int error = 0;
  };
  // Once a Poll reported the end of a search that was not stopped, and
  // could read none of the folders it started from: the first of them; else
  // none. A search that ended so looked at nothing.
  UnreadFolder Unread() const;

 private:
  // What the walk's questions share with the search; it outlives the
  // search while one of them runs or waits for its turn.
  struct Walk;
  class Collector;
  // The roots to walk and the walk over them, from the mount table.
  static void Plan(Walk& walk, const VolumeSource& volumes, const SearchRequest& request);
  // Walks root `index` in its mount's turn, then the next; marks the end
  // after the last.
  static void WalkRoot(const std::shared_ptr<Walk>& walk, std::size_t index);
  // Walks on with root `index`, in the turn of the mount of `from`, where
  // the walk goes next.
  static void WalkOn(const std::shared_ptr<Walk>& walk, std::size_t index, const std::string& from);
  // Notes how root `index` went: read (0), or why not.
  static void NoteRoot(Walk& walk, std::size_t index, int error);

  VolumeSource volumes_;
  std::shared_ptr<Walk> walk_;
  bool running_ = false;
};

}  // namespace folivant
