/*
 * Turns the pages held in one or two cache slots into the current view. ShowPages records the new
 * pair and its rotations, keeps a snapshot of the old view if a transition will play, runs the
 * layout, and then derives scroll ranges and page position from the sizes the layout produced. The
 * order matters: the old position has to be read before the layout changes it, and the vertical
 * axis is settled before the horizontal one, which depends on it. PlanSnapshot and StartValue are
 * the pure arithmetic behind the snapshot and the scroll bars.
 */
#include "viewer/page_showing.h"

#include <algorithm>
#include <string>

#include "app/config_lines.h"
#include "app/value_helpers.h"
#include "platform/rounding.h"
#include "viewer/viewport_placement.h"

namespace folivant {
namespace {

// Pixels are rounded by the same rule as twips.
int WholePixels(double value) { return WholeTwips(value); }

// A line that does not parse as a number counts as 0.
int LineAsInteger(const ConfigStore& store, int line) { return ParseLong(store.Line(line)).value_or(0); }

// The value a scroll bar starts at after a page change.
int StartValue(int maximum, bool restore, double saved_ratio, bool centre, bool at_end) {
  // Restoring wins over centring, and centring over starting at the end; with none of them the bar
  // starts at 0. For a maximum of 7 and a saved ratio of 0.5, restoring gives 3.5 + 0.3 = 3.8, so
  // 4.
  int target = 0;
  if (restore) {
    // The 0.3 leans a position that was between two values towards the
    // later one, so that a page read to its end starts at its end again.
    target = WholeTwips(maximum * saved_ratio + 0.3);
  } else if (centre) {
    target = WholeTwips(maximum / 2.0);
  } else if (at_end) {
    target = maximum;
  }
  // The added 0.3 or a saved ratio above 1 can pass the maximum: 40 x 1.02 + 0.3 rounds to 41 and
  // is brought back to 40.
  return std::clamp(target, 0, maximum);
}

}  // namespace

SnapshotCopy PlanSnapshot(int left, int top, int width, int height, int viewport_width, int viewport_height,
                          int twips_per_pixel_x, int twips_per_pixel_y) {
  // At least 1, so the divisions below cannot be by zero.
  const double tx = std::max(1, twips_per_pixel_x);
  const double ty = std::max(1, twips_per_pixel_y);
  SnapshotCopy copy;
  // A page starting left of the viewport is cut at its source, one starting inside it is shifted
  // at the destination. At 15 twips per pixel, left -300 gives source_x 20 and left 150 gives
  // dest_x 10.
  if (left >= 0) {
    copy.dest_x = WholePixels(left / tx);
  } else {
    copy.source_x = WholePixels(-static_cast<double>(left) / tx);
  }
  if (top >= 0) {
    copy.dest_y = WholePixels(top / ty);
  } else {
    copy.source_y = WholePixels(-static_cast<double>(top) / ty);
  }
  const double right = static_cast<double>(left) + width;
  const double bottom = static_cast<double>(top) + height;
  // A page ending inside the viewport is copied to its own edge, otherwise to the viewport's. With
  // left -300, width 12000, viewport 9000 and 15 twips per pixel, the right edge is 11700, so the
  // width is 9300 / 15 - 20 = 600 pixels.
  copy.width = right <= viewport_width ? WholePixels(width / tx - copy.source_x)
                                       : WholePixels((static_cast<double>(viewport_width) - left) / tx - copy.source_x);
  copy.height = bottom <= viewport_height
                    ? WholePixels(height / ty - copy.source_y)
                    : WholePixels((static_cast<double>(viewport_height) - top) / ty - copy.source_y);
  // Negative when the page lies wholly outside: left 9300 in a viewport of 9000 gives -20 pixels.
  copy.width = std::max(0, copy.width);
  copy.height = std::max(0, copy.height);
  return copy;
}

void ShowPages(PageShowingParts& parts, int first_slot, int second_slot, bool restore_scroll, bool forward,
               bool backward, const TransitionOverride& chosen) {
  using enum LayoutScrollBar;
  PageShowingWindow& window = *parts.window;
  PageLayoutState& layout = parts.layout->State();
  ViewerGlobals& viewer = *parts.state.viewer;
  const ConfigStore& config = *parts.state.store;

  // The current pair; the second page takes the first page's rotation.
  const bool old_was_pair = *parts.state.SecondPage != -1;
  PictureCache& first = parts.cache->at(static_cast<std::size_t>(first_slot));
  *parts.state.CurrentPage = first.mPagNumber;
  // Set before the second page is handled, because this is the rotation that page is turned to.
  viewer.FirstPageRotation = first.mGirada;
  QImage second_picture;
  if (second_slot < 0) {
    *parts.state.SecondPage = -1;
  } else {
    PictureCache& second = parts.cache->at(static_cast<std::size_t>(second_slot));
    std::uint8_t reached = static_cast<std::uint8_t>(second.mGirada);
    if (parts.turn) {
      ApplyCachedRotation(second.mGirada, viewer.FirstPageRotation, second.mPictureData, reached, parts.turn);
    } else {
      ApplyCachedRotation(second.mGirada, viewer.FirstPageRotation, second.mPictureData, reached);
    }
    // Written back to the slot so that its recorded rotation still matches its picture the next
    // time it is shown.
    second.mGirada = reached;
    viewer.SecondPageRotation = reached;
    *parts.state.SecondPage = second.mPagNumber;
    second_picture = second.mPictureData;
  }
  window.SetPairPictures(first.mPictureData, second_picture);

  // The old view stays on screen while the new one is laid out, when a
  // transition will replace it.
  const bool transition =
      (chosen ? chosen->type != 0 : config.Line(CfgTransitionType) != "0") && (forward || backward);
  // A given choice of type 0 suppresses the transition even when the configuration names one.
  TransitionRequest request;
  if (transition) {
    // Read before SecondPage was overwritten, which by now describes the new view.
    request.old_was_pair = old_was_pair;
    request.old_left = window.PagePictureLeft();
    request.old_top = window.PagePictureTop();
    request.old_width = window.PagePictureWidth();
    request.old_height = window.PagePictureHeight();
    // Has to come before LayoutPages, since it copies the page picture as it shows at this moment.
    window.ShowSnapshot(PlanSnapshot(request.old_left, request.old_top, request.old_width, request.old_height,
                                     window.ViewportWidth(), window.ViewportHeight(), window.TwipsPerPixelX(),
                                     window.TwipsPerPixelY()));
  }

  parts.layout->LayoutPages(LayoutCurrentMode);
  layout.LayoutBusy = false;

  // Scroll ranges in hundredths of the screen's longer side.
  const int page_width = window.PagePictureWidth();
  const int page_height = window.PagePictureHeight();
  const int vertical_max = ScrollMaximum(page_height, window.ScreenHeight(), window.ScreenWidth());
  const int horizontal_max = ScrollMaximum(page_width, window.ScreenWidth(), window.ScreenHeight());
  window.SetScrollBarMax(VScroll1, vertical_max);
  window.SetScrollBarMax(HScroll1, horizontal_max);
  // Twips the page moves per step of the bar. A page 12000 high in a viewport of 9000 with a
  // maximum of 60 gives 50, so the last step puts the top at -3000 and the bottom edges meet. Zero
  // or less means the page fits and needs no bar.
  layout.VerticalScrollUnit = static_cast<double>(page_height - window.ViewportHeight()) / vertical_max;
  layout.HorizontalScrollUnit = static_cast<double>(page_width - window.ViewportWidth()) / horizontal_max;
  // Stays set until both axes are placed, so that the scroll handlers called below move the page
  // at once.
  layout.ScrollChangedByProgram = true;
  const bool full_screen = window.FullScreen();

  if (layout.VerticalScrollUnit > 0) {
    window.SetScrollBarEnabled(VScroll1, true);
    const bool centre =
        window.MenuChecked(LayoutMenu::menuVCentrarZoom) || window.MenuChecked(LayoutMenu::menuHVCentrarZoom);
    // The end is never asked for here, so paging backward also starts at the top unless the
    // position is restored or centred.
    window.SetScrollBarValue(
        VScroll1, StartValue(vertical_max, restore_scroll, viewer.SavedVerticalScrollRatio, centre, false));
    window.VScroll1_Scroll();
    // In full screen the bar is not brought up, though it is enabled and its value still places
    // the page.
    if (!full_screen) window.SetScrollBarVisible(VScroll1, true);
  } else {
    if (!window.PageIconIsEmptyCursor()) window.SetPagePointer(PointerShape::Default);
    window.SetScrollBarVisible(VScroll1, false);
    window.SetScrollBarEnabled(VScroll1, false);
    // Centres the page in the height left above a horizontal bar, if the layout reserved that.
    // Viewport 9000, bar 255 and page 8000 leave 745, so the top is 372.5, rounded to 372.
    const int room =
        (layout.HorizontalScrollUnit > 0 && layout.FitLeftRoomForHScroll) ? window.HScrollBarHeight() : 0;
    window.SetPagePictureTop(WholeTwips((static_cast<double>(window.ViewportHeight()) - room - page_height) / 2));
  }

  if (layout.HorizontalScrollUnit > 0) {
    window.SetScrollBarEnabled(HScroll1, true);
    const bool centre =
        window.MenuChecked(LayoutMenu::menuHCentrarZoom) || window.MenuChecked(LayoutMenu::menuHVCentrarZoom);
    // Manga reading begins at the right edge, but only when the position is neither restored nor
    // centred.
    const bool manga = config.Line(CfgMangaDirection) == "1";
    window.SetScrollBarValue(
        HScroll1, StartValue(horizontal_max, restore_scroll, viewer.SavedHorizontalScrollRatio, centre, manga));
    window.HScroll1_Scroll();
    if (!full_screen) window.SetScrollBarVisible(HScroll1, true);
    // Relies on the vertical branch having already shown or hidden its bar.
    const int beside_vertical = window.ScrollBarVisible(VScroll1) ? window.VScrollBarWidth() : 0;
    const int beside_panel = window.SidePanelVisible() ? window.SidePanelWidth() : 0;
    window.SetHScrollBarWidth(window.ClientWidth() - beside_vertical - beside_panel);
  } else {
    window.SetScrollBarVisible(HScroll1, false);
    window.SetScrollBarEnabled(HScroll1, false);
    const int room = (layout.VerticalScrollUnit > 0 && layout.FitLeftRoomForVScroll) ? window.VScrollBarWidth() : 0;
    window.SetPagePictureLeft(WholeTwips((static_cast<double>(window.ViewportWidth()) - room - page_width) / 2));
  }

  window.AjustarPosicionPctWinamp();
  layout.ScrollChangedByProgram = false;

  // A page that scrolls is dragged with the open hand when the left button
  // drags.
  const bool scrollable = layout.VerticalScrollUnit > 0 || layout.HorizontalScrollUnit > 0;
  // Either axis is enough, so this also replaces the default pointer set above for a page that
  // scrolls only sideways. A hidden pointer stays hidden.
  if (scrollable && !window.PageIconIsEmptyCursor() && window.LeftClickAction() == 3) {
    window.SetPageIconOpenHand();
    window.SetPagePointer(PointerShape::Custom);
  }

  if (transition) {
    // The magnifier is out of the way while the transition runs, and returns only if it was
    // visible before.
    const bool magnifier = window.MagnifierVisible();
    if (magnifier) window.SetMagnifierVisible(false);
    request.forward = forward;
    request.backward = backward;
    // The effect asked for, else the reader's (read only when one plays).
    const TransitionChoice effect = chosen.value_or(TransitionChoice{LineAsInteger(config, CfgTransitionType),
                                                                     LineAsInteger(config, CfgTransitionDirection),
                                                                     LineAsInteger(config, CfgTransitionSpeed)});
    request.direction = effect.direction;
    request.speed = effect.speed;
    request.type = effect.type;
    window.RunPageTransition(request);
    if (magnifier) window.SetMagnifierVisible(true);
  }

  // Needed without a transition too, as it also shows the page picture and lifts the layout cover.
  window.RevealNewView();
  // Events run here may close the window, so the work on the pages is finished before it.
  if (viewer.DocumentShownBefore) window.YieldOnce();
  window.StartPointerHidingTimerIfStopped();
}

}  // namespace folivant
