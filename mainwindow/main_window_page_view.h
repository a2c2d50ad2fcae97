#pragma once
// The main window's page view: the page layout, the repaint with the
// automatic background colour and the showing of pages, over frmMain's
// viewport pctImageVisible, its page picture ImageVisible (a PageView),
// the scroll bars, the transition surface ImageTrans and the magnifier.
//
// Lengths cross the interfaces in twips (1440 / the screen's logical DPI
// per pixel); the page picture's twips are kept exactly and the widget is
// placed at the nearest pixel. A resize of the viewport re-applies the
// chosen fit after the event that caused it.
//
// Some of what the layout asks belongs to parts of the window that come
// later; until they are in place those calls do the least (each says so in
// the source): the media strip stays where the window's layout put it.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "containers/page_list_control.h"
#include "imaging/page_cache.h"
#include "imaging/viewer_window.h"
#include "imaging/viewing_state.h"
#include "mainwindow/main_window_scrolling.h"
#include "viewer/back_colour_meter.h"
#include "viewer/page_layout.h"
#include "viewer/page_refresh.h"
#include "viewer/page_showing.h"
#include "viewer/page_view.h"
#include "viewer/transitions/transition_player.h"

namespace folivant {

class frmMain;

class MainWindowPageView final : public PageShowingWindow, public PageRefreshWindow {
 public:
  // `items` sets the window's menu items and buttons by name; `pages` is
  // the page list (its tag names the open container).
  MainWindowPageView(frmMain& window, ViewerWindow& items, const PageListControl& pages, ViewingState state);
  ~MainWindowPageView() override;
  MainWindowPageView(const MainWindowPageView&) = delete;
  MainWindowPageView& operator=(const MainWindowPageView&) = delete;

  // Shows the pages of two cache slots (viewer/page_showing.h). Whatever
  // fails on the way, the page picture is left shown and the layout not
  // busy; the error goes on to the caller.
  // `transition`, when given, plays in place of the configured one.
  void ShowSlots(PageCacheArray& cache, int slot1, int slot2, bool restore_scroll, bool forward, bool backward,
                 const TransitionOverride& transition = {});

  // Lays the shown pages out again in the chosen mode for the viewport's
  // present size, with the calling protocol of the layout: the page
  // picture shown, one guarded yield, LayoutBusy cleared. Nothing when no
  // page is shown.
  void Relayout();

  PageLayout& Layout() { return layout_; }
  // The layout the next turn forward will have when it changes how many
  // pages are shown (a page alone followed by a pair in double-page view,
  // a pair followed by the last page alone): worked out by the layout's
  // own computation for pages of `first` and `second` size (an empty size:
  // that of the first page shown now), the window as it is now. Empty when
  // the next turn keeps the number of pages, or nothing comes next.
  std::optional<PageView::NextLayout> NextTurnLayout(QSize first, QSize second) const;
  // The bars' handlers, the arrow steps and the line jump.
  MainWindowScrolling& Scrolling() { return *scrolling_; }
  BackColourMeter& Meter() { return meter_; }
  // The shown page or pair as decoded, and where it lands (the magnifier
  // draws its lens from them).
  const QImage& FirstPicture() const { return first_; }
  const QImage& SecondPicture() const { return second_; }
  BlitArrangement PairArrangement() const { return Arrangement(); }
  // Run by RecargarLupa after every layout of the shown pages.
  std::function<void()> reload_magnifier;
  // The page border's colour on the window and its four controls, when
  // the automatic colour is on and a document open.
  void ApplyAutoBackColour();
  // The clock that paces the page transitions; the monotonic clock by
  // default.
  void SetTransitionClock(FrameClock clock) { transition_clock_ = std::move(clock); }
  // Told of each page transition as it starts, with what it plays.
  std::function<void(const TransitionRequest&)> transition_started;
  // The pointer over the page picture: the empty (invisible) pointer, or
  // shown again as the open hand or the default pointer.
  void HidePagePointer();
  void ShowPagePointer(bool open_hand);

