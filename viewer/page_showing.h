#pragma once
// Showing the pages of two page-cache slots: they become the shown pair
// (the second page turned to the first page's rotation), a snapshot of the
// view being replaced stays on screen while the new layout is made, the
// layout is re-applied in the chosen mode, both scroll bars are set up (back
// at the saved relative positions, centred, or at the start; manga reading
// starts at the right edge), and the page transition plays from the
// snapshot to the new view.
//
// GoToPage calls it once the pages sit in their slots; the rotate commands
// call it to redraw the pair they have just turned (neither direction: no
// snapshot, no transition).
#include <cstdint>

#include <QImage>

#include "imaging/page_cache.h"
#include "imaging/picture_rotation.h"
#include "imaging/transition_choice.h"
#include "imaging/viewing_state.h"
#include "viewer/page_layout.h"
#include "viewer/page_layout_window.h"

namespace folivant {

// What the transition from the old view to the new one receives: whether
// the old view showed two pages, where the old page picture lay (whole
// twips), the direction of the page change and the three transition lines
// (105 type, 106 direction, 107 speed) as integers.
struct TransitionRequest {
  bool old_was_pair = false;
  int old_top = 0;
  int old_left = 0;
  int old_height = 0;
  int old_width = 0;
  bool forward = false;
  bool backward = false;
  int direction = 0;
  int speed = 0;
  int type = 0;
};

// The part of the old page picture that the viewport showed, in pixels of
// the page picture (source) and of the viewport (destination).
struct SnapshotCopy {
  int source_x = 0;
  int source_y = 0;
  int dest_x = 0;
  int dest_y = 0;
  int width = 0;
  int height = 0;
};

// The visible part of a page picture at `left`, `top` of `width` x
// `height` twips in a viewport of `viewport_width` x `viewport_height`
// twips, at `twips_per_pixel_x` / `_y`, each value in whole pixels
// (halves to even); a page entirely outside the viewport gives no pixels.
SnapshotCopy PlanSnapshot(int left, int top, int width, int height, int viewport_width, int viewport_height,
                          int twips_per_pixel_x, int twips_per_pixel_y);

// What showing pages asks of the main window beyond the layout.
class PageShowingWindow : public PageLayoutWindow {
 public:
  // The shown pair (PairPictures): `second` null for one page (the empty
  // placeholder).
  virtual void SetPairPictures(const QImage& first, const QImage& second) = 0;
  virtual int PagePictureLeft() const = 0;
  virtual int PagePictureTop() const = 0;
  virtual int TwipsPerPixelX() const = 0;
  virtual int TwipsPerPixelY() const = 0;
  // The transition surface (ImageTrans) takes the viewport's size and back
  // colour at 0, 0, gets `copy` of the page picture as it shows now, and is
  // shown over the viewport.
  virtual void ShowSnapshot(const SnapshotCopy& copy) = 0;
  // The magnifier pctLupa.
  virtual bool MagnifierVisible() const = 0;
  virtual void SetMagnifierVisible(bool visible) = 0;
  // Plays the transition from the snapshot to the new view.
  virtual void RunPageTransition(const TransitionRequest& request) = 0;
  // The page picture shown, the transition surface and the layout cover
  // hidden, the page picture and the transition's work picture repainted,
  // the pictures of both transition surfaces dropped.
  virtual void RevealNewView() = 0;
  // Lets queued events run once; the window may close meanwhile.
  virtual void YieldOnce() = 0;
  // The pointer-hiding timer (TimerCursorNull) is started unless running.
  virtual void StartPointerHidingTimerIfStopped() = 0;
};

// What showing pages works on: the cache slots, the viewer's shared state
// (CurrentPage, SecondPage, rotations, saved scroll ratios,
// DocumentShownBefore, the configuration) and the turning of a cached page.
struct PageShowingParts {
  PageShowingWindow* window = nullptr;
  PageLayout* layout = nullptr;
  PageCacheArray* cache = nullptr;
  ViewingState state;
  // Turns the second page; empty: the program's filter library.
  PictureTurn turn;
};

// Shows the pages of `first_slot` and `second_slot` (-1: one page).
// `restore_scroll` puts the bars back at the saved ratios; forward or
// backward plays the transition: `transition` when given, else the one
// lines 105 to 107 name (none when line 105 is "0"). The lines are only
// read.
void ShowPages(PageShowingParts& parts, int first_slot, int second_slot, bool restore_scroll, bool forward,
               bool backward, const TransitionOverride& transition = {});

}  // namespace folivant
