/* Smoothing: the weighted window mean and the five-point mean.
 *
 * How the weighted mean is made fast. A window pixel at offsets (dx, dy)
 * weighs 2^(2r - |dx| - |dy|) = 2^(r - |dx|) x 2^(r - |dy|), so the window
 * sum separates into a horizontal pass (each row summed with the weights
 * 2^(r - |dx|)) followed by a vertical pass over those row sums, and the sum
 * of weights of a clipped window is the product of its column and row
 * parts. Both passes are exact integer arithmetic, so the result is the
 * same as summing the square window directly; the work per pixel is
 * 2r + 1 shifted additions across and a few running-sum updates down (see
 * output_row_fast) instead of (2r + 1)^2 multiplications.
 * Clipping needs no test per pixel: for each offset d the pass adds the
 * neighbour d to the left over the columns that have one, then the
 * neighbour d to the right likewise, each a straight loop that vectorises.
 *
 * Only 2r + 2 rows of horizontal sums are kept (a ring), so the work memory
 * is a few rows, not planes of the whole page.
 *
 * The truncating divisions are done by multiplying with a reciprocal in
 * double precision, which vectorises where integer division does not. For a
 * numerator n < 2^31 and divisor d >= 1 the value (n + 0.5) / d lies at
 * least 0.5 / d away from every integer, while the rounding of the
 * reciprocal(s) and products moves it by less than 8 x 2^-53 of itself,
 * that is below 2^-19 / d: truncating it gives exactly floor(n / d). Sums
 * that may reach 2^31 (radius 10 and more, or a huge centre weight) use
 * 64-bit integers and plain division instead.
 */
#include <stdlib.h>
#include <string.h>

#include "filters/cpu_variants.h"
#include "filters/parallel.h"
#include "filters/pixel_rules.h"

enum { MAX_RADIUS = 20, MAX_FAST_RADIUS = 9 };

/* Splits a source row into three channel rows. */
IMFX_INLINE void unpack_row_body(const uint32_t* src, size_t w, uint32_t* red, uint32_t* green,
                                 uint32_t* blue) {
  for (size_t x = 0; x < w; ++x) {
    uint32_t rgb = imfx_unpack(src[x]);
    red[x] = (rgb >> 16) & 0xFFu;
    green[x] = (rgb >> 8) & 0xFFu;
    blue[x] = rgb & 0xFFu;
  }
}
IMFX_VARIANTS(unpack_row,
              (const uint32_t* src, size_t w, uint32_t* red, uint32_t* green, uint32_t* blue),
              (src, w, red, green, blue))

/* out[x] = sum over the clipped offsets d of in[x + d] << (r - |d|). */
IMFX_INLINE void horizontal_sums_body(const uint32_t* in, size_t w, int r, uint32_t* out) {
  for (size_t x = 0; x < w; ++x) out[x] = in[x] << r;
  for (int d = 1; d <= r && (size_t)d < w; ++d) {
    int shift = r - d;
    for (size_t x = (size_t)d; x < w; ++x) out[x] += in[x - (size_t)d] << shift;
    for (size_t x = 0; x + (size_t)d < w; ++x) out[x] += in[x + (size_t)d] << shift;
  }
}
IMFX_VARIANTS(horizontal_sums, (const uint32_t* in, size_t w, int r, uint32_t* out),
              (in, w, r, out))

/* Sum of the weights 2^(r - |d|) of the offsets that stay inside 0..n-1. */
IMFX_INLINE uint32_t side_weight(int64_t pos, int64_t n, int r) {
  uint32_t sum = 1u << r;
  for (int d = 1; d <= r; ++d) {
    if (pos - d >= 0) sum += 1u << (r - d);
    if (pos + d < n) sum += 1u << (r - d);
  }
  return sum;
}

