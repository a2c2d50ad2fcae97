#include "app/close_on_signal.h"

#include <QApplication>
#include <QWidget>

#include "platform/message_box.h"

namespace folivant {

CloseOnSignal::CloseOnSignal(std::function<bool()> ready, std::function<void()> close)
    : ready_(std::move(ready)), close_(std::move(close)) {
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMs);
  QObject::connect(&retry_, &QTimer::timeout, [this] { Step(); });
}

void CloseOnSignal::Begin() {
  if (begun_) return;
  begun_ = true;
  platform::SetAskingNothing(true);
  Step();
}

bool CloseOnSignal::CloseWindowsUp() {
  bool nothing_up = true;
  // A menu runs a loop of its own, as a modal window does; the topmost
  // goes first. A window that refuses its close stays for the next try.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    nothing_up = false;
    popup->close();
    if (QApplication::activePopupWidget() == popup) break;
  }
  while (QWidget* modal = QApplication::activeModalWidget()) {
    nothing_up = false;
    modal->close();
    if (QApplication::activeModalWidget() == modal) break;
  }
  return nothing_up;
}

void CloseOnSignal::Step() {
  ++steps_;
  const bool nothing_up = CloseWindowsUp();
  // A window closed now still has its loop on the stack, and the code that
  // showed it has yet to see its answer: the main window closes on a later
  // step. Once it has closed, whatever modal window its close still puts
  // up (in a loop of its own, which runs this timer) goes the same way,
  // until the event loop ends.
  if (closed_ || !nothing_up || (ready_ && !ready_())) {
    retry_.start();
    return;
  }
  closed_ = true;
  retry_.start();
  if (close_) close_();
}

}  // namespace folivant
