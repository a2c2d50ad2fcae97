// The magnifier without a window: the scale of each level, the lens sizes,
// switching, the 50-twip step, and where the lens and its picture go.
#include "viewer/magnifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folivant {
namespace {

class FakeMagnifierWindow final : public MagnifierWindow {
 public:
  bool ModeOn() const override { return mode; }
  void SetModeOn(bool on) override { mode = on; }
  void ShowModeState(bool on) override { pressed = on; }
  void ParkFocus() override { ++focus_parked; }
  int CheckedLevel() const override { return level; }
  int CheckedSize() const override { return size; }
  void CheckLevel(int chosen) override { level = chosen; }
  void CheckSize(int chosen) override { size = chosen; }
  double ScreenWidth() const override { return 28800; }  // 1920 x 1080 pixels
  double ScreenHeight() const override { return 16200; }
  double ZoomX() const override { return zoom_x; }
  double ZoomY() const override { return zoom_y; }
  bool PagePictureVisible() const override { return page_visible; }
  PagePictureBox PagePicture() const override { return page; }
  bool LensVisible() const override { return lens_visible; }
  void SetLensVisible(bool visible) override { lens_visible = visible; }
  void PlaceLens(double l, double t, double w, double h) override { lens = {l, t, w, h}; }
  void HidePointerOverLens() override { pointer_hidden = true; }
  void SetMagnifiedPicture(double w, double h, MagnifierScale s) override {
    picture_width = w;
    picture_height = h;
    scale = s;
  }
  void ClearMagnifiedPicture() override { picture_width = picture_height = 0; }
  void ShowMagnifiedAt(double l, double t) override {
    shown_left = l;
    shown_top = t;
    ++frames;
  }

  bool mode = false, pressed = false, page_visible = true, lens_visible = false, pointer_hidden = false;
  int focus_parked = 0, level = 2, size = 0, frames = 0;
  double zoom_x = 0.5, zoom_y = 0.5;
  PagePictureBox page{1500, 600, 9000, 12000};
  PagePictureBox lens;
  double picture_width = 0, picture_height = 0, shown_left = 0, shown_top = 0;
  MagnifierScale scale;
};

TEST(Magnifier, TheScaleOfEachLevel) {
  struct Case {
    int level;
    double zoom_x, zoom_y, scale_x, scale_y;
  };
  const Case cases[] = {
      {0, 0.5, 0.5, 1.0, 1.0},    // below 75 %: the page at 100 %
      {0, 1.5, 1.5, 2.0, 2.0},    // above: four thirds of the view
      {0, 1.5, 0.6, 2.0, 0.8},    // deformed: sy from sx, keeping the view's proportions
      {0, 0.6, 1.5, 0.8, 2.0},    // the other way round: sx from sy
      {1, 0.5, 0.4, 0.85, 0.68},  // 1.7 times the view
      {2, 0.5, 0.4, 1.25, 1.0},   // 2.5 times the view
      {-1, 0.5, 0.4, 1.25, 1.0},  // nothing checked: as level 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.zoom_x) + " x " +
                 std::to_string(c.zoom_y));
    const MagnifierScale scale = MagnifiedScale(c.level, c.zoom_x, c.zoom_y);
    EXPECT_DOUBLE_EQ(scale.x, c.scale_x);
    EXPECT_DOUBLE_EQ(scale.y, c.scale_y);
  }
}

TEST(Magnifier, LensSizesAndTheLinesOfTheChoices) {
  struct Case {
    int size;
    double width, height;
  };
  const Case cases[] = {{0, 7200, 4050}, {1, 9600, 5400}, {2, 14400, 8100}, {-1, 7200, 4050}};
  for (const Case& c : cases) {
    FakeMagnifierWindow window;
    ConfigStore store;
    Magnifier magnifier(window, store);
    window.mode = true;
    window.size = c.size;
    magnifier.RecargarLupa();
    EXPECT_DOUBLE_EQ(window.lens.width, c.width) << c.size;
    EXPECT_DOUBLE_EQ(window.lens.height, c.height) << c.size;
  }

  FakeMagnifierWindow window;
  ConfigStore store;
  Magnifier magnifier(window, store);
  window.mode = true;
  magnifier.ChooseSize(2);
  EXPECT_EQ(window.size, 2);
  EXPECT_EQ(store.Line(CfgLoupeSize), "2");
  EXPECT_DOUBLE_EQ(window.lens.width, 14400) << "applied at once";
  magnifier.ChooseLevel(0);
  EXPECT_EQ(window.level, 0);
  EXPECT_EQ(store.Line(CfgLoupeZoom), "0");
  EXPECT_TRUE(store.ConfigLineChanged[CfgLoupeZoom]);
  EXPECT_TRUE(store.ConfigLineChanged[CfgLoupeSize]);
  EXPECT_TRUE(store.ConfigDirty);
  // Level 1 at a 50 % view: the page at 100 %, twice the shown picture.
  EXPECT_DOUBLE_EQ(window.picture_width, 18000);
  EXPECT_DOUBLE_EQ(window.picture_height, 24000);
}

