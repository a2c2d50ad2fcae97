#pragma once
// The page picture (ImageVisible): the widget inside the viewport that
// shows the current page or pair at the zoom. Its size is the laid-out page
// picture's size in pixels (see PagePictureSizeInPixels); the main window
// moves it inside the viewport to scroll.
//
// It is a virtual canvas: it never holds a bitmap of the whole zoomed page
// or spread, and a repaint draws only the exposed rectangle (Qt clips the
// exposed area of a child to what its viewport shows).
//
// What it keeps, per shown page, for the current pages and zoom:
// - shrunk (both scales at most 1, not 1:1): one area-averaged copy at the
//   page's drawn size, made at the first paint after the pages or the zoom
//   changed and then reused, so a repaint or a scroll only copies pixels.
//   It is never larger than the page itself.
// - drawn at 1:1: nothing; the page itself is copied.
// - enlarged (a scale above 1): nothing of the whole enlarged page. With
//   high-quality enlarging off, the exposed part is stretched from the page
//   on the fly. With it on, only the exposed area plus a 128-pixel border
//   of the bicubically enlarged page is made (a "window": exactly the
//   pixels the whole enlarged page would have there), reused while later
//   exposures fall inside it and replaced when they do not. If a page
//   cannot be resampled, every page is stretched instead until the pages
//   or the zoom change.
// So memory stays near one viewport's worth at any zoom.
//
// A window takes long to make (about 160 ms for a 4K screen), so the paint
// event never makes one: it draws what the current window does not cover
// stretched, as with high-quality enlarging off, and has the window made on
// a page worker. When it arrives, still for the same pages, zoom and
// resizer, it is kept and the area it covers repainted. Each shown page has
// at most one window in the making; an exposure outside it waits as the
// next one, replacing any older waiting exposure, so a scroll never builds a
// backlog. Callers of PaintArea that need the final pixels at once (the
// clipboard, a transition's last frame) make the window on the spot.
//
// The shrunk copies of a newly shown pair take tens of milliseconds for
// pages of 24 MP, so the pages the next turn forward will show can have
// theirs made on a page worker ahead of the turn (PrepareNextPages), at the
// sizes the current layout draws pages of their size. Such a copy is used
// at the first paint of its page only while the page's pixels, its drawn
// size, the zoom, the arrangement and the view's size are all still those
// it was made for; otherwise, or until it arrives, the paint makes the copy
// itself as before. Both are the same smooth shrink of the same pixels.
//
// A turn that changes the layout (a page shown alone followed by a pair, or
// the other way round) draws its pages at other sizes than the current
// layout. For it the main window works out the layout the turn will have
// (a NextLayout) and the copies are planned and made for that one instead;
// the same checks decide at the paint whether they are used.
//
// A copy made ahead starts on a page worker at once, beside the pages being
// prepared rather than behind them, so a reader who turns right after the
// pages arrived finds it made or in the making; a paint that needs a copy
// still in the making waits for it rather than making a second one.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "imaging/page_copy.h"
#include "viewer/first_page_report.h"
#include "viewer/page_blit.h"
#include "viewer/page_refresh.h"

namespace folivant {

// The page picture's size in pixels for its size in twips (halves to
// even), at least 1 x 1.
QSize PagePictureSizeInPixels(int width_twips, int height_twips, int twips_per_pixel_x,
                              int twips_per_pixel_y);

class PageView : public QWidget {
 public:
  explicit PageView(QWidget* parent = nullptr);

  // The shown pages (PairPictures: `second` null for one page) and how a
  // pair is arranged. Drops what was made for the previous pages.
  void SetPages(const QImage& first, const QImage& second, const BlitArrangement& arrangement);
  // The zoom factors, and whether enlargements are resampled (configuration
  // line 102 is "1"). Repaints.
  void SetZoom(double zoom_x, double zoom_y, bool high_quality_enlarge);
  // The back colour (window order) of the area no page covers.
  void SetBackColour(std::uint32_t colour);
  std::uint32_t BackColour() const { return back_colour_; }
  // The part `region` of `page` resampled to `drawn_size`; a null picture
  // when it cannot be made. The bicubic resampler by default. It runs on a
  // page worker, possibly for both shown pages at once, with its own copy
  // of the function: it must not share unguarded state between calls.
  using RegionResizer =
      std::function<QImage(const QImage& page, QSize drawn_size, const QRect& region)>;
  void SetResizer(RegionResizer resize);

