#include "mainwindow/page_wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "imaging/background_work.h"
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
