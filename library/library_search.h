#pragma once
// A library search run on a thread of its own, so that the dialog that
// started it stays responsive: it shows the folder being walked, inserts the
// hits as they come and honours Stop at once. One search at a time: a second
// start while one runs is refused.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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
};

// Where the volumes come from; the real system's by default.
struct VolumeSource {
  std::function<std::vector<MountEntry>()> mount_table = ReadMountTable;
  RemovableTest removable = IsRemovableBlockDevice;
};

class LibrarySearch {
 public:
  explicit LibrarySearch(VolumeSource volumes = {});
  // Stops a running walk and waits for its thread.
  ~LibrarySearch();
  LibrarySearch(const LibrarySearch&) = delete;
  LibrarySearch& operator=(const LibrarySearch&) = delete;

  // Starts the walk. False, nothing started, while an earlier search has
  // not been collected by a Poll that reported its end.
  //  - folder scope: the folder and everything below it, mount points of
  //    pseudo file systems left out;
  //  - local scope: every fixed volume, each from its own root;
  //  - global scope: every volume but pseudo file systems.
  // A drive-scope walk never enters another mount point from above.
  bool Start(const SearchRequest& request);

  // Asks the walk to end; it does so before its next folder or file.
  void RequestStop();

  // True from Start until the Poll that reports the end.
  bool Running() const { return thread_.joinable(); }

  // Moves the hits found since the last call into `hits` (appended, walk
  // order) and the folder being walked into `folder`. True once the walk
  // has ended and every hit has been handed over; the search can then be
  // started again.
  bool Poll(std::vector<SearchHit>& hits, std::string& folder);

 private:
  class Collector;
  void Run(SearchRequest request);

  VolumeSource volumes_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::mutex mutex_;
  std::vector<SearchHit> hits_;
  std::string folder_;
};

}  // namespace folivant