TEST(Magnifier, TheLensFollowsThePointerInStepsOfFiftyTwips) {
  FakeMagnifierWindow window;
  ConfigStore store;
  Magnifier magnifier(window, store);
  magnifier.cmdModoZoom_Click();
  ASSERT_TRUE(window.mode);
  EXPECT_TRUE(window.pressed);
  EXPECT_TRUE(window.pointer_hidden);
  EXPECT_EQ(window.focus_parked, 1);
  EXPECT_FALSE(window.lens_visible) << "hidden until the pointer moves";
  EXPECT_EQ(magnifier.LoupeX(), -1000);

  // Level 3 at 50 %: the magnified picture is 1.25 / 0.5 = 2.5 times the view.
  magnifier.MoveLoupe(6000, 3000);
  EXPECT_TRUE(window.lens_visible);
  EXPECT_DOUBLE_EQ(window.lens.left, 6000 - 3600);
  EXPECT_DOUBLE_EQ(window.lens.top, 3000 - 2025);
  // The point on the page picture (4500, 2400) sits in the middle of the lens.
  EXPECT_DOUBLE_EQ(window.shown_left, 3600 - 4500 * 2.5);
  EXPECT_DOUBLE_EQ(window.shown_top, 2025 - 2400 * 2.5);

  struct Step {
    float dx, dy;
    bool moves;
  };
  const Step steps[] = {{30, 15, false}, {30, 20, true}, {-49, 0, false}, {0, -50, true}, {25, 25, true}};
  for (const Step& step : steps) {
    const float x = magnifier.LoupeX() + step.dx;
    const float y = magnifier.LoupeY() + step.dy;
    const int frames = window.frames;
    const double left = window.lens.left;
    magnifier.MoveLoupe(x, y);
    EXPECT_EQ(window.frames > frames, step.moves) << step.dx << ", " << step.dy;
    EXPECT_EQ(window.lens.left != left || window.frames > frames, step.moves);
  }

  // Off the client area's edge, or with no page shown, the lens hides.
  magnifier.MoveLoupe(0, 3000);
  EXPECT_FALSE(window.lens_visible);
  magnifier.MoveLoupe(6000, 3000);
  EXPECT_TRUE(window.lens_visible);
  window.page_visible = false;
  magnifier.MoveLoupe(7000, 3000);
  EXPECT_FALSE(window.lens_visible);
  window.page_visible = true;

  // A new layout hides the lens until the next move; so does a reset.
  magnifier.MoveLoupe(6000, 3000);
  magnifier.RecargarLupa();
  EXPECT_FALSE(window.lens_visible);
  EXPECT_EQ(magnifier.LoupeX(), -1000);
  magnifier.MoveLoupe(6000, 3000);
  EXPECT_TRUE(window.lens_visible);
  magnifier.ResetLupa();
  EXPECT_FALSE(window.lens_visible);

  // Switching off hides the lens at once and clears the picture at the next layout.
  magnifier.MoveLoupe(6000, 3000);
  magnifier.cmdModoZoom_Click();
  EXPECT_FALSE(window.mode);
  EXPECT_FALSE(window.pressed);
  EXPECT_FALSE(window.lens_visible);
  const int frames = window.frames;
  magnifier.MoveLoupe(9000, 9000);
  EXPECT_EQ(window.frames, frames) << "no lens while the mode is off";
  magnifier.RecargarLupa();
  EXPECT_EQ(window.picture_width, 0);
}

}  // namespace
}  // namespace folivant
