#pragma once
// Answers the modal windows a command opens one after the other: each step
// names the window (its object name) and acts on it once it is the active
// modal window; a step that returns false is tried again at the next turn
// of the event loop (a progress window waiting for its run to end).
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace folivant::testing {

class ModalAnswers {
 public:
  using Step = std::function<bool(QWidget& window)>;

  ModalAnswers() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  // The next modal window must be `name`; `act` answers it.
  ModalAnswers& Then(std::string name, Step act) {
    steps_.emplace_back(std::move(name), std::move(act));
    return *this;
  }

  // The modal windows answered, in order, and those that came up when no
  // step expected them (left open: the test's guard closes them).
  std::vector<std::string> answered;
  std::vector<std::string> unexpected;
  bool AllAnswered() const { return steps_.empty(); }

 private:
  void Poll() {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || Handled(window)) return;
    const std::string name = window->objectName().toStdString();
    handled_.emplace_back(window);
    if (steps_.empty() || steps_.front().first != name) {
      unexpected.push_back(name);
      // Nothing would ever close it: rejecting it keeps the test from
      // hanging, and the test fails on `unexpected`.
      QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
      return;
    }
    // The step runs outside this timer's slot: a window it opens in turn
    // (a modal editor over a dialog) must find the timer free to answer it.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    QTimer::singleShot(0, window, [this, step = std::move(step), window]() mutable {
      if (step.second(*window)) {
        answered.push_back(step.first);
        return;
      }
      // Not ready: tried again at the next turn.
      steps_.push_front(std::move(step));
      std::erase_if(handled_, [window](const QPointer<QWidget>& seen) { return seen == window; });
    });
  }

  QTimer timer_;
  bool Handled(QWidget* window) const {
    for (const QPointer<QWidget>& seen : handled_) {
      if (seen == window) return true;
    }
    return false;
  }

  // The windows answered or being answered; deleted ones drop out.
  std::vector<QPointer<QWidget>> handled_;
  std::deque<std::pair<std::string, Step>> steps_;
};

}  // namespace folivant::testing
