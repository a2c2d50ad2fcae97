#pragma once
// Pages being prepared on the page workers for the page cache.
//
// The interface thread finds a page's file (LocatePage: back-ends, password
// prompts and messages stay there), or leaves a loose picture, a 7z page
// already unpacked or a ZIP entry for the worker to find
// (LocatePageForWorker), and starts a job; a
// worker finds what was left to it, decodes the
// page, turns it by EXIF, runs the filters of the settings taken when the
// job started and turns it to the wanted state, exactly as a load on the
// interface thread would. The finished picture waits in its job until the
// interface thread puts it into a slot; nothing here touches the cache.
//
// Jobs are kept in the order they were started, so that pages reach the
// cache in the same order, and so the same slots, as loads one after the
// other would.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <mutex>

#include <QImage>

#include "imaging/page_copy.h"
#include "imaging/page_loading.h"

namespace folivant {

struct PageJob {
  // What the page is: its number when the job started, its page-list entry
  // and the container (the number may move with the list; the entry and
  // the container do not).
  int page = 0;
  std::string name;
  std::string tag;
  // The document session and the cache generation it was made for.
  unsigned session = 0;
  std::uint64_t generation = 0;
  // The turn state the picture is brought to.
  std::uint8_t wanted_rotation = 0;
  LocatedPage located;
  PageFinishing finishing;
  // The shrunk copy to make of the finished picture, when the next turn is
  // to show it. Set before the job starts; the interface thread may plan
  // it again (the layout of the next turn changed) until the worker takes
  // it, after which it is read only.
  PageCopyPlan copy_plan;
  // Whether the plan was replaced (false: the worker took it already).
  bool ReplanCopy(const PageCopyPlan& plan) {
    const std::lock_guard<std::mutex> lock(plan_mutex);
    if (plan_taken) return false;
    copy_plan = plan;
    return true;
  }
  PageCopyPlan TakeCopyPlan() {
    const std::lock_guard<std::mutex> lock(plan_mutex);
    plan_taken = true;
    return copy_plan;
  }
  std::mutex plan_mutex;
  bool plan_taken = false;

  // Set by the worker before `done`.
  FinishedPage finished;
  std::uint8_t reached_rotation = 0;
  // The copy of `copy_plan`, when the picture came out of the planned size.
  QImage copy;
  // The page's file was not found on the worker, or the decoding or
  // turning raised an error: the page is loaded again on the interface
  // thread, where the error is handled as it always was.
  bool failed = false;

  // Read on the interface thread once `done` is true (acquire).
  std::atomic<bool> done{false};
  // Set on the interface thread: the worker skips a job not yet begun.
  std::atomic<bool> cancelled{false};
  // Started for the page just past the preload window, ahead of a reader
  // paging onward: once finished it is kept until the window reaches it.
  bool past_window = false;
};

class PreparedPages {
 public:
  // `arrived` runs on the interface thread (through the application's
  // event loop) each time a job ends; not after this object is gone.
  explicit PreparedPages(std::function<void()> arrived);
  // Cancels the jobs not begun; running ones end on their own, and no
  // arrival call runs for them.
  ~PreparedPages();
  PreparedPages(const PreparedPages&) = delete;
  PreparedPages& operator=(const PreparedPages&) = delete;

  // Starts preparing `job` (its `spare` picture decoded into when it fits);
  // `urgent` jobs (a page the reader waits for) go before queued ones. The
  // job runs in the turn of the mount it reads (page_mount_turns.h).
  std::shared_ptr<PageJob> Start(std::shared_ptr<PageJob> job, QImage spare, bool urgent);

  // Makes, on a worker, a picture of `size` and `format` whose memory is
  // already mapped (NewMappedPagePicture), and hands it to `made` on the
  // interface thread; not after this object is gone.
  void MakeMappedPicture(QSize size, QImage::Format format, std::function<void(QImage)> made);

  // The jobs in the order they started, finished or not.
  std::deque<std::shared_ptr<PageJob>>& Jobs() { return jobs_; }
  // Cancels and forgets every job; those not begun end without waiting
  // for their mount's turn.
  void DropAll();

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  std::deque<std::shared_ptr<PageJob>> jobs_;
};

// The worker's part of a job: FindPageOnWorker when the file was left to
// it, FinishPage and the turn to the wanted state.
void PreparePageJob(PageJob& job, QImage spare);

}  // namespace folivant
