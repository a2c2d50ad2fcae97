// The library dialog's read of the result cache, on a worker. The cache
// names folders and documents that may lie on a mount that does not answer
// (the last search folder, the last container folder, every result): asked
// on the interface thread, each would hold the loading window and the
// dialog behind it for as long as the mount. The loading window answers
// meanwhile; its Stop ends the wait at once, and the late answer is dropped.
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/ratings_store.h"
#include "library/frm_progress_search_cb.h"
#include "library/frm_search_cb.h"
#include "library/result_cache.h"

namespace folivant {
namespace {

// Carries the read's progress from the worker to the loading window, and
// the window's stop to the worker.
struct ProgressRelay {
  std::mutex mutex;
  frmProgressSearchCb* window = nullptr;  // null once the wait has ended
  std::atomic<bool> stopped = false;
};

class RelayedProgress final : public ResultCacheProgress {
 public:
  RelayedProgress(std::shared_ptr<ProgressRelay> relay, LibraryState& read) : relay_(std::move(relay)), read_(read) {}

  void SetProgreso(double fraction) override {
    read_.LibrarySearchStopped = relay_->stopped.load();
    // Posted under the lock: the waiting side clears `window` under the same
    // lock before the window can go, and Qt drops what is posted to an
    // object that went.
    const std::lock_guard<std::mutex> lock(relay_->mutex);
    if (relay_->window == nullptr) return;
    QMetaObject::invokeMethod(
        relay_->window, [window = relay_->window, fraction] { window->SetProgreso(fraction); }, Qt::QueuedConnection);
  }

 private:
  std::shared_ptr<ProgressRelay> relay_;
  LibraryState& read_;
};

}  // namespace

void frmSearchCb::LoadResultCacheAnswering(frmProgressSearchCb& progress) {
  auto relay = std::make_shared<ProgressRelay>();
  relay->window = &progress;
  const std::string data_folder = host_.DataFolder();
  const std::string last_container_folder = store_.Line(CfgLastContainerFolder);
  // The read waits in the turn of the mount it is likeliest to wait on.
  const std::string turn = last_container_folder.empty() ? data_folder : last_container_folder;
  QEventLoop loop;
  std::optional<LibraryState> answer;
  probe_.Run<LibraryState>(
      turn,
      [relay, data_folder, last_container_folder] {
        LibraryState read;
        RelayedProgress relayed(relay, read);
        // The ratings are looked up here once the answer has come: the
        // store belongs to the interface thread.
        LoadResultCache(read, data_folder, last_container_folder, {}, relayed);
        return read;
      },
      [&answer, &loop](const LibraryState& read) {
        answer = read;
        loop.quit();
      });
  const auto stop = connect(&progress, &frmProgressSearchCb::StopAsked, &loop, [&relay, &loop] {
    relay->stopped = true;
    loop.quit();
  });
  if (probe_.Waiting()) loop.exec();
  disconnect(stop);
  {
    const std::lock_guard<std::mutex> lock(relay->mutex);
    relay->window = nullptr;
  }
  if (!answer) {
    // Stopped, or no thread to read on: the next opening reads the cache.
    probe_.Drop();
    state_.ResultCacheRead = false;
    return;
  }
  RatingsStore& ratings = GetRatingsStore();
  for (LibraryResult& result : answer->LibraryResults) result.Rating = ratings.GetRating(result.Key);
  state_.LibraryResults = std::move(answer->LibraryResults);
  state_.LibraryResultsLoaded = answer->LibraryResultsLoaded;
  state_.LibrarySearchMode = answer->LibrarySearchMode;
  state_.LibrarySearchFolder = std::move(answer->LibrarySearchFolder);
  state_.ResultCacheRead = answer->ResultCacheRead;
}

}  // namespace folivant
