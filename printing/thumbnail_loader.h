#pragma once
// Makes the thumbnails of a screen on a thread of its own, so that the
// window stays responsive while pages are extracted and decoded.
//
// Each request (a redraw) carries its generation and its pages in cell
// order. A newer request, or Stop, makes the running one end at its next
// page; every request started or dropped is reported as ended exactly once,
// so the caller's count of finished redraws always catches up with the
// count of started ones. Results and ends are delivered on the thread of
// the receiver given at construction, through its event loop, in the order
// they were made.
//
// The work function runs on the loader's thread: it must touch nothing the
// interface thread changes meanwhile. Stop() returns only once no page is
// being made, so the caller may then use what the work function uses on its
// own thread. Abandon() returns at once: a page being made may wait on a
// mount that does not answer, and the thread is left to end by itself,
// after the loader, its receiver and their owner perhaps. The work function
// must therefore own, or share the ownership of, everything it uses.
#include <QImage>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace folivant {

struct ThumbnailResult {
  unsigned generation = 0;
  int page = 0;
  // The page was found (its picture may be the placeholder of a file that
  // is no picture); false leaves its cell empty.
  bool found = false;
  // What the work function made of the page.
  QImage picture;
  // Free for the work function: where the picture goes, in its own units.
  int left = 0, top = 0, width = 0, height = 0;
};

class ThumbnailLoader {
 public:
  // Makes the result of one page; runs on the loader's thread.
  using Work = std::function<ThumbnailResult(int page)>;
  using PageDone = std::function<void(const ThumbnailResult&)>;
  using Ended = std::function<void(unsigned generation)>;

  // `receiver` is the object on whose thread results and ends arrive; it
  // must outlive the loader (the loader is its member). Calls still queued
  // when it goes are dropped with it.
  ThumbnailLoader(QObject& receiver, PageDone page_done, Ended ended);
  // Stops the running request and ends the thread; a thread still making
  // a page is not waited for (it ends after that page, and nothing it
  // makes is delivered).
  ~ThumbnailLoader();
  ThumbnailLoader(const ThumbnailLoader&) = delete;
  ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

  // Makes `pages` in order for redraw `generation`. A request still waiting
  // is dropped (reported ended at once), a running one stops at its next
  // page.
  void Start(unsigned generation, std::vector<int> pages, Work work);
  // Stops the running request at its next page, drops a waiting one, and
  // waits until no page is being made.
  void Stop();
  // Stops as Stop does without waiting: the running request is reported
  // ended now, and what it still makes is dropped. A request started next
  // begins once the page being made is over.
  void Abandon();

 private:
  struct Request {
    unsigned generation = 0;
    std::vector<int> pages;
    Work work;
  };
  struct Core;

  std::shared_ptr<Core> core_;
  std::thread thread_;
};

}  // namespace folivant
