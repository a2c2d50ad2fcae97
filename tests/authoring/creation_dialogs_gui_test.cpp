// The password and description windows of the creation chain: their
// answers in the choices, their keys, the Caps Lock hint, the mismatch box
// and the slide-show editor hand-off.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/config_lines.h"
#include "authoring/frm_file_info.h"
#include "authoring/frm_password.h"
#include "platform/keyboard_state.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;

// Each test builds its own window over the fixture's `choices`, and the window writes its answer
// back there, so the checks read the fixture and not a result of the window.
class PasswordWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The captions compared in the tests are the English ones, so the language is fixed before a
    // window is built and reads them.
    LanguageCatalogue().SetLanguageSelected(0);
    // Both values are markers. A test that still finds -1 or "earlier" afterwards knows that the
    // window did not store that answer.
    choices.NewContainerProtection = -1;
    choices.NewContainerPassword = "earlier";
  }
  // The forced Caps Lock state lives outside the fixture. It is dropped after each test, so a
  // later window does not start with it.
  void TearDown() override { platform::SetCapsLockStateForTesting(std::nullopt); }

  // Shows the window, runs `act` once it is up, and returns whether it is
  // still open afterwards.
  bool Run(frmPassword& window, const std::function<void()>& act) {
    // show() returns at once, unlike a modal exec(), so the test itself drives the window. A false
    // result means that the action closed it.
    window.show();
    // Keyboard focus belongs to the active window. Activating it and processing the events first
    // lets `act` rely on focus changes and key clicks.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    act();
    // Events posted by the action are delivered before the visibility is read.
    QApplication::processEvents();
    return window.isVisible();
  }

  // It belongs to the fixture, so it outlives the windows, which are locals of the test bodies.
  NewContainerChoices choices;
};

TEST_F(PasswordWindowTest, StartsWithoutPasswordAndEnterAcceptsIt) {
  frmPassword window(choices);
  EXPECT_EQ(window.objectName(), "frmPassword");
  EXPECT_TRUE(window.optionNoProteger->isChecked());
  EXPECT_FALSE(window.txtPassword->isEnabled());
  EXPECT_FALSE(window.txtPassword2->isEnabled());
  EXPECT_EQ(window.txtPassword->maxLength(), 25);
  EXPECT_EQ(window.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window.OptionProteger->text().toStdString(), "Protect it with a password");
  EXPECT_EQ(window.Label2->text().toStdString(), "Re-enter password:");
  // The key goes to the radio button, not to OK: Enter on the default choice is enough to accept
  // the window.
  EXPECT_FALSE(Run(window, [&] { QTest::keyClick(window.optionNoProteger, Qt::Key_Return); }));
  EXPECT_EQ(choices.NewContainerProtection, kProtectionNone);
  EXPECT_EQ(choices.NewContainerPassword, "earlier") << "the password is left alone without protection";
}

// The second row is the edge case: protection is chosen but both boxes stay empty. The two equal
// empty texts count as no protection, and the earlier password is kept.
TEST_F(PasswordWindowTest, AnswersOfTheProtectChoice) {
  struct Case {
    const char* first;
    const char* second;
    int protection;
    const char* password;
  } cases[] = {
      {"Secret", "Secret", kProtectionPassword, "Secret"},
      {"", "", kProtectionNone, "earlier"},
  };
  for (const Case& c : cases) {
    // `choices` is shared by the rows. Without this reset the second row would find "Secret" from
    // the first and not "earlier".
    choices.NewContainerPassword = "earlier";
    frmPassword window(choices);
    EXPECT_FALSE(Run(window, [&] {
      QTest::mouseClick(window.OptionProteger, Qt::LeftButton);
      EXPECT_TRUE(window.txtPassword->isEnabled());
      // Choosing protection both unlocks the boxes and moves the focus to the first, so the user
      // can type at once.
      EXPECT_EQ(window.focusWidget(), window.txtPassword);
      QTest::keyClicks(window.txtPassword, c.first);
      QTest::keyClicks(window.txtPassword2, c.second);
      QTest::mouseClick(window.cmdAceptar, Qt::LeftButton);
    })) << c.first;
    EXPECT_EQ(choices.NewContainerProtection, c.protection) << c.first;
    EXPECT_EQ(choices.NewContainerPassword, c.password) << c.first;
  }
}

