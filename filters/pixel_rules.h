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

/* The channel value of a pixel, as 0x00RRGGBB: a top byte of 0x00 or 0xFF
 * keeps the low three bytes; 0x01-0x7F reads as white, 0x80-0xFE as black.
 * The first test is top byte 0x00 or 0xFF at once: adding 1 to the top byte
 * maps 0xFF and 0x00 to 0x00 and 0x01, and nothing else below 0x02. */
static inline uint32_t imfx_unpack(uint32_t p) {
  if ((uint32_t)(p + 0x01000000u) < 0x02000000u) return p & 0x00FFFFFFu;
  return (int32_t)p >= 0 ? 0x00FFFFFFu : 0u;
}

static inline int32_t imfx_red(uint32_t rgb) { return (int32_t)((rgb >> 16) & 0xFFu); }
static inline int32_t imfx_green(uint32_t rgb) { return (int32_t)((rgb >> 8) & 0xFFu); }
static inline int32_t imfx_blue(uint32_t rgb) { return (int32_t)(rgb & 0xFFu); }

static inline uint32_t imfx_pack(int32_t r, int32_t g, int32_t b) {
  return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

/* L = 0.222 R + 0.071 B + 0.707 G, summed red, blue, green. */
static inline double imfx_luminance(int32_t r, int32_t g, int32_t b) {
  return 0.222 * (double)r + 0.071 * (double)b + 0.707 * (double)g;
}

/* A computed channel: truncated toward zero, then limited to 0..255.
 * Written on the double so that no out-of-range conversion happens:
 * trunc(v) >= 255 exactly when v >= 255, trunc(v) <= 0 when v < 1, and a
 * NaN fails both tests and gives 0. */
static inline int32_t imfx_channel(double v) {
  if (v >= 255.0) return 255;
  if (v >= 1.0) return (int32_t)v;
  return 0;
}

/* A double truncated toward zero into [lo, hi]; NaN gives lo. Used for
 * sizes derived from caller fractions, whose conversion must never leave
 * the integer range. */
static inline int64_t imfx_trunc_clamped(double v, int64_t lo, int64_t hi) {
  if (!(v > (double)lo)) return lo;
  if (v >= (double)hi) return hi;
  return (int64_t)v;
}

/* SaturatePixel: each channel moved away from (or toward) the luminance. */
static inline uint32_t imfx_saturate(int32_t r, int32_t g, int32_t b, double factor) {
  double l = imfx_luminance(r, g, b);
  int32_t r2 = imfx_channel((double)r + ((double)r - l) * factor);
  int32_t g2 = imfx_channel((double)g + ((double)g - l) * factor);
  int32_t b2 = imfx_channel((double)b + ((double)b - l) * factor);
  return imfx_pack(r2, g2, b2);
}

/* width x height as a pixel count: 0 when a side is not positive, -1 when
 * the product does not fit a 32-bit signed count (such sides cannot match
 * an array the caller addresses with 32-bit counts, so they are refused). */
static inline int64_t imfx_area(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  int64_t n = (int64_t)width * (int64_t)height;
  return n > INT32_MAX ? -1 : n;
}

#endif
