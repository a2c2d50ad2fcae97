// Which "Try me!" hint a start offers, from the configuration lines.
#include "imaging/try_me_offer.h"

#include <gtest/gtest.h>

#include "app/text_scrambler.h"

namespace folivant {
namespace {

// Each row runs on its own: the count is scrambled, the other six lines go in plain, and the
// answer is compared with the row's last column. The count's last digit picks the feature: 1 or 7
// colour, 2 transitions, 4 double page. So 117 leaves 7 and gives the colour hint, provided both
// colour lines are exactly "0".
TEST(TryMeOfferTest, StartCountAndLinesPickTheHint) {
  struct Case {
    const char* name;
    const char* start_count;  // plain; scrambled into line 10
    // These six come in pairs, tried then on, one pair for each feature. The rows about a feature
    // being tried or on use a count that picks that very feature, so an answer of none can only
    // come from the pair.
    const char* colour_tried;
    const char* colour_on;
    const char* transition_tried;
    const char* transition_type;
    const char* double_page_tried;
    const char* double_page_on;
    int hint;
  } cases[] = {
      {"count 1: colour", "1", "0", "0", "0", "0", "0", "0", kTryMeColourImprovement},
      {"count 7: colour", "7", "0", "0", "0", "0", "0", "0", kTryMeColourImprovement},
      {"count 21: the last digit counts", "21", "0", "0", "0", "0", "0", "0", kTryMeColourImprovement},
      {"count 117", "117", "0", "0", "0", "0", "0", "0", kTryMeColourImprovement},
      {"count 2: transitions", "2", "0", "0", "0", "0", "0", "0", kTryMeTransitions},
      {"count 52", "52", "0", "0", "0", "0", "0", "0", kTryMeTransitions},
      {"count 4: double page", "4", "0", "0", "0", "0", "0", "0", kTryMeDoublePage},
      {"count 34", "34", "0", "0", "0", "0", "0", "0", kTryMeDoublePage},
      {"count 0", "0", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"count 3", "3", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"count 5", "5", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"count 6", "6", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"count 8", "8", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"count 9", "9", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"count 10", "10", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"a negative count keeps its sign: -4 mod 10 is -4", "-4", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"a count that is no number", "seven", "0", "0", "0", "0", "0", "0", kTryMeNone},
      {"an empty count", "", "0", "0", "0", "0", "0", "0", kTryMeNone},
      // A feature tried or already on is not hinted at, and the start's
      // digit offers no other feature in its place.
      {"colour already tried", "1", "1", "0", "0", "0", "0", "0", kTryMeNone},
      {"colour already on", "7", "0", "1", "0", "0", "0", "0", kTryMeNone},
      {"transitions already tried", "2", "0", "0", "1", "0", "0", "0", kTryMeNone},
      {"a transition chosen", "2", "0", "0", "0", "3", "0", "0", kTryMeNone},
      {"double page already tried", "4", "0", "0", "0", "0", "1", "0", kTryMeNone},
      {"double page already on", "4", "0", "0", "0", "0", "0", "1", kTryMeNone},
      // The other features' lines do not matter.
      {"colour with everything else tried and on", "1", "0", "0", "1", "5", "1", "1", kTryMeColourImprovement},
      {"double page with everything else tried and on", "4", "1", "1", "1", "5", "0", "0", kTryMeDoublePage},
      // A line left empty is not "0".
      {"empty tried line", "4", "0", "0", "0", "0", "", "0", kTryMeNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for every row, so that no line set for one row carries over to the next.
    ConfigLineArray lines;
    lines[CfgStartCount] = ScrambleTextA(c.start_count);
    lines[CfgHintColourDone] = c.colour_tried;
    lines[CfgColourImprovement] = c.colour_on;
    lines[CfgHintTransitionDone] = c.transition_tried;
    lines[CfgTransitionType] = c.transition_type;
    lines[CfgHintDoublePageDone] = c.double_page_tried;
    lines[CfgDoublePage] = c.double_page_on;
    EXPECT_EQ(TryMeHintToOffer(lines), c.hint);
  }
}

// The start count is stored scrambled: its plain digits offer nothing.
TEST(TryMeOfferTest, StartCountIsReadBackFromItsScrambledForm) {
  ConfigLineArray lines;
  for (int line : {CfgHintColourDone, CfgColourImprovement, CfgHintTransitionDone, CfgTransitionType,
                   CfgHintDoublePageDone, CfgDoublePage}) {
    // With all six at "0", only the count can hold back the hint. An empty line here could give
    // none by itself, as in the table's last row, and the check on the plain digit would then
    // prove nothing.
    lines[line] = "0";
  }
  lines[CfgStartCount] = "4";
  // Taken as it stands, "4" would pick the double page; none shows that the line is unscrambled
  // before its digit is used.
  EXPECT_EQ(TryMeHintToOffer(lines), kTryMeNone);
  lines[CfgStartCount] = ScrambleTextA("4");
  EXPECT_EQ(TryMeHintToOffer(lines), kTryMeDoublePage);
}

// A page change that plays its own effect (a drag turn's total shift)
// has the transitions on, whatever line 105 says.
TEST(TryMeOfferTest, AnEffectChosenForThePageChangeCountsAsTransitionsOn) {
  ConfigLineArray lines;
  for (int line : {CfgHintColourDone, CfgColourImprovement, CfgHintTransitionDone, CfgTransitionType,
                   CfgHintDoublePageDone, CfgDoublePage}) {
    lines[line] = "0";
  }
  // 12 leaves 2, the digit of the transitions, and the transition lines are "0", so the first
  // check gives the hint when no choice is passed.
  lines[CfgStartCount] = ScrambleTextA("12");
  EXPECT_EQ(TryMeHintToOffer(lines), kTryMeTransitions);
  // The line still says "0" here; the choice passed in is enough to hold the hint back.
  EXPECT_EQ(TryMeHintToOffer(lines, TransitionChoice{4, 1, 9}), kTryMeNone);
  lines[CfgTransitionType] = "3";
  // The opposite case: type 3 on the line would give none by itself, but the choice passed in
  // takes its place, and its zeros mean no effect, so the hint is back.
  EXPECT_EQ(TryMeHintToOffer(lines, TransitionChoice{0, 0, 0}), kTryMeTransitions);
}

}  // namespace
}  // namespace folivant
