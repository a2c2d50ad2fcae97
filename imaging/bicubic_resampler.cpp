/*
 * Scales a picture, or a window of the scaled picture, with separable cubic weights. ResizeRegion
 * does the work: ComputeWeights fills one weight table per axis, the buffers are sized from those
 * tables, and then each output row is blended from source rows that ResampleRow has already
 * filtered horizontally. That order matters, because ResampleRow relies on the horizontal table
 * and on the size of the row buffer. Tables and buffers are members that every call rewrites or
 * reuses, so one resampler must not serve two threads at once.
 */
#include "imaging/bicubic_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/rounding.h"

namespace folivant {
namespace {

// Catmull-Rom: the cubic convolution kernel with a = -0.5, support [-2, 2].
double CatmullRom(double x) {
  // The weight is 1 at 0, 0.5625 at 0.5, 0 at 1 and -0.0625 at 1.5. The negative part sharpens
  // edges, and it is why sums can leave the range 0..255.
  x = std::fabs(x);
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

// Sample positions per source pixel.
constexpr double kPositionSteps = 64.0;

// Clamping comes before the cast because converting an out-of-range float to a byte is undefined.
// Adding 0.5 makes the truncation round to nearest, and 255.5 still gives 255.
inline std::uint8_t ToByte(float v) {
  v = std::min(std::max(v, 0.0f), 255.0f);
  return static_cast<std::uint8_t>(v + 0.5f);
}

}  // namespace

void BicubicResampler::ComputeWeights(int source_length, int target_length, int target_begin,
                                      int count, AxisWeights& axis) {
  if (axis.source_length == source_length && axis.target_length == target_length &&
      axis.target_begin == target_begin && axis.count == count)
    return;
  const double scale = static_cast<double>(target_length) / source_length;
  // Shrinking 1000 pixels to 250 gives scale 0.25, stretch 4 and support 8; any enlargement keeps
  // stretch 1 and support 2.
  const double stretch = std::max(1.0, 1.0 / scale);  // kernel widening when shrinking
  const double support = 2.0 * stretch;

  // Raw windows first, clamped to the picture (edge samples fold onto the
  // edge pixel), to learn the widest one.
  std::vector<std::vector<double>> windows(count);
  std::vector<int> first(count);
  int taps = 1;
  for (int i = 0; i < count; ++i) {
    // Sample positions lie on a grid of 1/64 pixel, as the common image
    // libraries keep them, so results agree with theirs within a level or
    // two; the difference in position is below what a picture shows.
    const double position = (target_begin + i + 0.5) / scale - 0.5;
    const double centre = platform::RoundHalfEven(position * kPositionSteps) / kPositionSteps;
    // The + 1 and - 1 leave out the positions at exactly the support's distance, where the kernel
    // is zero.
    const int lo = static_cast<int>(std::floor(centre - support)) + 1;
    const int hi = static_cast<int>(std::ceil(centre + support)) - 1;
    const int begin = std::clamp(lo, 0, source_length - 1);
    const int end = std::clamp(hi, 0, source_length - 1);
    std::vector<double>& w = windows[i];
    w.assign(static_cast<std::size_t>(end - begin + 1), 0.0);
    double total = 0.0;
    for (int j = lo; j <= hi; ++j) {
      const double k = CatmullRom((j - centre) / stretch);
      // At scale 2 the first output has centre -0.25 and covers source positions -2 to 1.
      // Positions -2, -1 and 0 all add to pixel 0, giving 1.0703125, and pixel 1 gets -0.0703125.
      w[static_cast<std::size_t>(std::clamp(j, begin, end) - begin)] += k;
      total += k;
    }
    // A widened kernel sums to roughly `stretch` rather than 1, so without this division a shrunk
    // picture would come out too bright.
    for (double& v : w) v /= total;
    first[i] = begin;
    taps = std::max(taps, end - begin + 1);
  }

  // Every window padded to `taps` weights, shifted left where it would run
  // past the last source index (taps never exceeds source_length).
  axis.source_length = source_length;
  axis.target_length = target_length;
  axis.target_begin = target_begin;
  axis.count = count;
  axis.taps = taps;
  axis.first.assign(static_cast<std::size_t>(count), 0);
  axis.weights.assign(static_cast<std::size_t>(count) * taps, 0.0f);
  for (int i = 0; i < count; ++i) {
    // With 10 source pixels and 4 taps, a window starting at 8 is stored from 6, its two weights
    // in places 2 and 3 behind two zeros.
    const int start = std::min(first[i], source_length - taps);
    axis.first[i] = start;
    float* out = &axis.weights[static_cast<std::size_t>(i) * taps];
    for (std::size_t k = 0; k < windows[i].size(); ++k)
      out[static_cast<std::size_t>(first[i] - start) + k] = static_cast<float>(windows[i][k]);
  }
}

void BicubicResampler::ResampleRow(const QRgb* source_row, float* out) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(source_row);
  const std::size_t count = static_cast<std::size_t>(horizontal_.source_length) * 4;
  float* in = source_row_.data();
  // Neighbouring windows overlap, so the bytes are converted once here rather than in every
  // window.
  for (std::size_t i = 0; i < count; ++i) in[i] = bytes[i];

