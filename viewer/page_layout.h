#pragma once
// The scale at which the shown page, or the two pages of a spread, appear in
// the main window, and the size of the page picture: zoom steps, 100 %, fit
// width, fit height, fit both, re-applying the chosen mode. The menu items
// and toolbar buttons follow the result; the page picture is then placed in
// the viewport (viewer/viewport_placement.h) and repainted.
//
// Calling protocol: LayoutPages leaves LayoutBusy set and (unless the window
// was minimised) the page picture hidden. The caller shows the page picture,
// lets the message loop run once and clears LayoutBusy; a re-layout after a
// page change clears LayoutBusy at once and places the scroll bars itself.
// Requests that arrive while LayoutBusy is set (for instance from a resize
// during that yield) are dropped.
//
// All lengths are whole twips.
#include <optional>

#include "viewer/page_layout_window.h"

namespace folivant {

// The layout requests.
inline constexpr int LayoutZoomOut = 0;      // divide by 1.2
inline constexpr int LayoutFitWidth = 1;
inline constexpr int LayoutZoomIn = 2;       // multiply by 1.2
inline constexpr int LayoutActualSize = 3;   // 100 %
inline constexpr int LayoutCurrentMode = 4;  // re-apply the chosen mode, no placement
inline constexpr int LayoutFitHeight = 5;
inline constexpr int LayoutFitBoth = 6;

// The largest page picture, across and down. The page view is a virtual
// canvas that paints only its visible part, so no bitmap of this size is
// ever made; the limit keeps every length a float can hold exactly (the
// zoom rules compare against limit / 1.2 in single precision) and stays far
// inside 32-bit twips and Qt's largest widget (2^24 - 1 pixels) at any
// resolution.
inline constexpr int MaxImageWidth = 16'777'215;
inline constexpr int MaxImageHeight = 16'777'215;

// State shared with the main window (its scroll handlers, keys and wheel).
struct PageLayoutState {
  // Scale of the pages inside the page picture; 1 = 100 %. They differ only
  // after fit both without keeping the aspect ratio.
  double ZoomFactorWidth = 1;
  double ZoomFactorHeight = 1;
  // Set by LayoutPages, cleared by its caller.
  bool LayoutBusy = false;
  // A width fit, or a height fit, was made smaller to leave room for the
  // vertical, or the horizontal, scroll bar.
  bool FitLeftRoomForVScroll = false;
  bool FitLeftRoomForHScroll = false;
  // Twips the page picture moves per scroll unit; 0 or less: the page does
  // not scroll that way.
  double VerticalScrollUnit = 0;
  double HorizontalScrollUnit = 0;
  // True while the layout moves the scroll bars: the scroll handlers move
  // the page at once instead of smoothly.
  bool ScrollChangedByProgram = false;
};

// `value` in whole twips, halves to even, held within the int range (0 for
// not-a-number).
int WholeTwips(double value);

// The spread at 100 % and the gaps between its pages, as a layout sees it.
struct SpreadGeometry {
  double width = 0;   // W
  double height = 0;  // H
  int gap_x = 0;      // gx: pages side by side with a gap
  int gap_y = 0;      // gy: pages stacked with a gap
};

// W, H, gx, gy from the shown pages and the two-page menu items: a quarter
// turn of the first page swaps side by side and stacked; the gap is the
// screen width (side by side) or height (stacked) over the gap divisor, in
// whole twips, halves to even.
SpreadGeometry ComputeSpreadGeometry(const PageLayoutWindow& window);
// The same for `pages` in place of the shown ones.
SpreadGeometry ComputeSpreadGeometry(const PageLayoutWindow& window, const ShownPages& pages);

// The zoom factors and the page picture's size (twips) a layout gives.
struct LaidOutSize {
  double zoom_x = 1;
  double zoom_y = 1;
  int width = 0;
  int height = 0;
};

enum class LayoutOutcome {
  LaidOut,    // the request ran to the end
  Busy,       // LayoutBusy was set: nothing changed
  Minimised,  // only LayoutBusy set and the scroll-room flags cleared
  Failed,     // a window call threw; the view was made usable again
};

class PageLayout {
 public:
  explicit PageLayout(PageLayoutWindow& window) : window_(window) {}

  // Lays out for `mode` (the Layout* requests; any other code changes no
  // size and no factor). A failure inside (a window call or the repaint
  // throwing) is caught: LayoutBusy is cleared, the page picture shown, the
  // pointers put back and the pointer-hiding timer started, so the view
  // stays usable, and the result is Failed.
  LayoutOutcome LayoutPages(int mode);

  // What re-applying the chosen mode (LayoutCurrentMode) would give if
  // `pages` were shown, with the window as it is now: the same
  // computation, with nothing changed. Empty while minimised, where the
  // layout sizes nothing.
  std::optional<LaidOutSize> CurrentModeFor(const ShownPages& pages) const;

  PageLayoutState& State() { return state_; }
  const PageLayoutState& State() const { return state_; }

 private:
  struct RememberedPointers;
  // The factors of a fit, and whether it left room for a scroll bar.
  struct Fit {
    double zoom_x = 1;
    double zoom_y = 1;
    bool room_for_vscroll = false;
    bool room_for_hscroll = false;
  };
  // The room the control bar takes (twips across, down).
  void BarRoom(int& bar_x, int& bar_y) const;
  Fit FitWidthFactors(const SpreadGeometry& spread, double fw, double fh, double available_width) const;
  Fit FitHeightFactors(const SpreadGeometry& spread, double fw, double fh, double available_height) const;
  Fit FitBothFactors(double fw, double fh) const;
  Fit KeptZoomFactors(const SpreadGeometry& spread) const;
  // The fit re-applying the chosen mode makes, by the check marks.
  Fit CurrentModeFactors(const SpreadGeometry& spread, double fw, double fh, double available_width,
                         double available_height) const;
  void Run(int mode, const SpreadGeometry& spread, int bar_x, int bar_y, RememberedPointers& remembered);
  void MarkChosen(LayoutMenu checked, std::optional<LayoutButton> highlighted);
  void FitWidth(const SpreadGeometry& spread, double fw, double fh, double available_width);
  void FitHeight(const SpreadGeometry& spread, double fw, double fh, double available_height);
  void FitBoth(const SpreadGeometry& spread, double fw, double fh);
  void KeepZoom(const SpreadGeometry& spread);
  void ZoomStep(const SpreadGeometry& spread, bool zoom_in);
  void UpdateZoomAvailability();
  double Limit(double f) const;
  void Size(const SpreadGeometry& spread, double fx, double fy);
  static LaidOutSize SizeAt(const SpreadGeometry& spread, double fx, double fy);

  PageLayoutWindow& window_;
  PageLayoutState state_;
};

}  // namespace folivant
