// Answers the program's password windows (frmPasswordInput) in turn as a
// reader would: each is answered once it is the active modal window.
#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/frm_password_input.h"

namespace folivant::testing {

// A password is typed and OK clicked, nullopt clicks Cancel; windows beyond
// the answers are cancelled. `on_ask`, when given, runs as each window is
// answered (a test notes what had happened by then).
class PasswordAnswers {
 public:
  explicit PasswordAnswers(std::vector<std::optional<std::string>> answers, std::function<void()> on_ask = {})
      : answers_(std::move(answers)), on_ask_(std::move(on_ask)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<frmPasswordInput*>(QApplication::activeModalWidget());
      if (dialog == nullptr || QApplication::activeWindow() != dialog || dialog == last_) return;
      last_ = dialog;
      const std::size_t index = asked_++;
      if (on_ask_) on_ask_();
      if (index < answers_.size() && answers_[index]) {
        dialog->txtPassword->selectAll();
        QTest::keyClicks(dialog->txtPassword, QString::fromStdString(*answers_[index]));
        QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
      } else {
        QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
      }
    });
    timer_.start();
  }
  int asked() const { return static_cast<int>(asked_); }

 private:
  std::vector<std::optional<std::string>> answers_;
  std::function<void()> on_ask_;
  std::size_t asked_ = 0;
  QTimer timer_;
  QPointer<frmPasswordInput> last_;
};

}  // namespace folivant::testing
