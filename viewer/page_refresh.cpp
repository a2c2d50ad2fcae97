/*
 * Colours the background from the border of the shown page or pair, has the window draw the pages,
 * and holds the drawing routine that resamples enlargements. A repaint enters through
 * RefreshPages, which applies the colour first and then draws whatever the outcome was.
 * ResizePagesHighQuality works apart from that: it takes the pictures, a painter and a resizer
 * such as the one BicubicPictureResizer makes, and passes the pages to BlitPages either already
 * enlarged or with the scales still to apply.
 */
#include "viewer/page_refresh.h"

#include <memory>

#include "app/colour_functions.h"
#include "imaging/bicubic_resampler.h"
#include "imaging/picture_resize.h"

namespace folivant {

BackColourOutcome ApplyAutoBackColour(PageRefreshWindow& window, const PageRefreshState& state,
                                      BackColourMeter& meter) {
  if (state.auto_back_colour == "0" || state.document_kind == -1) return BackColourOutcome::Off;
  const BackColourMeter::Reading first = meter.Colour(state.first, state.margin_crop);
  if (!first.result.ok) {
    if (first.report_failure) window.ReportBackColourFailure(first.result.error);
    return BackColourOutcome::Failed;
  }
  // The reading has red and blue the other way round from the window order that SetBackColour
  // takes.
  std::uint32_t colour = SwapRedBlue(first.result.colour);
  if (TwoPagesShown(state.arrangement)) {
    const BackColourMeter::Reading second = meter.Colour(state.second, state.margin_crop);
    if (!second.result.ok) {
      if (second.report_failure) window.ReportBackColourFailure(second.result.error);
      return BackColourOutcome::Failed;
    }
    colour = MixColours(first.result.colour, second.result.colour);
  }
  // Nothing is coloured until every reading needed has succeeded, so a failure on the second page
  // leaves the first page's colour unused too.
  window.SetBackColour(BackColourPart::frmMain, colour);
  window.SetViewportVisible(false);
  const std::uint32_t window_colour = window.BackColour(BackColourPart::frmMain);
  for (BackColourPart part : {BackColourPart::pctImageVisible, BackColourPart::ImageVisible,
                              BackColourPart::pctLupa, BackColourPart::ImageLupa})
    window.SetBackColour(part, window_colour);
  window.SetViewportVisible(true);
  return BackColourOutcome::Coloured;
}

BackColourOutcome RefreshPages(PageRefreshWindow& window, const PageRefreshState& state,
                               BackColourMeter& meter) {
  const BackColourOutcome outcome = ApplyAutoBackColour(window, state, meter);
  window.DrawPages(state.zoom_x, state.zoom_y, state.high_quality_enlarge == "1");
  return outcome;
}

bool HighQualityEnlargeApplies(std::string_view high_quality_line, double scale_x,
                               double scale_y) {
  // One enlarged axis is enough: 1.2 x 0.9 applies, 1 x 1 does not.
  return high_quality_line == "1" && (scale_x > 1 || scale_y > 1);
}

PictureResizer BicubicPictureResizer() {
  // Held by shared pointer so that copies of the returned function use the same resampler and its
  // buffers.
  auto resampler = std::make_shared<BicubicResampler>();
  return [resampler](const QImage& page, double scale_x, double scale_y) {
    return ResizePictureByScale(page, scale_x, scale_y, *resampler);
  };
}

bool ResizePagesHighQuality(const QImage& first, const QImage& second, QPainter& target,
                            QSize target_size, double scale_x, double scale_y,
                            double gap_factor_x, double gap_factor_y,
                            const BlitArrangement& arrangement,
                            std::string_view high_quality_line, const PictureResizer& resize) {
  if (HighQualityEnlargeApplies(high_quality_line, scale_x, scale_y)) {
    const QImage resized_first = resize(first, scale_x, scale_y);
    bool resampled = !resized_first.isNull();
    QImage resized_second;
    if (resampled && TwoPagesShown(arrangement)) {
      resized_second = resize(second, scale_x, scale_y);
      resampled = !resized_second.isNull();
    }
    if (resampled) {
      // The enlargement is already in the pixels, hence scales of 1: a page 1000 wide at 1.5
      // arrives here 1500 wide.
      BlitPages(resized_first, resized_second, target, target_size, 1, 1, gap_factor_x,
                gap_factor_y, arrangement);
      return true;
    }
  }
  // Reached without an enlargement and after a failed resize alike; it draws the untouched
  // originals, so a pair never mixes a resampled page with a stretched one.
  BlitPages(first, second, target, target_size, scale_x, scale_y, gap_factor_x, gap_factor_y,
            arrangement);
  return false;
}

}  // namespace folivant
