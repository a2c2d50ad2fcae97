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
    if (window == nullptr || window == last_) return;
    const std::string name = window->objectName().toStdString();
    if (steps_.empty() || steps_.front().first != name) {
      unexpected.push_back(name);
      last_ = window;
      // Nothing would ever close it: rejecting it keeps the test from
      // hanging, and the test fails on `unexpected`.
      QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
      return;
    }
    if (!steps_.front().second(*window)) return;
    answered.push_back(name);
    last_ = window;
    steps_.pop_front();
  }

  QTimer timer_;
  // The window answered last; a deleted one no longer counts.
  QPointer<QWidget> last_;
  std::deque<std::pair<std::string, Step>> steps_;
};

}  // namespace folivant::testing
