#include "viewer/back_colour_meter.h"

#include <algorithm>
#include <optional>

#include "imaging/filter_library.h"

namespace folivant {

BackColourResult ComputeAverageBackColour(const QImage& page, bool margin_crop,
                                          FilterLibrary& library) {
  // The library reads width x height pixels 0x00RRGGBB, rows from the top,
  // with no padding; 32-bit rows never have any, and it ignores the top
  // byte of an opaque pixel.
  const QImage pixels = page.format() == QImage::Format_RGB32
                            ? page
                            : page.convertToFormat(QImage::Format_RGB32);
  if (pixels.isNull()) return {false, 0, "no picture"};
  const double band = margin_crop ? 0 : 0.01;
  const double inset = margin_crop ? 0.0001 : 0.008;
  const std::optional<std::int32_t> colour = library.AverageBackColour(
      band, inset, 1.1, pixels.width(), pixels.height(),
      reinterpret_cast<const std::uint32_t*>(pixels.constBits()));
  if (!colour) return {false, 0, library.last_error()};
  return {true, static_cast<std::uint32_t>(*colour) & 0x00FFFFFFu, {}};
}

BackColourMeter::BackColourMeter(FilterLibrary& library)
    : measure_([&library](const QImage& page, bool margin_crop) {
        return ComputeAverageBackColour(page, margin_crop, library);
      }) {}

BackColourMeter::BackColourMeter(Measure measure) : measure_(std::move(measure)) {}

BackColourMeter::Reading BackColourMeter::Colour(const QImage& page, bool margin_crop) {
  const qint64 key = page.cacheKey();
  const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.key == key && e.margin_crop == margin_crop;
  });
  if (key != 0 && known != entries_.end()) {
    Entry entry = *known;
    entries_.erase(known);
    entries_.push_back(entry);
    return {entry.result, false};
  }
  const BackColourResult result = measure_(page, margin_crop);
  if (key != 0) {
    if (entries_.size() >= kEntries) entries_.erase(entries_.begin());
    entries_.push_back({key, margin_crop, result});
  }
  const bool report = !result.ok && !failing_;
  failing_ = !result.ok;
  return {result, true, report};
}

}  // namespace folivant
