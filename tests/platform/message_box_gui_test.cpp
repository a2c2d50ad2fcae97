#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace folivant::platform {
namespace {

TEST(MessageBox, AnswererRecordsAndAnswersInOrder) {
  std::vector<bool> frames;
  SetMessageBoxFrameHook([&](bool before) { frames.push_back(before); });
  {
    ScopedMessageBoxAnswerer answers({MsgResult::No, MsgResult::Yes});
    EXPECT_EQ(ShowMessageBox("Title", "Sure?", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(ShowMessageBox("T2", "Again?", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
    EXPECT_EQ(ShowMessageBox("T3", "Repeat", MsgIcon::Critical), MsgResult::Yes);
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].title, "Title");
    EXPECT_EQ(answers.shown()[0].text, "Sure?");
    EXPECT_EQ(answers.shown()[2].icon, MsgIcon::Critical);
  }
  SetMessageBoxFrameHook(nullptr);
  EXPECT_EQ(frames, (std::vector<bool>{true, false, true, false, true, false}));
}

// Without an answerer a real box is shown; a key press on it decides.
TEST(MessageBox, RealBoxReturnsTheButtonPressed) {
  const struct {
    MsgButtons buttons;
    int key;
    MsgResult expected;
  } cases[] = {
      {MsgButtons::YesNo, Qt::Key_Return, MsgResult::Yes},
      {MsgButtons::YesNo, Qt::Key_Escape, MsgResult::No},
      {MsgButtons::OkCancel, Qt::Key_Escape, MsgResult::Cancel},
      {MsgButtons::Ok, Qt::Key_Return, MsgResult::Ok},
  };
  for (const auto& c : cases) {
    QTimer::singleShot(50, [key = c.key] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    EXPECT_EQ(ShowMessageBox("T", "text", MsgIcon::Information, c.buttons), c.expected);
  }
}

}  // namespace
}  // namespace folivant::platform
