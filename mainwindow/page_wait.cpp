#include "mainwindow/page_wait.h"

#include <QWidget>
#include <chrono>
#include <utility>

#include "platform/answering/answer_wait.h"
#include "platform/busy_pointer.h"

namespace folivant {

PageWait::PageWait(QWidget* window, std::function<bool()> busy)
    : window_(window),
      keys_(std::make_unique<platform::WaitKeys>(window, [this] { ++escapes_; }, platform::EscapeFrom::kItsWindow,
                                                 platform::OtherInput::kHeld, std::move(busy))) {}

PageWait::~PageWait() { *alive_ = false; }

bool PageWait::Wait(const std::function<bool()>& ready) {
  if (ready()) return true;
  if (closing_) {
    platform::WaitWay way = platform::kWindowPaintingOnly;
    way.within = std::chrono::milliseconds(kClosingWaitMs);
    platform::WaitOnInterface(ready, way);
    return ready();
  }
  const std::shared_ptr<bool> alive = alive_;
  const std::uint64_t escapes = escapes_;
  const auto given_up = [&] { return escapes_ != escapes; };
  ++waits_;
  const auto over = [&] { return !*alive || ready() || given_up(); };
  platform::WaitWay quiet = platform::kWindowPaintingOnly;
  quiet.within = std::chrono::milliseconds(kQuietWaitMs);
  platform::WaitOnInterface(over, quiet);
  if (!*alive) return false;
  if (!ready() && !given_up()) {
    const platform::BusyPointer busy(window_.data());
    if (depth_++ == 0) keys_->Waiting(true);
    // The window's events run; a page whose job ended shows within 2 ms
    // even when no event comes.
    platform::WaitWay loud = platform::kWindowPaintingOnly;
    loud.window = window_.data();
    loud.input = true;
    platform::WaitOnInterface(over, loud);
    if (!*alive) return false;
    if (--depth_ == 0) keys_->Waiting(false);
  }
  --waits_;
  // The keys held are given back once no page change runs (one would
  // refuse a turn); the change whose wait held them is still ending when
  // the give-back first looks.
  keys_->GiveBackSoon();
  // A page that came with the Escape is shown.
  return ready() || !given_up();
}

}  // namespace folivant
