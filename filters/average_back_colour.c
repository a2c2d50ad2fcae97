/* Average background colour: the mean of a ring of pixels near the image
 * edges, after dropping the pixels far from the ring's mean.
 *
 * The ring is read straight from the image twice (mean, then distances and
 * accepted sums) in one fixed order, so nothing is copied or allocated and
 * the double sums are added in the same order on every pass.
 */
#include "filters/pixel_rules.h"

typedef struct {
  const uint32_t* pixels;
  int64_t width, height;
  int64_t b, d; /* ring thickness and inset */
} ring;

typedef struct {
  double mean[3]; /* red, green, blue */
  double distance_sum;
  double limit;
  double accepted[3];
  int64_t accepted_count;
  int pass; /* 0: channel sums, 1: distances, 2: accepted sums */
} ring_stats;

static void visit(ring_stats* s, uint32_t p) {
  uint32_t rgb = imfx_unpack(p);
  double r = (double)imfx_red(rgb), g = (double)imfx_green(rgb), b = (double)imfx_blue(rgb);
  if (s->pass == 0) {
    s->accepted[0] += r;
    s->accepted[1] += g;
    s->accepted[2] += b;
    return;
  }
  double db = b - s->mean[2], dg = g - s->mean[1], dr = r - s->mean[0];
  double distance = db * db + dg * dg + dr * dr;
  if (s->pass == 1) {
    s->distance_sum += distance;
  } else if (distance <= s->limit) {
    s->accepted[0] += r;
    s->accepted[1] += g;
    s->accepted[2] += b;
    ++s->accepted_count;
  }
}

static void visit_span(ring_stats* s, const ring* g, int64_t row, int64_t first, int64_t last) {
  const uint32_t* p = g->pixels + row * g->width;
  for (int64_t x = first; x <= last; ++x) visit(s, p[x]);
}

/* Top band row by row, then the left and right bands row by row, then the
 * bottom band. */
static void walk_ring(ring_stats* s, const ring* g) {
  int64_t w = g->width, h = g->height, b = g->b, d = g->d;
  for (int64_t y = d; y < d + b; ++y) visit_span(s, g, y, d, w - d - 1);
  for (int64_t y = d + b; y < h - d - b; ++y) {
    visit_span(s, g, y, d, d + b - 1);
    visit_span(s, g, y, w - d - b, w - d - 1);
  }
  for (int64_t y = h - d - b; y < h - d; ++y) visit_span(s, g, y, d, w - d - 1);
}

static int32_t pack_means(const double sum[3], double count) {
  return (int32_t)imfx_pack((int32_t)(sum[0] / count), (int32_t)(sum[1] / count),
                            (int32_t)(sum[2] / count));
}

int32_t imfx_AverageBackColour(int32_t guard, double band, double inset, double tolerance,
                               int32_t width, int32_t height, const uint32_t* pixels) {
  if (guard != FilterCallGuard) return 0;
  if (band + inset > 0.5) return 0;
  if (imfx_area(width, height) <= 0) return 0;

  int64_t shorter = width < height ? width : height;
  int64_t b = imfx_trunc_clamped(band * (double)shorter, INT32_MIN, INT32_MAX);
  if (b <= 0) b = 1;
  int64_t d = imfx_trunc_clamped(inset * (double)shorter, INT32_MIN, INT32_MAX);
  if (d <= 0 && inset > 0.0) d = 1;
  /* A negative inset would place the ring outside the image. */
  if (d < 0) return 0;
  if (2 * (b + d) > width || 2 * (b + d) > height) return 0;

  ring g = {pixels, width, height, b, d};
  int64_t n = 2 * b * ((int64_t)width + height - 4 * d - 2 * b);
  ring_stats s = {{0, 0, 0}, 0, 0, {0, 0, 0}, 0, 0};
  walk_ring(&s, &g);
  double ring_sum[3] = {s.accepted[0], s.accepted[1], s.accepted[2]};
  double reciprocal = 1.0 / (double)n;
  for (int ch = 0; ch < 3; ++ch) s.mean[ch] = ring_sum[ch] * reciprocal;

  s.pass = 1;
  walk_ring(&s, &g);
  s.limit = s.distance_sum * reciprocal * tolerance;

  s.pass = 2;
  s.accepted[0] = s.accepted[1] = s.accepted[2] = 0.0;
  walk_ring(&s, &g);
  /* With a tolerance below 1 every pixel can be rejected: the ring's own
   * mean is then the answer rather than 0 / 0. */
  if (s.accepted_count == 0) return pack_means(ring_sum, (double)n);
  return pack_means(s.accepted, (double)s.accepted_count);
}
