#include "mainwindow/toolbar_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace folivant {
namespace {

using Pos = ControlBarPosition;

// Buttons 480 twips wide and 420 high. In a column the step is 462, the
// group step 588 and the buttons stand 72 from the edge; in a row the step
// is 552, the group step 864 and they stand 63 from the edge. The first
// button starts 42 along the bar either way.
ToolbarLayoutInput Input(Pos position, bool pinned, bool save_shown) {
  ToolbarLayoutInput in;
  in.position = position;
  in.pinned = pinned;
  in.save_button_shown = save_shown;
  in.button_width = 480;
  in.button_height = 420;
  in.vscroll_width = 255;
  in.right_edge = 12000;
  return in;
}

TEST(ToolbarLayout, ButtonOffsetsAlongAColumnAndARow) {
  struct Case {
    const char* button;
    double column;
    double row;
  };
  const Case cases[] = {
      {"cmdSig", 42, 42 + 552},
      {"cmdAnt", 42 + 462, 42},
      {"cmdAuto", 42 + 2 * 462, 42 + 2 * 552},
      {"cmdFullScreen", 42 + 2 * 462 + 588, 42 + 2 * 552 + 864},
      {"cmdDoublePagePairs", 42 + 5 * 462 + 588, 42 + 5 * 552 + 864},
      {"cmdAjustarAmbos", 42 + 5 * 462 + 2 * 588, 42 + 5 * 552 + 2 * 864},
      {"cmdModoZoom", 42 + 10 * 462 + 2 * 588, 42 + 10 * 552 + 2 * 864},
      {"cmdFilter", 42 + 10 * 462 + 3 * 588, 42 + 10 * 552 + 3 * 864},
      {"CmdGuardarGirada", 42 + 13 * 462 + 3 * 588, 42 + 13 * 552 + 3 * 864},
  };
  const ToolbarLayout column = LayOutToolbar(Input(Pos::Left, true, true));
  const ToolbarLayout row = LayOutToolbar(Input(Pos::Top, true, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_NE(column.Find(c.button), nullptr);
    EXPECT_DOUBLE_EQ(column.Find(c.button)->top, c.column);
    EXPECT_DOUBLE_EQ(column.Find(c.button)->left, 72);
    EXPECT_DOUBLE_EQ(row.Find(c.button)->left, c.row);
    EXPECT_DOUBLE_EQ(row.Find(c.button)->top, 63);
  }
  // Next page heads a column, previous page a row.
  EXPECT_EQ(std::string(column.buttons[0].name), "cmdSig");
  EXPECT_EQ(std::string(row.buttons[0].name), "cmdAnt");
}

TEST(ToolbarLayout, FrameAndShapeForEachPosition) {
  struct Case {
    Pos position;
    bool pinned;
    bool save_shown;
    double left, width, height;
    double shape_left;
  };
  const double save_column = 42 + 13 * 462 + 3 * 588;  // 7812
  const double save_row = 42 + 13 * 552 + 3 * 864;      // 9810
  const Case cases[] = {
      {Pos::Left, true, false, 0, 624, 32000, -15},
      {Pos::Left, true, true, 0, 624, 32000, -15},
      // A right bar is wider by the vertical scroll bar and stands against
      // the edge.
      {Pos::Right, true, true, 12000 - 879, 879, 32000, 0},
      {Pos::Top, true, false, 0, 32000, 546, -15},
      // Unpinned: one step past the last shown button.
      {Pos::Left, false, true, 0, 624, save_column + 462, -15},
      {Pos::Left, false, false, 0, 624, save_column, -15},
      {Pos::Right, false, false, 12000 - 879, 879, save_column, 0},
      {Pos::Top, false, true, 0, save_row + 552, 546, -15},
      {Pos::Top, false, false, 0, save_row, 546, -15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << static_cast<int>(c.position) << " pinned " << c.pinned
                                    << " save " << c.save_shown);
    const ToolbarLayout out = LayOutToolbar(Input(c.position, c.pinned, c.save_shown));
    EXPECT_DOUBLE_EQ(out.frame_left, c.left);
    EXPECT_DOUBLE_EQ(out.frame_top, 0);
    EXPECT_DOUBLE_EQ(out.frame_width, c.width);
    EXPECT_DOUBLE_EQ(out.frame_height, c.height);
    EXPECT_DOUBLE_EQ(out.shape_left, c.shape_left);
    EXPECT_DOUBLE_EQ(out.shape_top, -15);
    EXPECT_DOUBLE_EQ(out.shape_width, c.width + 15);
    EXPECT_DOUBLE_EQ(out.shape_height, c.height + 15);
  }
}

TEST(ToolbarLayout, StepsRoundHalvesToEven) {
  ToolbarLayoutInput in = Input(Pos::Left, true, false);
  in.button_width = 450;   // 0.15 x 450 = 67.5 -> 68
  in.button_height = 425;  // 1.1 x 425 = 467.5 -> 468; 1.4 x 425 = 595
  const ToolbarLayout out = LayOutToolbar(in);
  EXPECT_DOUBLE_EQ(out.buttons[0].left, 68);
  EXPECT_DOUBLE_EQ(out.buttons[0].top, 42.5);  // the start is not rounded
  EXPECT_DOUBLE_EQ(out.buttons[1].top, 42.5 + 468);
  EXPECT_DOUBLE_EQ(out.buttons[3].top, 42.5 + 2 * 468 + 595);
}

TEST(ToolbarSaveButton, ShowsForLoosePicturesWithoutAutoSave) {
  using C = SaveButtonChange;
  struct Case {
    bool loose, auto_save, visible, force;
    C expected;
  };
  const Case cases[] = {
      {true, false, false, false, C::Show}, {true, false, true, false, C::None},
      {true, false, true, true, C::Show},   {false, false, true, false, C::Hide},
      {true, true, true, false, C::Hide},   {false, false, false, false, C::None},
      {false, false, false, true, C::Hide}, {true, true, false, true, C::Hide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loose << c.auto_save << c.visible << c.force);
    EXPECT_EQ(DecideSaveButton(c.loose, c.auto_save, c.visible, c.force), c.expected);
  }
}

}  // namespace
}  // namespace folivant
