/* Rules every imfx filter shares: how a pixel splits into channels, the
 * luminance, the truncating conversions and the saturation step.
 *
 * All fractional work is IEEE double arithmetic in the order written here;
 * the library is built with -ffp-contract=off so that no multiply-add is
 * fused and every result is the same on every build.
 */
#ifndef FOLIVANT_FILTERS_PIXEL_RULES_H
#define FOLIVANT_FILTERS_PIXEL_RULES_H

#include <stddef.h>
#include <stdint.h>

#include "filters/imfx.h"

/* Helpers are forced inline so that they are compiled into each vector
 * variant of the loops that call them (see cpu_variants.h). */
#define IMFX_INLINE static inline __attribute__((always_inline))

/* The channel value of a pixel, as 0x00RRGGBB: a top byte of 0x00 or 0xFF
 * keeps the low three bytes; 0x01-0x7F reads as white, 0x80-0xFE as black.
 * Written without branches so that the pixel loops vectorise. Adding 1 to
 * the top byte maps exactly 0xFF and 0x00 below 0x02; the sign bit tells
 * white (0x01-0x7F) from black. */
IMFX_INLINE uint32_t imfx_unpack(uint32_t p) {
  uint32_t keep = 0u - (uint32_t)((uint32_t)(p + 0x01000000u) < 0x02000000u);
  uint32_t white_or_black = ~(uint32_t)((int32_t)p >> 31);
  return ((p & keep) | (white_or_black & ~keep)) & 0x00FFFFFFu;
}

IMFX_INLINE int32_t imfx_red(uint32_t rgb) { return (int32_t)((rgb >> 16) & 0xFFu); }
IMFX_INLINE int32_t imfx_green(uint32_t rgb) { return (int32_t)((rgb >> 8) & 0xFFu); }
IMFX_INLINE int32_t imfx_blue(uint32_t rgb) { return (int32_t)(rgb & 0xFFu); }

IMFX_INLINE uint32_t imfx_pack(int32_t r, int32_t g, int32_t b) {
  return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

/* L = 0.222 R + 0.071 B + 0.707 G, summed red, blue, green. */
IMFX_INLINE double imfx_luminance(int32_t r, int32_t g, int32_t b) {
  return 0.222 * (double)r + 0.071 * (double)b + 0.707 * (double)g;
}

/* A computed channel: truncated toward zero, then limited to 0..255.
 * Limiting the double to [0, 255] first gives the same value (trunc of a
 * value in (-1, 0] is 0 and trunc(v) >= 255 exactly when v >= 255) and
 * keeps the conversion in range; a NaN fails the first test and gives 0.
 * The two selects have the form of the processor's min and max, so the
 * loops around them vectorise. */
IMFX_INLINE int32_t imfx_channel(double v) {
  v = v > 0.0 ? v : 0.0;
  v = v < 255.0 ? v : 255.0;
  return (int32_t)v;
}

/* A double truncated toward zero into [lo, hi]; NaN gives lo. Used for
 * sizes derived from caller fractions, whose conversion must never leave
 * the integer range. */
IMFX_INLINE int64_t imfx_trunc_clamped(double v, int64_t lo, int64_t hi) {
  if (!(v > (double)lo)) return lo;
  if (v >= (double)hi) return hi;
  return (int64_t)v;
}

/* SaturatePixel: each channel moved away from (or toward) the luminance. */
IMFX_INLINE uint32_t imfx_saturate(int32_t r, int32_t g, int32_t b, double factor) {
  double l = imfx_luminance(r, g, b);
  int32_t r2 = imfx_channel((double)r + ((double)r - l) * factor);
  int32_t g2 = imfx_channel((double)g + ((double)g - l) * factor);
  int32_t b2 = imfx_channel((double)b + ((double)b - l) * factor);
  return imfx_pack(r2, g2, b2);
}

/* width x height as a pixel count: 0 when a side is not positive, -1 when
 * the product does not fit a 32-bit signed count (such sides cannot match
 * an array the caller addresses with 32-bit counts, so they are refused). */
IMFX_INLINE int64_t imfx_area(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  int64_t n = (int64_t)width * (int64_t)height;
  return n > INT32_MAX ? -1 : n;
}

#endif
