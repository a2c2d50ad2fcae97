// The "Try me!" hints on the real window over a comic opened through the
// real engine: the hint offered by a page turn, its box blinking beside the
// feature's button with the bar held in view, and its ends.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "app/config_placement.h"
#include "app/text_scrambler.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/run_state.h"
#include "tests/mainwindow/fake_slide_ticker.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

class TryMeTest : public testing::RealOpeningTest {
 protected:
  // Stand-ins for the settings dialogs, which would wait for the reader.
  std::unique_ptr<CommandTable::Scope> stand_ins;
  void SetUp() override {
    RealOpeningTest::SetUp();
    writable_before = GetConfigFileState().ConfigWritable;
    GetConfigFileState().ConfigWritable = true;
    ConfigLineArray& lines = harness.store.ConfigLines;
    for (int line : {CfgHintDoublePageDone, CfgHintColourDone, CfgHintTransitionDone, CfgDoublePage,
                     CfgColourImprovement, CfgTransitionType, CfgAutoBackColour}) {
      lines[line] = "0";
    }
    window->Item("menuDoublePage")->setChecked(false);
    window->Item("mnuNormColor")->setChecked(false);
    // No settings dialog opens here.
    stand_ins = std::make_unique<CommandTable::Scope>(window->Table());
    stand_ins->Bind("TransitionDialog", [] {});
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    comic = docs.File("Six.cbz");
    const testing::PageFiles files = testing::NumberedPages(
        6, [&](int i) { return testing::PlainPngPage(200, 300, qRgb(30 * i, 200 - 20 * i, 90)); });
    ASSERT_TRUE(testing::MakeZip(comic, files));
  }

  void TearDown() override {
    GetConfigFileState().ConfigWritable = writable_before;
    ControlBarPinned = true;
    RealOpeningTest::TearDown();
  }

  // This start's count, and the bar at `position` ("0" left, "1" right,
  // "2" top), pinned or hiding out of view.
  void Start(const char* count, const char* position, bool pinned) {
    harness.store.ConfigLines[CfgStartCount] = ScrambleTextA(count);
    harness.store.ConfigLines[CfgControlBarPosition] = position;
    ControlBarPinned = pinned;
    window->frmControles->show();
    window->LayoutToolbar();
    window->Form_Resize();
    if (!pinned) Bar().move(-Bar().width(), Bar().y());
    window->PointerNearControlBar = false;
    QApplication::processEvents();
  }

  QFrame& Bar() { return *window->frmControles; }
  QFrame& Box() { return *window->pctTryMe; }
  bool Blinking() { return window->tmrTryme->isActive(); }
  void Click(const char* button) {
    QToolButton* control = window->Button(button);
    ASSERT_NE(control, nullptr) << button;
    ASSERT_TRUE(control->isEnabled()) << button;
    QTest::mouseClick(control, Qt::LeftButton);
    QApplication::processEvents();
  }
  void NextPage() {
    window->Item("MenuSiguiente")->trigger();
    QApplication::processEvents();
  }

  // Runs `act` with the bar's slides on a clock the test ticks: whatever
  // slide it starts runs to its end at once, so the bar is then where any
  // later tick would leave it. The window's own timer ticks the slides
  // again afterwards.
  void WithSlidesRunOut(const std::function<void()>& act) {
    ASSERT_FALSE(window->Slides().Sliding());
    window->SetControlBarClock(&ticks);
    act();
    ticks.RunOut();
    window->SetControlBarClock(nullptr);
  }

  bool writable_before = false;
  std::string comic;
  testing::FakeSlideTicker ticks;
};

// Start 14 offers the double-page hint at the first turn away from page 1:
// the hiding bar comes into view, the green box blinks beside the
// double-page button, and the bar stays while it blinks. The button's
// command records the feature as tried and ends the hint; the bar may go.
TEST_F(TryMeTest, PageTurnOffersTheHintAndItsCommandAcknowledgesIt) {
  Start("14", "0", false);
  Open(comic);
  EXPECT_FALSE(Blinking()) << "page 1 offers nothing";
  NextPage();
  ASSERT_TRUE(Blinking());
  EXPECT_EQ(window->TryMeState().Hint(), 1);
  EXPECT_TRUE(window->PointerNearControlBar) << "the bar is called in as if the pointer had come";

  ASSERT_TRUE(QTest::qWaitFor([&] { return Box().isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().x() == 0; }, 5000)) << Bar().x();
  QToolButton& button = *window->Button("cmdDoublePage");
  EXPECT_EQ(Box().x(), Bar().width()) << "beside the bar";
  EXPECT_NEAR(Box().y() + Box().height() / 2.0, Bar().y() + button.y() + button.height() / 2.0, 1.0)
      << "centred on the button";
  EXPECT_EQ(Box().height(), static_cast<int>(button.height() * 1.2));
  EXPECT_EQ(Box().palette().color(QPalette::Window), QColor(0xC0, 0xFF, 0xC0));
  EXPECT_EQ(window->lblTryMe->text().toStdString(), "Try Me!");
  EXPECT_GT(Box().width(), window->lblTryMe->x() + window->lblTryMe->width()) << "the whole text shows";

  // The pointer leaves, and still the bar does not slide out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Slides().Sliding(); }, 5000));
  WithSlidesRunOut([&] {
    window->PointerNearControlBar = false;
    window->MeterfrmControles();
  });
  EXPECT_FALSE(window->ControlBarSliding);
  EXPECT_EQ(Bar().x(), 0);
  EXPECT_TRUE(Blinking());

  // The box blinks: it goes and comes back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Box().isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Box().isVisible(); }, 5000));
  EXPECT_EQ(harness.store.Line(CfgHintDoublePageDone), "0") << "nothing is recorded until the feature is used";

  harness.store.ConfigDirty = false;
  Click("cmdDoublePage");
  EXPECT_TRUE(window->Item("menuDoublePage")->isChecked());
  EXPECT_EQ(harness.store.Line(CfgHintDoublePageDone), "1");
  EXPECT_TRUE(harness.store.ConfigDirty);
  EXPECT_FALSE(Blinking());
  EXPECT_FALSE(Box().isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().x() == -Bar().width(); }, 5000)) << "the bar slides out now";

  // One hint a run: later turns offer none.
  window->Item("menuDoublePage")->trigger();
  harness.store.ConfigLines[CfgHintDoublePageDone] = "0";
  NextPage();
  EXPECT_FALSE(Blinking());
}

