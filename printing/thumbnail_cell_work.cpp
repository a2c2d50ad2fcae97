/*
 * Builds a closure that fetches a page's picture and turns it into a placed, scaled cell. Screen
 * scale and request size are measured once, before the closure exists, and captured, so the
 * loader's thread does not query the screen for them.
 */
#include "printing/thumbnail_cell_work.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/twips.h"
#include "printing/thumbnail_grid_rules.h"

namespace folivant {

ThumbnailLoader::Work CellThumbnailWork(PageThumbnails source, int first) {
  const double tpp_x = platform::ScreenTwipsPerPixel(nullptr, true);
  const double tpp_y = platform::ScreenTwipsPerPixel(nullptr, false);
  // Requested at the cell's pixel size: the larger of its two sides.
  const std::int32_t size =
      std::max(platform::PixelsFromTwips(kCellWidth, tpp_x), platform::PixelsFromTwips(kCellHeight, tpp_y));
  return [source = std::move(source), first, size, tpp_x, tpp_y](int page) {
    ThumbnailResult result;
    QImage picture;
    result.found = source && source(page, size, picture);
    // A null picture from a source that reported success leaves found true, with no picture set.
    if (!result.found || picture.isNull()) return result;
    const FittedSize fitted = FitIntoBox(picture.width() * tpp_x, picture.height() * tpp_y, kCellWidth, kCellHeight);
    const CellPlace place = PlaceFittedCell(page - first, fitted);
    result.left = platform::PixelsFromTwips(place.left, tpp_x);
    result.top = platform::PixelsFromTwips(place.top, tpp_y);
    // At least 1, because scaling to a zero side would give a null image.
    result.width = std::max(1, platform::PixelsFromTwips(place.width, tpp_x));
    result.height = std::max(1, platform::PixelsFromTwips(place.height, tpp_y));
    // The fit already keeps the proportions; ignoring them here makes the picture match the
    // rounded width and height exactly.
    result.picture = picture.scaled(result.width, result.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    return result;
  };
}

}  // namespace folivant
