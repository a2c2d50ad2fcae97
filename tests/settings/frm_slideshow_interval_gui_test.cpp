// frmAutoTime offscreen with real keys and clicks: the time it opens on,
// what Enter and a click on OK apply, the box's corrections when it is left,
// the "+" and "-" steps, Cancel, the key filter and the window's level.
#include "settings/frm_slideshow_interval.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "text/language.h"

namespace folivant {
namespace {

class IntervalDialogTest : public ::testing::Test {
 protected:
  // Some tests call this again between cases, because an applied time overwrites every page. It
  // does not reset LoopPages or the change marks; those loops do that themselves.
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    // Times as a container's slide-show member may give them.
    globals.PageTimes[1] = 4;
    // Pages count from 1. The first, second and last get different times, so an apply that misses
    // either end of the range is noticed.
    globals.PageTimes[2] = 7;
    globals.PageTimes[kMaxPageTimes] = 2;
    // Differs from page 1's time of 4, which shows whether a value came from the page times or
    // from the stored line.
    store.ConfigLines[CfgSlideshowSeconds] = "9";
  }

  std::unique_ptr<frmAutoTime> Open() {
    auto dialog = std::make_unique<frmAutoTime>(store, globals, &owner);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  // Empties the box and types `text` into it, key by key.
  static void Type(frmAutoTime& dialog, const QString& text) {
    // Focus has to come back to the box first, since an earlier step may have left it on a button,
    // and the correction runs only when the box loses focus.
    dialog.txtTime->setFocus();
    dialog.txtTime->selectAll();
    // Typing an empty string sends no keys, so without this Backspace the case "" would leave the
    // old text in place.
    QTest::keyClick(dialog.txtTime, Qt::Key_Backspace);
    QTest::keyClicks(dialog.txtTime, text);
  }

  // Sends the key to whichever widget has the focus, as a keyboard would. The outcome therefore
  // depends on the step before: the box after Type, a button after a click.
  static void PressOnFocus(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

  // Every page has `seconds`, wrap-around is on and line 8 holds the time.
  void ExpectApplied(double seconds, const std::string& label) {
    // Gathers the pages into one flag so that a failure prints one message and not one for each
    // page.
    bool all = true;
    for (int page = 1; page <= kMaxPageTimes; ++page) all = all && globals.PageTimes[page] == seconds;
    EXPECT_TRUE(all) << label << ": page 1 has " << globals.PageTimes[1];
    EXPECT_TRUE(globals.LoopPages) << label;
    // FormatDouble follows the decimal separator in force, so 2.5 is expected as "2,5" under a
    // comma locale.
    EXPECT_EQ(store.Line(CfgSlideshowSeconds), FormatDouble(seconds)) << label;
    EXPECT_TRUE(store.ConfigLineChanged[CfgSlideshowSeconds] && store.ConfigDirty) << label;
  }

  void ExpectUnchanged() {
    EXPECT_EQ(globals.PageTimes[1], 4);
    EXPECT_EQ(globals.PageTimes[2], 7);
    // False is what a fresh ConfigGlobals holds, so this helper suits only tests that have applied
    // nothing before.
    EXPECT_FALSE(globals.LoopPages);
    EXPECT_EQ(store.Line(CfgSlideshowSeconds), "9");
    EXPECT_FALSE(store.ConfigLineChanged[CfgSlideshowSeconds]);
    EXPECT_FALSE(store.ConfigDirty);
  }

  QWidget owner;
  ConfigStore store;
  ConfigGlobals globals;
};

TEST_F(IntervalDialogTest, OpensOnTheFirstPagesTimeWithItsTexts) {
  // Has to come before Open, because the page time is turned into text when the dialog is built.
  ScopedDecimalSeparator locale(".");
  globals.PageTimes[1] = 2.25;  // longer than can be typed: shown in full
  auto dialog = Open();
  EXPECT_EQ(dialog->txtTime->text(), "2.25");
  EXPECT_EQ(dialog->windowTitle(), QString::fromStdString(LanguageCatalogue().GetString("FRM2_TITLE")));
  EXPECT_EQ(dialog->cmdAceptar->text(), "OK");
  EXPECT_EQ(dialog->cmdCancelar->text(), QString::fromStdString(LanguageCatalogue().GetString("CANCEL")));
  EXPECT_EQ(dialog->cmdMenos->text(), "-");
  EXPECT_EQ(dialog->cmdMas->text(), "+");
  for (const char* name : {"txtTime", "cmdMenos", "cmdMas", "cmdAceptar", "cmdCancelar"}) {
    EXPECT_NE(dialog->findChild<QWidget*>(name), nullptr) << name;
  }
  EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(dialog->BoxHasFocus());
}

TEST_F(IntervalDialogTest, EnterAppliesTheTextAsTyped) {
  ScopedDecimalSeparator locale(".");
  struct Case {
    const char* typed;
    double applied;
  };
  const Case cases[] = {
      {"", 1},      // empty: 1 s
      {"0", 1},     // 0 stands for 1 s
      {".05", 0.05}, {".25", 0.25},  // no clamp on this path, both decimals kept
      {"12", 12},   {"2,5", 2.5},   // typed with the other locale's separator
      {".", 4},     {",,", 4},       // no number: the first page's time
  };
  for (const Case& c : cases) {
    // The previous case set every page to its own time; the cases without a number need page 1
    // back at 4.
    SetUp();
    // Cleared so that ExpectApplied proves this case switched wrap-around on, and not an earlier
    // one.
    globals.LoopPages = false;
    store.ClearChangeMarks();
    auto dialog = Open();
    Type(*dialog, c.typed);
    // Enter must arrive while the box still has the focus. Had it lost it, the correction would
    // have run and ".05" would be applied as 0.1, not 0.05.
    ASSERT_TRUE(dialog->BoxHasFocus());
    PressOnFocus(Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.typed;
    EXPECT_FALSE(dialog->isVisible()) << c.typed;
    ExpectApplied(c.applied, c.typed);
  }
}

TEST_F(IntervalDialogTest, AClickOnOkAppliesTheCorrectedText) {
  ScopedDecimalSeparator locale(".");
  struct Case {
    const char* typed;
    double applied;
  };
  const Case cases[] = {
      {"", 4},       // the box gets the first page's time back first
      {"0", 0.1},    // raised to the shortest time
      {".05", 0.1},
      {"007", 7},
      {"999", 999},
  };
  for (const Case& c : cases) {
    SetUp();
    globals.LoopPages = false;
    store.ClearChangeMarks();
    auto dialog = Open();
    Type(*dialog, c.typed);
    // The press moves the focus to OK, so the box corrects its text before the click applies it:
    // "0" becomes "0.1" and 0.1 is stored, where Enter in the box would give 1.
    QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible()) << c.typed;
    ExpectApplied(c.applied, c.typed);
  }
}

TEST_F(IntervalDialogTest, LeavingTheBoxCorrectsItsText) {
  ScopedDecimalSeparator locale(",");
  const std::pair<const char*, const char*> cases[] = {
      {"05,", "5"}, {"0", "0,1"}, {",", "4"}, {"", "4"}, {",5", "0,5"}, {"2.5", "2,5"}, {"999", "999"},
  };
  // One dialog serves all cases. Leaving the box rewrites only its text, so page 1 keeps its 4 and
  // remains the fallback for "" and ",".
  auto dialog = Open();
  for (const auto& [typed, shown] : cases) {
    Type(*dialog, typed);
    QTest::keyClick(dialog->txtTime, Qt::Key_Tab);
    EXPECT_FALSE(dialog->BoxHasFocus());
    EXPECT_EQ(dialog->txtTime->text(), shown) << typed;
  }
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(IntervalDialogTest, PlusAndMinusStepByWholeSeconds) {
  ScopedDecimalSeparator locale(",");
  struct Case {
    const char* typed;
    bool plus;
    const char* shown;
  };
  // The steps fit rounding to a whole second, halves to the even one, and then moving by one: 1,5
  // goes to 2 and then 3, while 2,5 goes to 2 and then also 3. Downwards 7,7 goes to 8 and then 7.
  // Exactly 1 steps down to 0,1, but 1,2 gives 0.
  const Case cases[] = {
      {"998", true, "998"}, {"999", true, "999"}, {"997", true, "998"}, {"2,5", true, "3"}, {"0,1", true, "1"},
      {"1,5", true, "3"},   {"2.5", true, "3"},   {"1", false, "0,1"},  {"0", false, "0,1"}, {"1,2", false, "0"},
      {"7,7", false, "7"},  {"1,5", false, "1"},  {"999", false, "998"},
  };
  auto dialog = Open();
  for (const Case& c : cases) {
    Type(*dialog, c.typed);
    // The click takes the focus from the box, so the correction comes before the step: "2.5" is
    // first rewritten as "2,5", and "0" as "0,1".
    QTest::mouseClick(c.plus ? dialog->cmdMas : dialog->cmdMenos, Qt::LeftButton);
    EXPECT_EQ(dialog->txtTime->text(), c.shown) << c.typed << (c.plus ? " +" : " -");
  }
  // Stepping on from the button: the box is not validated again.
  Type(*dialog, "3");
  // The three clicks lead from 3 to 2, to 1 and then to the shortest time, 0,1.
  QTest::mouseClick(dialog->cmdMenos, Qt::LeftButton);
  QTest::mouseClick(dialog->cmdMenos, Qt::LeftButton);
  QTest::mouseClick(dialog->cmdMenos, Qt::LeftButton);
  EXPECT_EQ(dialog->txtTime->text(), "0,1");
}

TEST_F(IntervalDialogTest, ZeroLeftByMinusIsAppliedAsOneSecondByEnterOnTheButton) {
  ScopedDecimalSeparator locale(".");
  auto dialog = Open();
  Type(*dialog, "1.2");
  QTest::mouseClick(dialog->cmdMenos, Qt::LeftButton);
  ASSERT_EQ(dialog->txtTime->text(), "0");
  // The box was already left when the button was pressed, so nothing raises the 0 to 0.1 before
  // Enter.
  ASSERT_EQ(QApplication::focusWidget(), dialog->cmdMenos);
  // Enter on this button applies the time and closes; it does not press "-" again.
  PressOnFocus(Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  ExpectApplied(1, "0 after -");
}

TEST_F(IntervalDialogTest, CommaLocaleShowsAndStoresTheComma) {
  ScopedDecimalSeparator locale(",");
  globals.PageTimes[1] = 2.5;
  auto dialog = Open();
  EXPECT_EQ(dialog->txtTime->text(), "2,5");
  QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
  EXPECT_EQ(store.Line(CfgSlideshowSeconds), "2,5");
  // The last page started at 2, so finding 2.5 there shows that the whole range was filled.
  EXPECT_EQ(globals.PageTimes[kMaxPageTimes], 2.5);
}

TEST_F(IntervalDialogTest, CancelAndEscapeChangeNothing) {
  for (const bool escape : {false, true}) {
    auto dialog = Open();
    Type(*dialog, "12");
    // Changes the text once more and leaves the focus on "+", so in the second round Escape is
    // pressed on a button and not in the box.
    QTest::mouseClick(dialog->cmdMas, Qt::LeftButton);
    if (escape) {
      PressOnFocus(Qt::Key_Escape);
    } else {
      QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
    }
    EXPECT_FALSE(dialog->isVisible()) << escape;
    EXPECT_EQ(dialog->result(), QDialog::Rejected) << escape;
    ExpectUnchanged();
  }
}

TEST_F(IntervalDialogTest, TheBoxTakesDigitsAndSeparatorsThreeAtMost) {
  auto dialog = Open();
  Type(*dialog, "a1-b2 x");
  EXPECT_EQ(dialog->txtTime->text(), "12");
  // The filter looks at single characters, not at whether they form a number: "1", "," and "."
  // fill the three places and the 5 is dropped.
  Type(*dialog, "1,.5");
  EXPECT_EQ(dialog->txtTime->text(), "1,.");
  // A character typed over a selection replaces it within the limit.
  dialog->txtTime->selectAll();
  QTest::keyClicks(dialog->txtTime, "7");
  EXPECT_EQ(dialog->txtTime->text(), "7");
  // Control characters such as Ctrl+V are refused, so nothing is pasted.
  QApplication::clipboard()->setText("55");
  // The box holds "7", so a pasted "55" would still fit the limit of three; only the refusal of
  // the key keeps it out.
  QTest::keyClick(dialog->txtTime, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dialog->txtTime->text(), "7");
}

// Takes the place of the real window calls and keeps each window and level in order, so the test
// needs no window manager.
class RecordingDesktop : public DesktopWindows {
 public:
  void SetStaysOnTop(QWidget* window, bool on) override { calls.push_back({window, on}); }
  std::vector<std::pair<QWidget*, bool>> calls;
};

TEST_F(IntervalDialogTest, FollowsTheMainWindowsAlwaysOnTopItem) {
  auto* item = new QAction(&owner);
  // The dialog is given just the owner, so the item has to be reachable from it under this object
  // name.
  item->setObjectName("mnuSiempreEncima");
  item->setCheckable(true);
  for (const bool on_top : {true, false}) {
    item->setChecked(on_top);
    RecordingDesktop desktop;
    // Installed before the dialog is built, because the level is set during construction; the
    // dialog is never shown here. The recorder is declared first and so outlives the override that
    // points to it.
    ScopedDesktopWindowsOverride use(&desktop);
    frmAutoTime dialog(store, globals, &owner);
    // ASSERT and not EXPECT, since the next line reads element 0. A call is expected for an
    // unchecked item as well, with false.
    ASSERT_EQ(desktop.calls.size(), 1u);
    EXPECT_EQ(desktop.calls[0], std::make_pair(static_cast<QWidget*>(&dialog), on_top));
  }
}

TEST_F(IntervalDialogTest, TheEntryRunsTheDialogModally) {
  ScopedDecimalSeparator locale(".");
  // Queued first because ShowSlideshowIntervalDialog returns only once the dialog has closed; the
  // timer fires inside its event loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmAutoTime*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->txtTime->selectAll();
    QTest::keyClicks(dialog->txtTime, "6");
    // Key_Enter is the keypad's key, while the other tests send Key_Return; both must apply the
    // time.
    QTest::keyClick(dialog->txtTime, Qt::Key_Enter);
  });
  ShowSlideshowIntervalDialog(owner, store, globals);
  ExpectApplied(6, "typed in the modal dialog");
}

}  // namespace
}  // namespace folivant