typedef struct {
  int level; /* vector variant, see cpu_variants.h */
  size_t w;
  int r;
  size_t slots;        /* 2r + 2 rows of horizontal sums */
  uint32_t* hsums;     /* slots x 3 x w */
  uint32_t* channels;  /* 3 x w: one unpacked source row */
  uint32_t* col_weight;
  double* col_inverse;
  int32_t* left32;     /* 3 x w, radius up to 9: the rows above and the centre */
  int32_t* right32;    /* 3 x w, radius up to 9: the rows below */
  uint32_t* zero_row;  /* 3 x w zeros: the rows beyond the picture's edges */
  uint64_t* acc64;     /* 3 x w, radius 10 and more */
} smooth_work;

static void free_work(smooth_work* k) {
  free(k->hsums);
  free(k->channels);
  free(k->col_weight);
  free(k->col_inverse);
  free(k->left32);
  free(k->right32);
  free(k->zero_row);
  free(k->acc64);
}

static int alloc_work(smooth_work* k, size_t w, int r) {
  memset(k, 0, sizeof *k);
  k->level = imfx_vector_level();
  k->w = w;
  k->r = r;
  k->slots = (size_t)(2 * r + 2);
  k->hsums = malloc(k->slots * 3 * w * sizeof(uint32_t));
  k->channels = malloc(3 * w * sizeof(uint32_t));
  k->col_weight = malloc(w * sizeof(uint32_t));
  k->col_inverse = malloc(w * sizeof(double));
  if (r <= MAX_FAST_RADIUS) {
    k->left32 = malloc(3 * w * sizeof(int32_t));
    k->right32 = malloc(3 * w * sizeof(int32_t));
    k->zero_row = calloc(3 * w, sizeof(uint32_t));
  } else {
    k->acc64 = malloc(3 * w * sizeof(uint64_t));
  }
  if (!k->hsums || !k->channels || !k->col_weight || !k->col_inverse ||
      (r <= MAX_FAST_RADIUS ? !k->left32 || !k->right32 || !k->zero_row : !k->acc64)) {
    free_work(k);
    return 0;
  }
  return 1;
}

IMFX_INLINE uint32_t* slot_of(const smooth_work* k, int64_t row) {
  return k->hsums + (size_t)(row % (int64_t)k->slots) * 3 * k->w;
}

static void fill_slot(const smooth_work* k, const uint32_t* src_row, int64_t row) {
  size_t w = k->w;
  uint32_t* out = slot_of(k, row);
  unpack_row(k->level, src_row, w, k->channels, k->channels + w, k->channels + 2 * w);
  for (int ch = 0; ch < 3; ++ch)
    horizontal_sums(k->level, k->channels + (size_t)ch * w, w, k->r, out + (size_t)ch * w);
}

/* The vertical pass for radius up to 9 (sums below 2^31) keeps two running
 * sums per column instead of adding 2r + 1 rows for every output row:
 *   left(y)  = sum over d = 0 .. r of h(y - d) << (r - d)
 *   right(y) = sum over d = 1 .. r of h(y + d) << (r - d)
 * with h(k) = 0 outside the picture, so the window sum is left + right.
 * Moving down one row,
 *   left(y)  = (h(y) << r) + ((left(y - 1) - h(y - 1 - r)) >> 1)
 *   right(y) = 2 right(y - 1) - (h(y) << r) + h(y + r)
 * where the shift is exact (every term of left(y - 1) but h(y - 1 - r) has
 * an even weight): integers throughout, so the sums are those of the
 * direct loop, whatever row a part starts at. */

/* The running sums of row y added up directly: the first row of a part. */
static void start_running_sums(const smooth_work* k, int64_t y, int64_t h) {
  size_t n3 = 3 * k->w;
  int r = k->r;
  const uint32_t* centre = slot_of(k, y);
  for (size_t i = 0; i < n3; ++i) {
    k->left32[i] = (int32_t)(centre[i] << r);
    k->right32[i] = 0;
  }
  for (int d = 1; d <= r; ++d) {
    int shift = r - d;
    if (y - d >= 0) {
      const uint32_t* s = slot_of(k, y - d);
      for (size_t i = 0; i < n3; ++i) k->left32[i] += (int32_t)(s[i] << shift);
    }
    if (y + d < h) {
      const uint32_t* s = slot_of(k, y + d);
      for (size_t i = 0; i < n3; ++i) k->right32[i] += (int32_t)(s[i] << shift);
    }
  }
}

