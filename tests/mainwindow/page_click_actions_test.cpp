// The action a decided press runs, per code, kind of click and control.
#include "mainwindow/page_click_actions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace folivant {
namespace {

// Stands in for the real window: every command is appended to `calls` as text, so a test can
// compare both what ran and in which order, while the two questions (item enabled, document open)
// are answered from fields the test sets. Nothing is carried out, so one command never changes the
// outcome of the next.
class RecordingWindow : public PageClickWindow {
 public:
  // Items count as enabled unless named in `disabled`, so a misspelt name there has no effect and
  // raises no error.
  bool ItemEnabled(std::string_view item) const override { return !disabled.count(std::string(item)); }
  void RunItem(std::string_view item) override { calls.push_back(std::string(item)); }
  bool DocumentOpen() const override { return document_open; }
  void SaltoDeLinea() override { calls.push_back("SaltoDeLinea"); }
  void ShowContextMenu() override { calls.push_back("ShowContextMenu"); }
  void ZoomAtPoint(int mode, double x, double y) override {
    calls.push_back("ZoomAtPoint " + std::to_string(mode) + " " + Point(x, y));
  }
  void CentreOn(double x, double y) override { calls.push_back("CentreOn " + Point(x, y)); }
  void cmdModoZoom_Click() override { calls.push_back("cmdModoZoom"); }
  // The control is dropped from the record, so an expected "MoveLoupe 7,8" checks the point but
  // not which control was passed on.
  void MoveLoupeToPress(PressControl, double x, double y) override { calls.push_back("MoveLoupe " + Point(x, y)); }
  // The cast cuts off fractions (7.9 would be recorded as 7), which keeps the expected strings
  // short; the presses in these tests use whole coordinates.
  static std::string Point(double x, double y) {
    return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
  }

  std::set<std::string> disabled;
  bool document_open = true;
  std::vector<std::string> calls;
};

using Kind = PressOutcome::Kind;

class ClickActions : public ::testing::Test {
 protected:
  // Puts the code in both tables at button 2, side 1, then runs one press there at point 7,8.
  // Since both tables hold the same code, a result here can't show which of them was read; the
  // test of the table elements does that.
  std::vector<std::string> Run(Kind kind, PressControl control, int code) {
    tables.MouseClickActions[2][1] = static_cast<std::int16_t>(code);
    tables.MouseDoubleClickActions[2][1] = static_cast<std::int16_t>(code);
    // Only the recorded calls start afresh. `actions` lives through the whole test, so its state
    // carries over from one run to the next.
    window.calls.clear();
    actions.Run({kind, control, 2, 1, 7, 8});
    return window.calls;
  }
  MouseActionTables tables;
  RecordingWindow window;
  // Declared last because members are built in order and this one takes the two above. The tests
  // fill `tables` after this point and count on the new codes being seen.
  PageClickActions actions{window, tables};
};

TEST_F(ClickActions, EachCodeRunsItsCommandOnEachControl) {
  using V = std::vector<std::string>;
  struct Case {
    Kind kind;
    PressControl control;
    int code;
    V expected;
  };
  const PressControl page = PressControl::Page, back = PressControl::Background,
                     lens = PressControl::MagnifierFrame;
  // An empty list means the press must run nothing, as for codes 0 and 19 at the ends of the
  // table. For code 11 the order counts too: the mode is switched before the loupe is moved, and
  // on the lens the move is left out.
  const Case cases[] = {
      {Kind::SingleClick, page, 1, {"MenuSiguiente"}},
      {Kind::DoubleClick, lens, 2, {"MenuAnterior"}},
      {Kind::SingleClick, page, 3, {}},
      {Kind::DoubleClick, page, 3, {}},
      {Kind::SingleClick, back, 4, {"SaltoDeLinea"}},
      {Kind::DoubleClick, page, 5, {"ShowContextMenu"}},
      // Zoom anchors at the pointer only on the page.
      {Kind::SingleClick, page, 6, {"ZoomAtPoint 2 7,8"}},
      {Kind::SingleClick, back, 6, {"MenuAumentar"}},
      {Kind::SingleClick, lens, 7, {"MenuReducir"}},
      {Kind::SingleClick, page, 7, {"ZoomAtPoint 0 7,8"}},
      {Kind::SingleClick, page, 8, {}},
      {Kind::SingleClick, page, 9, {"CentreOn 7,8"}},
      {Kind::SingleClick, back, 9, {}},
      {Kind::DoubleClick, back, 10, {"menuDoublePageChangePairs"}},
      {Kind::SingleClick, page, 11, {"cmdModoZoom", "MoveLoupe 7,8"}},
      {Kind::DoubleClick, back, 11, {"cmdModoZoom", "MoveLoupe 7,8"}},
      {Kind::SingleClick, lens, 11, {"cmdModoZoom"}},
      {Kind::SingleClick, page, 12, {"mnuNextCBFile"}},
      {Kind::SingleClick, page, 13, {"mnuPrevCBFile"}},
      {Kind::DoubleClick, page, 14, {"MenuFullScreen"}},
      {Kind::SingleClick, page, 15, {"menuGirarHorario"}},
      {Kind::SingleClick, page, 16, {"menuGirarAntihorario"}},
      {Kind::SingleClick, page, 17, {"menuSearch"}},
      {Kind::SingleClick, page, 18, {"menuDoublePage"}},
      {Kind::SingleClick, page, 0, {}},
      {Kind::SingleClick, page, 19, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.kind, c.control, c.code), c.expected)
        << "code " << c.code << " kind " << static_cast<int>(c.kind) << " control " << static_cast<int>(c.control);
  }
}