TEST_F(PasswordWindowTest, PasswordsThatDifferInCaseAreRefusedAndKept) {
  // It must exist before OK is clicked: it answers the box in place of a user and records its
  // text, title and buttons for the checks below.
  ScopedMessageBoxAnswerer boxes;
  frmPassword window(choices);
  // Here true is the wanted result: a mismatch leaves the window open so the passwords can be
  // corrected.
  EXPECT_TRUE(Run(window, [&] {
    window.OptionProteger->click();
    window.txtPassword->setText("secret");
    window.txtPassword2->setText("Secret");
    window.cmdAceptar->click();
  }));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Passwords typed do not match");
  EXPECT_EQ(boxes.shown()[0].title, "Error");
  EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::Ok);
  EXPECT_EQ(window.txtPassword->text(), "secret");
  EXPECT_EQ(window.txtPassword2->text(), "Secret");
  // The marker from SetUp is still there, so the two texts are compared before anything is stored.
  EXPECT_EQ(choices.NewContainerProtection, -1);
}

TEST_F(PasswordWindowTest, EnterAcceptsFromTheSecondBoxOnlyAndEscCancels) {
  frmPassword window(choices);
  EXPECT_FALSE(Run(window, [&] {
    window.OptionProteger->click();
    QTest::keyClicks(window.txtPassword, "pw");
    // At this point the second box is still empty. Enter must neither close the window nor report
    // a mismatch.
    QTest::keyClick(window.txtPassword, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible()) << "Enter in the first box does nothing";
    window.txtPassword2->setFocus();
    QTest::keyClicks(window.txtPassword2, "pw");
    QTest::keyClick(window.txtPassword2, Qt::Key_Return);
  }));
  EXPECT_EQ(choices.NewContainerProtection, kProtectionPassword);
  EXPECT_EQ(choices.NewContainerPassword, "pw");

  // The second window runs over the same choices, which now hold kProtectionPassword. Escape has
  // to overwrite that with the cancelled value, not just close the window.
  frmPassword again(choices);
  EXPECT_FALSE(Run(again, [&] { QTest::keyClick(again.optionNoProteger, Qt::Key_Escape); }));
  EXPECT_EQ(choices.NewContainerProtection, kProtectionCancelled);
}

TEST_F(PasswordWindowTest, CapsLockHintFollowsTheKeyWhileProtecting) {
  // The state is forced before the window exists, so the hint's absence below comes from
  // protection being off and not from the key.
  platform::SetCapsLockStateForTesting(true);
  frmPassword window(choices);
  // A child widget counts as visible only when its window is shown, so without this call the later
  // visibility checks could not succeed.
  window.show();
  EXPECT_FALSE(window.lblBloqMay->isVisible());
  window.OptionProteger->click();
  EXPECT_TRUE(window.lblBloqMay->isVisible()) << "the tick runs at once";
  EXPECT_EQ(window.lblBloqMay->text().toStdString(), "(Caps Lock activated)");
  EXPECT_TRUE(window.tmrDetectaBloqMay->isActive());
  EXPECT_EQ(window.tmrDetectaBloqMay->interval(), 500);
  platform::SetCapsLockStateForTesting(false);
  // The tick handler is called directly, which spares the test the 500 ms wait. Changing the
  // forced state does not itself notify the window.
  window.tmrDetectaBloqMay_Timer();
  EXPECT_FALSE(window.lblBloqMay->isVisible());
  // The hint is brought back first, so that the click on the other choice has something to hide.
  platform::SetCapsLockStateForTesting(true);
  window.tmrDetectaBloqMay_Timer();
  window.optionNoProteger->click();
  EXPECT_FALSE(window.lblBloqMay->isVisible());
  EXPECT_FALSE(window.tmrDetectaBloqMay->isActive());
  EXPECT_FALSE(window.txtPassword2->isEnabled());
}

