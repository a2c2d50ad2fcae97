// frmPagNumber offscreen with real keys and clicks: the opening state, the
// box and the scroll bar in step, Enter on the typed number against a click
// on OK after the box's correction, the message for a page outside the
// document, Cancel, and the entry that runs it modally.
#include "settings/frm_go_to_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/settings/scroll_bar_clicks.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;

// Feeds typed keys and clicks to a real frmPagNumber and checks which pages reach the host. The
// fake host reports 300 pages with page 150 open and only notes each GoToPage call, so its current
// page stays put and every dialog opens from the same state. The central contrast is between
// Enter, which judges the text exactly as typed, and a click on OK, which first takes the focus
// from the box and so has the text corrected. Message boxes are caught by a
// ScopedMessageBoxAnswerer, which must exist before the key that may raise one.
class FakeHost : public GoToPageHost {
 public:
  int PageCount() const override { return count; }
  int CurrentPage() const override { return current; }
  void GoToPage(int page) override { visited.push_back(page); }
  int count = 300;
  int current = 150;
  std::vector<int> visited;
};

class GoToPageTest : public ::testing::Test {
 protected:
  // Fixes the language, because some tests compare catalogue texts and the literal "OK".
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(0); }

  // Waits for the window to become active, since the tests read the focus and send keys to the
  // focused widget. The returned pointer must be released before owner, which holds for a local in
  // a test body.
  std::unique_ptr<frmPagNumber> Open() {
    auto dialog = std::make_unique<frmPagNumber>(host, &owner);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  // Clears the box with a real Backspace and then types digit by digit, so the dialog sees each
  // text on the way. With an empty text no key follows and the box stays empty.
  static void Type(frmPagNumber& dialog, const QString& text) {
    dialog.txtPagina->setFocus();
    dialog.txtPagina->selectAll();
    QTest::keyClick(dialog.txtPagina, Qt::Key_Backspace);
    QTest::keyClicks(dialog.txtPagina, text);
  }

  QWidget owner;
  FakeHost host;
};

TEST_F(GoToPageTest, OpensOnTheCurrentPageWithTheTextSelected) {
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QString::fromStdString(LanguageCatalogue().GetString("FRM3_TITLE")));
  EXPECT_EQ(dialog->cmdAceptar->text(), "OK");
  EXPECT_EQ(dialog->HScrollPag->minimum(), 1);
  EXPECT_EQ(dialog->HScrollPag->maximum(), 300);
  EXPECT_EQ(dialog->HScrollPag->value(), 150);
  EXPECT_EQ(dialog->HScrollPag->pageStep(), 10);
  EXPECT_EQ(dialog->txtPagina->text(), "150");
  EXPECT_TRUE(dialog->BoxHasFocus());
  for (const char* name : {"txtPagina", "HScrollPag", "cmdAceptar", "cmdCancelar"}) {
    EXPECT_NE(dialog->findChild<QWidget*>(name), nullptr) << name;
  }
  // The first digit typed replaces the selected number.
  QTest::keyClicks(dialog->txtPagina, "7");
  EXPECT_EQ(dialog->txtPagina->text(), "7");
  // The box opened with "150" selected. Had the selection been lost, the digit would have been
  // added to the old number instead of replacing it.
  EXPECT_EQ(dialog->HScrollPag->value(), 7);
}

