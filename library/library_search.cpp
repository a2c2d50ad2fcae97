#include "library/library_search.h"

#include <mutex>
#include <thread>
#include <unordered_set>

namespace folivant {

struct LibrarySearch::Walk {
  // Tested by the walk before each folder and each entry.
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
  std::mutex mutex;
  // Set with `mutex` held, so that no hit is kept once Stop was asked.
  bool stopped = false;
  std::vector<SearchHit> hits;
  std::string folder;
};

class LibrarySearch::Collector : public SearchListener {
 public:
  Collector(Walk& walk, bool examine) : walk_(walk), examine_(examine) {}
  void EnterFolder(const std::string& folder) override {
    const std::lock_guard lock(walk_.mutex);
    if (!walk_.stopped) walk_.folder = folder;
  }
  void Hit(SearchHit hit) override {
    if (examine_) hit.facts = ExamineFile(hit.path);
    const std::lock_guard lock(walk_.mutex);
    if (!walk_.stopped) walk_.hits.push_back(std::move(hit));
  }

 private:
  Walk& walk_;
  bool examine_;
};

LibrarySearch::LibrarySearch(VolumeSource volumes) : volumes_(std::move(volumes)) {}

LibrarySearch::~LibrarySearch() { RequestStop(); }

bool LibrarySearch::Start(const SearchRequest& request) {
  if (running_) return false;
  walk_ = std::make_shared<Walk>();
  running_ = true;
  // Let go at once: the thread holds what it uses (see the header).
  std::thread([walk = walk_, volumes = volumes_, request] { Run(walk, volumes, request); }).detach();
  return true;
}

void LibrarySearch::RequestStop() {
  if (!walk_) return;
  walk_->stop = true;
  const std::lock_guard lock(walk_->mutex);
  walk_->stopped = true;
}

bool LibrarySearch::Poll(std::vector<SearchHit>& hits, std::string& folder) {
  if (!walk_) return true;
  // Read the end mark before the hits, so that no hit found before the end
  // can be left behind.
  bool ended = walk_->ended.load();
  {
    const std::lock_guard lock(walk_->mutex);
    ended = ended || walk_->stopped;
    for (SearchHit& h : walk_->hits) hits.push_back(std::move(h));
    walk_->hits.clear();
    folder = walk_->folder;
  }
  if (ended) running_ = false;
  return ended;
}

void LibrarySearch::Run(const std::shared_ptr<Walk>& walk, const VolumeSource& volumes, const SearchRequest& request) {
  Collector collector(*walk, request.examine);
  const std::vector<MountEntry> table = volumes.mount_table ? volumes.mount_table() : std::vector<MountEntry>{};
  if (request.mode == kSearchModeFolder) {
    const std::vector<std::string> pseudo = PseudoMountPoints(table, volumes.removable);
    FolderWalk folder_walk(request.patterns, {pseudo.begin(), pseudo.end()}, collector, walk->stop);
    folder_walk.Walk(request.folder);
  } else {
    const SearchVolumes roots = VolumesToSearch(table, request.mode == kSearchModeAllVolumes, volumes.removable);
    FolderWalk folder_walk(request.patterns, {roots.all_mount_points.begin(), roots.all_mount_points.end()},
                           collector, walk->stop);
    for (const std::string& root : roots.roots) {
      if (walk->stop) break;
      folder_walk.Walk(root);
    }
  }
  walk->ended = true;
}

}  // namespace folivant