  // How a paint gets a resampled window the exposed area lacks.
  enum class WindowMaking {
    OnTheSpot,  // made before drawing: the final pixels at once
    OnWorker,   // stretched now, the window made on a page worker
  };
  // Paints `area` (widget coordinates) into `painter`, which draws in
  // widget coordinates. The paint event calls it with OnWorker; so can a
  // magnifier or a benchmark.
  void PaintArea(QPainter& painter, const QRect& area,
                 WindowMaking making = WindowMaking::OnTheSpot);

  // Bytes of the scaled copies and resampled windows held now, and how many
  // have been made (kept) so far.
  std::int64_t HeldBytes() const;
  int CopiesMade() const { return copies_made_; }
  // A window is being made on a worker or waits to be.
  bool WindowsPending() const;

  // The pictures the next turn is likely to show as the first and second
  // page (either may be null): their shrunk copies are made on a page
  // worker for the size the current layout draws a page of that size in
  // that place. A page of another size than the one shown in its place, or
  // one drawn at 1:1 or enlarged, gets none. Copies of other pictures,
  // made or in the making, are dropped.
  void PrepareNextPages(const QImage& first, const QImage& second);
  // The layout a coming turn is worked out to have: the sizes of the pages
  // it was worked out for, how they are arranged, the zoom and the view's
  // size then.
  struct NextLayout {
    QSize first, second;
    BlitArrangement arrangement;
    double zoom_x = 1, zoom_y = 1;
    QSize view_size;
  };
  // As PrepareNextPages, for the next turn laid out as `next` rather than
  // as now.
  void PrepareNextPages(const QImage& first, const QImage& second, const NextLayout& next);
  // As PlanCopy, for the next turn laid out as `next`: for a page of the
  // size `next` has for `element`, at the size it is drawn at there.
  PageCopyPlan PlanCopy(int element, const NextLayout& next) const;
  // Copies made ahead and not yet used, and those still being made.
  int CopiesReady() const { return static_cast<int>(ready_.size()); }
  bool CopiesPending() const { return !copy_jobs_.empty(); }
  // The copy to make of a page shown next as `element` (0 first, 1 second)
  // while it is prepared: for a page of the size of the one shown there
  // now, at the size it is drawn at; none when that page is not shrunk.
  PageCopyPlan PlanCopy(int element) const;
  // A copy made by `plan` of `page`: kept for the page's first paint while
  // the layout is still the one planned for, else dropped.
  void AdoptCopy(const QImage& page, const PageCopyPlan& plan, const QImage& copy);