// Each start count offers its feature's hint beside that feature's button,
// in that feature's colour; other counts offer none.
TEST_F(TryMeTest, StartCountPicksTheHintAtTheButton) {
  struct Case {
    const char* count;
    int hint;
    const char* button;
    QColor colour;
  } cases[] = {
      {"31", 2, "cmdFilter", QColor(0xFF, 0xC0, 0xC0)},
      {"7", 2, "cmdFilter", QColor(0xFF, 0xC0, 0xC0)},
      {"12", 3, "cmdTrans", QColor(0xC0, 0xC0, 0xFF)},
      {"4", 1, "cmdDoublePage", QColor(0xC0, 0xFF, 0xC0)},
      {"5", 0, nullptr, QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    GetViewerGlobals().TryMeChecked = false;
    Start(c.count, "0", true);
    Open(comic);
    NextPage();
    EXPECT_EQ(Blinking(), c.hint != 0);
    if (c.hint == 0) continue;
    EXPECT_EQ(window->TryMeState().Hint(), c.hint);
    const QToolButton& button = *window->Button(c.button);
    EXPECT_NEAR(Box().y() + Box().height() / 2.0, Bar().y() + button.y() + button.height() / 2.0, 1.0);
    EXPECT_EQ(Box().palette().color(QPalette::Window), c.colour);
    window->StopAllTrymeTemp();
  }
}

// With the bar at the right or the top no hint shows, and the run's one
// chance is gone all the same.
TEST_F(TryMeTest, BarAwayFromTheLeftShowsNoHintAndUsesTheChance) {
  for (const char* position : {"1", "2"}) {
    SCOPED_TRACE(position);
    GetViewerGlobals().TryMeChecked = false;
    Start("4", position, true);
    Open(comic);
    NextPage();
    EXPECT_FALSE(Blinking());
    Start("4", "0", true);
    NextPage();
    EXPECT_FALSE(Blinking()) << "the chance was used";
  }
}

// Using another hinted feature records it and leaves the running hint
// blinking; a second hint waits for none; the hint's end by itself, or by
// a change of the bar, records nothing.
TEST_F(TryMeTest, OtherFeaturesAndEndsWithoutAcknowledgement) {
  Start("4", "0", true);
  Open(comic);
  window->TryMe(1);
  ASSERT_TRUE(Blinking());
  window->Item("mnuTrans")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(harness.store.Line(CfgHintTransitionDone), "1");
  EXPECT_TRUE(Blinking());
  EXPECT_EQ(window->TryMeState().Hint(), 1);
  window->TryMe(3);
  EXPECT_EQ(window->TryMeState().Hint(), 1) << "one hint at a time";

  // The box goes by itself at the 18th tick, recording nothing.
  for (int tick = 0; tick < 18; ++tick) window->tmrTryme_Timer();
  EXPECT_FALSE(Blinking());
  EXPECT_FALSE(Box().isVisible());
  EXPECT_EQ(harness.store.Line(CfgHintDoublePageDone), "0");
  window->Item("menuDoublePage")->trigger();
  EXPECT_EQ(harness.store.Line(CfgHintDoublePageDone), "0") << "no hint blinks: nothing is recorded";

  // A change of the bar's position or of its auto-hiding ends the hint.
  for (const char* item : {"mnuBarraArriba", "mnuBloquearBarra"}) {
    SCOPED_TRACE(item);
    Start("4", "0", true);
    window->Item("mnuBloquearBarra")->setChecked(false);
    window->TryMe(2);
    ASSERT_TRUE(Blinking());
    window->Item(item)->trigger();
    EXPECT_FALSE(Blinking());
    EXPECT_FALSE(Box().isVisible());
    EXPECT_EQ(harness.store.Line(CfgHintColourDone), "0");
  }
}

// A hint that called a hiding bar in leaves it in view after its end until
// the pointer next leaves the bar.
TEST_F(TryMeTest, CalledInBarStaysUntilThePointerLeaves) {
  Start("4", "0", false);
  Open(comic);
  window->TryMe(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().x() == 0 && !window->ControlBarSliding; }, 5000));
  WithSlidesRunOut([&] { window->StopAllTrymeTemp(); });
  EXPECT_FALSE(window->ControlBarSliding);
  EXPECT_EQ(Bar().x(), 0);
  window->PointerNearControlBar = false;
  window->MeterfrmControles();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().x() == -Bar().width(); }, 5000));
}

}  // namespace
}  // namespace folivant
