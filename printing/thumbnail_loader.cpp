#include "printing/thumbnail_loader.h"

#include <utility>

#include "platform/answering/live_receiver.h"

namespace folivant {

// What the loader and its thread share. The thread holds it too, so that a
// thread left waiting on a file system that does not answer still finds it
// after the loader (and the window it reports to) went.
struct ThumbnailLoader::Core {
  explicit Core(QObject* to) : receiver(to) {}

  // Cut once the loader went: nothing is posted any more.
  platform::LiveReceiver receiver;
  PageDone page_done;
  Ended ended;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::optional<Request> waiting;
  bool running = false;
  // The running request was reported ended by Abandon: what it still
  // makes is dropped, and its end is not reported again.
  bool abandoned = false;
  unsigned running_generation = 0;
  bool stop = false;
  bool quit = false;

  // Queued to the receiver's thread; called with `mutex` held, so that
  // what is posted keeps the order of the loader's steps.
  void Post(std::function<void()> call) { receiver.Post(std::move(call)); }
  void PostEnded(unsigned generation) {
    Post([ended_call = ended, generation] { ended_call(generation); });
  }
  bool Superseded() {
    std::lock_guard lock(mutex);
    return stop || quit || abandoned || waiting.has_value();
  }
  void Run();
};

ThumbnailLoader::ThumbnailLoader(QObject& receiver, PageDone page_done, Ended ended)
    : core_(std::make_shared<Core>(&receiver)) {
  core_->page_done = std::move(page_done);
  core_->ended = std::move(ended);
}

ThumbnailLoader::~ThumbnailLoader() {
  bool running = false;
  {
    std::lock_guard lock(core_->mutex);
    core_->receiver.Cut();
    core_->quit = true;
    core_->stop = true;
    core_->waiting.reset();
    running = core_->running;
  }
  core_->wake.notify_all();
  if (!thread_.joinable()) return;
  // A page being made may wait on a mount that does not answer: the thread
  // is left to end by itself after that page, holding what it uses.
  if (running) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void ThumbnailLoader::Start(unsigned generation, std::vector<int> pages, Work work) {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->waiting) core_->PostEnded(core_->waiting->generation);
    core_->waiting = Request{generation, std::move(pages), std::move(work)};
    core_->stop = false;
    if (!thread_.joinable()) thread_ = std::thread([core = core_] { core->Run(); });
  }
  core_->wake.notify_all();
}

void ThumbnailLoader::Stop() {
  std::unique_lock lock(core_->mutex);
  if (core_->waiting) {
    core_->PostEnded(core_->waiting->generation);
    core_->waiting.reset();
  }
  core_->stop = true;
  core_->idle.wait(lock, [this] { return !core_->running; });
}

void ThumbnailLoader::Abandon() {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->waiting) {
      core_->PostEnded(core_->waiting->generation);
      core_->waiting.reset();
    }
    core_->stop = true;
    if (core_->running && !core_->abandoned) {
      core_->abandoned = true;
      core_->PostEnded(core_->running_generation);
    }
  }
  core_->wake.notify_all();
}

void ThumbnailLoader::Core::Run() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [this] { return quit || waiting.has_value(); });
      if (quit) return;
      request = std::move(*waiting);
      waiting.reset();
      running = true;
      abandoned = false;
      running_generation = request.generation;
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
      std::lock_guard lock(mutex);
      if (!abandoned) Post([done = page_done, result = std::move(result)] { done(result); });
    }
    {
      std::lock_guard lock(mutex);
      if (!abandoned) PostEnded(request.generation);
      running = false;
      abandoned = false;
    }
    idle.notify_all();
  }
}

}  // namespace folivant
