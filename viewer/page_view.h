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
#include <cstdint>
#include <functional>
#include <vector>

#include <QImage>
#include <QRect>
#include <QWidget>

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
  // when it cannot be made. The bicubic resampler by default.
  using RegionResizer =
      std::function<QImage(const QImage& page, QSize drawn_size, const QRect& region)>;
  void SetResizer(RegionResizer resize);

  // Paints `area` (widget coordinates) into `painter`, which draws in
  // widget coordinates. The paint event calls it; so can a magnifier or a
  // benchmark.
  void PaintArea(QPainter& painter, const QRect& area);

  // Bytes of the scaled copies and resampled windows held now, and how many
  // have been made so far.
  std::int64_t HeldBytes() const;
  int CopiesMade() const { return copies_made_; }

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
  const QImage& Page(int element) const { return element == 0 ? first_ : second_; }
  void DropKept();
  void DrawPage(QPainter& painter, const PagePlacement& place, const QRect& visible, bool resample);
  void DrawStretched(QPainter& painter, const QImage& page, const PagePlacement& place,
                     const QRect& visible);
  // The resampled window of `element` covering `visible`; false when the
  // page cannot be resampled.
  bool EnsureWindow(int element, const PagePlacement& place, const QRect& visible);

  QImage first_, second_;
  BlitArrangement arrangement_;
  double zoom_x_ = 1, zoom_y_ = 1;
  bool high_quality_ = false;
  bool resample_failed_ = false;
  std::uint32_t back_colour_ = 0;
  RegionResizer resize_;
  Kept kept_[2];
  int copies_made_ = 0;
  FirstPageReport first_page_report_;
  std::vector<std::function<void()>> after_page_paint_;
};

}  // namespace folivant
