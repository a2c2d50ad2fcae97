#include "library/library_search.h"

#include <unordered_set>

namespace folivant {

class LibrarySearch::Collector : public SearchListener {
 public:
  explicit Collector(LibrarySearch& search) : search_(search) {}
  void EnterFolder(const std::string& folder) override {
    const std::lock_guard lock(search_.mutex_);
    search_.folder_ = folder;
  }
  void Hit(SearchHit hit) override {
    const std::lock_guard lock(search_.mutex_);
    search_.hits_.push_back(std::move(hit));
  }

 private:
  LibrarySearch& search_;
};

LibrarySearch::LibrarySearch(VolumeSource volumes) : volumes_(std::move(volumes)) {}

LibrarySearch::~LibrarySearch() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool LibrarySearch::Start(const SearchRequest& request) {
  if (thread_.joinable()) return false;
  stop_ = false;
  ended_ = false;
  {
    const std::lock_guard lock(mutex_);
    hits_.clear();
    folder_.clear();
  }
  thread_ = std::thread(&LibrarySearch::Run, this, request);
  return true;
}

void LibrarySearch::RequestStop() { stop_ = true; }

bool LibrarySearch::Poll(std::vector<SearchHit>& hits, std::string& folder) {
  // Read the end mark before the hits, so that no hit found before the end
  // can be left behind.
  const bool ended = ended_.load();
  {
    const std::lock_guard lock(mutex_);
    for (SearchHit& h : hits_) hits.push_back(std::move(h));
    hits_.clear();
    folder = folder_;
  }
  if (!ended || !thread_.joinable()) return ended;
  thread_.join();
  return true;
}

void LibrarySearch::Run(SearchRequest request) {
  Collector collector(*this);
  const std::vector<MountEntry> table = volumes_.mount_table ? volumes_.mount_table() : std::vector<MountEntry>{};
  if (request.mode == kSearchModeFolder) {
    const std::vector<std::string> pseudo = PseudoMountPoints(table, volumes_.removable);
    FolderWalk walk(request.patterns, {pseudo.begin(), pseudo.end()}, collector, stop_);
    walk.Walk(request.folder);
  } else {
    const SearchVolumes volumes =
        VolumesToSearch(table, request.mode == kSearchModeAllVolumes, volumes_.removable);
    FolderWalk walk(request.patterns, {volumes.all_mount_points.begin(), volumes.all_mount_points.end()}, collector,
                    stop_);
    for (const std::string& root : volumes.roots) {
      if (stop_) break;
      walk.Walk(root);
    }
  }
  ended_ = true;
}

}  // namespace folivant
