#pragma once
// What the page layout asks of the main window: the sizes it lays out in,
// the menu items and toolbar buttons that show the chosen fit and zoom, the
// two scroll bars of the viewport, the page picture (the virtual canvas the
// page or spread is drawn on), the pointers, and the window's own routines
// the layout calls (repaint, magnifier, media strip, scroll handlers).
//
// The main window implements it; tests use a fake. Every length is in
// twips, as whole numbers. Every method runs on the interface thread. Any
// method may throw: the layout then puts the view back in a usable state
// (see PageLayout::LayoutPages).
#include <string>

namespace folivant {

// Mouse pointers, in the classic numbers. Custom is the pointer drawn from
// the control's own icon (the page picture's empty cursor or open hand).
enum class PointerShape { Default = 0, Arrow = 1, Hourglass = 11, Custom = 99 };

// Menu items of the main window the layout reads or writes. Each enumerator
// is the object name of its item.
enum class LayoutMenu {
  // The chosen view: fit both, fit width, fit height, 100 %. None checked
  // is a free zoom reached by zoom steps.
  menuVerAmbos,
  MenuVerAncho,
  MenuVerAlto,
  MenuVista100,
  // Checked: fit both keeps the aspect ratio.
  menuPermitirDeformarAlAjustar,
  // Checked: a fit may enlarge the pages beyond 100 %.
  menuPermitirAmpliarAlAjustar,
  // Two-page view on; side by side (else stacked); a gap between the pages.
  menuDoublePage,
  menuDoublePageH,
  menudoublepagseparation,
  // Centre a zoomed page vertically, horizontally, both ways.
  menuVCentrarZoom,
  menuHCentrarZoom,
  menuHVCentrarZoom,
  // Zoom in, zoom out (only their enabled state is written).
  MenuAumentar,
  MenuReducir,
};

// Toolbar buttons of the control bar the layout writes. Each enumerator is
// the object name of its button.
enum class LayoutButton {
  cmdAjustar,       // fit width
  cmdAjustarAmbos,  // fit both
  cmd100,           // 100 %
  cmdZoomMas,       // zoom in
  cmdZoomMenos,     // zoom out
};

enum class LayoutScrollBar { VScroll1, HScroll1 };

// The page, or the two pages of a spread, at their natural size.
struct ShownPages {
  int first_width = 0;
  int first_height = 0;
  // A second page is shown (SecondPage is not -1); its size.
  bool second_shown = false;
  int second_width = 0;
  int second_height = 0;
  // Quarter turns clockwise of the first page, 0 to 3.
  int first_rotation = 0;
};

class PageLayoutWindow {
 public:
  virtual ~PageLayoutWindow() = default;

  // ---- What is shown -----------------------------------------------------
  virtual ShownPages Pages() const = 0;
  // GetDoublePageGapDivisor (app/value_helpers.h) for the open document:
  // 125 while page margins are being cut, else 250.
  virtual double DoublePageGapDivisor() const = 0;

  // ---- Screen and window ---------------------------------------------------
  // The primary display.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  virtual bool Minimised() const = 0;
  virtual bool FullScreen() const = 0;
  // The top menu (MenuArchivo) is visible.
  virtual bool MenuBarVisible() const = 0;
  // The window's outer height, and its client area.
  virtual int WindowHeight() const = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The control bar stays in place (ControlBarPinned); configuration line
  // 108, where "2" puts the bar on top and anything else at a side; the bar
  // frame frmControles.
  virtual bool ControlBarPinned() const = 0;
  virtual std::string ControlBarPosition() const = 0;
  virtual int ControlBarWidth() const = 0;
  virtual int ControlBarHeight() const = 0;
  // The side page-list panel pct_FP.
  virtual bool SidePanelVisible() const = 0;
  virtual int SidePanelWidth() const = 0;

  // ---- Menu items and buttons ------------------------------------------------
  virtual bool MenuChecked(LayoutMenu item) const = 0;
  virtual void SetMenuChecked(LayoutMenu item, bool checked) = 0;
  virtual void SetMenuEnabled(LayoutMenu item, bool enabled) = 0;
  // Highlighted: the bar's active colour for its normal button colour;
  // plain: the normal button colour.
  virtual void SetButtonHighlighted(LayoutButton button, bool highlighted) = 0;
  virtual void SetButtonEnabled(LayoutButton button, bool enabled) = 0;

  // ---- The viewport and its page picture ------------------------------------
  virtual int ViewportWidth() const = 0;
  virtual int ViewportHeight() const = 0;
  virtual int PagePictureWidth() const = 0;
  virtual int PagePictureHeight() const = 0;
  virtual void SetPagePictureSize(int width, int height) = 0;
  virtual void SetPagePictureLeft(int left) = 0;
  virtual void SetPagePictureTop(int top) = 0;
  virtual void SetPagePictureVisible(bool visible) = 0;
  // Drops what the page picture shows until the next repaint.
  virtual void ClearPagePicture() = 0;

  // ---- Scroll bars -----------------------------------------------------------
  // Maximum from 1 to 30000; the minimum is 0. Lowering the maximum below
  // the value brings the value down to the maximum.
  virtual int ScrollBarMax(LayoutScrollBar bar) const = 0;
  virtual void SetScrollBarMax(LayoutScrollBar bar, int maximum) = 0;
  virtual int ScrollBarValue(LayoutScrollBar bar) const = 0;
  virtual void SetScrollBarValue(LayoutScrollBar bar, int value) = 0;
  virtual void SetScrollBarEnabled(LayoutScrollBar bar, bool enabled) = 0;
  virtual bool ScrollBarVisible(LayoutScrollBar bar) const = 0;
  virtual void SetScrollBarVisible(LayoutScrollBar bar, bool visible) = 0;
  // The thickness of the bars, and the horizontal bar's length.
  virtual int VScrollBarWidth() const = 0;
  virtual int HScrollBarHeight() const = 0;
  virtual void SetHScrollBarWidth(int width) = 0;
  // VScroll1_Scroll, HScroll1_Scroll: move the page picture to the position
  // the bar's value gives (top, or left, = -value x the scroll unit of
  // PageLayoutState), at once while ScrollChangedByProgram is set.
  virtual void VScroll1_Scroll() = 0;
  virtual void HScroll1_Scroll() = 0;

  // ---- Pointers ------------------------------------------------------------------
  virtual PointerShape MainPointer() const = 0;
  virtual void SetMainPointer(PointerShape pointer) = 0;
  virtual PointerShape PagePointer() const = 0;
  virtual void SetPagePointer(PointerShape pointer) = 0;
  // The page picture's icon is the empty cursor that hides the pointer.
  virtual bool PageIconIsEmptyCursor() const = 0;
  // The page picture's icon becomes the open hand.
  virtual void SetPageIconOpenHand() = 0;
  // The timer that hides the pointer over the page (TimerCursorNull).
  virtual void SetPointerHidingTimerEnabled(bool enabled) = 0;
  // The left button's single-click action on the whole window or its left
  // half (MouseClickActions); 3 drags the page.
  virtual int LeftClickAction() const = 0;

  // ---- Routines of the window ---------------------------------------------------
  // Background colour, then the page or pair drawn at the zoom factors.
  virtual void RefreshPages() = 0;
  // Rebuilds the magnifier for the new scale (RecargarLupa).
  virtual void RecargarLupa() = 0;
  // Puts the media-player strip back at the bottom of the window
  // (AjustarPosicionPctWinamp).
  virtual void AjustarPosicionPctWinamp() = 0;
};

}  // namespace folivant
