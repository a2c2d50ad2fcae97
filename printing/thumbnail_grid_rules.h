#pragma once
// The arithmetic of the thumbnail window: twenty cells a screen in rows of
// 7, 7 and 6, the page range shown above the buttons, which cell a page
// takes, where the arrow keys move the selection, and how a page picture
// is fitted into its cell. Plain numbers, no window.
#include <array>
#include <cstdint>
#include <string>

#include "app/config_lines.h"
#include "app/shortcut_tables.h"

namespace folivant {

inline constexpr int kThumbnailCells = 20;
inline constexpr int kThumbnailColumns = 7;

// The grid in twips: every cell is kCellWidth x kCellHeight, its page
// number label (kNumberWidth x kNumberHeight) centred under it.
inline constexpr int kCellWidth = 1680;
inline constexpr int kCellHeight = 2095;
inline constexpr int kNumberWidth = 615;
inline constexpr int kNumberHeight = 230;
inline constexpr std::array<int, 7> kCellLefts = {160, 1856, 3552, 5248, 6944, 8640, 10340};
inline constexpr std::array<int, 7> kNumberLefts = {693, 2389, 4085, 5781, 7477, 9173, 10873};
inline constexpr std::array<int, 3> kCellTops = {60, 2420, 4780};
inline constexpr std::array<int, 3> kNumberTops = {2155, 4515, 6880};

// The digits every page number of a document of `page_count` pages is
// padded to: 1 below 10 pages, 2 below 100, 3 below 1000, else 4.
int PageNumberDigits(int page_count);
// `page` padded with leading zeros to `digits` (never cut).
std::string FormatPageNumber(int page, int digits);

// Pages first and last of screen `screen` (0-based) of a document of
// `page_count` pages, and whether a next screen follows.
struct ThumbnailScreen {
  int first = 1;
  int last = 0;
  bool has_next = false;
};
ThumbnailScreen ScreenPages(int screen, int page_count);

// "01 - 20": the shown range, each number padded for the page count.
std::string ThumbnailHeader(int screen, int page_count);

// The screen that shows `page` (1-based).
int ScreenOfPage(int page);
// The cell of `page` on its screen: 0 to 19.
int CellOfPage(int page);
// The page in `cell` of `screen`.
inline int PageOfCell(int screen, int cell) { return kThumbnailCells * screen + cell + 1; }

// Where an arrow key takes the selection from cell `cell`.
enum class ArrowKey { Left, Up, Right, Down };
struct ArrowMove {
  int screen_step = 0;  // -1 previous screen, +1 next screen, 0 this one
  int cell = 0;         // the cell to select afterwards
};
ArrowMove MoveSelection(ArrowKey key, int cell);

// A page picture of width x height (any unit, the same for both) fitted
// into a cell, in whole twips (halves to even): the full cell width or the
// full cell height, the other side in proportion. A picture without area
// fills the cell.
struct FittedSize {
  std::int64_t width = kCellWidth;
  std::int64_t height = kCellHeight;
};
FittedSize FitIntoBox(double width, double height, int box_width, int box_height);

// A cell moved and sized for its fitted picture: the centre and the bottom
// edge of the cell stay.
struct CellPlace {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = kCellWidth;
  std::int64_t height = kCellHeight;
};
CellPlace PlaceFittedCell(int cell, const FittedSize& fitted);
// The design place of a cell.
CellPlace DesignCell(int cell);

// Shortcut row `row` (0 to 50) is stored as a key index 1 to 55 and a
// modifier index 0 to 3 whose key code and exact shift state are `key`'s;
// key index 0 and lines that hold no such index match nothing.
bool ShortcutRowMatches(const ConfigLineArray& lines, int row, KeyEventCode key);

}  // namespace folivant
