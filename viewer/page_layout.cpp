#include "viewer/page_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/rounding.h"
#include "viewer/viewport_placement.h"

namespace folivant {

namespace {

constexpr double kZoomStep = 1.2;
// A fit may not shrink the pages below this scale.
constexpr double kSmallestFit = 0.01;
// Zoom steps: no further step in once the width factor reaches this (the
// last step taken ends below 300); none out below the smallest factor or,
// at 100 % and below, on a page picture this small.
constexpr double kLargestZoomBeforeStep = 250;
constexpr double kLargestZoom = 300;
constexpr double kSmallestZoom = 0.0012;
constexpr int kSmallestZoomOutSide = 240;
// Re-applying a free zoom enlarges pages shorter or narrower than this.
constexpr double kSmallestKeptSide = 200;

// The page picture sides beyond which a zoom step in is refused, in single
// precision as the window system holds lengths.
float ZoomInWidthLimit() { return static_cast<float>(MaxImageWidth / kZoomStep); }
float ZoomInHeightLimit() { return static_cast<float>(MaxImageHeight / kZoomStep); }

// Multiplying by 1.2 as often as dividing by it does not always give back
// exactly 1 in binary floating point (sixteen steps each way leave it one
// unit in the last place away); a factor that close to 100 % is 100 %.
double SnapToActualSize(double factor) { return std::abs(factor - 1.0) < 1e-9 ? 1.0 : factor; }

}  // namespace

int WholeTwips(double value) { return platform::RoundHalfEvenToInt(value); }

SpreadGeometry ComputeSpreadGeometry(const PageLayoutWindow& window) {
  return ComputeSpreadGeometry(window, window.Pages());
}

SpreadGeometry ComputeSpreadGeometry(const PageLayoutWindow& window, const ShownPages& pages) {
  bool side_by_side = window.MenuChecked(LayoutMenu::menuDoublePageH);
  // A quarter turn of the first page turns the arrangement with it.
  if (pages.first_rotation == 1 || pages.first_rotation == 3) side_by_side = !side_by_side;
  const bool pair = pages.second_shown && window.MenuChecked(LayoutMenu::menuDoublePage);

  SpreadGeometry spread;
  if (pair && side_by_side) {
    spread.width = static_cast<double>(pages.first_width) + pages.second_width;
    spread.height = std::max(pages.first_height, pages.second_height);
    if (window.MenuChecked(LayoutMenu::menudoublepagseparation)) {
      spread.gap_x = WholeTwips(window.ScreenWidth() / window.DoublePageGapDivisor());
    }
  } else if (pair) {
    spread.height = static_cast<double>(pages.first_height) + pages.second_height;
    spread.width = std::max(pages.first_width, pages.second_width);
    if (window.MenuChecked(LayoutMenu::menudoublepagseparation)) {
      spread.gap_y = WholeTwips(window.ScreenHeight() / window.DoublePageGapDivisor());
    }
  } else {
    spread.width = pages.first_width;
    spread.height = pages.first_height;
  }
  return spread;
}

// The pointers LayoutPages puts back at its end; the placement may replace
// the page's.
struct PageLayout::RememberedPointers {
  bool taken = false;
  PointerShape main = PointerShape::Default;
  PointerShape page = PointerShape::Default;
};

LayoutOutcome PageLayout::LayoutPages(int mode) {
  bool started = false;
  RememberedPointers remembered;
  try {
    const SpreadGeometry spread = ComputeSpreadGeometry(window_);

    int bar_x = 0;
    int bar_y = 0;
    BarRoom(bar_x, bar_y);

    if (state_.LayoutBusy) return LayoutOutcome::Busy;
    state_.LayoutBusy = true;
    started = true;
    state_.FitLeftRoomForVScroll = false;
    state_.FitLeftRoomForHScroll = false;
    if (window_.Minimised()) return LayoutOutcome::Minimised;

    Run(mode, spread, bar_x, bar_y, remembered);
    return LayoutOutcome::LaidOut;
  } catch (...) {
    if (started) {
      // Leave a view the reader can go on with: shown, not busy, with its
      // pointers and the pointer-hiding timer back. Each step is tried on
      // its own, so one more failing call does not keep the others back.
      auto attempt = [](auto&& step) {
        try {
          step();
        } catch (...) {
        }
      };
      state_.LayoutBusy = false;
      state_.ScrollChangedByProgram = false;
      attempt([&] { window_.SetPagePictureVisible(true); });
      if (remembered.taken) {
        attempt([&] { window_.SetMainPointer(remembered.main); });
        attempt([&] { window_.SetPagePointer(remembered.page); });
      }
      attempt([&] { window_.SetPointerHidingTimerEnabled(true); });
    }
    return LayoutOutcome::Failed;
  }
}

void PageLayout::BarRoom(int& bar_x, int& bar_y) const {
  // Room the control bar takes while it stays in place: its width at a
  // side, its height on top. In full screen with the menu bar showing the
  // available height counts from the window's outer height.
  bar_x = 0;
  bar_y = 0;
  if (window_.ControlBarPinned()) {
    if (window_.ControlBarPosition() != "2") {
      bar_x = window_.ControlBarWidth();
    } else {
      bar_y = window_.ControlBarHeight();
    }
  }
  if (window_.FullScreen() && window_.MenuBarVisible()) {
    bar_y -= window_.WindowHeight() - window_.ClientHeight();
  }
}

std::optional<LaidOutSize> PageLayout::CurrentModeFor(const ShownPages& pages) const {
  const SpreadGeometry spread = ComputeSpreadGeometry(window_, pages);
  int bar_x = 0;
  int bar_y = 0;
  BarRoom(bar_x, bar_y);
  if (window_.Minimised()) return std::nullopt;
  const int side_panel = window_.SidePanelVisible() ? window_.SidePanelWidth() : 0;
  const double available_width = static_cast<double>(window_.ClientWidth()) - bar_x - spread.gap_x - side_panel;
  const double available_height = static_cast<double>(window_.ClientHeight()) - bar_y - spread.gap_y;
  const double fw = available_width / spread.width;
  const double fh = available_height / spread.height;
  const Fit fit = CurrentModeFactors(spread, fw, fh, available_width, available_height);
  return SizeAt(spread, fit.zoom_x, fit.zoom_y);
}

PageLayout::Fit PageLayout::CurrentModeFactors(const SpreadGeometry& spread, double fw, double fh,
                                               double available_width, double available_height) const {
  // The check marks are the record of the chosen mode.
  if (window_.MenuChecked(LayoutMenu::menuVerAmbos)) return FitBothFactors(fw, fh);
  if (window_.MenuChecked(LayoutMenu::MenuVerAlto)) return FitHeightFactors(spread, fw, fh, available_height);
  if (!window_.MenuChecked(LayoutMenu::MenuVerAncho)) return KeptZoomFactors(spread);
  return FitWidthFactors(spread, fw, fh, available_width);
}

void PageLayout::Run(int mode, const SpreadGeometry& spread, int bar_x, int bar_y, RememberedPointers& remembered) {
  // Preparation: hourglass pointers (the page keeps a hidden pointer
  // hidden), no pointer hiding, the page picture hidden and empty.
  remembered.main = window_.MainPointer();
  remembered.page = window_.PagePointer();
  remembered.taken = true;
  window_.SetMainPointer(PointerShape::Hourglass);
  window_.SetPointerHidingTimerEnabled(false);
  if (!(remembered.page == PointerShape::Custom && window_.PageIconIsEmptyCursor())) {
    window_.SetPagePointer(PointerShape::Hourglass);
  }
  window_.SetPagePictureVisible(false);
  window_.ClearPagePicture();

  const int side_panel = window_.SidePanelVisible() ? window_.SidePanelWidth() : 0;
  const double available_width = static_cast<double>(window_.ClientWidth()) - bar_x - spread.gap_x - side_panel;
  const double available_height = static_cast<double>(window_.ClientHeight()) - bar_y - spread.gap_y;
  const double fw = available_width / spread.width;
  const double fh = available_height / spread.height;

  switch (mode) {
    case LayoutFitWidth:
      MarkChosen(LayoutMenu::MenuVerAncho, LayoutButton::cmdAjustar);
      FitWidth(spread, fw, fh, available_width);
      break;
    case LayoutFitHeight:
      MarkChosen(LayoutMenu::MenuVerAlto, std::nullopt);
      FitHeight(spread, fw, fh, available_height);
      break;
    case LayoutFitBoth:
      MarkChosen(LayoutMenu::menuVerAmbos, LayoutButton::cmdAjustarAmbos);
      FitBoth(spread, fw, fh);
      break;
    case LayoutActualSize:
      MarkChosen(LayoutMenu::MenuVista100, LayoutButton::cmd100);
      Size(spread, 1, 1);
      state_.ZoomFactorWidth = 1;
      state_.ZoomFactorHeight = 1;
      break;
    case LayoutZoomIn:
      ZoomStep(spread, true);
      break;
    case LayoutZoomOut:
      ZoomStep(spread, false);
      break;
    case LayoutCurrentMode:
      // The check marks are the record of the chosen mode.
      if (window_.MenuChecked(LayoutMenu::menuVerAmbos)) {
        FitBoth(spread, fw, fh);
      } else if (window_.MenuChecked(LayoutMenu::MenuVerAlto)) {
        FitHeight(spread, fw, fh, available_height);
      } else if (!window_.MenuChecked(LayoutMenu::MenuVerAncho)) {
        KeepZoom(spread);
      } else {
        FitWidth(spread, fw, fh, available_width);
      }
      break;
    default:
      break;
  }

  UpdateZoomAvailability();
  if (mode != LayoutCurrentMode) PlaceViewport(window_, state_, remembered.page);

  window_.RefreshPages();
  window_.RecargarLupa();
  window_.SetMainPointer(remembered.main);
  window_.SetPagePointer(remembered.page);
  window_.SetPointerHidingTimerEnabled(true);
}

void PageLayout::MarkChosen(LayoutMenu checked, std::optional<LayoutButton> highlighted) {
  for (LayoutMenu item : {LayoutMenu::menuVerAmbos, LayoutMenu::MenuVerAncho, LayoutMenu::MenuVerAlto,
                          LayoutMenu::MenuVista100}) {
    window_.SetMenuChecked(item, item == checked);
  }
  for (LayoutButton button : {LayoutButton::cmdAjustar, LayoutButton::cmdAjustarAmbos, LayoutButton::cmd100}) {
    window_.SetButtonHighlighted(button, button == highlighted);
  }
}

PageLayout::Fit PageLayout::FitWidthFactors(const SpreadGeometry& spread, double fw, double fh,
                                            double available_width) const {
  Fit fit;
  double f = fw;
  // Taller than the window at this scale: leave room for the vertical bar
  // (full screen shows no scroll bars).
  if (!window_.FullScreen() && fh < fw) {
    f = (available_width - window_.VScrollBarWidth()) / spread.width;
    fit.room_for_vscroll = true;
  }
  f = Limit(f);
  fit.zoom_x = f;
  fit.zoom_y = f;
  return fit;
}

void PageLayout::FitWidth(const SpreadGeometry& spread, double fw, double fh, double available_width) {
  const Fit fit = FitWidthFactors(spread, fw, fh, available_width);
  if (fit.room_for_vscroll) state_.FitLeftRoomForVScroll = true;
  Size(spread, fit.zoom_x, fit.zoom_y);
  state_.ZoomFactorWidth = fit.zoom_x;
  state_.ZoomFactorHeight = fit.zoom_y;
}

PageLayout::Fit PageLayout::FitHeightFactors(const SpreadGeometry& spread, double fw, double fh,
                                             double available_height) const {
  Fit fit;
  double f = fh;
  if (!window_.FullScreen() && fw < fh) {
    f = (available_height - window_.HScrollBarHeight()) / spread.height;
    fit.room_for_hscroll = true;
  }
  f = Limit(f);
  fit.zoom_x = f;
  fit.zoom_y = f;
  return fit;
}

void PageLayout::FitHeight(const SpreadGeometry& spread, double fw, double fh, double available_height) {
  const Fit fit = FitHeightFactors(spread, fw, fh, available_height);
  if (fit.room_for_hscroll) state_.FitLeftRoomForHScroll = true;
  Size(spread, fit.zoom_x, fit.zoom_y);
  state_.ZoomFactorWidth = fit.zoom_x;
  state_.ZoomFactorHeight = fit.zoom_y;
}

PageLayout::Fit PageLayout::FitBothFactors(double fw, double fh) const {
  Fit fit;
  if (!window_.MenuChecked(LayoutMenu::menuPermitirDeformarAlAjustar)) {
    // The aspect ratio is not kept: each direction fits on its own.
    fit.zoom_x = Limit(fw);
    fit.zoom_y = Limit(fh);
    return fit;
  }
  const double f = Limit(fh < fw ? fh : fw);
  fit.zoom_x = f;
  fit.zoom_y = f;
  return fit;
}

void PageLayout::FitBoth(const SpreadGeometry& spread, double fw, double fh) {
  const Fit fit = FitBothFactors(fw, fh);
  // Without the aspect ratio kept the factors are set before the size.
  if (!window_.MenuChecked(LayoutMenu::menuPermitirDeformarAlAjustar)) {
    state_.ZoomFactorWidth = fit.zoom_x;
    state_.ZoomFactorHeight = fit.zoom_y;
    Size(spread, state_.ZoomFactorWidth, state_.ZoomFactorHeight);
    return;
  }
  Size(spread, fit.zoom_x, fit.zoom_y);
  state_.ZoomFactorWidth = fit.zoom_x;
  state_.ZoomFactorHeight = fit.zoom_y;
}

PageLayout::Fit PageLayout::KeptZoomFactors(const SpreadGeometry& spread) const {
  double zw = state_.ZoomFactorWidth;
  double zh = state_.ZoomFactorHeight;
  while (spread.width * zw > MaxImageWidth || spread.height * zh > MaxImageHeight) {
    zw = SnapToActualSize(zw / kZoomStep);
    zh = SnapToActualSize(zh / kZoomStep);
  }
  // A tiny page grows by steps, but never past 100 %: the last step stops
  // at 1 instead of overshooting it.
  while ((spread.width * zw < kSmallestKeptSide || spread.height * zh < kSmallestKeptSide) && zw < 1 && zh < 1) {
    zw = std::min(1.0, SnapToActualSize(zw * kZoomStep));
    zh = std::min(1.0, SnapToActualSize(zh * kZoomStep));
  }
  Fit fit;
  fit.zoom_x = std::clamp(zw, kSmallestFit, kLargestZoom);
  fit.zoom_y = std::clamp(zh, kSmallestFit, kLargestZoom);
  return fit;
}

void PageLayout::KeepZoom(const SpreadGeometry& spread) {
  const Fit fit = KeptZoomFactors(spread);
  state_.ZoomFactorWidth = fit.zoom_x;
  state_.ZoomFactorHeight = fit.zoom_y;
  Size(spread, fit.zoom_x, fit.zoom_y);
}

void PageLayout::ZoomStep(const SpreadGeometry& spread, bool zoom_in) {
  const int width = window_.PagePictureWidth();
  const int height = window_.PagePictureHeight();
  const bool take = zoom_in ? width < ZoomInWidthLimit() && height < ZoomInHeightLimit() &&
                                  state_.ZoomFactorWidth < kLargestZoomBeforeStep
                            : state_.ZoomFactorWidth > kSmallestZoom &&
                                  (state_.ZoomFactorWidth > 1 ||
                                   (width > kSmallestZoomOutSide && height > kSmallestZoomOutSide));
  if (take) {
    for (LayoutMenu item : {LayoutMenu::MenuVerAncho, LayoutMenu::menuVerAmbos, LayoutMenu::MenuVerAlto}) {
      window_.SetMenuChecked(item, false);
    }
    window_.SetButtonHighlighted(LayoutButton::cmdAjustar, false);
    window_.SetButtonHighlighted(LayoutButton::cmdAjustarAmbos, false);
    state_.ZoomFactorWidth = SnapToActualSize(zoom_in ? state_.ZoomFactorWidth * kZoomStep
                                                      : state_.ZoomFactorWidth / kZoomStep);
    state_.ZoomFactorHeight = SnapToActualSize(zoom_in ? state_.ZoomFactorHeight * kZoomStep
                                                       : state_.ZoomFactorHeight / kZoomStep);
    // Sized from the factors rather than by scaling the previous, rounded
    // size, so rounding never builds up over many steps.
    Size(spread, state_.ZoomFactorWidth, state_.ZoomFactorHeight);
  }
  const bool actual_size = state_.ZoomFactorWidth == 1 && state_.ZoomFactorHeight == 1;
  window_.SetMenuChecked(LayoutMenu::MenuVista100, actual_size);
  window_.SetButtonHighlighted(LayoutButton::cmd100, actual_size);
}

void PageLayout::UpdateZoomAvailability() {
  const int width = window_.PagePictureWidth();
  const int height = window_.PagePictureHeight();
  const double zw = state_.ZoomFactorWidth;
  const double zh = state_.ZoomFactorHeight;
  // Inclusive bounds on both factors, unlike the steps themselves: at the
  // exact bounds a command can be enabled and still change nothing.
  const bool can_zoom_in = width <= ZoomInWidthLimit() && height <= ZoomInHeightLimit() &&
                           zw <= kLargestZoomBeforeStep && zh <= kLargestZoomBeforeStep;
  const bool can_zoom_out = zw >= kSmallestZoom && zh >= kSmallestZoom &&
                            (zw >= 1 || (width >= kSmallestZoomOutSide && height >= kSmallestZoomOutSide));
  window_.SetMenuEnabled(LayoutMenu::MenuAumentar, can_zoom_in);
  window_.SetButtonEnabled(LayoutButton::cmdZoomMas, can_zoom_in);
  window_.SetMenuEnabled(LayoutMenu::MenuReducir, can_zoom_out);
  window_.SetButtonEnabled(LayoutButton::cmdZoomMenos, can_zoom_out);
}

double PageLayout::Limit(double f) const {
  if (f > 1 && !window_.MenuChecked(LayoutMenu::menuPermitirAmpliarAlAjustar)) f = 1;
  if (f < kSmallestFit) f = kSmallestFit;
  return f;
}

LaidOutSize PageLayout::SizeAt(const SpreadGeometry& spread, double fx, double fy) {
  // The gaps between the pages are never scaled.
  return {fx, fy, WholeTwips(spread.width * fx + spread.gap_x), WholeTwips(spread.height * fy + spread.gap_y)};
}

void PageLayout::Size(const SpreadGeometry& spread, double fx, double fy) {
  const LaidOutSize size = SizeAt(spread, fx, fy);
  window_.SetPagePictureSize(size.width, size.height);
}

}  // namespace folivant