/* One destination row: the running sums moved to row y (unless `first`,
 * when start_running_sums made them), then each channel's window sum
 * divided by its weight and packed. */
IMFX_INLINE void output_row_fast_body(const smooth_work* k, int64_t y, int64_t h, int first,
                                      uint32_t* dst_row) {
  size_t w = k->w;
  int r = k->r;
  int32_t* left = k->left32;
  int32_t* right = k->right32;
  const uint32_t* centre = slot_of(k, y);
  const uint32_t* leaving = y - 1 - r >= 0 ? slot_of(k, y - 1 - r) : k->zero_row;
  const uint32_t* entering = y + r < h ? slot_of(k, y + r) : k->zero_row;
  double row_inverse = 1.0 / (double)side_weight(y, h, r);
  const double* inv = k->col_inverse;
  if (!first) {
    for (size_t i = 0; i < 3 * w; ++i) {
      int32_t c = (int32_t)(centre[i] << r);
      left[i] = c + ((left[i] - (int32_t)leaving[i]) >> 1);
      right[i] = 2 * right[i] - c + (int32_t)entering[i];
    }
  }
  for (size_t x = 0; x < w; ++x) {
    double scale = inv[x] * row_inverse;
    int32_t qr = (int32_t)(((double)(left[x] + right[x]) + 0.5) * scale);
    int32_t qg = (int32_t)(((double)(left[w + x] + right[w + x]) + 0.5) * scale);
    int32_t qb = (int32_t)(((double)(left[2 * w + x] + right[2 * w + x]) + 0.5) * scale);
    dst_row[x] = imfx_pack(qr, qg, qb);
  }
}
IMFX_VARIANTS(output_row_fast,
              (const smooth_work* k, int64_t y, int64_t h, int first, uint32_t* dst_row),
              (k, y, h, first, dst_row))

/* One destination row, radius 10 to 20: 64-bit sums, exact division. */
static void output_row_wide(const smooth_work* k, int64_t y, int64_t h, uint32_t* dst_row) {
  size_t w = k->w, n3 = 3 * w;
  int r = k->r;
  uint64_t* acc = k->acc64;
  const uint32_t* centre = slot_of(k, y);
  for (size_t i = 0; i < n3; ++i) acc[i] = (uint64_t)centre[i] << r;
  for (int d = 1; d <= r; ++d) {
    int shift = r - d;
    if (y - d >= 0) {
      const uint32_t* s = slot_of(k, y - d);
      for (size_t i = 0; i < n3; ++i) acc[i] += (uint64_t)s[i] << shift;
    }
    if (y + d < h) {
      const uint32_t* s = slot_of(k, y + d);
      for (size_t i = 0; i < n3; ++i) acc[i] += (uint64_t)s[i] << shift;
    }
  }
  uint64_t row_weight = side_weight(y, h, r);
  for (size_t x = 0; x < w; ++x) {
    uint64_t total = (uint64_t)k->col_weight[x] * row_weight;
    dst_row[x] = imfx_pack((int32_t)(acc[x] / total), (int32_t)(acc[w + x] / total),
                           (int32_t)(acc[2 * w + x] / total));
  }
}

/* Below this many pixels a part of the picture is not worth a thread. */
enum { MIN_PART_PIXELS = 256 * 1024 };

typedef struct {
  const uint32_t* source;
  uint32_t* destination;
  size_t w;
  int64_t h;
  int r;
  smooth_work work[IMFX_MAX_PARTS];
} smooth_job;

/* Destination rows y0 .. y1 - 1, with the part's own ring that starts r
 * rows above y0: each row is computed exactly as in one piece. */
