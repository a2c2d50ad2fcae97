// The close an ending signal starts, in this process with real modal
// windows: a box of the message-box layer over a dialog, each in its own
// loop, are closed first with their close's answers; the program's close
// runs once, after both loops have given their answers, and a modal window
// it puts up itself is closed too; from the signal on every box is answered
// at once, unshown. A window that refuses its close
// (a progress window at work) and a program not ready to close yet hold
// the close until they let it go.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/close_on_signal.h"
#include "platform/message_box.h"

namespace folivant {
namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

// A dialog that ignores its close while `refusing`, as a progress window
// does while its work runs.
class StubbornDialog : public QDialog {
 public:
  bool refusing = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (refusing) {
      event->ignore();
      return;
    }
    QDialog::closeEvent(event);
  }
};

class CloseOnSignalTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetAskingNothing(false); }

  // Runs `then` once the loops have started.
  static void Soon(const std::function<void()>& then) { QTimer::singleShot(50, then); }

  std::vector<std::string> log;
};

TEST_F(CloseOnSignalTest, ModalWindowsCloseFirstThenTheProgramAskingNothing) {
  // The program's close puts up a window of its own (a question of its
  // unload): that goes as well.
  int late_result = -1;
  CloseOnSignal close([] { return true; }, [&] {
    log.push_back("close");
    QDialog late;
    // Left up, it would hold the test: it gives up with its own result.
    QTimer::singleShot(5000, &late, [&late] { late.done(99); });
    late_result = late.exec();
    log.push_back("late dialog answered");
  });
  QDialog dialog;
  MsgResult box_answer = MsgResult::Yes;
  QTimer::singleShot(0, [&] {
    // The box over the dialog, shown through the layer; the signal comes
    // while both are up.
    Soon([&] {
      EXPECT_NE(qobject_cast<QDialog*>(QApplication::activeModalWidget()), &dialog) << "the box is not up";
      close.Begin();
    });
    box_answer = platform::ShowMessageBox("Title", "Go on?", MsgIcon::Question, MsgButtons::YesNo, &dialog);
    log.push_back("box answered");
  });
  const int dialog_result = dialog.exec();
  log.push_back("dialog answered");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.empty() && log.back() == "late dialog answered"; }, 5000));

  EXPECT_EQ(box_answer, MsgResult::No);
  EXPECT_EQ(dialog_result, QDialog::Rejected);
  EXPECT_EQ(late_result, QDialog::Rejected);
  EXPECT_EQ(log, (std::vector<std::string>{"box answered", "dialog answered", "close", "late dialog answered"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Nothing is asked any more: not even a test's answerer sees the box.
  platform::ScopedMessageBoxAnswerer answerer({MsgResult::Yes});
  EXPECT_EQ(platform::ShowMessageBox("Title", "Save?", MsgIcon::Question, MsgButtons::YesNoCancel),
            MsgResult::Cancel);
  EXPECT_EQ(platform::ShowMessageBox("Title", "Done."), MsgResult::Ok);
  EXPECT_TRUE(answerer.shown().empty());

  // A second signal's call starts nothing more, then or at the steps that
  // follow it (after its close the program's close still steps on, for
  // the windows its close may put up).
  const int steps = close.Steps();
  close.Begin();
  EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return close.Steps() >= steps + 3; }, 5000));
  EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 1);
}

TEST_F(CloseOnSignalTest, ARefusingWindowAndAStartNotEndedHoldTheClose) {
  bool ready = false;
  int asked_ready = 0;
  CloseOnSignal close(
      [&] {
        ++asked_ready;
        return ready;
      },
      [this] { log.push_back("close"); });
  StubbornDialog dialog;
  dialog.refusing = true;
  Soon([&] {
    close.Begin();
    // Asked again and again while it refuses.
    QTimer::singleShot(10 * CloseOnSignal::kRetryMs, [&] {
      EXPECT_TRUE(dialog.isVisible());
      dialog.refusing = false;
    });
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  // With nothing up any more, it asks whether the program is ready at
  // every step, and closes nothing while it is not.
  const int asked = asked_ready;
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked_ready >= asked + 5 || !log.empty(); }, 5000));
  EXPECT_TRUE(log.empty()) << "closed before the program was ready";
  ready = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return log.size() == 1; }, 5000));
}

}  // namespace
}  // namespace folivant