// The fixture owns the objects that the window reads its start values from and writes to on OK.
// The slide-show editor is replaced by a callback that records how it was run.
class DescriptionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    store.ConfigLines[CfgNoBanner] = "0";
    // These times and the loop flag stand for the editor's result. They should reach `choices` and
    // `globals` only after an OK that the editor did not cancel.
    edit.EditedPageTimes[1] = 4;
    edit.EditedPageTimes[2] = 7.5;
    edit.EditedLoopPages = true;
  }

  FileInfoDialogParts Parts() {
    FileInfoDialogParts parts{&choices, &store, &globals, &edit, nullptr};
    // The callback reads `editor_answer` when it runs, not when the window is built, so a test can
    // change the answer while the window is open.
    parts.editor = [this](QWidget& owner) {
      ++editor_runs;
      editor_owner = &owner;
      // The flag is copied during the call because the window clears it again once the editor
      // returns.
      editing_seen = edit.EditingSlideshow;
      return editor_answer;
    };
    return parts;
  }

  NewContainerChoices choices;
  ConfigStore store;
  ConfigGlobals globals;
  SlideshowEditGlobals edit;
  int editor_runs = 0;
  QWidget* editor_owner = nullptr;
  bool editing_seen = false;
  bool editor_answer = true;
};

TEST_F(DescriptionWindowTest, InheritedDescriptionOpensTheBoxes) {
  choices.NewContainerType = "Manga";
  choices.NewContainerInfoInherited = true;
  frmFileInfo window(Parts());
  EXPECT_TRUE(window.Check1->isChecked());
  EXPECT_FALSE(window.Text1Fields[2]->isReadOnly());
  EXPECT_EQ(window.Text1Fields[2]->text(), "Manga");
  // The array index and the object name differ by one: field 2 is "Text1(3)", because number 0
  // belongs to the comment box.
  EXPECT_EQ(window.Text1Fields[2]->objectName(), "Text1(3)");
  EXPECT_EQ(window.Text1Comment->objectName(), "Text1(0)");
  EXPECT_EQ(window.Text1Fields[0]->maxLength(), 35);
  EXPECT_EQ(window.chkBanner->text().toStdString(),
            "Do not add Folivant banner when this file is opened by other applications");

  window.show();
  window.Text1Fields[0]->setFocus();
  QTest::keyClicks(window.Text1Fields[0], "Ann");
  QTest::keyClick(window.Text1Fields[0], Qt::Key_Return);
  EXPECT_TRUE(window.isVisible()) << "with the description open Enter stays in the boxes";
  window.Text1Comment->setFocus();
  QTest::keyClicks(window.Text1Comment, "one");
  // In the comment box Enter is text and not a command: "one", Enter, "two" is stored as
  // "one\ntwo".
  QTest::keyClick(window.Text1Comment, Qt::Key_Return);
  QTest::keyClicks(window.Text1Comment, "two");
  window.chkBanner->click();
  window.cmdAceptar->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(choices.NewContainerAuthor, "Ann");
  EXPECT_EQ(choices.NewContainerType, "Manga");
  EXPECT_EQ(choices.NewContainerComment, "one\ntwo");
  // The tick means no banner, so the stored line becomes "1" while NewContainerAddBanner, its
  // opposite, becomes false.
  EXPECT_EQ(store.ConfigLines[CfgNoBanner], "1");
  EXPECT_TRUE(store.ConfigLineChanged[CfgNoBanner]);
  EXPECT_TRUE(store.ConfigDirty);
  EXPECT_FALSE(choices.NewContainerAddBanner);
  EXPECT_FALSE(choices.ContainerInfoCancelled);
  EXPECT_EQ(editor_runs, 0);
}