static void smooth_rows(void* context, int part, int64_t y0, int64_t y1) {
  smooth_job* job = context;
  size_t w = job->w;
  int64_t h = job->h;
  int r = job->r;
  smooth_work k = job->work[part];
  for (size_t x = 0; x < w; ++x) {
    k.col_weight[x] = side_weight((int64_t)x, (int64_t)w, r);
    k.col_inverse[x] = 1.0 / (double)k.col_weight[x];
  }
  int64_t next_row = y0 - r > 0 ? y0 - r : 0; /* first source row not yet in the ring */
  for (int64_t y = y0; y < y1; ++y) {
    int64_t last_needed = y + r < h - 1 ? y + r : h - 1;
    for (; next_row <= last_needed; ++next_row)
      fill_slot(&k, job->source + (size_t)next_row * w, next_row);
    if (r <= MAX_FAST_RADIUS) {
      if (y == y0) start_running_sums(&k, y, h);
      output_row_fast(k.level, &k, y, h, y == y0, job->destination + (size_t)y * w);
    }
    else output_row_wide(&k, y, h, job->destination + (size_t)y * w);
  }
}

int32_t imfx_Smooth(int32_t guard, int32_t radius, int32_t width, int32_t height,
                    const uint32_t* source, uint32_t* destination) {
  if (radius == 1 && width > 50 && height > 50)
    return imfx_SmoothMin(guard, width, height, source, 4, destination);
  if (guard != FilterCallGuard) return 0;
  int r = radius > MAX_RADIUS ? MAX_RADIUS : radius < 0 ? 0 : radius;
  int64_t area = imfx_area(width, height);
  if (area < 0) return 0;
  if (area == 0) return 1;

  smooth_job job;
  memset(&job, 0, sizeof job);
  job.source = source;
  job.destination = destination;
  job.w = (size_t)width;
  job.h = height;
  job.r = r;
  int64_t min_rows = (int64_t)(MIN_PART_PIXELS / job.w);
  if (min_rows < 2 * (int64_t)r + 1) min_rows = 2 * (int64_t)r + 1;
  int parts = imfx_part_count(job.h, min_rows);
  /* In place, rows are overwritten after the ring has taken them, which
   * holds only when one part runs from the top. */
  size_t bytes = job.w * (size_t)job.h * sizeof(uint32_t);
  if ((uintptr_t)destination < (uintptr_t)source + bytes &&
      (uintptr_t)source < (uintptr_t)destination + bytes)
    parts = 1;
  /* Every part's memory is had before any pixel is written, so a failed
   * allocation leaves the destination untouched. */
  for (int p = 0; p < parts; ++p) {
    if (!alloc_work(&job.work[p], job.w, r)) {
      for (int q = 0; q < p; ++q) free_work(&job.work[q]);
      return 0;
    }
  }
  imfx_run_parts(parts, job.h, smooth_rows, &job);
  for (int p = 0; p < parts; ++p) free_work(&job.work[p]);
  return 1;
}

/* The inner pixels of one row of the five-point mean, for numerators below
 * 2^31. Each unpacked row holds the red, green and blue rows one after the
 * other. */
IMFX_INLINE void five_point_row_body(const uint32_t* cur, const uint32_t* above,
                                     const uint32_t* below, size_t w, int32_t c, double inverse,
                                     uint32_t* dst_row) {
  const uint32_t* ar = above; const uint32_t* ag = above + w; const uint32_t* ab = above + 2 * w;
  const uint32_t* cr = cur;   const uint32_t* cg = cur + w;   const uint32_t* cb = cur + 2 * w;
  const uint32_t* br = below; const uint32_t* bg = below + w; const uint32_t* bb = below + 2 * w;
  for (size_t x = 1; x + 1 < w; ++x) {
    int32_t nr = c * (int32_t)cr[x] + (int32_t)(ar[x] + br[x] + cr[x - 1] + cr[x + 1]);
    int32_t ng = c * (int32_t)cg[x] + (int32_t)(ag[x] + bg[x] + cg[x - 1] + cg[x + 1]);
    int32_t nb = c * (int32_t)cb[x] + (int32_t)(ab[x] + bb[x] + cb[x - 1] + cb[x + 1]);
    dst_row[x] = imfx_pack((int32_t)(((double)nr + 0.5) * inverse),
                           (int32_t)(((double)ng + 0.5) * inverse),
                           (int32_t)(((double)nb + 0.5) * inverse));
  }
}
IMFX_VARIANTS(five_point_row,
              (const uint32_t* cur, const uint32_t* above, const uint32_t* below, size_t w,
               int32_t c, double inverse, uint32_t* dst_row),
              (cur, above, below, w, c, inverse, dst_row))

