// The page-turning commands without a window: the target page, the ends of
// the page list by document kind, the end-of-comic steps and focus parking.
#include "mainwindow/page_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace folivant {
namespace {

// Checks PageCommands against a recording window: the commands' calls land in one list of strings,
// so a comparison covers both what was called and in which order. ViewingState holds pointers to
// the fixture's own integers and globals, so a test moves to another page or document kind by
// plain assignment. GoToPage records without changing the current page, and several commands in a
// row therefore start from the same page until the test assigns a new one.
class RecordingPageWindow final : public PageCommandWindow {
 public:
  int PageCount() const override { return count; }
  bool DoublePageChecked() const override { return double_page; }
  bool AutoShowChecked() const override { return auto_show; }
  // It toggles, as a menu check does, so a second call would start the show again instead of
  // leaving it off.
  void menuAutoShow_Click() override {
    auto_show = !auto_show;
    calls.push_back("autoshow");
  }
  void GoToPage(int page, bool give_focus, bool restore_scroll, bool animate,
                const TransitionOverride& transition) override {
    // Absent options leave no text: an animated turn to page 5 without a choice reads "goto 5
    // animate", and the choice {4, 1, 9} adds " effect 4/1/9".
    std::string effect;
    if (transition) {
      effect = " effect " + std::to_string(transition->type) + "/" + std::to_string(transition->direction) + "/" +
               std::to_string(transition->speed);
    }
    calls.push_back("goto " + std::to_string(page) + (give_focus ? " focus" : "") +
                    (restore_scroll ? " restore" : "") + (animate ? " animate" : "") + effect);
  }
  void SaveRememberedPage() override { calls.push_back("remember"); }
  void UpdateAutomaticRating() override {
    calls.push_back("rating");
    // The hook runs after "rating" is recorded, so whatever it triggers comes later in the list.
    // The check is needed because calling an empty std::function throws.
    if (on_rating) on_rating();
  }
  bool FocusHolderEnabled() const override { return holder_enabled; }
  void FocusHolderTakesFocus() override { calls.push_back("park"); }
  bool PointerNearControlBar() const override { return near_bar; }
  bool MainWindowHasFocus() const override { return focused; }

  int count = 10;
  bool double_page = false;
  bool auto_show = false;
  bool holder_enabled = true;
  bool near_bar = false;
  bool focused = true;
  std::function<void()> on_rating;
  std::vector<std::string> calls;
};

class PageCommandsTest : public ::testing::Test {
 protected:
  using Calls = std::vector<std::string>;