// On the page, codes 6, 7 and 9 record nothing at the double click itself; the command comes with
// the later `DoubleClickPressEnded`, carrying the point.
TEST_F(ClickActions, OnThePageTheDoubleClickCodesThatNeedThePointRunWhenThePressEnds) {
  using V = std::vector<std::string>;
  for (int code : {6, 7, 9}) {
    EXPECT_EQ(Run(Kind::DoubleClick, PressControl::Page, code), V{}) << code;
  }
  EXPECT_EQ(Run(Kind::DoubleClickPressEnded, PressControl::Page, 6), V{"ZoomAtPoint 2 7,8"});
  EXPECT_EQ(Run(Kind::DoubleClickPressEnded, PressControl::Page, 7), V{"ZoomAtPoint 0 7,8"});
  // Must stay ahead of the run with code 9: the two zooms leave the flag unset, and centring is
  // what sets it.
  EXPECT_FALSE(actions.CentredByDoubleClick);
  EXPECT_EQ(Run(Kind::DoubleClickPressEnded, PressControl::Page, 9), V{"CentreOn 7,8"});
  EXPECT_TRUE(actions.CentredByDoubleClick);
  // Other codes and other controls do nothing at the end of a claimed press.
  EXPECT_EQ(Run(Kind::DoubleClickPressEnded, PressControl::Page, 14), V{});
  EXPECT_EQ(Run(Kind::DoubleClickPressEnded, PressControl::Background, 6), V{});
  // Off the page a double-click zoom runs at once, unanchored.
  EXPECT_EQ(Run(Kind::DoubleClick, PressControl::Background, 6), V{"MenuAumentar"});
}

TEST_F(ClickActions, DisabledItemsAndNoDocumentRunNothing) {
  using V = std::vector<std::string>;
  // Items and document are switched off together, so most checks below don't tell which of the two
  // stopped the command. Code 4 is the exception: no item listed here matches its `SaltoDeLinea`,
  // which leaves the closed document.
  window.disabled = {"MenuSiguiente", "MenuAumentar", "mnuLupaActivate", "menuDoublePage", "menuGirarHorario"};
  window.document_open = false;
  EXPECT_EQ(Run(Kind::SingleClick, PressControl::Page, 1), V{});
  EXPECT_EQ(Run(Kind::SingleClick, PressControl::Page, 6), V{});
  EXPECT_EQ(Run(Kind::DoubleClickPressEnded, PressControl::Page, 6), V{});
  EXPECT_EQ(Run(Kind::SingleClick, PressControl::Background, 6), V{});
  EXPECT_EQ(Run(Kind::SingleClick, PressControl::Page, 11), V{});
  EXPECT_EQ(Run(Kind::SingleClick, PressControl::Page, 4), V{});
  EXPECT_EQ(Run(Kind::SingleClick, PressControl::Page, 18), V{});
  EXPECT_EQ(Run(Kind::SingleClick, PressControl::Page, 15), V{});
}

// Calls `actions.Run` directly, because the helper always uses button 2, side 1 and fills both
// tables alike. The calls of all four presses gather in one list.
TEST_F(ClickActions, TheButtonAndSideChooseTheTableElement) {
  tables.MouseClickActions[1][0] = kActionNextPage;
  tables.MouseClickActions[1][1] = kActionPreviousPage;
  tables.MouseDoubleClickActions[4][1] = kActionFullScreen;
  actions.Run({Kind::SingleClick, PressControl::Page, 1, 0, 0, 0});
  actions.Run({Kind::SingleClick, PressControl::Page, 1, 1, 0, 0});
  actions.Run({Kind::DoubleClick, PressControl::Page, 4, 1, 0, 0});
  // Element [4][0] was given no code, so this press adds nothing: four presses, three commands.
  actions.Run({Kind::DoubleClick, PressControl::Page, 4, 0, 0, 0});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"MenuSiguiente", "MenuAnterior", "MenuFullScreen"}));
}

}  // namespace
}  // namespace folivant
