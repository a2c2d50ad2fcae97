/*
 * Checks which sheets a print preview steps through, and how print dialog choices are remembered,
 * restored and reset. The sheet tests set up a position and its rules, open the position, then
 * step it and compare the counter texts. Opening comes first because it also tells whether there
 * is any sheet to show. The settings test carries one RememberedPrintSettings through all its
 * saves and resets, so each step there depends on the ones before it.
 */
#include "printing/print_preview.h"

#include <gtest/gtest.h>

#include "printing/print_settings.h"

namespace folivant {
namespace {

// The counters the preview shows from opening, Next after Next, then
// Previous after Previous.
struct Walk {
  std::vector<std::string> forward;
  // Starts one sheet before the last, because the Next that fails leaves the position where it
  // was: 1 to 7 in pairs ends on 6-7 and comes back from 4-5.
  std::vector<std::string> backward;
};

// The position is taken by value, so the walk leaves the caller's own unopened and unmoved.
Walk WalkRun(PreviewPosition state, const PreviewRules& rules, bool even_only) {
  Walk walk;
  // A run without a sheet to show, such as page 1 alone with even sheets only, does not open and
  // leaves both lists empty.
  if (!OpenPreview(state, rules, even_only)) return walk;
  walk.forward.push_back(PreviewCounter(state));
  while (PreviewNext(state, rules)) walk.forward.push_back(PreviewCounter(state));
  while (PreviewPrevious(state, rules)) walk.backward.push_back(PreviewCounter(state));
  return walk;
}

TEST(PrintPreview, CounterSequences) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    int first, last;
    bool two_page;
    // With "1" page 1 stands alone and pairs start on even pages (2-3); with "0" they start on odd
    // pages (1-2). A run that begins inside a pair shows only its own half, so 2 to 7 with "0"
    // opens on 2.
    const char* parity;
    // With pairs on, odd and even count sheets and not pages: 1 to 9 with parity "1" makes 1, 2-3,
    // 4-5, 6-7, 8-9, of which the even ones are 2-3 and 6-7.
    bool odd_even, even_only;
    V forward, backward;
  } cases[] = {
      {"7 pages, pairs, parity 1", 1, 7, true, "1", false, false, {"1", "2-3", "4-5", "6-7"}, {"4-5", "2-3", "1"}},
      {"7 pages, pairs, parity 0", 1, 7, true, "0", false, false, {"1-2", "3-4", "5-6", "7"}, {"5-6", "3-4", "1-2"}},
      {"2 to 7, pairs, parity 0", 2, 7, true, "0", false, false, {"2", "3-4", "5-6", "7"}, {"5-6", "3-4", "2"}},
      {"3 to 8, single", 3, 8, false, "0", false, false, {"3", "4", "5", "6", "7", "8"}, {"7", "6", "5", "4", "3"}},
      {"3 to 8, odd", 3, 8, false, "0", true, false, {"3", "5", "7"}, {"5", "3"}},
      {"3 to 8, even", 3, 8, false, "0", true, true, {"4", "6", "8"}, {"6", "4"}},
      {"1 to 9, even pairs, parity 1", 1, 9, true, "1", true, true, {"2-3", "6-7"}, {"2-3"}},
      {"one sheet, even only", 1, 1, false, "0", true, true, {}, {}},
  };
  for (const Case& c : cases) {
    PreviewPosition state;
    state.first = c.first;
    state.last = c.last;
    PreviewRules rules{c.two_page, c.parity, c.odd_even};
    const Walk walk = WalkRun(state, rules, c.even_only);
    EXPECT_EQ(walk.forward, c.forward) << c.name;
    EXPECT_EQ(walk.backward, c.backward) << c.name;
  }
}

TEST(PrintPreview, CurrentPageRunHoldsTheSheetShown) {
  PreviewRules rules{true, "1", false};
  PreviewPosition state = CurrentPageRun(5, 10, rules);
  ASSERT_TRUE(OpenPreview(state, rules, false));
  EXPECT_EQ(PreviewCounter(state), "4-5");
  state = CurrentPageRun(1, 10, rules);
  ASSERT_TRUE(OpenPreview(state, rules, false));
  EXPECT_EQ(PreviewCounter(state), "1");
  // The run holds just the sheet of the current page, so Next fails although the document has 10
  // pages.
  EXPECT_FALSE(PreviewNext(state, rules));
}

TEST(PrintSettings, SaveRestoreAndReset) {
  RememberedPrintSettings settings;
  ResetPrintSettings(settings, 40);  // nothing remembered yet: nothing changes
  EXPECT_FALSE(settings.PrintSettingsSaved);
  EXPECT_EQ(settings.choices.to_text, "");

  PrintDialogChoices choices;
  choices.mode = 4;
  choices.zoom_text = "150";
  choices.use_double = false;
  choices.copies_text = "3";
  SavePrintSettings(settings, choices, "1");
  EXPECT_TRUE(settings.PrintSettingsSaved);
  EXPECT_EQ(settings.PrintPairParity, "0");  // a typed list pairs in typed order
  choices.mode = 0;  // no option chosen keeps the mode
  SavePrintSettings(settings, choices, "1");
  EXPECT_EQ(settings.choices.mode, 4);
  choices.mode = 2;
  SavePrintSettings(settings, choices, "1");
  // Mode 2 stores the parity passed in, replacing the "0" that mode 4 had forced.
  EXPECT_EQ(settings.PrintPairParity, "1");

  ResetPrintSettings(settings, 40);
  EXPECT_TRUE(settings.choices.use_double);
  EXPECT_EQ(settings.choices.zoom_text, "100");
  EXPECT_EQ(settings.choices.from_text, "1");
  EXPECT_EQ(settings.choices.to_text, "40");
  EXPECT_EQ(settings.choices.copies_text, "3");  // the rest stays

  EXPECT_EQ(RestoredFromText("12", 20), "12");
  // A start equal to the page count falls back to 1, while an end is only capped at the count.
  EXPECT_EQ(RestoredFromText("20", 20), "1");
  EXPECT_EQ(RestoredToText("19", 20), "19");
  EXPECT_EQ(RestoredToText("20", 20), "20");
  EXPECT_EQ(RestoredToText("500", 20), "20");
}

}  // namespace
}  // namespace folivant
