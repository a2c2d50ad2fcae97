/*
 * Unpack turns a 32-bit pixel into 64-bit channels, a filter computes on these, and Pack builds
 * the result with top byte 0; pixels that are merely copied keep their top byte. The functions
 * share no state: each image filter reads its source by const reference and returns a new image.
 * Smooth hands some cases to SmoothMin, and the normalisation finds cut points per channel before
 * it computes pixels. Since results are compared exactly, the order of floating-point additions
 * and multiplying by a reciprocal instead of dividing both matter.
 */
#pragma once
// Plain reference versions of the imfx filters, written straight from the
// filters' formulas with the naive loops (whole-window sums, per-pixel
// doubles, copied channel planes, one routine per crop side). The library
// computes the same results by faster routes; the differential tests compare
// the two bit for bit.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace folivant::reference {

struct Rgb {
  std::int64_t r, g, b;
};

// A top byte of 0x01 to 0x7F reads as white and 0x80 to 0xFE as black, whatever the colour bits
// say: 0x12000000 is white, 0x80FFFFFF black.
inline Rgb Unpack(std::uint32_t p) {
  std::uint32_t top = p >> 24;
  if (top == 0x00 || top == 0xFF) return {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
  if (top <= 0x7F) return {255, 255, 255};
  return {0, 0, 0};
}

// Each channel must be 0 to 255; a larger one would carry into its neighbour.
inline std::uint32_t Pack(std::int64_t r, std::int64_t g, std::int64_t b) {
  return static_cast<std::uint32_t>(r * 65536 + g * 256 + b);
}

// The weights add up to 1. Red, blue, green is a fixed order: adding in another order can change
// the last bit and, after truncation, a whole level.
inline double Luminance(const Rgb& c) {
  double l = 0.222 * static_cast<double>(c.r);
  l = l + 0.071 * static_cast<double>(c.b);
  l = l + 0.707 * static_cast<double>(c.g);
  return l;
}

// Truncation toward zero, then 0..255. Values beyond any integer range are
// limited first so that the conversion itself is defined.
inline std::int64_t Channel(double v) {
  if (v != v) return 0;
  v = std::clamp(v, -1e12, 1e12);
  auto t = static_cast<std::int64_t>(v);
  return std::clamp<std::int64_t>(t, 0, 255);
}

// Moves each channel away from the luminance by factor times its distance. For (200, 100, 50) and
// factor 1, L is 118.65, giving 281.35, 81.35 and -18.65, so 255, 81 and 0.
inline std::uint32_t SaturatePixel(const Rgb& c, double factor) {
  double l = Luminance(c);
  std::int64_t r = Channel(static_cast<double>(c.r) + (static_cast<double>(c.r) - l) * factor);
  std::int64_t g = Channel(static_cast<double>(c.g) + (static_cast<double>(c.g) - l) * factor);
  std::int64_t b = Channel(static_cast<double>(c.b) + (static_cast<double>(c.b) - l) * factor);
  return Pack(r, g, b);
}

using Pixels = std::vector<std::uint32_t>;

inline Pixels Rotate(int kind, int w, int h, const Pixels& s) {
  Pixels d(s.size());
  for (int i = 0; i < w; ++i)
    for (int c = 0; c < h; ++c) {
      // Kinds 1 and 2 give an image h wide and w high. From the rows abc / def kind 1 makes cf /
      // be / ad, a quarter turn anticlockwise, and kind 2 makes da / eb / fc, clockwise.
      if (kind == 1) d[i * h + c] = s[c * w + (w - 1 - i)];
      if (kind == 2) d[i * h + c] = s[(h - 1 - c) * w + i];
    }
  if (kind == 3)
    for (std::size_t k = 0; k < s.size(); ++k) d[k] = s[s.size() - 1 - k];
  return d;
}

inline Pixels GreyScale(const Pixels& s) {
  Pixels d(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto g = static_cast<std::int64_t>(Luminance(Unpack(s[i])));
    d[i] = Pack(g, g, g);
  }
  return d;
}

inline Pixels BlackWhite(const Pixels& s) {
  Pixels d(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto g = static_cast<std::int64_t>(Luminance(Unpack(s[i])));
    d[i] = g < 128 ? 0x000000u : 0xFFFFFFu;
  }
  return d;
}

inline Pixels ChangeSaturation(const Pixels& s, double factor) {
  Pixels d(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) d[i] = SaturatePixel(Unpack(s[i]), factor);
  return d;
}

inline Pixels SmoothMin(int w, int h, const Pixels& s, std::int64_t cw) {
  std::vector<Rgb> plane(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) plane[i] = Unpack(s[i]);
  Pixels d(s.size());
  for (int x = 0; x < w; ++x) {
    d[x] = s[x];
    d[(h - 1) * w + x] = s[(h - 1) * w + x];
  }
  for (int y = 1; y <= h - 2; ++y) {
    d[y * w] = s[y * w];
    d[y * w + w - 1] = s[y * w + w - 1];
    for (int x = 1; x <= w - 2; ++x) {
      auto at = [&](int xx, int yy) -> const Rgb& { return plane[yy * w + xx]; };
      // The centre has weight cw and the four side neighbours 1 each: centre 100, neighbours 20
      // and cw 4 give (400 + 80) / 8 = 60. cw must not be -4, which makes the divisor 0.
      std::int64_t r = (cw * at(x, y).r + at(x, y - 1).r + at(x, y + 1).r + at(x - 1, y).r + at(x + 1, y).r) / (cw + 4);
      std::int64_t g = (cw * at(x, y).g + at(x, y - 1).g + at(x, y + 1).g + at(x - 1, y).g + at(x + 1, y).g) / (cw + 4);
      std::int64_t b = (cw * at(x, y).b + at(x, y - 1).b + at(x, y + 1).b + at(x - 1, y).b + at(x + 1, y).b) / (cw + 4);
      d[y * w + x] = Pack(r, g, b);
    }
  }
  return d;
}

// The square window summed directly, weights 2^(2r - |dx| - |dy|), in 64 bits.
inline Pixels Smooth(int radius, int w, int h, const Pixels& s) {
  // SmoothMin gives diagonals no weight and copies the border. With 50 pixels or fewer on either
  // side, radius 1 takes the square window below, with weights 4, 2 and 1 and a computed border.
  if (radius == 1 && w > 50 && h > 50) return SmoothMin(w, h, s, 4);
  int r = std::clamp(radius, 0, 20);
  std::vector<Rgb> plane(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) plane[i] = Unpack(s[i]);
  Pixels d(s.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::int64_t sr = 0, sg = 0, sb = 0, sw = 0;
      // The window is cut off at the image edge and sw adds only the weights used, so edges do not
      // darken: at radius 1 a corner divides by 4 + 2 + 2 + 1 = 9, an inner pixel by 16.
      for (int dy = -std::min(y, r); dy <= std::min(h - 1 - y, r); ++dy)
        for (int dx = -std::min(x, r); dx <= std::min(w - 1 - x, r); ++dx) {
          std::int64_t weight = std::int64_t{1} << (2 * r - std::abs(dx) - std::abs(dy));
          const Rgb& c = plane[(y + dy) * w + (x + dx)];
          sr += c.r * weight;
          sg += c.g * weight;
          sb += c.b * weight;
          sw += weight;
        }
      d[y * w + x] = Pack(sr / sw, sg / sw, sb / sw);
    }
  return d;
}

struct CutPoints {
  std::int64_t mid;
  double low_gain, high_gain;
};

// Cut fractions limited to [0, 1] (NaN as 0); a threshold of 0 cuts at the
// end of the scale.
inline CutPoints FindHistogramCutPoints(std::int64_t count, double low_cut, double high_cut,
                                        double max_gain, const std::int64_t hist[256]) {
  auto fraction = [](double f) { return f != f ? 0.0 : std::clamp(f, 0.0, 1.0); };
  auto t_low = static_cast<std::int64_t>(static_cast<double>(count) * fraction(low_cut));
  auto t_high = static_cast<std::int64_t>(static_cast<double>(count) * fraction(high_cut));
  std::int64_t dark = 0, bright = 255;
  if (t_low > 0) {
    std::int64_t total = 0;
    // Starts one before the table because the loop steps before it reads. The loop ends inside the
    // table, since the threshold is at most count, the sum of the histogram.
    dark = -1;
    while (total < t_low) total += hist[++dark];
  }
  if (t_high > 0) {
    std::int64_t total = 0;
    bright = 256;
    while (total < t_high) total += hist[--bright];
  }
  CutPoints cp{(dark + bright) / 2, 1.0, 1.0};
  // Cut levels 50 and 200 give mid 125 and gains 125 / 75 and 130 / 75, which send 50 to 0 and 200
  // to 255. A max_gain of 1.2 holds 50 at 125 - 90 = 35. dark < mid also means bright > mid, so
  // neither divisor is 0.
  if (dark < cp.mid) {
    cp.low_gain = static_cast<double>(cp.mid) / static_cast<double>(cp.mid - dark);
    cp.high_gain = static_cast<double>(255 - cp.mid) / static_cast<double>(bright - cp.mid);
    if (cp.low_gain > max_gain) cp.low_gain = max_gain;
    if (cp.high_gain > max_gain) cp.high_gain = max_gain;
  } else {
    cp.mid = dark;
  }
  return cp;
}

inline Pixels NormalizeColorsBrightSaturation(double contrast, std::int32_t brightness,
                                              double saturation, double low_cut,
                                              double high_cut, double max_gain,
                                              const Pixels& s) {
  const auto count = static_cast<std::int64_t>(s.size());
  std::vector<Rgb> plane(s.size());
  std::int64_t hist[3][256] = {};
  double sum[3] = {0, 0, 0};
  for (std::size_t i = 0; i < s.size(); ++i) {
    plane[i] = Unpack(s[i]);
    ++hist[0][plane[i].r];
    ++hist[1][plane[i].g];
    ++hist[2][plane[i].b];
    sum[0] += static_cast<double>(plane[i].r);
    sum[1] += static_cast<double>(plane[i].g);
    sum[2] += static_cast<double>(plane[i].b);
  }
  double reciprocal = 1.0 / static_cast<double>(count);
  double mean[3];
  CutPoints cp[3];
  bool gains_one = true;
  for (int ch = 0; ch < 3; ++ch) {
    mean[ch] = sum[ch] * reciprocal;
    cp[ch] = FindHistogramCutPoints(count, low_cut, high_cut, max_gain, hist[ch]);
    gains_one = gains_one && cp[ch].low_gain == 1.0 && cp[ch].high_gain == 1.0;
  }
  bool neutral = contrast == 1.0 && brightness == 0;
  Pixels d(s.size());
  if (neutral && gains_one) {
    for (std::size_t i = 0; i < s.size(); ++i)
      d[i] = saturation != 0.0 ? SaturatePixel(plane[i], saturation) : s[i];
    return d;
  }
  auto stretch = [&](int ch, double c) {
    double gain = c < static_cast<double>(cp[ch].mid) ? cp[ch].low_gain : cp[ch].high_gain;
    return static_cast<double>(cp[ch].mid) + gain * (c - static_cast<double>(cp[ch].mid));
  };
  double m[3];
  for (int ch = 0; ch < 3; ++ch) {
    double g = mean[ch] < static_cast<double>(cp[ch].mid) ? cp[ch].low_gain : cp[ch].high_gain;
    // The mean goes through the same stretch as the pixels and is the fixed point for contrast; it
    // is not the mean of the stretched pixels.
    m[ch] = std::clamp(static_cast<double>(cp[ch].mid) + g * (mean[ch] - static_cast<double>(cp[ch].mid)), 0.0, 255.0);
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::int64_t out[3];
    const std::int64_t in[3] = {plane[i].r, plane[i].g, plane[i].b};
    for (int ch = 0; ch < 3; ++ch) {
      double c = static_cast<double>(in[ch]);
      double v;
      if (neutral) v = stretch(ch, c);
      else if (gains_one) v = (c - mean[ch]) * contrast + brightness + mean[ch];
      else v = (stretch(ch, c) - m[ch]) * contrast + brightness + m[ch];
      out[ch] = Channel(v);
    }
    d[i] = saturation != 0.0 ? SaturatePixel({out[0], out[1], out[2]}, saturation)
                             : Pack(out[0], out[1], out[2]);
  }
  return d;
}

// The ring copied into channel arrays in the stated order, as described.
inline std::uint32_t AverageBackColour(double band, double inset, double tolerance, int w, int h,
                                       const Pixels& px) {
  if (band + inset > 0.5) return 0;
  int s = w < h ? w : h;
  auto b = static_cast<std::int64_t>(band * s);
  // The band is at least one pixel wide, but the inset is raised to 1 only for a positive
  // fraction. With a shorter side of 100, band 0.05 is 5 and inset 0.008 becomes 1.
  if (b <= 0) b = 1;
  auto d = static_cast<std::int64_t>(inset * s);
  if (d <= 0 && inset > 0) d = 1;
  if (2 * (b + d) > w || 2 * (b + d) > h) return 0;
  std::vector<Rgb> ring;
  auto take = [&](std::int64_t y, std::int64_t x) { ring.push_back(Unpack(px[y * w + x])); };
  for (auto y = d; y <= d + b - 1; ++y)
    for (auto x = d; x <= w - d - 1; ++x) take(y, x);
  // Only the rows between the two bands, so no ring pixel is taken twice: w = 10, h = 8 and b = d
  // = 1 give 8 + 4 x 2 + 8 = 24 pixels.
  for (auto y = d + b; y <= h - d - b - 1; ++y) {
    for (auto x = d; x <= d + b - 1; ++x) take(y, x);
    for (auto x = w - d - b; x <= w - d - 1; ++x) take(y, x);
  }
  for (auto y = h - d - b; y <= h - d - 1; ++y)
    for (auto x = d; x <= w - d - 1; ++x) take(y, x);
  const auto n = static_cast<double>(ring.size());
  double sr = 0, sg = 0, sb = 0;
  for (const Rgb& c : ring) {
    sr += static_cast<double>(c.r);
    sg += static_cast<double>(c.g);
    sb += static_cast<double>(c.b);
  }
  double reciprocal = 1.0 / n;
  double mr = sr * reciprocal, mg = sg * reciprocal, mb = sb * reciprocal;
  std::vector<double> dist;
  double dsum = 0;
  for (const Rgb& c : ring) {
    double v = (static_cast<double>(c.b) - mb) * (static_cast<double>(c.b) - mb) +
               (static_cast<double>(c.g) - mg) * (static_cast<double>(c.g) - mg) +
               (static_cast<double>(c.r) - mr) * (static_cast<double>(c.r) - mr);
    dist.push_back(v);
    dsum += v;
  }
  // The mean squared distance times tolerance. Nine greys of 200 and one black have mean 180,
  // distances 1200 and 97200 and a mean distance of 10800; at tolerance 1.1 the limit is 11880, so
  // the black is left out and the result is 200.
  double limit = dsum * reciprocal * tolerance;
  double ar = 0, ag = 0, ab = 0, k = 0;
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (dist[i] <= limit) {
      ar += static_cast<double>(ring[i].r);
      ag += static_cast<double>(ring[i].g);
      ab += static_cast<double>(ring[i].b);
      k += 1;
    }
  // Reached when no pixel is near enough, for example with tolerance 0 and no pixel equal to the
  // mean; the plain ring mean is returned.
  if (k == 0) return Pack(static_cast<std::int64_t>(sr / n), static_cast<std::int64_t>(sg / n),
                          static_cast<std::int64_t>(sb / n));
  return Pack(static_cast<std::int64_t>(ar / k), static_cast<std::int64_t>(ag / k),
              static_cast<std::int64_t>(ab / k));
}

}  // namespace folivant::reference
