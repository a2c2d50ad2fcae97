#include "library/library_search.h"

#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/answering/mount_queue.h"

namespace folivant {

class LibrarySearch::Collector : public SearchListener {
 public:
  Collector(Walk& walk, bool examine) : walk_(walk), examine_(examine) {}
  void EnterFolder(const std::string& folder) override;
  void Hit(SearchHit hit) override;

 private:
  Walk& walk_;
  bool examine_;
};

struct LibrarySearch::Walk {
  // Tested by the walk before each folder and each entry, and by the mount
  // queue while a root still waits for its turn.
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
  std::mutex mutex;
  // Set with `mutex` held, so that no hit is kept once Stop was asked.
  bool stopped = false;
  std::vector<SearchHit> hits;
  std::string folder;
  // The folders walked, each in its mount's turn, one after the other.
  std::vector<std::string> roots;
  // Whether a root was read; else the first that could not be, and why.
  // With `mutex` held.
  bool root_read = false;
  UnreadFolder unread;
  // Made once the table is read; used by one root's question at a time.
  std::optional<Collector> collector;
  std::optional<FolderWalk> folder_walk;
};

void LibrarySearch::Collector::EnterFolder(const std::string& folder) {
  const std::lock_guard lock(walk_.mutex);
  if (!walk_.stopped) walk_.folder = folder;
}

void LibrarySearch::Collector::Hit(SearchHit hit) {
  if (examine_) hit.facts = ExamineFile(hit.path);
  const std::lock_guard lock(walk_.mutex);
  if (!walk_.stopped) walk_.hits.push_back(std::move(hit));
}

LibrarySearch::LibrarySearch(VolumeSource volumes) : volumes_(std::move(volumes)) {}

LibrarySearch::~LibrarySearch() { RequestStop(); }

bool LibrarySearch::Start(const SearchRequest& request) {
  if (running_) return false;
  walk_ = std::make_shared<Walk>();
  running_ = true;
  Plan(*walk_, volumes_, request);
  WalkRoot(walk_, 0);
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

LibrarySearch::UnreadFolder LibrarySearch::Unread() const {
  if (!walk_ || running_) return {};
  const std::lock_guard lock(walk_->mutex);
  if (walk_->stopped || walk_->root_read) return {};
  return walk_->unread;
}

void LibrarySearch::NoteRoot(Walk& walk, std::size_t index, int error) {
  const std::lock_guard lock(walk.mutex);
  if (error == 0) {
    walk.root_read = true;
  } else if (walk.unread.error == 0) {
    walk.unread = {walk.roots[index], error};
  }
}

void LibrarySearch::Plan(Walk& walk, const VolumeSource& volumes, const SearchRequest& request) {
  walk.collector.emplace(walk, request.examine);
  const std::vector<MountEntry> table = volumes.mount_table ? volumes.mount_table() : std::vector<MountEntry>{};
  if (request.mode == kSearchModeFolder) {
    const std::vector<std::string> pseudo = PseudoMountPoints(table, volumes.removable);
    walk.folder_walk.emplace(request.patterns, std::unordered_set<std::string>{pseudo.begin(), pseudo.end()},
                             *walk.collector, walk.stop);
    walk.roots = {request.folder};
  } else {
    SearchVolumes roots = VolumesToSearch(table, request.mode == kSearchModeAllVolumes, volumes.removable);
    walk.folder_walk.emplace(
        request.patterns,
        std::unordered_set<std::string>{roots.all_mount_points.begin(), roots.all_mount_points.end()},
        *walk.collector, walk.stop);
    walk.roots = std::move(roots.roots);
  }
}

void LibrarySearch::WalkRoot(const std::shared_ptr<Walk>& walk, std::size_t index) {
  if (index >= walk->roots.size() || walk->stop) {
    walk->ended = true;
    return;
  }
  walk->folder_walk->Begin(walk->roots[index]);
  WalkOn(walk, index, walk->roots[index]);
}

void LibrarySearch::WalkOn(const std::shared_ptr<Walk>& walk, std::size_t index, const std::string& from) {
  platform::MountQuestion question;
  question.run = [walk, index] {
    if (walk->stop) {
      walk->ended = true;
    } else if (walk->folder_walk->Go()) {
      NoteRoot(*walk, index, walk->folder_walk->RootError());
      WalkRoot(walk, index + 1);
    } else {
      // Held back by a question stuck where the walk goes next (an earlier
      // search's walk, say): the rest waits in the queue behind it.
      WalkOn(walk, index, walk->folder_walk->HeldAt());
    }
  };
  // A stopped search's walk that still waits for its turn goes no further;
  // Poll already reports its end.
  question.abandoned = [walk] { return walk->stop.load(); };
  // Refused (its mount does not answer and the program holds as many
  // questions overdue as it may): the rest of the root gives nothing, as a
  // folder that cannot be read, and the walk goes on with the next.
  question.refused = [walk, index](int error) {
    // Refused further in, the root itself was read.
    const FolderWalk& folder_walk = *walk->folder_walk;
    NoteRoot(*walk, index, folder_walk.RootTried() ? folder_walk.RootError() : error);
    WalkRoot(walk, index + 1);
  };
  platform::RunOnMount(from, std::move(question));
}

}  // namespace folivant
