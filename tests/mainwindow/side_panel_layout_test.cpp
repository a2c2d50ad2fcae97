#include "mainwindow/side_panel_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace folivant {
namespace {

using Kind = PanelEdgeStep::Kind;

TEST(SidePanelEdgeStep, WidensNarrowsStopsAtHalfAndHidesBelowTheMargin) {
  struct Case {
    const char* what;
    std::int64_t panel;
    std::int64_t client;
    float dx;
    Kind kind;
    std::int64_t width;
  };
  // The list's left margin is 90 twips: the panel hides below 135.
  const Case cases[] = {
      {"widening", 3000, 12000, -500, Kind::Resize, 3500},
      {"narrowing", 3000, 12000, 500, Kind::Resize, 2500},
      {"widening past half stops at half", 3000, 12000, -4000, Kind::Resize, 6000},
      {"at exactly half, widening does nothing", 6000, 12000, -15, Kind::Keep, 0},
      {"at exactly half, narrowing still works", 6000, 12000, 15, Kind::Resize, 5985},
      {"a wider panel is brought back to half", 7000, 12000, -15, Kind::Resize, 6000},
      {"half of an odd width, halves to even", 6000, 12001, -1, Kind::Resize, 6000},
      {"a part of a twip, halves to even", 3000, 12000, -7.5f, Kind::Resize, 3008},
      {"exactly 1.5 x the margin stays", 200, 12000, 65, Kind::Resize, 135},
      {"below 1.5 x the margin hides", 200, 12000, 66, Kind::Hide, 0},
      {"a step past the left edge hides", 200, 12000, 1000, Kind::Hide, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PanelEdgeStep step = StepPanelEdge(c.panel, c.client, 90, c.dx);
    EXPECT_EQ(step.kind, c.kind);
    if (c.kind == Kind::Resize) {
      EXPECT_EQ(step.width, c.width);
    }
  }
}

// A client area of 12000 x 9000 twips, a panel of 2880, the list 96 from
// the panel's left and 81 from its top, a "+" label 300 high, scroll bars
// 255 thick, a column bar 600 wide.
SidePanelInput Base() {
  SidePanelInput in;
  in.client_width = 12000;
  in.client_height = 9000;
  in.panel_width = 2880;
  in.list_left = 96;
  in.list_top = 81;
  in.list_height = 500;
  in.actions_height = 300;
  in.vscroll_width = 255;
  in.bar_width = 600;
  return in;
}

struct Expected {
  std::int64_t panel_left;
  std::int64_t panel_width;
  std::optional<std::int64_t> panel_height;
  std::int64_t list_width;
  std::optional<std::int64_t> list_height;
  std::optional<std::int64_t> actions_top;
  std::optional<std::int64_t> vscroll_left;
  std::optional<std::int64_t> hscroll_width;
  std::optional<std::int64_t> bar_left;
};

TEST(SidePanelLayout, DocksThePanelAndPlacesItsPartsAndNeighbours) {
  struct Case {
    const char* what;
    std::function<void(SidePanelInput&)> change;
    Expected expected;
  };
  const Case cases[] = {
      {"docked at the right, the list leaves half its margin at the right", [](SidePanelInput&) {},
       {9120, 2880, 9000, 2736, 8538, 8619, {}, {}, {}}},
      {"wider than half the client: half", [](SidePanelInput& in) { in.panel_width = 7000; },
       {6000, 6000, 9000, 5856, 8538, 8619, {}, {}, {}}},
      {"an odd margin: the list width halves to even", [](SidePanelInput& in) { in.list_left = 95; },
       {9120, 2880, 9000, 2738, 8538, 8619, {}, {}, {}}},
      {"the vertical bar stands against the panel",
       [](SidePanelInput& in) { in.vscroll_visible = true; },
       {9120, 2880, 9000, 2736, 8538, 8619, 8865, {}, {}}},
      {"the horizontal bar ends at the vertical one",
       [](SidePanelInput& in) {
         in.vscroll_visible = true;
         in.hscroll_visible = true;
       },
       {9120, 2880, 9000, 2736, 8538, 8619, 8865, 8865, {}}},
      {"the horizontal bar alone ends at the panel", [](SidePanelInput& in) { in.hscroll_visible = true; },
       {9120, 2880, 9000, 2736, 8538, 8619, {}, 9120, {}}},
      {"a bar at the right stands against the panel", [](SidePanelInput& in) { in.bar_at_right = true; },
       {9120, 2880, 9000, 2736, 8538, 8619, {}, {}, 8520}},
      {"no room for the list: its height stays, the label goes under it",
       [](SidePanelInput& in) { in.client_height = 400; },
       {9120, 2880, 400, 2736, {}, 581, {}, {}, {}}},
      {"exactly twice the top margin: the panel still takes the height",
       [](SidePanelInput& in) { in.client_height = 162; },
       {9120, 2880, 162, 2736, {}, 581, {}, {}, {}}},
      {"shorter than twice the top margin: no height changes",
       [](SidePanelInput& in) { in.client_height = 161; },
       {9120, 2880, {}, 2736, {}, {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SidePanelInput in = Base();
    c.change(in);
    const SidePanelLayout out = LayOutSidePanel(in);
    const Expected& e = c.expected;
    EXPECT_EQ(out.panel_left, e.panel_left);
    EXPECT_EQ(out.panel_width, e.panel_width);
    EXPECT_EQ(out.panel_height, e.panel_height);
    EXPECT_EQ(out.list_width, e.list_width);
    EXPECT_EQ(out.list_height, e.list_height);
    EXPECT_EQ(out.actions_left, in.list_left);
    EXPECT_EQ(out.actions_width, e.list_width);
    EXPECT_EQ(out.actions_top, e.actions_top);
    EXPECT_EQ(out.vscroll_left, e.vscroll_left);
    EXPECT_EQ(out.hscroll_width, e.hscroll_width);
    EXPECT_EQ(out.bar_left, e.bar_left);
  }
}

}  // namespace
}  // namespace folivant
