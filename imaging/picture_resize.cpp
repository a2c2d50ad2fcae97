#include "imaging/picture_resize.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "imaging/bicubic_resampler.h"
#include "imaging/picture_decoder.h"
#include "platform/rounding.h"

namespace folivant {

QImage ResizePictureByScale(const QImage& source, double scale_x, double scale_y,
                            BicubicResampler& resampler) {
  if (source.isNull() || !std::isfinite(scale_x) || !std::isfinite(scale_y)) return {};
  const std::optional<std::int64_t> width = platform::RoundHalfEvenToInt64(source.width() * scale_x);
  const std::optional<std::int64_t> height =
      platform::RoundHalfEvenToInt64(source.height() * scale_y);
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxDecodedPixels ||
      *height > kMaxDecodedPixels || *width * *height > kMaxDecodedPixels)
    return {};
  return resampler.Resize(source, static_cast<int>(*width), static_cast<int>(*height));
}

}  // namespace folivant
