/* Colour normalisation: level stretch, contrast, brightness, saturation.
 *
 * Every step before the saturation changes a channel value on its own, so
 * the per-pixel work of the stretch, contrast and brightness paths is one
 * 256-entry table per channel, filled with the exact double formula of its
 * path. The first pass only counts levels; the second reads each source
 * pixel before writing its destination, so the arrays may coincide.
 */
#include <stdlib.h>
#include <string.h>

#include "filters/parallel.h"
#include "filters/pixel_rules.h"

typedef struct {
  int32_t mid;
  double low_gain;
  double high_gain;
} cut_points;

/* A cut fraction limited to [0, 1]; NaN counts as 0. */
static double clamp_fraction(double f) {
  if (!(f > 0.0)) return 0.0;
  return f > 1.0 ? 1.0 : f;
}

/* FindHistogramCutPoints for one channel. A threshold of 0 cuts nothing:
 * its cut level is the end of the scale (0 or 255), which leaves the
 * channel unchanged instead of shifting the upper half down by one. */
static cut_points find_histogram_cut_points(int32_t count, double low_cut, double high_cut,
                                            double max_gain, const uint32_t histogram[256]) {
  int64_t low_threshold = (int64_t)((double)count * clamp_fraction(low_cut));
  int64_t high_threshold = (int64_t)((double)count * clamp_fraction(high_cut));

  int32_t dark = 0;
  if (low_threshold > 0) {
    int64_t total = 0;
    for (dark = 0; dark < 255; ++dark) {
      total += histogram[dark];
      if (total >= low_threshold) break;
    }
  }
  int32_t bright = 255;
  if (high_threshold > 0) {
    int64_t total = 0;
    for (bright = 255; bright > 0; --bright) {
      total += histogram[bright];
      if (total >= high_threshold) break;
    }
  }

  cut_points cp;
  cp.mid = (dark + bright) / 2;
  if (dark < cp.mid) {
    /* dark < mid implies bright > mid, so neither denominator is 0. */
    cp.low_gain = (double)cp.mid / (double)(cp.mid - dark);
    cp.high_gain = (double)(255 - cp.mid) / (double)(bright - cp.mid);
    if (cp.low_gain > max_gain) cp.low_gain = max_gain;
    if (cp.high_gain > max_gain) cp.high_gain = max_gain;
  } else {
    cp.low_gain = 1.0;
    cp.high_gain = 1.0;
    cp.mid = dark;
  }
  return cp;
}

/* The second pass: each channel through its table. Table lookups do not
 * vectorise well (gathers are slow), so this loop stays scalar; the
 * saturation that may follow runs as its own vectorised pass over the
 * packed result. */
static void apply_tables(int32_t count, const uint32_t* source, const int32_t (*table)[256],
                         uint32_t* destination) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    destination[i] = imfx_pack(table[0][imfx_red(rgb)], table[1][imfx_green(rgb)],
                               table[2][imfx_blue(rgb)]);
  }
}

/* The stretch s(c) = mid + gain x (c - mid), low gain below the mid level. */
static double stretch(const cut_points* cp, double c) {
  double gain = c < (double)cp->mid ? cp->low_gain : cp->high_gain;
  return (double)cp->mid + gain * (c - (double)cp->mid);
}

/* Below this many pixels a part of the picture is not worth a thread. */
enum { MIN_PART_PIXELS = 512 * 1024 };

typedef struct {
  const uint32_t* source;
  uint32_t* destination;
  double saturation;
  int32_t table[3][256];
  uint32_t histograms[IMFX_MAX_PARTS][3][256];
} normalise_job;

/* The level counts of pixels begin .. end - 1 into the part's histogram.
 * Runs of equal levels are common on pages (margins, flat areas); four
 * interleaved copies of each histogram keep consecutive pixels from waiting
 * on the same counter. */
static void count_levels(void* context, int part, int64_t begin, int64_t end) {
  normalise_job* job = context;
  const uint32_t* source = job->source;
  uint32_t partial[4][3][256];
  memset(partial, 0, sizeof partial);
  int64_t i = begin;
  for (; end - i >= 4; i += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      uint32_t rgb = imfx_unpack(source[i + lane]);
      ++partial[lane][0][imfx_red(rgb)];
      ++partial[lane][1][imfx_green(rgb)];
      ++partial[lane][2][imfx_blue(rgb)];
    }
  }
  for (; i < end; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    ++partial[0][0][imfx_red(rgb)];
    ++partial[0][1][imfx_green(rgb)];
    ++partial[0][2][imfx_blue(rgb)];
  }
  for (int ch = 0; ch < 3; ++ch)
    for (int level = 0; level < 256; ++level)
      job->histograms[part][ch][level] = partial[0][ch][level] + partial[1][ch][level] +
                                         partial[2][ch][level] + partial[3][ch][level];
}

/* Pixels begin .. end - 1 through the tables, then saturated. The packed
 * results have top byte 0, so their channels are exactly the table values
 * that SaturatePixel takes. The two steps go block by block, so that the
 * saturation reads each block while it is still in the processor's cache
 * instead of making a second pass through memory. */
