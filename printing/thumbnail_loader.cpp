#include "printing/thumbnail_loader.h"

#include <QMetaObject>

#include <utility>

namespace folivant {

ThumbnailLoader::ThumbnailLoader(QObject& receiver, PageDone page_done, Ended ended)
    : receiver_(&receiver), page_done_(std::move(page_done)), ended_(std::move(ended)) {}

ThumbnailLoader::~ThumbnailLoader() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    stop_ = true;
    waiting_.reset();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ThumbnailLoader::Post(std::function<void()> call) {
  // Queued to the receiver's thread; dropped by Qt when the receiver goes
  // before the call is delivered.
  QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
}

void ThumbnailLoader::Start(unsigned generation, std::vector<int> pages, Work work) {
  {
    std::lock_guard lock(mutex_);
    if (waiting_) {
      const unsigned dropped = waiting_->generation;
      Post([ended = ended_, dropped] { ended(dropped); });
    }
    waiting_ = Request{generation, std::move(pages), std::move(work)};
    stop_ = false;
    if (!thread_.joinable()) thread_ = std::thread(&ThumbnailLoader::Run, this);
  }
  wake_.notify_all();
}

void ThumbnailLoader::Stop() {
  std::unique_lock lock(mutex_);
  if (waiting_) {
    const unsigned dropped = waiting_->generation;
    Post([ended = ended_, dropped] { ended(dropped); });
    waiting_.reset();
  }
  stop_ = true;
  idle_.wait(lock, [this] { return !running_; });
}

bool ThumbnailLoader::Superseded() {
  std::lock_guard lock(mutex_);
  return stop_ || quit_ || waiting_.has_value();
}

void ThumbnailLoader::Run() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || waiting_.has_value(); });
      if (quit_) return;
      request = std::move(*waiting_);
      waiting_.reset();
      running_ = true;
    }
    for (const int page : request.pages) {
      if (Superseded()) break;
      ThumbnailResult result;
      try {
        result = request.work(page);
      } catch (...) {
        // A failure ends the request; it still counts as ended.
        break;
      }
      result.generation = request.generation;
      result.page = page;
      Post([done = page_done_, result = std::move(result)] { done(result); });
    }
    Post([ended = ended_, generation = request.generation] { ended(generation); });
    {
      std::lock_guard lock(mutex_);
      running_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace folivant
