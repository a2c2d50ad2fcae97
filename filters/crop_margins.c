/* Margin crop: finds the plain margins around a scanned page and copies the
 * page without them.
 *
 * Each side is walked from near the edge toward the centre, block by block,
 * along a few bands; the first block whose mean colour jumps away from the
 * previous block or from the colour at the start of the walk marks the
 * content. All four sides share one search, described by a side_geometry:
 * "along" is the direction of the walk (columns for the left and right
 * sides, rows for the top and bottom), "across" the direction of the bands.
 *
 * Later scan lines start further in, so that a dark scanner border at the
 * edge does not pass for content; such a line moves the edge only across a
 * stretch that holds nothing but margin, never across a frame or a row of
 * panels that an earlier line stopped at.
 *
 * Every position is kept in 64-bit integers and every size derived from a
 * caller's fraction is clamped before conversion, so no argument makes the
 * search read outside the picture: a walk runs only while its blocks lie
 * between the start position and the limit, both inside the image.
 */
#include <string.h>

#include "filters/pixel_rules.h"

typedef struct {
  int32_t r, g, b;
} colour;

typedef struct {
  const uint32_t* pixels;
  int64_t width, height;
} image;

/* SumBlockChannels: the truncated mean colour of a rectangle. */
static colour sum_block_channels(const image* im, int64_t first_row, int64_t rows,
                                 int64_t first_col, int64_t cols) {
  uint64_t sr = 0, sg = 0, sb = 0;
  for (int64_t y = first_row; y < first_row + rows; ++y) {
    const uint32_t* p = im->pixels + y * im->width + first_col;
    for (int64_t x = 0; x < cols; ++x) {
      uint32_t rgb = imfx_unpack(p[x]);
      sr += (rgb >> 16) & 0xFFu;
      sg += (rgb >> 8) & 0xFFu;
      sb += rgb & 0xFFu;
    }
  }
  /* The channel sums are whole numbers far below 2^53, so these doubles
   * equal the sums added one pixel at a time in double precision. */
  double scale = 1.0 / (double)(rows * cols);
  colour c = {(int32_t)((double)sr * scale), (int32_t)((double)sg * scale),
              (int32_t)((double)sb * scale)};
  return c;
}

static double distance(colour a, colour b) {
  double dr = (double)(a.r - b.r), dg = (double)(a.g - b.g), db = (double)(a.b - b.b);
  return dr * dr + dg * dg + db * db;
}

typedef struct {
  int vertical_walk; /* 1: the walk moves along columns (left, right sides) */
  int toward_higher; /* 1: left and top sides, the walk moves to higher positions */
  int64_t n;         /* side length for the scan positions */
  int64_t across_first, across_end; /* the bands lie in [across_first, across_end) */
} side_geometry;

typedef struct {
  const image* im;
  double scan_start, scan_spread, threshold;
  int64_t scan_count, min_steps, edge_factor;
  int64_t u, v; /* step and block length */
} search_params;

/* Mean colour of the rectangle [along, along + along_len) x [across, across + across_len). */
static colour side_block(const search_params* sp, const side_geometry* g, int64_t along,
                         int64_t along_len, int64_t across, int64_t across_len) {
  if (g->vertical_walk) return sum_block_channels(sp->im, across, across_len, along, along_len);
  return sum_block_channels(sp->im, along, along_len, across, across_len);
}

/* Whether the positions [first, end) along the walk hold only margin: in
 * every band, each single column (left and right sides) or row (top and
 * bottom) lies within the allowance the walk gives its first block of one
 * of the margin colours, `margin` or, when `other_margin` is set, `other`.
 * Single lines rather than blocks, because a block can straddle the edge
 * between two margins (a scanner's dark border and the paper) and match
 * neither. An empty stretch holds only margin. */
static int stretch_is_margin(const search_params* sp, const side_geometry* g, colour margin,
                             int other_margin, colour other, int64_t first, int64_t end) {
  double allowance = 2.0 * sp->threshold;
  /* Scan positions outside the range the caller is given can start a line
   * outside the picture; only the part of the stretch inside it is read. */
  if (first < 0) first = 0;
  if (end > g->n) end = g->n;
  for (int64_t band = g->across_first; band + sp->v < g->across_end; band += sp->v)
    for (int64_t along = first; along < end; ++along) {
      colour c = side_block(sp, g, along, 1, band, sp->v);
      if (distance(c, margin) > allowance &&
          (!other_margin || distance(c, other) > allowance))
        return 0;
    }
  return 1;
}

/* Scan position i along a side of length n. */
static int64_t scan_position(const search_params* sp, int64_t n, int64_t i) {
  double p = i == 0 ? sp->scan_start * (double)n
                    : (double)n * (double)i * sp->scan_spread / (double)sp->scan_count +
                          sp->scan_start;
  return imfx_trunc_clamped(p, 0, INT32_MAX);
}

