#pragma once
// A test's steps taken in order from the event loop, at whatever depth it
// runs: each waits for its condition (polled every 5 ms), then acts. The
// act is posted, so that one that opens a modal dialog, or waits in a loop
// of its own, leaves the polling going. For code that waits in nested event
// loops (a dialog's exec, a wait for an answer off the interface thread),
// where the test's own code after the call would run only once all is over.
//
// A step that does not come within 20 s fails the test, and every dialog
// still up is rejected so that the code under test returns.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace folivant::testing {

class LoopSteps {
 public:
  LoopSteps() {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
  }

  LoopSteps& Then(std::string what, std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    return *this;
  }

  // Runs `start` with the steps taken meanwhile, and waits for those left
  // once it has returned.
  void Run(const std::function<void()>& start) {
    next_ = 0;
    timed_out_ = false;
    step_since_ = std::chrono::steady_clock::now();
    poll_.start();
    start();
    const bool ended = QTest::qWaitFor([this] { return Taken() || timed_out_; }, 25000);
    // The last act may still be queued.
    const bool acted = QTest::qWaitFor([this] { return acting_ == 0; }, 5000);
    poll_.stop();
    if (!ended || !Taken()) ADD_FAILURE() << "step never came: " << steps_[next_].what;
    EXPECT_TRUE(acted) << "the last act never ran";
  }

  bool Taken() const { return next_ == steps_.size(); }

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  void Poll() {
    if (Taken() || timed_out_) return;
    if (std::chrono::steady_clock::now() - step_since_ > std::chrono::seconds(20)) {
      timed_out_ = true;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) dialog->reject();
      }
      return;
    }
    if (!steps_[next_].ready()) return;
    std::function<void()> act = steps_[next_].act;
    ++next_;
    step_since_ = std::chrono::steady_clock::now();
    ++acting_;
    QTimer::singleShot(0, &poll_, [this, act = std::move(act)] {
      --acting_;  // before it acts: an act may wait in a loop of its own
      if (act) act();
    });
  }

  QTimer poll_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int acting_ = 0;
  bool timed_out_ = false;
  std::chrono::steady_clock::time_point step_since_;
};

}  // namespace folivant::testing