  // Runs `job` once, from the event loop right after the next paint that
  // drew a page, so that work which can wait (the pre-extraction child)
  // starts only once the page is on the screen. Jobs still waiting when the
  // view goes are dropped.
  void RunAfterNextPagePaint(std::function<void()> job);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A pointer move over the page stays the page's: the viewport under it
  // answers only the moves over its own uncovered area.
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // What one shown page keeps (element 0 or 1 of the pair).
  struct Kept {
    QImage shrunk;            // area-averaged copy at the drawn size
    QImage window;            // resampled part of the enlarged page
    QRect window_region;      // where `window` lies in the drawn page
    QSize window_drawn_size;  // the drawn page size `window` was made for
  };
  // The window being made for one shown page, and the exposure waiting
  // for it to end.
  struct WindowJob {
    bool running = false;
    std::uint64_t generation = 0;  // what `running` was made for
    QSize drawn;
    QRect region;
    bool queued = false;
    QSize next_drawn;
    QRect next_part;  // the exposed part of the drawn page
  };
  const QImage& Page(int element) const { return element == 0 ? first_ : second_; }
  // What a copy made ahead was made for: all of it must still hold when
  // the copy is drawn.
  struct CopyTarget {
    qint64 page_key = 0;  // the pixels' identity (QImage::cacheKey)
    QSize page_size;
    QSize drawn;
    double zoom_x = 0, zoom_y = 0;
    BlitArrangement arrangement;
    QSize view_size;
    bool operator==(const CopyTarget&) const = default;
  };
  struct ReadyCopy {
    CopyTarget target;
    QImage copy;
  };
  struct LayoutKey {
    double zoom_x = 0, zoom_y = 0;
    BlitArrangement arrangement;
    QSize size;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey CurrentLayout() const { return {zoom_x_, zoom_y_, arrangement_, size()}; }
  CopyTarget TargetFor(const QImage& page, QSize drawn) const;
  static CopyTarget TargetFor(const QImage& page, QSize drawn, const LayoutKey& layout);
  static LayoutKey KeyOf(const CopyTarget& target);
  // The copies of `first` and `second` to make where `plan`, made for
  // pages of `first_size` and `second_size`, places them in `layout`.
  void PrepareCopies(const QImage& first, const QImage& second, const BlitPlan& plan, const LayoutKey& layout,
                     QSize first_size, QSize second_size);
  // A layout a copy may still be drawn in: the current one or one a plan
  // was made for.
  bool Expected(const LayoutKey& layout) const;
  // The plan's number of a worked-out layout (kept for the last few).
  std::uint64_t PlannedStamp(const LayoutKey& layout) const;
  // The copy made ahead for `page` drawn at `drawn` now; null when none.
  QImage TakeReadyCopy(const QImage& page, QSize drawn);
  void CopyArrived(std::uint64_t job, const CopyTarget& target, const QImage& copy);
  // Keeps only the copies, made or in the making, of pictures in `keys`.
  void KeepCopiesOf(qint64 first_key, qint64 second_key);
  BlitPlan Plan() const;
  // Drops every kept copy and window.
  void DropKept();
  // The kept windows and queued exposures no longer apply; windows still
  // being made are dropped on arrival.
  void DropWindows();
  void DrawPage(QPainter& painter, const PagePlacement& place, const QRect& visible, bool resample);
  void DrawStretched(QPainter& painter, const QImage& page, const PagePlacement& place,
                     const QRect& visible);
  // The resampled window of `element` covering `visible`; false when the
  // page cannot be resampled.
  bool EnsureWindow(int element, const PagePlacement& place, const QRect& visible);
  // The part of the page placed at `place` that its viewport (the parent)
  // shows, in drawn-page coordinates.
  QRect ShownPart(const PagePlacement& place) const;
  // Has the window of `element` covering `part` of the page drawn at
  // `place` made on a worker, unless the kept one covers it.
  void RequestWindow(int element, const PagePlacement& place, const QRect& part);
  void StartWindow(int element, const PagePlacement& place, const QRect& part);
  void WindowArrived(int element, std::uint64_t generation, QSize drawn, const QRect& region,
                     const QImage& window);

  QImage first_, second_;
  BlitArrangement arrangement_;
  double zoom_x_ = 1, zoom_y_ = 1;
  bool high_quality_ = false;
  bool resample_failed_ = false;
  std::uint32_t back_colour_ = 0;
  RegionResizer resize_;
  Kept kept_[2];
  WindowJob jobs_[2];
  // Changes with the pages, the zoom, the resizer and a failed resample.
  std::uint64_t generation_ = 0;
  int copies_made_ = 0;
  std::vector<ReadyCopy> ready_;
  // What a copy job hands over to a paint that waits for it.
  struct CopyResult {
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    QImage copy;
  };
  struct CopyJob {
    std::uint64_t id = 0;
    CopyTarget target;
    std::shared_ptr<CopyResult> result;
  };
  // The copy of `page` at `drawn` being made for the current layout: waited
  // for when its job has started (it ends sooner than a copy made here
  // would), else dropped. Null when there is none.
  QImage JoinCopyInTheMaking(const QImage& page, QSize drawn);
  std::vector<CopyJob> copy_jobs_;
  std::uint64_t next_copy_job_ = 0;
  // Changes whenever the zoom, the arrangement or the view's size changed
  // since it was last asked for.
  std::uint64_t LayoutStamp() const;
  mutable LayoutKey stamped_layout_;
  mutable std::uint64_t layout_stamp_ = 0;
  // The worked-out layouts plans were made for, newest last, with their
  // numbers (apart from those of the current layout: the top bit set).
  mutable std::vector<std::pair<std::uint64_t, LayoutKey>> planned_layouts_;
  mutable std::uint64_t planned_stamp_ = 0;
  FirstPageReport first_page_report_;
  std::vector<std::function<void()>> after_page_paint_;
};

}  // namespace folivant
