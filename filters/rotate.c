/* Rotation by quarter and half turns: pixels are copied unchanged.
 *
 * A quarter turn reads the source down its columns, which on a page-sized
 * image touches a new cache line (and soon a new page) for every pixel.
 * The turn is therefore done tile by tile: a tile of TILE x TILE pixels is
 * small enough that its source rows stay in the first-level cache while
 * its destination rows are written one after the other.
 */
#include "filters/pixel_rules.h"

enum { TILE = 32 };

/* Destination row i (0 <= i < width) is source column width - 1 - i read
 * from the top: destination (i, c) = source (row c, column width - 1 - i). */
static void turn_anticlockwise(size_t width, size_t height, const uint32_t* src, uint32_t* dst) {
  for (size_t i0 = 0; i0 < width; i0 += TILE) {
    size_t i1 = i0 + TILE < width ? i0 + TILE : width;
    for (size_t c0 = 0; c0 < height; c0 += TILE) {
      size_t c1 = c0 + TILE < height ? c0 + TILE : height;
      for (size_t i = i0; i < i1; ++i) {
        const uint32_t* column = src + (width - 1 - i);
        uint32_t* row = dst + i * height;
        for (size_t c = c0; c < c1; ++c) row[c] = column[c * width];
      }
    }
  }
}

/* Destination row i is source column i read from the bottom:
 * destination (i, c) = source (row height - 1 - c, column i). */
static void turn_clockwise(size_t width, size_t height, const uint32_t* src, uint32_t* dst) {
  for (size_t i0 = 0; i0 < width; i0 += TILE) {
    size_t i1 = i0 + TILE < width ? i0 + TILE : width;
    for (size_t c0 = 0; c0 < height; c0 += TILE) {
      size_t c1 = c0 + TILE < height ? c0 + TILE : height;
      for (size_t i = i0; i < i1; ++i) {
        const uint32_t* column = src + (height - 1) * width + i;
        uint32_t* row = dst + i * height;
        for (size_t c = c0; c < c1; ++c) row[c] = column[-(ptrdiff_t)(c * width)];
      }
    }
  }
}

/* The whole array in reverse order. */
static void turn_half(size_t count, const uint32_t* src, uint32_t* dst) {
  const uint32_t* from = src + count;
  for (size_t k = 0; k < count; ++k) dst[k] = *--from;
}

int32_t imfx_Rotate(int32_t guard, int32_t kind, int32_t width, int32_t height,
                    const uint32_t* source, uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  if (kind < 1 || kind > 3) return 0;
  int64_t area = imfx_area(width, height);
  if (area < 0) return 0;
  if (area == 0) return 1;
  if (kind == 1) turn_anticlockwise((size_t)width, (size_t)height, source, destination);
  else if (kind == 2) turn_clockwise((size_t)width, (size_t)height, source, destination);
  else turn_half((size_t)area, source, destination);
  return 1;
}
