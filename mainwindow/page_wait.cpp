#include "mainwindow/page_wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "imaging/background_work.h"
#include "platform/busy_pointer.h"

namespace folivant {

PageWait::PageWait(QWidget* window, std::function<bool()> busy)
    : window_(window),
      busy_(std::move(busy)),
      keys_(std::make_unique<platform::WaitKeys>(window, [this] { ++escapes_; }, platform::EscapeFrom::kItsWindow,
                                                 platform::OtherInput::kHeld)) {}

PageWait::~PageWait() { *alive_ = false; }

bool PageWait::Wait(const std::function<bool()>& ready) {
  if (ready()) return true;
  const std::shared_ptr<bool> alive = alive_;
  const std::uint64_t escapes = escapes_;
  const auto given_up = [&] { return escapes_ != escapes; };
  ++waits_;
  {
    const QDeadlineTimer quiet(kQuietWaitMs);
    WaitWithWindowPainting([&] { return !*alive || ready() || given_up() || quiet.hasExpired(); });
  }
  if (!*alive) return false;
  if (!ready() && !given_up()) {
    const platform::BusyPointer busy(window_.data());
    if (depth_++ == 0) keys_->Waiting(true);
    QEventLoop loop;
    // A page whose job ended shows within 2 ms even when no event comes.
    QTimer wake;
    wake.setInterval(2);
    QObject::connect(&wake, &QTimer::timeout, &loop, [] {});
    wake.start();
    while (*alive && window_ && !given_up() && !ready())
      loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!*alive) return false;
    if (--depth_ == 0) keys_->Waiting(false);
  }
  --waits_;
  // The keys held are given back once no page change runs (one would
  // refuse a turn); the change whose wait held them is still ending when
  // the give-back first looks.
  keys_->GiveBackSoon(busy_);
  // A page that came with the Escape is shown.
  return ready() || !given_up();
}

}  // namespace folivant
