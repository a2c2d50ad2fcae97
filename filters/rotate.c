/* Rotation by quarter and half turns: pixels are copied unchanged.
 *
 * A quarter turn reads the source down its columns, which on a page-sized
 * image touches a new cache line (and soon a new page) for every pixel.
 * The turn is therefore done tile by tile: a tile of TILE x TILE pixels is
 * small enough that its source rows stay in the processor caches while
 * its destination rows are written one after the other. Inside a tile,
 * blocks of 4 x 4 pixels are loaded as four 16-byte rows, transposed in
 * registers and stored as four 16-byte rows, so each memory access moves
 * four pixels. The pixels left over at the right and bottom edges (sides
 * that are not multiples of 4) are copied one by one.
 */
#include "filters/pixel_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum { TILE = 128 };

/* Destination (i, c), 0 <= i < width, 0 <= c < height, comes from source
 * row source_row(c) and column source_col(i):
 *   kind 1 (anticlockwise): row c, column width - 1 - i;
 *   kind 2 (clockwise): row height - 1 - c, column i. */
IMFX_INLINE size_t source_index(int kind, size_t width, size_t height, size_t i, size_t c) {
  return kind == 1 ? c * width + (width - 1 - i) : (height - 1 - c) * width + i;
}

static void turn_pixels_one_by_one(int kind, size_t width, size_t height, size_t i0, size_t i1,
                                   size_t c0, size_t c1, const uint32_t* src, uint32_t* dst) {
  for (size_t i = i0; i < i1; ++i)
    for (size_t c = c0; c < c1; ++c) dst[i * height + c] = src[source_index(kind, width, height, i, c)];
}

#if defined(__SSE2__)
/* The 4 x 4 block of destination rows i..i+3 and columns c..c+3. */
IMFX_INLINE void turn_block(int kind, size_t width, size_t height, size_t i, size_t c,
                            const uint32_t* src, uint32_t* dst) {
  __m128i r0, r1, r2, r3;
  if (kind == 1) {
    /* Source rows c..c+3, columns x..x+3 with x = width - 4 - i; source
     * column x + j becomes destination row i + 3 - j. */
    const uint32_t* s = src + c * width + (width - 4 - i);
    r0 = _mm_loadu_si128((const __m128i*)s);
    r1 = _mm_loadu_si128((const __m128i*)(s + width));
    r2 = _mm_loadu_si128((const __m128i*)(s + 2 * width));
    r3 = _mm_loadu_si128((const __m128i*)(s + 3 * width));
  } else {
    /* Source rows height - 1 - c - k for k = 0..3, columns i..i+3; source
     * column i + j becomes destination row i + j. */
    const uint32_t* s = src + (height - 1 - c) * width + i;
    r0 = _mm_loadu_si128((const __m128i*)s);
    r1 = _mm_loadu_si128((const __m128i*)(s - width));
    r2 = _mm_loadu_si128((const __m128i*)(s - 2 * width));
    r3 = _mm_loadu_si128((const __m128i*)(s - 3 * width));
  }
  __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
  __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
  __m128i col0 = _mm_unpacklo_epi64(t0, t1), col1 = _mm_unpackhi_epi64(t0, t1);
  __m128i col2 = _mm_unpacklo_epi64(t2, t3), col3 = _mm_unpackhi_epi64(t2, t3);
  uint32_t* d = dst + i * height + c;
  if (kind == 1) {
    _mm_storeu_si128((__m128i*)(d + 3 * height), col0);
    _mm_storeu_si128((__m128i*)(d + 2 * height), col1);
    _mm_storeu_si128((__m128i*)(d + height), col2);
    _mm_storeu_si128((__m128i*)d, col3);
  } else {
    _mm_storeu_si128((__m128i*)d, col0);
    _mm_storeu_si128((__m128i*)(d + height), col1);
    _mm_storeu_si128((__m128i*)(d + 2 * height), col2);
    _mm_storeu_si128((__m128i*)(d + 3 * height), col3);
  }
}
#endif

static void turn_quarter(int kind, size_t width, size_t height, const uint32_t* src,
                         uint32_t* dst) {
#if defined(__SSE2__)
  size_t w4 = width & ~(size_t)3, h4 = height & ~(size_t)3;
  for (size_t i0 = 0; i0 < w4; i0 += TILE) {
    size_t i1 = i0 + TILE < w4 ? i0 + TILE : w4;
    for (size_t c0 = 0; c0 < h4; c0 += TILE) {
      size_t c1 = c0 + TILE < h4 ? c0 + TILE : h4;
      for (size_t i = i0; i < i1; i += 4)
        for (size_t c = c0; c < c1; c += 4) turn_block(kind, width, height, i, c, src, dst);
    }
  }
  turn_pixels_one_by_one(kind, width, height, 0, w4, h4, height, src, dst);
  turn_pixels_one_by_one(kind, width, height, w4, width, 0, height, src, dst);
#else
  for (size_t i0 = 0; i0 < width; i0 += TILE)
    for (size_t c0 = 0; c0 < height; c0 += TILE)
      turn_pixels_one_by_one(kind, width, height, i0, i0 + TILE < width ? i0 + TILE : width, c0,
                             c0 + TILE < height ? c0 + TILE : height, src, dst);
#endif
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
  if (kind == 3) turn_half((size_t)area, source, destination);
  else turn_quarter(kind, (size_t)width, (size_t)height, source, destination);
  return 1;
}
