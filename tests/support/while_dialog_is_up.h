#pragma once
// Runs `while_up` on the first modal dialog of type D (and of the object
// name `name`, when one is given) that comes up while `show` runs, then
// rejects that dialog unless `while_up` has already ended it. A dialog that
// answers later (the file dialogs ask what a path is off the interface
// thread, saying so in their "asking" property) is given its answer first.
// Polled, since
// how soon the dialog comes up depends on the machine; after 20 s any dialog
// of that type is closed so that `show` returns, and the test fails.
#include <QApplication>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace folivant::testing {

template <class D>
void WhileDialogIsUp(const std::function<void()>& show, const std::function<void(D&)>& while_up,
                     const char* name = nullptr) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(5);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (dialog == nullptr || (name != nullptr && dialog->objectName() != QString::fromUtf8(name))) {
      if (std::chrono::steady_clock::now() < give_up) return;
      poll.stop();
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<D*>(widget) != nullptr) widget->close();
      }
      return;
    }
    poll.stop();
    seen = true;
    while_up(*dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible() || !dialog->property("asking").toBool(); }, 20000))
        << "the dialog's answer did not come";
    // An answer that accepted or cancelled the dialog has ended it already;
    // rejecting it again would overwrite its result.
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  show();
  EXPECT_TRUE(seen) << "the dialog did not come up";
}

}  // namespace folivant::testing