  const int taps = horizontal_.taps;
  const float* weights = horizontal_.weights.data();
  for (int x = 0; x < horizontal_.count; ++x, weights += taps) {
    const float* p = in + static_cast<std::size_t>(horizontal_.first[x]) * 4;
    float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (int k = 0; k < taps; ++k, p += 4) {
      const float w = weights[k];
      c0 += w * p[0];
      c1 += w * p[1];
      c2 += w * p[2];
      c3 += w * p[3];
    }
    float* o = out + static_cast<std::size_t>(x) * 4;
    o[0] = c0;
    o[1] = c1;
    o[2] = c2;
    o[3] = c3;
  }
}

QImage BicubicResampler::Resize(const QImage& source, int width, int height) {
  return ResizeRegion(source, width, height, QRect(0, 0, width, height));
}

QImage BicubicResampler::ResizeRegion(const QImage& source, int full_width, int full_height,
                                      const QRect& region) {
  if (source.isNull() || full_width <= 0 || full_height <= 0 || region.isEmpty() ||
      !QRect(0, 0, full_width, full_height).contains(region))
    return {};
  const QImage rgb =
      source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  const int width = region.width();
  const int height = region.height();
  QImage result(width, height, QImage::Format_RGB32);
  if (rgb.isNull() || result.isNull()) return {};

  try {
    ComputeWeights(rgb.width(), full_width, region.x(), width, horizontal_);
    ComputeWeights(rgb.height(), full_height, region.y(), height, vertical_);
    const std::size_t row_floats = static_cast<std::size_t>(width) * 4;
    source_row_.resize(static_cast<std::size_t>(rgb.width()) * 4);
    ring_.resize(row_floats * vertical_.taps);
    // The weights may carry over from the last call, but the filtered rows belong to its picture,
    // so every slot is marked empty.
    ring_rows_.assign(static_cast<std::size_t>(vertical_.taps), -1);
    sum_.resize(row_floats);
  } catch (const std::bad_alloc&) {
    return {};
  }

  const int taps = vertical_.taps;
  const std::size_t row_floats = static_cast<std::size_t>(width) * 4;
  std::vector<const float*> rows(static_cast<std::size_t>(taps));
  for (int y = 0; y < height; ++y) {
    const int first = vertical_.first[y];
    for (int k = 0; k < taps; ++k) {
      const int source_y = first + k;
      // Any `taps` consecutive rows fall in different slots. With 4 taps, rows 6 to 9 use slots 2,
      // 3, 0, 1; moving on to rows 7 to 10 filters only row 10, which replaces row 6.
      const int slot = source_y % taps;
      float* row = &ring_[static_cast<std::size_t>(slot) * row_floats];
      if (ring_rows_[slot] != source_y) {
        ResampleRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(source_y)), row);
        ring_rows_[slot] = source_y;
      }
      rows[k] = row;
    }

    const float* w = &vertical_.weights[static_cast<std::size_t>(y) * taps];
    float* sum = sum_.data();
    {
      // The first row assigns instead of adding, which overwrites what the previous output row
      // left in the sum.
      const float w0 = w[0];
      const float* r = rows[0];
      for (std::size_t i = 0; i < row_floats; ++i) sum[i] = w0 * r[i];
    }
    for (int k = 1; k < taps; ++k) {
      const float wk = w[k];
      const float* r = rows[k];
      for (std::size_t i = 0; i < row_floats; ++i) sum[i] += wk * r[i];
    }

    auto* out = reinterpret_cast<std::uint8_t*>(result.scanLine(y));
    for (std::size_t i = 0; i < row_floats; ++i) out[i] = ToByte(sum[i]);
    auto* pixels = reinterpret_cast<QRgb*>(out);
    // The fourth byte was filtered like a colour, so it is forced to opaque here.
    for (int x = 0; x < width; ++x) pixels[x] |= 0xFF000000u;
  }
  return result;
}

QImage BicubicResize(const QImage& source, int width, int height) {
  BicubicResampler resampler;
  return resampler.Resize(source, width, height);
}

}  // namespace folivant
