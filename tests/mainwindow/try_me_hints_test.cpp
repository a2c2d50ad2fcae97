// The "Try me!" hint's blinking, tick by tick.
#include "mainwindow/try_me_hints.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

using Action = TryMeHints::Action;

// The ticks until the hint ends: the actions as letters (P place, S show,
// H hide, E end) and the time from the start to the end.
struct HintRun {
  std::string actions;
  int end_ms = 0;
  // Sum of the waits that follow each S tick, so the total time the box is in view.
  int shown_ms = 0;
};

// Plays the timer without real waiting: `first_ms` is the delay before the first tick, and each
// tick's `next_ms` moves the clock on to the next. The guard of 100 ticks lets a hint that never
// ends fail the caller's comparisons instead of hanging the test.
HintRun RunToTheEnd(TryMeHints& hints, int first_ms) {
  HintRun run;
  int clock = first_ms;
  for (int guard = 0; guard < 100 && hints.Running(); ++guard) {
    const TryMeHints::Tick tick = hints.OnTick();
    run.actions += tick.action == Action::PlaceBox  ? 'P'
                   : tick.action == Action::ShowBox ? 'S'
                   : tick.action == Action::HideBox ? 'H'
                                                    : 'E';
    // Checked after every tick, so the box counts as visible only between an S tick and the tick
    // after it.
    EXPECT_EQ(hints.BoxVisible(), tick.action == Action::ShowBox);
    if (tick.action == Action::ShowBox) run.shown_ms += tick.next_ms;
    if (tick.action == Action::End) {
      EXPECT_EQ(tick.next_ms, 0);
      // The clock still holds the time at which this tick fired.
      run.end_ms = clock;
    }
    clock += tick.next_ms;
  }
  return run;
}

// With the bar in view the end falls at 200 + 9 * 900 + 8 * 300 = 10700 ms: nine showings with
// eight gaps between them, the End tick taking the place of a ninth hide. Calling the bar in adds
// one PlaceBox tick and its 200 ms wait, giving 10900.
TEST(TryMeHintsTest, BoxBlinksNineTimesAndTheHintEndsByItself) {
  struct Case {
    const char* name;
    bool bar_in_view;
    const char* actions;
    int end_ms;
  } cases[] = {
      {"bar in view: the box is placed at once", true, "SHSHSHSHSHSHSHSHSE", 10700},
      {"bar called in first", false, "PSHSHSHSHSHSHSHSHSE", 10900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TryMeHints hints;
    const int first = hints.Start(2, c.bar_in_view);
    EXPECT_EQ(first, 200);
    EXPECT_EQ(hints.State(), c.bar_in_view ? TryMeHints::Phase::Blinking : TryMeHints::Phase::WaitingForBar);
    EXPECT_FALSE(hints.BoxVisible()) << "the box waits for the first tick";
    EXPECT_EQ(hints.Hint(), 2);
    const HintRun run = RunToTheEnd(hints, first);
    EXPECT_EQ(run.actions, c.actions);
    EXPECT_EQ(run.end_ms, c.end_ms);
    EXPECT_EQ(run.shown_ms, 9 * 900);
    EXPECT_FALSE(hints.Running());
    EXPECT_EQ(hints.Hint(), 0);
    EXPECT_EQ(hints.TickCount(), 0);
  }
}

TEST(TryMeHintsTest, IntervalsFollowTheBox) {
  TryMeHints hints;
  hints.Start(1, true);
  const TryMeHints::Tick shown = hints.OnTick();
  EXPECT_EQ(shown.next_ms, 900);
  EXPECT_EQ(hints.TickCount(), 1);
  const TryMeHints::Tick hidden = hints.OnTick();
  EXPECT_EQ(hidden.next_ms, 300);
  EXPECT_EQ(hints.TickCount(), 2);
}

TEST(TryMeHintsTest, AcknowledgementRecordsOnlyWhileTheBoxBlinks) {
  struct Case {
    const char* name;
    int running;  // 0: none
    bool bar_in_view;
    int used;
    bool record;
    bool end;
    int still_running;
  } cases[] = {
      {"no hint: nothing recorded", 0, true, 1, false, false, 0},
      {"its own feature ends the hint", 1, true, 1, true, true, 0},
      {"another feature is recorded, the hint blinks on", 1, true, 2, true, false, 1},
      {"transitions used during the colour hint", 2, true, 3, true, false, 2},
      {"while the bar is called in nothing is recorded", 3, false, 3, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TryMeHints hints;
    if (c.running != 0) hints.Start(c.running, c.bar_in_view);
    // One tick brings the box up. The called-in case gets no tick, so it is still in WaitingForBar
    // when the feature is used.
    if (c.running != 0 && c.bar_in_view) hints.OnTick();
    const TryMeHints::Acknowledgement answer = hints.Acknowledge(c.used);
    EXPECT_EQ(answer.record, c.record);
    EXPECT_EQ(answer.end, c.end);
    EXPECT_EQ(hints.Hint(), c.still_running);
    EXPECT_EQ(hints.Running(), c.still_running != 0);
  }
}

TEST(TryMeHintsTest, StopEndsWithoutRecordingAndAStartBeginsAfresh) {
  TryMeHints hints;
  hints.Start(1, true);
  // Five ticks run S, H, S, H, S, so Stop comes while the box is showing.
  for (int i = 0; i < 5; ++i) hints.OnTick();
  EXPECT_TRUE(hints.BoxVisible());
  hints.Stop();
  EXPECT_FALSE(hints.Running());
  EXPECT_FALSE(hints.BoxVisible());
  EXPECT_FALSE(hints.Acknowledge(1).record);
  // A later hint gets its full eighteen ticks.
  hints.Start(3, true);
  // Ticks left over from the stopped hint would shorten this string. The 200 only feeds the clock,
  // which is not compared here.
  EXPECT_EQ(RunToTheEnd(hints, 200).actions, "SHSHSHSHSHSHSHSHSE");
}

}  // namespace
}  // namespace folivant
