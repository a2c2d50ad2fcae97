#include "mainwindow/page_wait.h"

#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <utility>

#include "platform/answering/answer_wait.h"
#include "platform/busy_pointer.h"

namespace folivant {

namespace {

// How soon the keys held are looked at again while a page change runs.
constexpr int kGiveBackRetryMs = 10;

}  // namespace

PageWait::PageWait(QWidget* window, std::function<bool()> busy)
    : window_(window),
      busy_(std::move(busy)),
      keys_(std::make_unique<HeldKeys>(window, [this] { ++escapes_; })) {}

PageWait::~PageWait() { *alive_ = false; }

bool PageWait::Wait(const std::function<bool()>& ready) {
  if (ready()) return true;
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
  GiveKeysBackSoon();
  // A page that came with the Escape is shown.
  return ready() || !given_up();
}

void PageWait::GiveKeysBackSoon() {
  if (!keys_->Holding() || depth_ > 0) return;
  QMetaObject::invokeMethod(&receiver_, [this] { GiveKeysBack(); }, Qt::QueuedConnection);
}

void PageWait::GiveKeysBack() {
  const std::weak_ptr<bool> alive = alive_;
  // A key given back may start a page change that waits again: the keys
  // after it stay held until that one has ended. The change whose wait
  // held them is still ending when this first runs.
  while (depth_ == 0 && keys_->Holding()) {
    if (busy_ && busy_()) {
      QTimer::singleShot(kGiveBackRetryMs, &receiver_, [this] { GiveKeysBack(); });
      return;
    }
    if (!keys_->GiveNext()) return;
    const std::shared_ptr<bool> live = alive.lock();
    if (!live || !*live) return;
  }
}

}  // namespace folivant
