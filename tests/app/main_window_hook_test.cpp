/*
 * Feeds MouseWheelPaging one wheel notch at a time and checks, after each, what it did to a fake
 * page view and where its notch count stands. Replay is the driver: it sends a notch, compares the
 * view's log with the expected effects in order, then compares the count. The fake stores and
 * records but does no clamping or counting of its own. The count lives in the MouseWheelPaging
 * object and the bar position in the view, so successive Replay calls in one test continue from
 * each other and their order matters.
 */
#include "app/main_window_hook.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace folivant {
namespace {

const char* Name(WheelCommand c) {
  switch (c) {
    case WheelCommand::MenuAumentar:
      return "MenuAumentar";
    case WheelCommand::MenuReducir:
      return "MenuReducir";
    case WheelCommand::MenuSiguiente:
      return "MenuSiguiente";
    case WheelCommand::MenuAnterior:
      return "MenuAnterior";
  }
  return "?";
}

// A page view that records what the wheel does to it.
struct FakePageView : WheelTarget {
  bool page_change_busy = false;
  bool layout_busy = false;
  double scroll_unit = 1;
  VerticalScrollBar bar;
  std::set<WheelCommand> disabled;
  bool commands_throw = false;
  // What a command does to the view (a page change resets the bar).
  std::function<void(WheelCommand)> on_command;
  std::vector<std::string> log;