TEST_F(DescriptionWindowTest, ClosedBoxesWriteEmptyValuesAndEnterIsOk) {
  // OK with the description closed must overwrite this with an empty text, or the next container
  // would carry the author of the last one.
  choices.NewContainerAuthor = "left from the last creation";
  choices.NewContainerInfoInherited = false;
  store.ConfigLines[CfgNoBanner] = "1";
  frmFileInfo window(Parts());
  EXPECT_FALSE(window.Check1->isChecked());
  EXPECT_TRUE(window.Text1Fields[0]->isReadOnly());
  EXPECT_TRUE(window.chkBanner->isChecked());
  const QPalette look = window.Text1Fields[0]->palette();
  EXPECT_EQ(look.color(QPalette::Text), look.color(QPalette::Base)) << "the left-over text cannot be seen";
  window.show();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  window.Text1Fields[0]->setFocus();
  EXPECT_EQ(window.focusWidget(), window.cmdAceptar) << "a locked box passes the focus to OK";
  QTest::keyClick(window.cmdAceptar, Qt::Key_Return);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(choices.NewContainerAuthor, "");
  EXPECT_EQ(store.ConfigLines[CfgNoBanner], "1");
  EXPECT_FALSE(choices.NewContainerAddBanner);
}

TEST_F(DescriptionWindowTest, CancelledEditorKeepsTheWindowOpenAndStoresNothing) {
  globals.NewContainerWithSlideshow = true;
  editor_answer = false;
  frmFileInfo window(Parts());
  EXPECT_TRUE(window.chkPresentation->isChecked());
  window.show();
  window.chkBanner->click();
  window.cmdAceptar->click();
  // OK runs the editor before it stores anything. That order is what allows a cancelled editor to
  // leave the banner line at "0" although its box is ticked.
  EXPECT_EQ(editor_runs, 1);
  EXPECT_EQ(editor_owner, &window);
  EXPECT_TRUE(editing_seen);
  EXPECT_FALSE(edit.EditingSlideshow);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(store.ConfigLines[CfgNoBanner], "0");
  EXPECT_FALSE(store.ConfigDirty);
  EXPECT_EQ(choices.EditedPageTimes[1], 0);

  // The same window is accepted a second time, which shows that the cancelled attempt left it
  // usable.
  editor_answer = true;
  window.cmdAceptar->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(choices.EditedPageTimes[1], 4);
  EXPECT_EQ(choices.EditedPageTimes[2], 7.5);
  EXPECT_TRUE(globals.EditedLoopPages);
  EXPECT_TRUE(globals.NewContainerWithSlideshow);
}

TEST_F(DescriptionWindowTest, CancelChangesNothing) {
  choices.NewContainerComment = "kept";
  globals.NewContainerWithSlideshow = false;
  frmFileInfo window(Parts());
  window.show();
  // The click changes only the box on the window. Escape discards it, so the global stays false
  // and the editor is not run.
  window.chkPresentation->click();
  QTest::keyClick(window.chkPresentation, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(choices.ContainerInfoCancelled);
  EXPECT_EQ(choices.NewContainerComment, "kept");
  EXPECT_FALSE(globals.NewContainerWithSlideshow);
  EXPECT_FALSE(store.ConfigLineChanged[CfgNoBanner]);
  EXPECT_EQ(editor_runs, 0);
}

TEST_F(DescriptionWindowTest, CommentHoldsTenThousandCharacters) {
  choices.NewContainerInfoInherited = true;
  choices.NewContainerComment = "x";
  frmFileInfo window(Parts());
  // The text is set by code and not typed, so the limit cannot rest on key handling alone: of
  // 10003 characters the last three are cut.
  window.Text1Comment->setPlainText(QString(10003, QChar('a')));
  EXPECT_EQ(window.Text1Comment->toPlainText().size(), 10000);
}

}  // namespace
}  // namespace folivant
