#pragma once
// Repainting the page picture after a layout: the automatic background
// colour (the window, viewport, page picture and magnifier take the colour
// of the page's border) and the high-quality enlargement (pages drawn
// larger than their natural size are resampled bicubically first instead
// of being stretched).
//
// A failure never leaves the view unusable: when the border colour cannot
// be measured (the filter library is missing) the colours stay as they are,
// the reader is told once, and the pages are still drawn; a page that cannot
// be resampled is stretched instead.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QImage>
#include <QSize>

#include "viewer/back_colour_meter.h"
#include "viewer/page_blit.h"

class QPainter;

namespace folivant {

// The parts of the main window that take the automatic colour.
enum class BackColourPart { frmMain, pctImageVisible, ImageVisible, pctLupa, ImageLupa };

// What the repaint asks of the main window. The main window implements it;
// tests use a fake.
class PageRefreshWindow {
 public:
  virtual ~PageRefreshWindow() = default;
  // `colour` is in window order, 0x00BBGGRR.
  virtual void SetBackColour(BackColourPart part, std::uint32_t colour) = 0;
  virtual std::uint32_t BackColour(BackColourPart part) const = 0;
  virtual void SetViewportVisible(bool visible) = 0;
  // The page picture draws the shown page or pair at `scale_x` x `scale_y`
  // (gap factors 1), resampling an enlargement first when
  // `high_quality_enlarge` (see HighQualityEnlargeApplies).
  virtual void DrawPages(double scale_x, double scale_y, bool high_quality_enlarge) = 0;
  // The border colour could not be measured; `description` says why.
  virtual void ReportBackColourFailure(const std::string& description) = 0;
};

// What the repaint reads.
struct PageRefreshState {
  std::string auto_back_colour = "0";      // configuration line 232: "0" off
  std::string high_quality_enlarge = "0";  // configuration line 102: "1" on
  int document_kind = -1;                  // -1: nothing open
  bool margin_crop = false;                // MarginCropApplies for the open document
  BlitArrangement arrangement;             // menus and the shown pair
  QImage first;                            // PairPictures(0)
  QImage second;                           // PairPictures(1)
  double zoom_x = 1;                       // ZoomFactorWidth
  double zoom_y = 1;                       // ZoomFactorHeight
};

enum class BackColourOutcome { Off, Coloured, Failed };

// With the automatic colour on and a document open: the first page's border
// colour, or with two pages shown the per-channel mean of both (halves to
// even), becomes the back colour of the window, then of the viewport (hidden
// meanwhile), the page picture and the magnifier. The configured hand-picked
// colour is not touched. Failed: nothing changed (reported once through the
// window while the failures last).
BackColourOutcome ApplyAutoBackColour(PageRefreshWindow& window, const PageRefreshState& state,
                                      BackColourMeter& meter);

// The automatic colour, then the pages drawn at the zoom.
BackColourOutcome RefreshPages(PageRefreshWindow& window, const PageRefreshState& state,
                               BackColourMeter& meter);

// Line 102 is "1" and a scale exceeds 1: shrinking and 1:1 never resample.
bool HighQualityEnlargeApplies(std::string_view high_quality_line, double scale_x, double scale_y);

// A page resampled to its size times the scales; a null picture when it
// cannot be.
using PictureResizer = std::function<QImage(const QImage& page, double scale_x, double scale_y)>;

// The bicubic resampler (imaging/picture_resize.h), reusing its buffers.
PictureResizer BicubicPictureResizer();

// Draws the page or pair into `target` through BlitPages. When the
// enlargement is resampled (HighQualityEnlargeApplies), the first page, and
// with two pages shown the second, are resampled and drawn at 1:1; when
// either fails both are stretched at the scales. True when resampled.
bool ResizePagesHighQuality(const QImage& first, const QImage& second, QPainter& target,
                            QSize target_size, double scale_x, double scale_y,
                            double gap_factor_x, double gap_factor_y,
                            const BlitArrangement& arrangement,
                            std::string_view high_quality_line, const PictureResizer& resize);

}  // namespace folivant
