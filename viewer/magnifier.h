#pragma once
// The magnifier: a rectangular lens that follows the pointer over the page
// and shows the part under it at a higher scale. Three levels (a level that
// keeps the page's proportions and shows it at 100 % below a 75 % view and
// at four thirds of the view above, then 1.7 and 2.5 times the view) and
// three lens sizes (a quarter, a third and half of the screen each way).
//
// The lens is rebuilt for every new layout of the pages and hidden until
// the pointer next moves; it follows the pointer in steps of at least 50
// twips (city-block distance). Lengths are twips of the window's client
// area. The window draws only the lens's region of the magnified picture
// (viewer/lens_render.h), never the whole page at the magnified scale.
#include "app/config_lines.h"

namespace folivant {

struct MagnifierScale {
  double x = 1;
  double y = 1;
};

// The magnified scale at `level` (0, 1 or 2: menuLupaZoom1..3; any other
// value counts as 2) for a view at `zoom_x` x `zoom_y`.
MagnifierScale MagnifiedScale(int level, double zoom_x, double zoom_y);
// The share of the screen the lens takes each way at `size` (0, 1 or 2:
// menuLupaSize1..3; any other value counts as 0): 4, 3 or 2.
int LensDivisor(int size);

struct PagePictureBox {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

class MagnifierWindow {
 public:
  virtual ~MagnifierWindow() = default;
  // m_bModoZoom.
  virtual bool ModeOn() const = 0;
  virtual void SetModeOn(bool on) = 0;
  // cmdModoZoom's pressed look and mnuLupaActivate's mark.
  virtual void ShowModeState(bool on) = 0;
  virtual void ParkFocus() = 0;
  // The checked level and size item (0-2), -1 when none is checked.
  virtual int CheckedLevel() const = 0;
  virtual int CheckedSize() const = 0;
  virtual void CheckLevel(int level) = 0;
  virtual void CheckSize(int size) = 0;
  virtual double ScreenWidth() const = 0;
  virtual double ScreenHeight() const = 0;
  // ZoomFactorWidth and ZoomFactorHeight of the shown pages.
  virtual double ZoomX() const = 0;
  virtual double ZoomY() const = 0;
  // The page picture ImageVisible: shown, and its box in client twips
  // (its place in the viewport plus the viewport's place).
  virtual bool PagePictureVisible() const = 0;
  virtual PagePictureBox PagePicture() const = 0;
  // The lens frame pctLupa.
  virtual bool LensVisible() const = 0;
  virtual void SetLensVisible(bool visible) = 0;
  virtual void PlaceLens(double left, double top, double width, double height) = 0;
  // The pointer is invisible over the lens.
  virtual void HidePointerOverLens() = 0;
  // The magnified picture ImageLupa: `width` x `height` twips at `scale`,
  // its gap scaled by the same ratio to the view; cleared: no picture.
  virtual void SetMagnifiedPicture(double width, double height, MagnifierScale scale) = 0;
  virtual void ClearMagnifiedPicture() = 0;
  // The lens shows the magnified picture with its top-left corner at
  // (left, top) inside the lens.
  virtual void ShowMagnifiedAt(double left, double top) = 0;
};

class Magnifier {
 public:
  Magnifier(MagnifierWindow& window, ConfigStore& store) : window_(window), store_(store) {}

  // cmdModoZoom, mnuLupaActivate, mouse action 11 and Esc.
  void cmdModoZoom_Click();
  // menuLupaZoom1..3 (0-2) and menuLupaSize1..3 (0-2).
  void ChooseLevel(int level);
  void ChooseSize(int size);
  void RecargarLupa();
  void ResetLupa();
  // The pointer at (x, y) client twips.
  void MoveLoupe(float x, float y);

  float LoupeX() const { return loupe_x_; }
  float LoupeY() const { return loupe_y_; }

 private:
  MagnifierWindow& window_;
  ConfigStore& store_;
  float loupe_x_ = -1000;
  float loupe_y_ = -1000;
  double lens_width_ = 0;
  double lens_height_ = 0;
  double picture_height_ = 0;
};

}  // namespace folivant