  int kind = kDocumentContainer;
  int current = 1;
  // Minus one stands for no second page on view.
  int second = -1;
  ConfigGlobals globals;
  ViewerGlobals viewer;
  // Members are initialised in the order of their declaration, so the integers and globals stay
  // above state, and state and window above commands.
  ViewingState state{.DocumentKind = &kind, .CurrentPage = &current, .SecondPage = &second, .globals = &globals,
                     .viewer = &viewer};
  RecordingPageWindow window;
  PageCommands commands{window, state};
};

TEST_F(PageCommandsTest, NextAndPreviousInsideTheList) {
  current = 4;
  commands.MenuSiguiente_Click();
  commands.MenuAnterior_Click();
  // Both turns count from page 4, hence 5 and 3; had the first one moved the page, the second
  // would read 4.
  EXPECT_EQ(window.calls, (Calls{"goto 5 animate", "park", "goto 3 restore animate", "park"}));
}

TEST_F(PageCommandsTest, AChosenEffectGoesWithTheTurnItWasChosenFor) {
  const TransitionChoice shift{4, 1, 9};
  current = 4;
  commands.MenuSiguiente_Click(shift);
  commands.MenuAnterior_Click(TransitionChoice{4, 0, 9});
  // No choice is passed here, which shows that the effect of the call before it is not kept.
  commands.MenuAnterior_Click();
  // Wrapping round also plays it.
  kind = kDocumentImages;
  current = 10;
  commands.MenuSiguiente_Click(shift);
  current = 1;
  commands.MenuAnterior_Click(shift);
  EXPECT_EQ(window.calls, (Calls{"goto 5 animate effect 4/1/9", "park", "goto 3 restore animate effect 4/0/9", "park",
                                 "goto 3 restore animate", "park", "goto 1 animate effect 4/1/9", "park",
                                 "goto 10 restore animate effect 4/1/9", "park"}));
}

TEST_F(PageCommandsTest, NextAfterAPairGoesPastItsSecondPage) {
  window.double_page = true;
  current = 4;
  second = 5;
  // The step counts from the second page: 5 + 1 = 6, where 4 + 1 would show page 5 again.
  commands.MenuSiguiente_Click();
  // Previous steps from the first page of the pair.
  commands.MenuAnterior_Click();
  // Double page with one page shown goes on from that page.
  second = -1;
  commands.MenuSiguiente_Click();
  // A second page left over from before double page was switched off.
  window.double_page = false;
  second = 5;
  commands.MenuSiguiente_Click();
  EXPECT_EQ(window.calls, (Calls{"goto 6 animate", "park", "goto 3 restore animate", "park", "goto 5 animate",
                                 "park", "goto 5 animate", "park"}));
}

TEST_F(PageCommandsTest, EndsOfTheListByDocumentKind) {
  struct Case {
    int kind;
    bool loop;
    // An empty list means no call at all, not even the parking of the focus.
    Calls next_at_last;
    Calls previous_at_first;
  };
  const Case cases[] = {
      {kDocumentContainer, false, {"remember", "rating"}, {}},
      {kDocumentContainer, true, {"goto 1 animate", "park"}, {"goto 10 restore animate", "park"}},
      {kDocumentImages, false, {"goto 1 animate", "park"}, {"goto 10 restore animate", "park"}},
      {kDocumentPdf, false, {"goto 1 animate", "park"}, {"goto 10 restore animate", "park"}},
      {kDocumentPdf, true, {"goto 1 animate", "park"}, {"goto 10 restore animate", "park"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.loop ? " looping" : ""));
    kind = c.kind;
    globals.LoopPages = c.loop;
    current = 10;
    window.calls.clear();
    commands.MenuSiguiente_Click();
    EXPECT_EQ(window.calls, c.next_at_last);
    current = 1;
    window.calls.clear();
    commands.MenuAnterior_Click();
    EXPECT_EQ(window.calls, c.previous_at_first);
    // Holds for wrapping, the end-of-comic steps and a refused turn alike.
    EXPECT_FALSE(viewer.PageChangeBusy);
  }
}

TEST_F(PageCommandsTest, TheEndOfAComicStopsTheSlideShowAndKeepsPageChangesAway) {
  current = 10;
  window.auto_show = true;
  bool busy_during_rating = false;
  window.on_rating = [&] {
    busy_during_rating = viewer.PageChangeBusy;
    // A second "next" while the rating dialog is up only parks the focus.
    commands.MenuSiguiente_Click();
  };
  commands.MenuSiguiente_Click();
  EXPECT_TRUE(busy_during_rating);
  EXPECT_FALSE(viewer.PageChangeBusy);
  EXPECT_FALSE(window.auto_show);
  // The single "park" comes from the nested command, and "autoshow" after it shows that the slide
  // show is stopped once the rating step has returned.
  EXPECT_EQ(window.calls, (Calls{"remember", "rating", "park", "autoshow"}));
}

TEST_F(PageCommandsTest, TheEndOfAComicClearsItsBusyFlagWhenAStepThrows) {
  current = 10;
  // The exception leaves through the command itself, so the flag must be cleared on that way out
  // too.
  window.on_rating = [] { throw std::runtime_error("rating"); };
  EXPECT_THROW(commands.MenuSiguiente_Click(), std::runtime_error);
  EXPECT_FALSE(viewer.PageChangeBusy);
}

TEST_F(PageCommandsTest, FocusIsParkedOnlyWhenTheReaderIsThere) {
  current = 3;
  struct Case {
    bool enabled, near_bar, focused, parks;
  };
  // Fields run enabled, near_bar, focused, parks: an enabled holder plus either of the other two
  // parks the focus, and a disabled holder never does.
  for (const Case& c : {Case{true, false, true, true}, Case{true, true, false, true},
                        Case{true, false, false, false}, Case{false, true, true, false}}) {
    window.holder_enabled = c.enabled;
    window.near_bar = c.near_bar;
    window.focused = c.focused;
    window.calls.clear();
    commands.MenuSiguiente_Click();
    // The size is tested first because a turn without parking records one call, and calls[1] would
    // then be out of range.
    EXPECT_EQ(window.calls.size() == 2 && window.calls[1] == "park", c.parks)
        << c.enabled << c.near_bar << c.focused;
  }
}

TEST_F(PageCommandsTest, FirstAndLastPageGiveTheFocus) {
  current = 5;
  commands.GoToFirstPage();
  commands.GoToLastPage();
  kind = kDocumentNone;
  commands.GoToLastPage();
  // The request made with kDocumentNone adds nothing, so two entries remain after three commands.
  EXPECT_EQ(window.calls, (Calls{"goto 1 focus animate", "goto 10 focus animate"}));
}

}  // namespace
}  // namespace folivant