  bool PageChangeBusy() const override { return page_change_busy; }
  bool LayoutBusy() const override { return layout_busy; }
  double VerticalScrollUnit() const override { return scroll_unit; }
  VerticalScrollBar VScroll1() const override { return bar; }
  // Stores the value without checking it against Min and Max, so a step past the end would show up
  // in the log as it was sent.
  void SetVScroll1Value(int value) override {
    bar.Value = value;
    log.push_back("Value " + std::to_string(value));
  }
  void SetSavedVerticalScrollRatio(double ratio) override { log.push_back("ratio " + std::to_string(ratio)); }
  bool IsCommandEnabled(WheelCommand c) const override { return !disabled.count(c); }
  void RunCommand(WheelCommand c) override {
    // Throws before anything is logged, so a failed command leaves no entry of its own.
    if (commands_throw) throw std::runtime_error("handler failed");
    log.push_back(Name(c));
    if (on_command) on_command(c);
  }
  // The log since the last call.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

ConfigStore WheelLines(const char* may_turn, const char* jump, const char* attempts) {
  ConfigStore config;
  config.ConfigLines[CfgWheelChangesPage] = may_turn;
  config.ConfigLines[CfgWheelJump] = jump;
  config.ConfigLines[CfgScrollAttemptsToTurn] = attempts;
  return config;
}

constexpr int kUp = 120;
constexpr int kDown = -120;
using Log = std::vector<std::string>;

struct Notch {
  int delta;
  Log effect;
  int notch_count;
};

void Replay(MouseWheelPaging& wheel, FakePageView& view, const ConfigStore& config, int keys,
            const std::vector<Notch>& notches) {
  int i = 0;
  for (const Notch& n : notches) {
    SCOPED_TRACE("notch " + std::to_string(++i));
    wheel.HandleMouseWheel(keys, n.delta, view, config);
    EXPECT_EQ(view.Take(), n.effect);
    EXPECT_EQ(wheel.WheelNotchCount(), n.notch_count);
  }
}

// Lines 32 "1", 33 "2", 244 "4"; SmallChange 4, range 0 to 48, Value 30.
TEST(MouseWheelPaging, ScrollsThenSpendsNotchesThenTurnsToThePreviousPageAtItsBottom) {
  // Each unit of jump moves the bar by twice SmallChange here, so a jump of 2 is a step of 16: 30
  // goes to 14, and 14 - 16 = -2 is held at 0. Four notches are then spent at the end, the fifth
  // turns the page and leaves the count at -1, and the next only brings it back to 0. After that
  // 48 - 16 = 32.
  const ConfigStore config = WheelLines("1", "2", "4");
  FakePageView view;
  view.bar = {30, 0, 48, 4};
  // The previous page opens at its bottom.
  view.on_command = [&](WheelCommand) { view.bar.Value = view.bar.Max; };
  MouseWheelPaging wheel;
  Replay(wheel, view, config, 0,
         {
             {kUp, {"Value 14"}, 0},
             {kUp, {"Value 0"}, 0},  // not -2
             {kUp, {}, 1},
             {kUp, {}, 2},
             {kUp, {}, 3},
             {kUp, {}, 4},
             {kUp, {"ratio 1.000000", "MenuAnterior"}, -1},
             {kUp, {}, 0},  // the first notch on the new page is spent
             {kUp, {"Value 32"}, 0},
         });
}

TEST(MouseWheelPaging, DownwardsTurnsToTheNextPageWithoutMovingItsStart) {
  const ConfigStore config = WheelLines("1", "2", "4");
  FakePageView view;
  view.bar = {18, 0, 48, 4};
  // The next page opens at its start and, unlike the turn upwards, no ratio is logged before the
  // command.
  view.on_command = [&](WheelCommand) { view.bar.Value = view.bar.Min; };
  MouseWheelPaging wheel;
  Replay(wheel, view, config, 0,
         {
             {kDown, {"Value 34"}, 0},
             {kDown, {"Value 48"}, 0},  // not 50
             {kDown, {}, 1},
             {kDown, {}, 2},
             {kDown, {}, 3},
             {kDown, {}, 4},
             {kDown, {"MenuSiguiente"}, -1},
             {kDown, {}, 0},
             {kDown, {"Value 16"}, 0},
         });
}

TEST(MouseWheelPaging, SpentNotchesCountOnlyAtTheEndTheyWereSpentAt) {
  // A jump of 1 is a step of 8. The move down to 8 clears the two notches spent at the top, so the
  // count is 1, not 3, when the top is reached and pushed again.
  const ConfigStore config = WheelLines("1", "1", "4");
  FakePageView view;
  view.bar = {0, 0, 48, 4};
  MouseWheelPaging wheel;
  Replay(wheel, view, config, 0,
         {
             {kUp, {}, 1},
             {kUp, {}, 2},
             {kDown, {"Value 8"}, 0},  // scrolling away starts the count afresh
             {kUp, {"Value 0"}, 0},
             {kUp, {}, 1},
         });
}

TEST(MouseWheelPaging, WithoutPageTurningTheEndsOfTheRangeOnlySetTheEndAgain) {
  const ConfigStore config = WheelLines("0", "2", "4");
  FakePageView view;
  view.bar = {4, 0, 48, 4};
  MouseWheelPaging wheel;
  std::vector<Notch> notches = {{kUp, {"Value 0"}, 0}};
  // Eight more notches are twice the four attempts configured, so a turn would have shown if the
  // first setting did not forbid it.
  for (int i = 0; i < 8; ++i) notches.push_back({kUp, {"Value 0"}, 0});
  Replay(wheel, view, config, 0, notches);
  view.bar.Value = 48;
  Replay(wheel, view, config, 0, {{kDown, {"Value 48"}, 0}, {kDown, {"Value 48"}, 0}});
}

TEST(MouseWheelPaging, PageThatDoesNotScrollTurnsAfterTheSpentNotches) {
  FakePageView view;
  // A zero scroll unit marks a page with nothing to scroll. Turning then leaves the count at 0
  // rather than -1, and no ratio is saved.
  view.scroll_unit = 0;
  MouseWheelPaging wheel;
  // With no notches to spend every notch turns, and none is spent after.
  Replay(wheel, view, WheelLines("1", "1", "0"), 0,
         {{kDown, {"MenuSiguiente"}, 0}, {kDown, {"MenuSiguiente"}, 0}, {kUp, {"MenuAnterior"}, 0}});
  Replay(wheel, view, WheelLines("1", "1", "2"), 0,
         {{kUp, {}, 1}, {kUp, {}, 2}, {kUp, {"MenuAnterior"}, 0}, {kUp, {}, 1}});
  // Not allowed to turn: nothing happens and the count starts again.
  Replay(wheel, view, WheelLines("0", "1", "2"), 0, {{kUp, {}, 0}, {kUp, {}, 0}});
}

TEST(MouseWheelPaging, CtrlAloneZoomsAndOtherChordsScroll) {
  const ConfigStore config = WheelLines("1", "1", "4");
  FakePageView view;
  view.bar = {20, 0, 48, 4};
  MouseWheelPaging wheel;
  Replay(wheel, view, config, kWheelKeyControl, {{kUp, {"MenuAumentar"}, 0}, {kDown, {"MenuReducir"}, 0}});
  // Ctrl with another key or button is no zoom: the bar moves 20 - 8 = 12 and then back to 20.
  Replay(wheel, view, config, kWheelKeyControl | kWheelKeyShift, {{kUp, {"Value 12"}, 0}});
  Replay(wheel, view, config, kWheelKeyControl | kWheelKeyLeftButton, {{kDown, {"Value 20"}, 0}});

  // A disabled item is not run; a layout in progress blocks the zoom.
  view.disabled = {WheelCommand::MenuAumentar};
  Replay(wheel, view, config, kWheelKeyControl, {{kUp, {}, 0}, {kDown, {"MenuReducir"}, 0}});
  view.bar.Value = 0;
  Replay(wheel, view, config, 0, {{kUp, {}, 1}, {kUp, {}, 2}});
  view.layout_busy = true;
  Replay(wheel, view, config, kWheelKeyControl, {{kDown, {}, 0}});  // and the count is reset
}

TEST(MouseWheelPaging, DisabledPageCommandStillEndsTheSpentNotches) {
  const ConfigStore config = WheelLines("1", "1", "1");
  FakePageView view;
  view.bar = {0, 0, 48, 4};
  view.disabled = {WheelCommand::MenuAnterior};
  MouseWheelPaging wheel;
  // The ratio is saved and the count drops to -1 although the command is not run, so the count
  // does not depend on the command being enabled.
  Replay(wheel, view, config, 0, {{kUp, {}, 1}, {kUp, {"ratio 1.000000"}, -1}});
}

TEST(MouseWheelPaging, BusyPageChangeAndFailuresLeaveTheCountAlone) {
  FakePageView view;
  view.bar = {0, 0, 48, 4};
  MouseWheelPaging wheel;
  const ConfigStore good = WheelLines("1", "1", "2");
  Replay(wheel, view, good, 0, {{kUp, {}, 1}, {kUp, {}, 2}});

  view.page_change_busy = true;
  Replay(wheel, view, good, 0, {{kUp, {}, 2}});
  // A page change in progress stops the zoom too and keeps the count, unlike a layout in progress,
  // which clears it.
  Replay(wheel, view, good, kWheelKeyControl, {{kUp, {}, 2}});
  view.page_change_busy = false;

  struct Case {
    const char* name;
    ConfigStore config;
  };
  // 40000 exceeds 32767, the largest signed 16-bit value. The downward notch matters too: from 0
  // it would scroll if the settings were usable.
  const Case unreadable[] = {
      {"attempts not a number", WheelLines("1", "1", "abc")},
      {"attempts beyond 16 bits", WheelLines("1", "1", "40000")},
      {"jump empty", WheelLines("1", "", "2")},
  };
  for (const Case& c : unreadable) {
    SCOPED_TRACE(c.name);
    Replay(wheel, view, c.config, 0, {{kUp, {}, 2}, {kDown, {}, 2}});
  }

  // A page command that fails does not count as a turn.
  view.commands_throw = true;
  // The count already equals the two attempts, so this notch turns: the ratio is saved first, then
  // the command throws. The exception does not reach the test, and the count stays 2 instead of
  // becoming -1.
  Replay(wheel, view, good, 0, {{kUp, {"ratio 1.000000"}, 2}});
  view.commands_throw = false;

  // A step that would put the bar beyond its range is refused like the bar
  // refuses it.
  view.bar = {10, 0, 48, 4};
  // A jump of -20 makes the step -160, so an upward notch would go to 10 + 160 = 170, past Max 48.
  // It is dropped with the count kept, whereas a positive step is cut to the end.
  Replay(wheel, view, WheelLines("1", "-20", "2"), 0, {{kUp, {}, 2}});
  Replay(wheel, view, good, 0, {{kUp, {"Value 2"}, 0}});
}

// A result of 0 means not handled. Qt's back and forward buttons are its first two extra buttons,
// so ExtraButton3 is the next one up and must give 0.
TEST(ExtraButtons, ForwardIsFiveBackIsSixOthersAreNotHandled) {
  EXPECT_EQ(ExtraButtonNumber(Qt::ForwardButton), 5);
  EXPECT_EQ(ExtraButtonNumber(Qt::BackButton), 6);
  for (Qt::MouseButton other : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::ExtraButton3, Qt::NoButton}) {
    EXPECT_EQ(ExtraButtonNumber(other), 0) << other;
  }
}

}  // namespace
}  // namespace folivant