TEST_F(GoToPageTest, BoxAndScrollBarFollowEachOther) {
  auto dialog = Open();
  // The bar passes through 4 before it reaches 42; the emptied box in between does not move it.
  Type(*dialog, "42");
  EXPECT_EQ(dialog->HScrollPag->value(), 42);
  // Out of range or empty: the scroll bar stays where it is.
  for (const char* typed : {"0", "00", ""}) {
    Type(*dialog, typed);
    EXPECT_EQ(dialog->HScrollPag->value(), 42) << typed;
    EXPECT_EQ(dialog->txtPagina->text(), typed);
  }
  // Each digit moves it while the number is a page; one more digit that
  // leaves the document does not.
  Type(*dialog, "30");
  EXPECT_EQ(dialog->HScrollPag->value(), 30);
  // "301" is beyond the 300 pages, so the box keeps the text while the bar stays at 30, the last
  // valid number.
  QTest::keyClicks(dialog->txtPagina, "1");
  EXPECT_EQ(dialog->txtPagina->text(), "301");
  EXPECT_EQ(dialog->HScrollPag->value(), 30);
  // Steps of the scroll bar write into the box at once.
  Type(*dialog, "42");
  // A page step is 10 and a line step 1, so the box goes 42, 52, 53 and back to 43.
  testing::ClickScrollBarPart(*dialog->HScrollPag, QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(dialog->txtPagina->text(), "52");
  testing::ClickScrollBarPart(*dialog->HScrollPag, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(dialog->txtPagina->text(), "53");
  testing::ClickScrollBarPart(*dialog->HScrollPag, QStyle::SC_ScrollBarSubPage);
  EXPECT_EQ(dialog->txtPagina->text(), "43");
  dialog->HScrollPag->setSliderPosition(300);  // the thumb dragged to the end
  EXPECT_EQ(dialog->txtPagina->text(), "300");
}

TEST_F(GoToPageTest, EnterGoesToTheTypedPageOrSaysItIsNotValid) {
  struct Case {
    const char* typed;
    int page;  // 0: refused
  };
  // "300" and "301" stand on either side of the last page, "1" and "0" on either side of the
  // first. "0007" shows that leading zeros do not matter.
  const Case cases[] = {{"25", 25}, {"300", 300}, {"1", 1}, {"0", 0}, {"301", 0}, {"", 0}, {"0007", 7}};
  for (const Case& c : cases) {
    host.visited.clear();
    // Created anew for each case, so the count of boxes below starts from zero.
    ScopedMessageBoxAnswerer boxes;
    auto dialog = Open();
    Type(*dialog, c.typed);
    // The focus is still in the box, so the text is judged before any correction: "301" is refused
    // here, while a click on OK would turn it into 300.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (c.page != 0) {
      EXPECT_EQ(host.visited, std::vector<int>{c.page}) << c.typed;
      EXPECT_FALSE(dialog->isVisible()) << c.typed;
      EXPECT_TRUE(boxes.shown().empty()) << c.typed;
      continue;
    }
    EXPECT_TRUE(host.visited.empty()) << c.typed;
    EXPECT_TRUE(dialog->isVisible()) << c.typed;
    EXPECT_EQ(dialog->txtPagina->text(), c.typed) << "left as typed";
    // ASSERT rather than EXPECT, because the next lines index shown()[0].
    ASSERT_EQ(boxes.shown().size(), 1u) << c.typed;
    EXPECT_EQ(boxes.shown()[0].text, LanguageCatalogue().GetString("FRMMSGBOX_PAGENOTVALID"));
    EXPECT_EQ(boxes.shown()[0].title, LanguageCatalogue().GetString("ERROR"));
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
    // The reader corrects the number and tries again.
    Type(*dialog, "12");
    // Key_Enter is the keypad's key, Key_Return the main one; both must run OK. The visited list
    // holding just 12 shows that the refused text never reached the host.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(host.visited, std::vector<int>{12}) << c.typed;
    EXPECT_FALSE(dialog->isVisible());
  }
}

TEST_F(GoToPageTest, AClickOnOkGoesToTheCorrectedPage) {
  struct Case {
    const char* typed;
    int page;
  };
  // Leaving the box makes every text a valid page first.
  const Case cases[] = {{"301", 300}, {"9999", 300}, {"", 150}, {"0", 1}, {"88", 88}};
  // Lives outside the loop, so the check at the end covers all five cases: a corrected page never
  // brings up the message.
  ScopedMessageBoxAnswerer boxes;
  for (const Case& c : cases) {
    host.visited.clear();
    auto dialog = Open();
    Type(*dialog, c.typed);
    // Pressing the button moves the focus out of the box first. Too large a number becomes the
    // last page, "0" the first, and an empty box goes back to 150.
    QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(host.visited, std::vector<int>{c.page}) << c.typed;
    EXPECT_FALSE(dialog->isVisible());
  }
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GoToPageTest, LeavingTheBoxCorrectsItButKeepsTheScrollBar) {
  auto dialog = Open();
  Type(*dialog, "0");
  EXPECT_EQ(dialog->HScrollPag->value(), 150);
  QTest::keyClick(dialog->txtPagina, Qt::Key_Tab);
  EXPECT_FALSE(dialog->BoxHasFocus());
  EXPECT_EQ(dialog->txtPagina->text(), "1");
  // While "0" was being typed the bar stayed at 150. The correction to "1" is a valid page, so the
  // bar follows it.
  EXPECT_EQ(dialog->HScrollPag->value(), 1);
}

TEST_F(GoToPageTest, ADocumentOfOnePageTakesOnlyOne) {
  host.count = 1;
  host.current = 1;
  ScopedMessageBoxAnswerer boxes;
  auto dialog = Open();
  // With one page the range shrinks to a single value, 1 to 1, and "2" is already outside the
  // document.
  EXPECT_EQ(dialog->HScrollPag->minimum(), 1);
  EXPECT_EQ(dialog->HScrollPag->maximum(), 1);
  Type(*dialog, "2");
  QTest::keyClick(dialog->txtPagina, Qt::Key_Return);
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(host.visited.empty());
  Type(*dialog, "1");
  QTest::keyClick(dialog->txtPagina, Qt::Key_Return);
  EXPECT_EQ(host.visited, std::vector<int>{1});
}

TEST_F(GoToPageTest, CancelAndEscapeStayOnThePage) {
  for (const bool escape : {false, true}) {
    auto dialog = Open();
    Type(*dialog, "12");
    if (escape) {
      QTest::keyClick(dialog->txtPagina, Qt::Key_Escape);
    } else {
      // This click also takes the focus from the box, as a click on OK does, but no page may be
      // visited through it.
      QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
    }
    EXPECT_FALSE(dialog->isVisible()) << escape;
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
  }
  EXPECT_TRUE(host.visited.empty());
}

TEST_F(GoToPageTest, TheBoxTakesFourDigitsAndNothingElse) {
  auto dialog = Open();
  Type(*dialog, "1a2.3,-45");
  // The letter and the punctuation are dropped, leaving 1, 2, 3, 4 and 5; the fifth digit finds
  // the box full.
  EXPECT_EQ(dialog->txtPagina->text(), "1234");
}

TEST_F(GoToPageTest, TheEntryRunsTheDialogModally) {
  // Queued before the call below, which blocks until the dialog closes. The timer then fires
  // inside the dialog's own event loop, where the dialog is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmPagNumber*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->txtPagina->selectAll();
    // Typed over the selected 150. Return must close the dialog, or ShowGoToPageDialog would not
    // come back.
    QTest::keyClicks(dialog->txtPagina, "64");
    QTest::keyClick(dialog->txtPagina, Qt::Key_Return);
  });
  ShowGoToPageDialog(owner, host);
  EXPECT_EQ(host.visited, std::vector<int>{64});
}

}  // namespace
}  // namespace folivant
