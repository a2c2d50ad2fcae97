// The library dialog's read of the result cache, on a worker. The cache
// names folders and documents that may lie on a mount that does not answer
// (the last search folder, the last container folder, every result): asked
// on the interface thread, each would hold the loading window and the
// dialog behind it for as long as the mount. The loading window answers
// meanwhile; its Stop ends the wait at once, and the late answer is dropped.
// A mount that does not answer at all is said, and the cache is read at the
// next opening.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/ratings_store.h"
#include "library/frm_progress_search_cb.h"
#include "library/frm_search_cb.h"
#include "library/result_cache.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/live_receiver.h"
#include "platform/answering/not_answering.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

// Carries the read's progress from the worker to the loading window, and
// the window's stop to the worker.
struct ProgressRelay {
  explicit ProgressRelay(frmProgressSearchCb* shown) : window(shown), live(shown) {}

  frmProgressSearchCb* const window;
  // Cut once the wait has ended.
  platform::LiveReceiver live;
  std::atomic<bool> stopped = false;
};

class RelayedProgress final : public ResultCacheProgress {
 public:
  RelayedProgress(std::shared_ptr<ProgressRelay> relay, LibraryState& read) : relay_(std::move(relay)), read_(read) {}

  void SetProgreso(double fraction) override {
    read_.LibrarySearchStopped = relay_->stopped.load();
    relay_->live.Post([window = relay_->window, fraction] { window->SetProgreso(fraction); });
  }

 private:
  std::shared_ptr<ProgressRelay> relay_;
  LibraryState& read_;
};

}  // namespace

void frmSearchCb::LoadResultCacheAnswering(frmProgressSearchCb& progress) {
  auto relay = std::make_shared<ProgressRelay>(&progress);
  const std::string data_folder = host_.DataFolder();
  const std::string last_container_folder = store_.Line(CfgLastContainerFolder);
  // The read waits in the turn of the mount it is likeliest to wait on.
  const std::string turn = last_container_folder.empty() ? data_folder : last_container_folder;
  // Stop ends the wait at once; the read, told so, ends as soon as it can.
  const auto stop = connect(&progress, &frmProgressSearchCb::StopAsked, this, [this, relay] {
    relay->stopped = true;
    asker_.GiveUp(kResultCache);
  });
  // The read reports to this wait's window alone: it is not shared.
  // A list sorted by size or date needs a look at each result, taken here
  // with the read.
  const bool examine = SortNeedsFacts(SortOrder());
  platform::Answer<LibraryState> answer = platform::AwaitAnswer<LibraryState>(
      asker_, kResultCache, turn, std::string(),
      [relay, data_folder, last_container_folder, examine] {
        LibraryState read;
        RelayedProgress relayed(relay, read);
        // The ratings are looked up here once the answer has come: the
        // store belongs to the interface thread.
        LoadResultCache(read, data_folder, last_container_folder, {}, relayed);
        for (LibraryResult& result : read.LibraryResults) {
          if (!examine || relay->stopped) break;
          result.Facts = ExamineFile(result.Path);
        }
        return read;
      },
      &progress);
  disconnect(stop);
  relay->live.Cut();
  if (!answer.value) {
    // Stopped, or the mount does not answer (which is said): the next
    // opening reads the cache.
    state_.ResultCacheRead = false;
    if (answer.DoesNotAnswer()) {
      platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(turn, answer.error),
                               platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, &progress);
    }
    return;
  }
  LibraryState& read = *answer.value;
  RatingsStore& ratings = GetRatingsStore();
  for (LibraryResult& result : read.LibraryResults) result.Rating = ratings.GetRating(result.Key);
  state_.LibraryResults = std::move(read.LibraryResults);
  state_.LibraryResultsLoaded = read.LibraryResultsLoaded;
  state_.LibrarySearchMode = read.LibrarySearchMode;
  state_.LibrarySearchFolder = std::move(read.LibrarySearchFolder);
  state_.ResultCacheRead = read.ResultCacheRead;
}

}  // namespace folivant
