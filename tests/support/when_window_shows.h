#pragma once
// Runs `act` once on the first visible top-level window of type W, polled
// from the event loop: for a window that a command shows and then keeps
// open (not modal), so that the test acts on it while the command's own
// code runs on.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace folivant::testing {

template <class W>
void WhenWindowShows(std::function<void(W&)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<W*>(widget);
      if (window == nullptr || !window->isVisible()) continue;
      poll->stop();
      poll->deleteLater();
      act(*window);
      return;
    }
  });
  poll->start();
}

}  // namespace folivant::testing
