#pragma once
// Resampling of a page picture by a scale factor, for the high-quality
// enlargement of pages.
#include <QImage>

namespace folivant {

class BicubicResampler;

// `source` resampled bicubically to its width times `scale_x` and its height
// times `scale_y`, each rounded to a whole number (halves to even); result
// Format_RGB32. A null image when the source is null, a scale is not a
// finite number, a side comes out below 1 pixel, or the result would exceed
// the decode limit (kMaxDecodedPixels).
QImage ResizePictureByScale(const QImage& source, double scale_x, double scale_y,
                            BicubicResampler& resampler);

}  // namespace folivant