/* The search of one side; returns its edge before the kept pixels are added. */
static int64_t search_side(const search_params* sp, const side_geometry* g) {
  int64_t n = g->n, u = sp->u, v = sp->v;
  int64_t dir = g->toward_higher ? 1 : -1;
  int64_t initial_limit = g->toward_higher ? (int64_t)(0.4 * (double)n) - u
                                           : (int64_t)(0.6 * (double)n) + u;
  int64_t no_margin = g->toward_higher ? 0 : n - 1;
  int64_t result = no_margin;
  /* The margin colour of the scan line that set the result, when that line
   * found a margin. */
  int result_margin = 0;
  colour result_reference = {0, 0, 0};
  /* Before any walk there is no stop position, and no scan line is skipped. */
  int have_stop = 0;
  int64_t stop = 0;

  for (int64_t i = 0; i <= sp->scan_count; ++i) {
    int64_t p = scan_position(sp, n, i);
    int64_t y0 = g->toward_higher ? p : n - p - 1;
    if (i >= 1 && have_stop && (g->toward_higher ? stop > y0 : stop < y0)) continue;

    int64_t limit = initial_limit;
    int have_reference = 0;
    colour reference = {0, 0, 0};
    for (int64_t k = 0; g->across_first + k * v + v < g->across_end; ++k) {
      if (g->toward_higher ? y0 >= limit : y0 <= limit) break;
      if (!have_reference) {
        /* The strip has the extent of the first block along the walk. */
        int64_t strip_from = g->toward_higher ? y0 : y0 - u;
        reference = side_block(sp, g, strip_from, u, g->across_first,
                               g->across_end - g->across_first);
        have_reference = 1;
      }
      int64_t band = g->across_first + k * v;
      colour previous = reference;
      double allowance = 2.0 * sp->threshold;
      int64_t y = y0;
      while (g->toward_higher ? y < limit : y > limit) {
        colour c = side_block(sp, g, g->toward_higher ? y : y - u, u, band, v);
        if (distance(c, previous) > allowance ||
            distance(c, reference) > allowance * (double)sp->edge_factor) {
          limit = y;
          break;
        }
        previous = c;
        allowance = sp->threshold;
        y += dir * u;
      }
      stop = y;
      have_stop = 1;
    }

    int found_margin = g->toward_higher ? limit > y0 : limit < y0;
    int64_t candidate = found_margin ? limit : no_margin;
    /* A later scan line starts inside the page, past the edge found so far,
     * and its walk never sees the stretch between that edge and its start.
     * Its margin replaces the result only when that stretch is margin too,
     * of its own colour or of the colour beyond the edge: otherwise content
     * there (a frame, the first row of panels) would be cut with it. */
    int64_t reach = u * sp->min_steps;
    if (i == 0 ||
        ((g->toward_higher ? candidate > y0 + reach : candidate < y0 - reach) &&
         (g->toward_higher
              ? stretch_is_margin(sp, g, reference, result_margin, result_reference, result, y0)
              : stretch_is_margin(sp, g, reference, result_margin, result_reference, y0,
                                  result + 1)))) {
      result = candidate;
      result_margin = found_margin && have_reference;
      result_reference = reference;
    }
  }
  if (g->toward_higher ? result >= initial_limit : result <= initial_limit) result = no_margin;
  return result;
}

int32_t imfx_CropMarg(int32_t guard, int32_t width, int32_t height, const uint32_t* source,
                      double scanStart, double scanSpread, int32_t scanCount, int32_t minSteps,
                      int32_t keepPixels, double stepFraction, double blockFraction,
                      double threshold, int32_t edgeFactor, int32_t* newWidth,
                      int32_t* newHeight, uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  int64_t area = imfx_area(width, height);
  if (area < 0) return 0;
  if (area == 0) {
    *newWidth = width;
    *newHeight = height;
    return 0;
  }

  int64_t w = width, h = height;
  int64_t shorter = w < h ? w : h, longer = w < h ? h : w;
  image im = {source, w, h};
  search_params sp;
  sp.im = &im;
  sp.scan_start = scanStart;
  sp.scan_spread = scanSpread;
  sp.threshold = threshold;
  sp.scan_count = scanCount < 0 ? 0 : scanCount;
  sp.min_steps = minSteps;
  sp.edge_factor = edgeFactor;
  sp.u = imfx_trunc_clamped(stepFraction * (double)shorter, 1, INT32_MAX);
  sp.v = imfx_trunc_clamped(blockFraction * (double)longer, 1, INT32_MAX);
  int64_t ev = imfx_trunc_clamped((double)h * scanStart * 25.0, 0, INT32_MAX);
  int64_t eh = imfx_trunc_clamped((double)w * scanStart * 25.0, 0, INT32_MAX);
  int64_t keep = keepPixels < 0 ? 0 : keepPixels;

  /* Each edge includes its kept pixels before the next side is searched:
   * the top and bottom bands lie between the final left and right edges. */
  side_geometry left = {1, 1, w, ev, h - ev};
  side_geometry right = {1, 0, w, ev, h - ev};
  int64_t l = search_side(&sp, &left) - keep;
  if (l < 0) l = 0;
  int64_t r = search_side(&sp, &right) + keep;
  if (r > w - 1) r = w - 1;
  int64_t cs = eh > l ? eh : l;
  int64_t ce = w - (eh > w - r ? eh : w - r);
  side_geometry top = {0, 1, h, cs, ce};
  side_geometry bottom = {0, 0, h, cs, ce};
  int64_t t = search_side(&sp, &top) - keep;
  if (t < 0) t = 0;
  int64_t b = search_side(&sp, &bottom) + keep;
  if (b > h - 1) b = h - 1;

  int64_t nw = r - l + 1, nh = b - t + 1;
  *newWidth = (int32_t)nw;
  *newHeight = (int32_t)nh;
  if (nw >= w && nh >= h) return 0;
  /* Rows move toward the start of the array, so the copy is also right
   * when the destination is the source. */
  for (int64_t j = 0; j < nh; ++j)
    memmove(destination + j * nw, source + (t + j) * w + l, (size_t)nw * sizeof(uint32_t));
  return 1;
}