enum { APPLY_BLOCK_PIXELS = 4096 };

static void apply_part(void* context, int part, int64_t begin, int64_t end) {
  (void)part;
  normalise_job* job = context;
  for (int64_t block = begin; block < end; block += APPLY_BLOCK_PIXELS) {
    int32_t n = (int32_t)(end - block < APPLY_BLOCK_PIXELS ? end - block : APPLY_BLOCK_PIXELS);
    apply_tables(n, job->source + block, (const int32_t (*)[256])job->table,
                 job->destination + block);
    if (job->saturation != 0.0)
      imfx_ChangeSaturation(FilterCallGuard, n, job->destination + block, job->saturation,
                            job->destination + block);
  }
}

int32_t imfx_NormalizeColorsBrightSaturation(int32_t guard, double contrast, int32_t brightness,
                                             double saturation, double lowCut, double highCut,
                                             double maxGain, int32_t count,
                                             const uint32_t* source, uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  if (count <= 0) return 1;

  /* The histogram is counted in parts, one per thread, and the parts are
   * added: integer counts, the same whatever the split. */
  normalise_job* job = malloc(sizeof *job); /* too large for a caller's thread stack */
  if (job == NULL) return 0;
  job->source = source;
  job->destination = destination;
  job->saturation = saturation;
  int parts = imfx_part_count(count, MIN_PART_PIXELS);
  imfx_run_parts(parts, count, count_levels, job);
  uint32_t histogram[3][256];
  for (int ch = 0; ch < 3; ++ch)
    for (int level = 0; level < 256; ++level) {
      uint32_t total = 0;
      for (int p = 0; p < parts; ++p) total += job->histograms[p][ch][level];
      histogram[ch][level] = total;
    }
  uint64_t sum[3] = {0, 0, 0};
  /* Each channel's sum from its histogram: an exact integer, so the same
   * double as adding the levels one by one. */
  for (int ch = 0; ch < 3; ++ch)
    for (int level = 1; level < 256; ++level) sum[ch] += (uint64_t)histogram[ch][level] * (uint64_t)level;
  double reciprocal = 1.0 / (double)count;
  double mean[3];
  cut_points cp[3];
  int all_gains_one = 1;
  for (int ch = 0; ch < 3; ++ch) {
    mean[ch] = (double)sum[ch] * reciprocal;
    cp[ch] = find_histogram_cut_points(count, lowCut, highCut, maxGain, histogram[ch]);
    if (cp[ch].low_gain != 1.0 || cp[ch].high_gain != 1.0) all_gains_one = 0;
  }
  int neutral = contrast == 1.0 && brightness == 0;

  if (neutral && all_gains_one) { /* path A */
    if (saturation != 0.0) {
      imfx_ChangeSaturation(FilterCallGuard, count, source, saturation, destination);
    } else if (destination != source) {
      memmove(destination, source, (size_t)count * sizeof(uint32_t));
    }
    free(job);
    return 1;
  }

  /* Paths B, C and D as one table per channel. */
  int32_t table[3][256];
  for (int ch = 0; ch < 3; ++ch) {
    double stretched_mean = 0.0;
    if (!neutral && !all_gains_one) { /* path D */
      double g = mean[ch] < (double)cp[ch].mid ? cp[ch].low_gain : cp[ch].high_gain;
      stretched_mean = (double)cp[ch].mid + g * (mean[ch] - (double)cp[ch].mid);
      if (stretched_mean < 0.0) stretched_mean = 0.0;
      if (stretched_mean > 255.0) stretched_mean = 255.0;
    }
    for (int c = 0; c < 256; ++c) {
      double v;
      if (neutral) /* path B */
        v = stretch(&cp[ch], (double)c);
      else if (all_gains_one) /* path C */
        v = ((double)c - mean[ch]) * contrast + (double)brightness + mean[ch];
      else /* path D */
        v = (stretch(&cp[ch], (double)c) - stretched_mean) * contrast + (double)brightness +
            stretched_mean;
      table[ch][c] = imfx_channel(v);
    }
  }

  memcpy(job->table, table, sizeof table);
  /* In place, each pixel is read before it is written, so parts that do not
   * overlap may run at once. */
  imfx_run_parts(imfx_part_count(count, MIN_PART_PIXELS), count, apply_part, job);
  free(job);
  return 1;
}

int32_t imfx_NormalizeColors(int32_t guard, double contrast, double lowCut, double highCut,
                             double maxGain, int32_t count, const uint32_t* source,
                             uint32_t* destination) {
  return imfx_NormalizeColorsBrightSaturation(guard, contrast, 0, 0.0, lowCut, highCut, maxGain,
                                              count, source, destination);
}

int32_t imfx_NormalizeColorsBright(int32_t guard, double contrast, int32_t brightness,
                                   double lowCut, double highCut, double maxGain, int32_t count,
                                   const uint32_t* source, uint32_t* destination) {
  return imfx_NormalizeColorsBrightSaturation(guard, contrast, brightness, 0.0, lowCut, highCut,
                                              maxGain, count, source, destination);
}