/* Five-point mean, centre weight cw: the outermost rows and columns are
 * copied unchanged. Three unpacked rows (above, current, below) are kept
 * so that each source pixel is split once. */
int32_t imfx_SmoothMin(int32_t guard, int32_t width, int32_t height, const uint32_t* source,
                       int32_t centreWeight, uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  /* A negative centre weight would make the divisor zero or negative. */
  if (centreWeight < 0) return 0;
  int64_t area = imfx_area(width, height);
  if (area < 0) return 0;
  if (area == 0) return 1;

  size_t w = (size_t)width, h = (size_t)height;
  uint32_t* rows = malloc(9 * w * sizeof(uint32_t));
  if (!rows) return 0;

  memcpy(destination, source, w * sizeof(uint32_t));
  if (h > 1) memcpy(destination + (h - 1) * w, source + (h - 1) * w, w * sizeof(uint32_t));
  if (h < 3) {
    free(rows);
    return 1;
  }

  int level = imfx_vector_level();
  int64_t divisor = (int64_t)centreWeight + 4;
  /* Numerators below 2^31 take the reciprocal path (see the top note). */
  int fast = (int64_t)centreWeight * 255 + 4 * 255 < INT32_MAX;
  double inverse = 1.0 / (double)divisor;
  uint32_t* slot[3] = {rows, rows + 3 * w, rows + 6 * w};
  unpack_row(level, source, w, slot[0], slot[0] + w, slot[0] + 2 * w);
  unpack_row(level, source + w, w, slot[1], slot[1] + w, slot[1] + 2 * w);

  for (size_t y = 1; y + 1 < h; ++y) {
    const uint32_t* src_row = source + y * w;
    uint32_t* dst_row = destination + y * w;
    uint32_t* above = slot[(y - 1) % 3];
    uint32_t* cur = slot[y % 3];
    uint32_t* below = slot[(y + 1) % 3];
    unpack_row(level, src_row + w, w, below, below + w, below + 2 * w);
    dst_row[0] = src_row[0];
    dst_row[w - 1] = src_row[w - 1];
    if (w < 3) continue;
    if (fast) {
      five_point_row(level, cur, above, below, w, centreWeight, inverse, dst_row);
    } else {
      const uint32_t* ar = above; const uint32_t* ag = above + w; const uint32_t* ab = above + 2 * w;
      const uint32_t* cr = cur;   const uint32_t* cg = cur + w;   const uint32_t* cb = cur + 2 * w;
      const uint32_t* br = below; const uint32_t* bg = below + w; const uint32_t* bb = below + 2 * w;
      int64_t c = centreWeight;
      for (size_t x = 1; x + 1 < w; ++x) {
        int64_t nr = c * cr[x] + ar[x] + br[x] + cr[x - 1] + cr[x + 1];
        int64_t ng = c * cg[x] + ag[x] + bg[x] + cg[x - 1] + cg[x + 1];
        int64_t nb = c * cb[x] + ab[x] + bb[x] + cb[x - 1] + cb[x + 1];
        dst_row[x] = imfx_pack((int32_t)(nr / divisor), (int32_t)(ng / divisor),
                               (int32_t)(nb / divisor));
      }
    }
  }
  free(rows);
  return 1;
}
