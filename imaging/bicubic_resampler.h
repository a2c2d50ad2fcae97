#pragma once
// High-quality bicubic resampling of RGB32 pictures (Qt's smooth scaling is
// bilinear).
//
// The kernel is Catmull-Rom (the cubic with a = -0.5), applied separably:
// each source row is resampled horizontally once, and each output row is a
// weighted sum of the few horizontally resampled rows it needs, kept in a
// small ring of rows, so no whole intermediate picture is ever allocated.
// Pixel centres map onto pixel centres: output x samples the source at
// (x + 0.5) / scale - 0.5, so scale 1 is an exact copy. When shrinking, the
// kernel is widened by 1 / scale so that every source pixel contributes
// (no aliasing). Samples beyond the picture repeat the edge pixel. The
// weights of each output position are computed once per size pair and sum
// to exactly 1, so flat areas stay exactly flat.
#include <QImage>
#include <QRect>

#include <cstddef>
#include <vector>

namespace folivant {

class BicubicResampler {
 public:
  // Resamples `source` (any format; converted to RGB32 first when it is not
  // RGB32) to width x height, result Format_RGB32 with opaque alpha. Returns
  // a null image when either size is not positive, the source is null or
  // the memory cannot be had. The resampler keeps its weights and row
  // buffers for the next call of the same sizes.
  QImage Resize(const QImage& source, int width, int height);

  // The part `region` of what Resize(source, width, height) gives, made
  // without the rest: weights and rows are computed for the region only, so
  // a small window of a huge enlargement costs only the window. A null
  // image also when the region is empty or not inside width x height.
  QImage ResizeRegion(const QImage& source, int width, int height, const QRect& region);

 private:
  // For the output positions target_begin ... target_begin + count - 1 of
  // an axis target_length long: the first source index of each window and
  // `taps` weights (zeros pad the shorter windows).
  struct AxisWeights {
    int source_length = 0, target_length = 0, target_begin = 0, count = 0, taps = 0;
    std::vector<int> first;
    std::vector<float> weights;  // target_length * taps
  };
  static void ComputeWeights(int source_length, int target_length, int target_begin, int count,
                             AxisWeights& axis);

  // Horizontal pass of one source row into `out` (target width * 4 floats).
  void ResampleRow(const QRgb* source_row, float* out);

  AxisWeights horizontal_, vertical_;
  std::vector<float> source_row_;  // one source row as floats, 4 per pixel
  std::vector<float> ring_;        // vertical_.taps horizontally resampled rows
  std::vector<int> ring_rows_;     // the source row each ring slot holds (-1 none)
  std::vector<float> sum_;         // one output row before rounding
};

// One-off resampling with a fresh resampler.
QImage BicubicResize(const QImage& source, int width, int height);

}  // namespace folivant