  // ---- PageLayoutWindow -----------------------------------------------------
  ShownPages Pages() const override;
  double DoublePageGapDivisor() const override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  bool Minimised() const override;
  bool FullScreen() const override;
  bool MenuBarVisible() const override;
  int WindowHeight() const override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  bool ControlBarPinned() const override;
  std::string ControlBarPosition() const override;
  int ControlBarWidth() const override;
  int ControlBarHeight() const override;
  bool SidePanelVisible() const override;
  int SidePanelWidth() const override;
  bool MenuChecked(LayoutMenu item) const override;
  void SetMenuChecked(LayoutMenu item, bool checked) override;
  void SetMenuEnabled(LayoutMenu item, bool enabled) override;
  void SetButtonHighlighted(LayoutButton button, bool highlighted) override;
  void SetButtonEnabled(LayoutButton button, bool enabled) override;
  int ViewportWidth() const override;
  int ViewportHeight() const override;
  int PagePictureWidth() const override { return page_width_; }
  int PagePictureHeight() const override { return page_height_; }
  void SetPagePictureSize(int width, int height) override;
  void SetPagePictureLeft(int left) override;
  void SetPagePictureTop(int top) override;
  void SetPagePictureVisible(bool visible) override;
  void ClearPagePicture() override;
  int ScrollBarMax(LayoutScrollBar bar) const override;
  void SetScrollBarMax(LayoutScrollBar bar, int maximum) override;
  int ScrollBarValue(LayoutScrollBar bar) const override;
  void SetScrollBarValue(LayoutScrollBar bar, int value) override;
  void SetScrollBarEnabled(LayoutScrollBar bar, bool enabled) override;
  bool ScrollBarVisible(LayoutScrollBar bar) const override;
  void SetScrollBarVisible(LayoutScrollBar bar, bool visible) override;
  int VScrollBarWidth() const override;
  int HScrollBarHeight() const override;
  void SetHScrollBarWidth(int width) override;
  void VScroll1_Scroll() override;
  void HScroll1_Scroll() override;
  PointerShape MainPointer() const override;
  void SetMainPointer(PointerShape pointer) override;
  PointerShape PagePointer() const override;
  void SetPagePointer(PointerShape pointer) override;
  bool PageIconIsEmptyCursor() const override;
  void SetPageIconOpenHand() override;
  void SetPointerHidingTimerEnabled(bool enabled) override;
  int LeftClickAction() const override;
  void RefreshPages() override;
  void RecargarLupa() override;
  void AjustarPosicionPctWinamp() override;

  // ---- PageShowingWindow -----------------------------------------------------
  void SetPairPictures(const QImage& first, const QImage& second) override;
  int PagePictureLeft() const override { return page_left_; }
  int PagePictureTop() const override { return page_top_; }
  int TwipsPerPixelX() const override { return twips_x_; }
  int TwipsPerPixelY() const override { return twips_y_; }
  void ShowSnapshot(const SnapshotCopy& copy) override;
  bool MagnifierVisible() const override;
  void SetMagnifierVisible(bool visible) override;
  void RunPageTransition(const TransitionRequest& request) override;
  void RevealNewView() override;
  void YieldOnce() override;
  void StartPointerHidingTimerIfStopped() override;

  // ---- PageRefreshWindow -------------------------------------------------------
  void SetBackColour(BackColourPart part, std::uint32_t colour) override;
  std::uint32_t BackColour(BackColourPart part) const override;
  void SetViewportVisible(bool visible) override;
  void DrawPages(double scale_x, double scale_y, bool high_quality_enlarge) override;
  void ReportBackColourFailure(const std::string& description) override;

 private:
  // The page picture as the page icon makes its custom pointer.
  enum class PageIcon { Ordinary, EmptyCursor, OpenHand };

  BlitArrangement Arrangement() const;
  PageRefreshState RefreshState() const;
  void PlacePagePicture();

  class ResizeWatcher;
  QPointer<frmMain> window_;
  ViewerWindow& items_;
  const PageListControl& pages_;
  ViewingState state_;
  PageLayout layout_{*this};
  // One meter for the window: a repaint of the same pages does not measure
  // their border again.
  BackColourMeter meter_;
  QImage first_, second_;
  // What the page view was last given.
  qint64 shown_first_key_ = 0, shown_second_key_ = 0;
  BlitArrangement shown_arrangement_;
  bool view_has_pages_ = false;
  int twips_x_ = 15, twips_y_ = 15;
  int page_left_ = 0, page_top_ = 0, page_width_ = 0, page_height_ = 0;
  std::uint32_t colours_[5] = {};
  PageIcon page_icon_ = PageIcon::Ordinary;
  bool yielding_ = false;
  bool relayout_running_ = false;
  QTimer relayout_timer_;
  ResizeWatcher* watcher_ = nullptr;
  // A child of the window, so the keyboard finds it; deleted with this view.
  QPointer<MainWindowScrolling> scrolling_;
  // The surface the page transitions play on, over the viewport; a child of
  // the viewport, so it goes with the window.
  QPointer<TransitionOverlay> overlay_;
  bool transition_running_ = false;
  FrameClock transition_clock_ = MonotonicFrameClock();
};

}  // namespace folivant
