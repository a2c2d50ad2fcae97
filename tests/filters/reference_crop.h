#pragma once
// Plain reference of the margin crop: one routine per side, written from
// the side table (positions, strips, bands, blocks, limits) without the
// library's shared geometry. A later scan line's margin counts only when
// every single column (row) between the edge found and its start, in every
// band, lies within 2 x threshold of its margin colour or of the margin
// colour of the line that found the edge. Arguments are taken inside the ranges the
// viewer uses (positive sides, scan count and kept pixels 0 or more).
#include <cstdint>
#include <vector>

#include "tests/filters/reference_filters.h"

namespace folivant::reference {

struct CropArgs {
  double scan_start = 0.003, scan_spread = 0.1;
  int scan_count = 10, min_steps = 4, keep = 0;
  double step = 0.003, block = 0.035, threshold = 1600;
  int edge_factor = 3;
};

struct CropResult {
  int result = 0, new_width = 0, new_height = 0;
  Pixels destination;
};

struct Mean {
  int r, g, b;
};

// SumBlockChannels: channel sums as doubles times 1 / pixels, truncated.
inline Mean SumBlockChannels(const Pixels& px, int w, int first_row, int rows, int first_col,
                             int cols) {
  double sr = 0, sg = 0, sb = 0;
  for (int y = first_row; y < first_row + rows; ++y)
    for (int x = first_col; x < first_col + cols; ++x) {
      Rgb c = Unpack(px[static_cast<std::size_t>(y) * w + x]);
      sr += static_cast<double>(c.r);
      sg += static_cast<double>(c.g);
      sb += static_cast<double>(c.b);
    }
  double scale = 1.0 / (static_cast<double>(rows) * cols);
  return {static_cast<int>(sr * scale), static_cast<int>(sg * scale), static_cast<int>(sb * scale)};
}

inline double Dist(Mean a, Mean b) {
  double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

inline CropResult CropMarg(int w, int h, const Pixels& px, const CropArgs& a) {
  const int shorter = w < h ? w : h, longer = w < h ? h : w;
  int u = static_cast<int>(a.step * shorter);
  if (u < 1) u = 1;
  int v = static_cast<int>(a.block * longer);
  if (v < 1) v = 1;
  const int ev = static_cast<int>(h * a.scan_start * 25);
  const int eh = static_cast<int>(w * a.scan_start * 25);
  auto pos = [&](int n, int i) {
    if (i == 0) return static_cast<int>(a.scan_start * n);
    return static_cast<int>(static_cast<double>(n) * i * a.scan_spread / a.scan_count + a.scan_start);
  };
  auto content = [&](Mean c, Mean prev, Mean ref, double allowance) {
    return Dist(c, prev) > allowance || Dist(c, ref) > allowance * a.edge_factor;
  };
  // Margin colours a stretch may hold: the later line's, and the one of the
  // line that set the result when that line found a margin.
  auto near_margin = [&](Mean c, Mean later, bool have_earlier, Mean earlier) {
    return Dist(c, later) <= 2 * a.threshold || (have_earlier && Dist(c, earlier) <= 2 * a.threshold);
  };

  // Left: walk to higher columns over bands of rows.
  int left;
  {
    const int cap = static_cast<int>(0.4 * w) - u;
    int result = 0;
    bool stopped = false;
    int stop = 0;
    bool have_earlier = false;  // the result's line found a margin
    Mean earlier{};
    for (int i = 0; i <= a.scan_count; ++i) {
      int p = pos(w, i);
      if (i >= 1 && stopped && stop > p) continue;
      int limit = cap;
      Mean ref{};
      for (int k = 0; ev + k * v + v < h - ev; ++k) {
        if (p >= limit) break;
        ref = SumBlockChannels(px, w, ev, h - 2 * ev, p, u);
        Mean prev = ref;
        double allowance = 2 * a.threshold;
        int y = p;
        while (y < limit) {
          Mean c = SumBlockChannels(px, w, ev + k * v, v, y, u);
          if (content(c, prev, ref, allowance)) {
            limit = y;
            break;
          }
          prev = c;
          allowance = a.threshold;
          y += u;
        }
        stop = y;
        stopped = true;
      }
      int candidate = limit > p ? limit : 0;
      auto stretch_is_margin = [&] {
        for (int k = 0; ev + k * v + v < h - ev; ++k)
          for (int x = result; x < p; ++x)
            if (!near_margin(SumBlockChannels(px, w, ev + k * v, v, x, 1), ref, have_earlier, earlier)) return false;
        return true;
      };
      if (i == 0 || (candidate > p + u * a.min_steps && stretch_is_margin())) {
        result = candidate;
        have_earlier = limit > p;
        earlier = ref;
      }
    }
    left = result >= cap ? 0 : result;
    left = left - a.keep < 0 ? 0 : left - a.keep;
  }

  // Right: walk to lower columns; blocks end one column before Y.
  int right;
  {
    const int cap = static_cast<int>(0.6 * w) + u;
    int result = w - 1;
    bool stopped = false;
    int stop = 0;
    bool have_earlier = false;  // the result's line found a margin
    Mean earlier{};
    for (int i = 0; i <= a.scan_count; ++i) {
      int p = pos(w, i);
      int y0 = w - p - 1;
      if (i >= 1 && stopped && stop < y0) continue;
      int limit = cap;
      Mean ref{};
      for (int k = 0; ev + k * v + v < h - ev; ++k) {
        if (y0 <= limit) break;
        ref = SumBlockChannels(px, w, ev, h - 2 * ev, w - p - u - 1, u);
        Mean prev = ref;
        double allowance = 2 * a.threshold;
        int y = y0;
        while (y > limit) {
          Mean c = SumBlockChannels(px, w, ev + k * v, v, y - u, u);
          if (content(c, prev, ref, allowance)) {
            limit = y;
            break;
          }
          prev = c;
          allowance = a.threshold;
          y -= u;
        }
        stop = y;
        stopped = true;
      }
      int candidate = limit < y0 ? limit : w - 1;
      // Columns y0 to the edge found: the walk's first block ends before y0.
      auto stretch_is_margin = [&] {
        for (int k = 0; ev + k * v + v < h - ev; ++k)
          for (int x = y0; x < result + 1; ++x)
            if (!near_margin(SumBlockChannels(px, w, ev + k * v, v, x, 1), ref, have_earlier, earlier)) return false;
        return true;
      };
      if (i == 0 || (candidate < y0 - u * a.min_steps && stretch_is_margin())) {
        result = candidate;
        have_earlier = limit < y0;
        earlier = ref;
      }
    }
    right = result <= cap ? w - 1 : result;
    right = right + a.keep > w - 1 ? w - 1 : right + a.keep;
  }

  const int cs = eh > left ? eh : left;
  const int ce = w - (eh > w - right ? eh : w - right);

  // Top: walk to higher rows over bands of columns between the found edges.
  int top;
  {
    const int cap = static_cast<int>(0.4 * h) - u;
    int result = 0;
    bool stopped = false;
    int stop = 0;
    bool have_earlier = false;  // the result's line found a margin
    Mean earlier{};
    for (int i = 0; i <= a.scan_count; ++i) {
      int p = pos(h, i);
      if (i >= 1 && stopped && stop > p) continue;
      int limit = cap;
      Mean ref{};
      for (int k = 0; cs + k * v + v < ce; ++k) {
        if (p >= limit) break;
        ref = SumBlockChannels(px, w, p, u, cs, ce - cs);
        Mean prev = ref;
        double allowance = 2 * a.threshold;
        int y = p;
        while (y < limit) {
          Mean c = SumBlockChannels(px, w, y, u, cs + k * v, v);
          if (content(c, prev, ref, allowance)) {
            limit = y;
            break;
          }
          prev = c;
          allowance = a.threshold;
          y += u;
        }
        stop = y;
        stopped = true;
      }
      int candidate = limit > p ? limit : 0;
      auto stretch_is_margin = [&] {
        for (int k = 0; cs + k * v + v < ce; ++k)
          for (int x = result; x < p; ++x)
            if (!near_margin(SumBlockChannels(px, w, x, 1, cs + k * v, v), ref, have_earlier, earlier)) return false;
        return true;
      };
      if (i == 0 || (candidate > p + u * a.min_steps && stretch_is_margin())) {
        result = candidate;
        have_earlier = limit > p;
        earlier = ref;
      }
    }
    top = result >= cap ? 0 : result;
    top = top - a.keep < 0 ? 0 : top - a.keep;
  }

  int bottom;
  {
    const int cap = static_cast<int>(0.6 * h) + u;
    int result = h - 1;
    bool stopped = false;
    int stop = 0;
    bool have_earlier = false;  // the result's line found a margin
    Mean earlier{};
    for (int i = 0; i <= a.scan_count; ++i) {
      int p = pos(h, i);
      int y0 = h - p - 1;
      if (i >= 1 && stopped && stop < y0) continue;
      int limit = cap;
      Mean ref{};
      for (int k = 0; cs + k * v + v < ce; ++k) {
        if (y0 <= limit) break;
        ref = SumBlockChannels(px, w, h - p - u - 1, u, cs, ce - cs);
        Mean prev = ref;
        double allowance = 2 * a.threshold;
        int y = y0;
        while (y > limit) {
          Mean c = SumBlockChannels(px, w, y - u, u, cs + k * v, v);
          if (content(c, prev, ref, allowance)) {
            limit = y;
            break;
          }
          prev = c;
          allowance = a.threshold;
          y -= u;
        }
        stop = y;
        stopped = true;
      }
      int candidate = limit < y0 ? limit : h - 1;
      auto stretch_is_margin = [&] {
        for (int k = 0; cs + k * v + v < ce; ++k)
          for (int x = y0; x < result + 1; ++x)
            if (!near_margin(SumBlockChannels(px, w, x, 1, cs + k * v, v), ref, have_earlier, earlier)) return false;
        return true;
      };
      if (i == 0 || (candidate < y0 - u * a.min_steps && stretch_is_margin())) {
        result = candidate;
        have_earlier = limit < y0;
        earlier = ref;
      }
    }
    bottom = result <= cap ? h - 1 : result;
    bottom = bottom + a.keep > h - 1 ? h - 1 : bottom + a.keep;
  }

  CropResult out;
  out.new_width = right - left + 1;
  out.new_height = bottom - top + 1;
  if (out.new_width >= w && out.new_height >= h) return out;
  out.result = 1;
  for (int j = 0; j < out.new_height; ++j)
    for (int x = left; x <= right; ++x)
      out.destination.push_back(px[static_cast<std::size_t>(top + j) * w + x]);
  return out;
}

}  // namespace folivant::reference
