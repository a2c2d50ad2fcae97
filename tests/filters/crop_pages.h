#pragma once
// Scanned-page pictures for the margin crop, drawn with filled rectangles:
// the pages the crop must cut down to their content without touching it.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace folivant::crop_pages {

using Pixels = std::vector<std::uint32_t>;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

struct Page {
  int width = 0, height = 0;
  Pixels pixels;

  Page(int w, int h, std::uint32_t fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

  // Fills columns [x0, x1] of rows [y0, y1], clipped to the page.
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x)
        pixels[static_cast<std::size_t>(y) * width + x] = colour;
  }

  // Rows [top, bottom] from columns [left, right]: what a crop to those
  // edges holds.
  Pixels Part(int left, int top, int right, int bottom) const {
    Pixels out;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) out.push_back(pixels[static_cast<std::size_t>(y) * width + x]);
    return out;
  }

  // A frame `thick` pixels wide whose outer edge is the rectangle [x0, x1] x [y0, y1].
  void Frame(int x0, int y0, int x1, int y1, int thick, std::uint32_t colour) {
    Fill(x0, y0, x1, y0 + thick - 1, colour);
    Fill(x0, y1 - thick + 1, x1, y1, colour);
    Fill(x0, y0, x0 + thick - 1, y1, colour);
    Fill(x1 - thick + 1, y0, x1, y1, colour);
  }
};

// 1600 x 2400, a light background darkening from top to bottom, nothing
// on it.
inline Page GradientPage() {
  Page page(1600, 2400, kWhite);
  for (int y = 0; y < page.height; ++y) {
    const int r = 250 - 30 * y / (page.height - 1), g = 247 - 32 * y / (page.height - 1),
              b = 238 - 40 * y / (page.height - 1);
    page.Fill(0, y, page.width - 1, y, 0xFF000000u | static_cast<std::uint32_t>((r << 16) | (g << 8) | b));
  }
  return page;
}

// The gradient page with a 12 px black frame 40 px inside the edges
// (columns and rows 40 to 51 and the mirrored ones), a black diagonal from
// corner to corner inside the frame and a large black page number "12"
// near the bottom.
inline Page FramedGradientPage() {
  Page page = GradientPage();
  page.Frame(40, 40, 1559, 2359, 12, kBlack);
  // The diagonal as a staircase of 8 x 8 squares from (52, 52) to (1547, 2347).
  for (int y = 52; y + 8 <= 2348; y += 8) {
    const int x = 52 + (y - 52) * (1547 - 8 - 52) / (2347 - 8 - 52);
    page.Fill(x, y, x + 7, y + 7, kBlack);
  }
  // "1": one stroke; "2": three bars and two half strokes.
  page.Fill(700, 2100, 730, 2300, kBlack);
  page.Fill(780, 2100, 900, 2130, kBlack);
  page.Fill(870, 2100, 900, 2200, kBlack);
  page.Fill(780, 2185, 900, 2215, kBlack);
  page.Fill(780, 2200, 810, 2300, kBlack);
  page.Fill(780, 2270, 900, 2300, kBlack);
  return page;
}

// 1600 x 2400 white with plain 150 px margins around a grid of panels:
// two columns and three rows of 6 px black-framed panels over columns `left`
// to `right` and rows 150 to 2249, with 30 px white gutters and a black
// shape in each. A `right` past the page lets the panels run off its edge.
inline Page PanelPage(int left = 150, int right = 1449) {
  Page page(1600, 2400, kWhite);
  const int top = 150, bottom = 2249, gutter = 30;
  const int panel_w = (right - left + 1 - gutter) / 2, panel_h = (bottom - top + 1 - 2 * gutter) / 3;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      const int x0 = left + col * (panel_w + gutter), y0 = top + row * (panel_h + gutter);
      const int x1 = col == 1 ? right : x0 + panel_w - 1, y1 = row == 2 ? bottom : y0 + panel_h - 1;
      page.Frame(x0, y0, x1, y1, 6, kBlack);
      page.Fill(x0 + 100, y0 + 200, x0 + 300, y0 + 400, kBlack);
    }
  return page;
}

// A panel page from column 300 as a scanner gives it: a dark shadow over
// columns 0 to 9 and a margin with streaks (every column up to 10 levels
// lighter or darker) and grain (every pixel up to 20 levels more), all
// within what the crop takes for one plain margin.
inline Page ScannedPanelPage() {
  Page page = PanelPage(300, 1449);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> streak(-10, 10), grain(0, 20);
  std::vector<int> column_shift(static_cast<std::size_t>(page.width));
  for (int& shift : column_shift) shift = streak(random);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      std::uint32_t& p = page.pixels[static_cast<std::size_t>(y) * page.width + x];
      if (p != kWhite) continue;
      const int level = std::clamp(245 + column_shift[static_cast<std::size_t>(x)] - grain(random), 0, 255);
      p = 0xFF000000u | static_cast<std::uint32_t>(level) * 0x010101u;
    }
  page.Fill(0, 0, 9, page.height - 1, 0xFF181818u);
  return page;
}

}  // namespace folivant::crop_pages
