/*
 * Does the arithmetic of a thumbnail grid shown one screen at a time, and matches configured
 * shortcut rows against a key press. Pages count from 1, screens and cells from 0. ScreenOfPage
 * and CellOfPage split a page into the two, ScreenPages goes back from a screen to its pages, and
 * a size from FitIntoBox is what PlaceFittedCell positions.
 */
#include "printing/thumbnail_grid_rules.h"

#include <algorithm>

#include "app/value_helpers.h"
#include "platform/rounding.h"

namespace folivant {

int PageNumberDigits(int page_count) {
  if (page_count < 10) return 1;
  if (page_count < 100) return 2;
  if (page_count < 1000) return 3;
  return 4;
}

std::string FormatPageNumber(int page, int digits) {
  std::string text = std::to_string(page);
  // Page 7 with 3 digits becomes 007; a number already longer than that is left whole.
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

ThumbnailScreen ScreenPages(int screen, int page_count) {
  ThumbnailScreen pages;
  pages.first = kThumbnailCells * screen + 1;
  // Strictly less: when the last page fills this screen's last cell there is no next screen.
  pages.has_next = kThumbnailCells * screen + kThumbnailCells < page_count;
  pages.last = pages.has_next ? kThumbnailCells * screen + kThumbnailCells : page_count;
  return pages;
}

std::string ThumbnailHeader(int screen, int page_count) {
  const ThumbnailScreen pages = ScreenPages(screen, page_count);
  const int digits = PageNumberDigits(page_count);
  return FormatPageNumber(pages.first, digits) + " - " + FormatPageNumber(pages.last, digits);
}

int ScreenOfPage(int page) { return page >= 1 ? (page - 1) / kThumbnailCells : 0; }

int CellOfPage(int page) {
  // A multiple of the cell count leaves 0 and belongs in the last cell.
  const int rest = page % kThumbnailCells;
  return rest == 0 ? kThumbnailCells - 1 : rest - 1;
}

// The first value returned is the screen change, the second the new cell. Rows hold 7 cells and
// the third ends at 19, so column 6 has no cell there: Up from 6 goes to 19 and Down from 13 to 0.
// Other columns are kept across screens, as in Up from 3 to 17. The page count is not known here,
// so the target may lie past the last page.
ArrowMove MoveSelection(ArrowKey key, int cell) {
  switch (key) {
    case ArrowKey::Up:
      if (cell >= 7) return {0, cell - 7};
      if (cell == 6) return {-1, 19};
      return {-1, cell + 14};
    case ArrowKey::Down:
      if (cell <= 12) return {0, cell + 7};
      if (cell == 13) return {1, 0};
      return {1, cell - 14};
    case ArrowKey::Left:
      if (cell >= 1) return {0, cell - 1};
      return {-1, 19};
    case ArrowKey::Right:
      if (cell <= 18) return {0, cell + 1};
      return {1, 0};
  }
  return {0, cell};
}

FittedSize FitIntoBox(double width, double height, int box_width, int box_height) {
  FittedSize fitted{box_width, box_height};
  // Written as negated tests so that a NaN side also gets the whole box.
  if (!(width > 0) || !(height > 0)) return fitted;
  // The ratios are compared in single precision.
  const float rw = static_cast<float>(width / box_width);
  const float rh = static_cast<float>(height / box_height);
  // The side with the larger ratio fills the box: 2000 x 1000 in a box of 1000 x 1500 has ratios 2
  // and 0.67, giving 1000 x 500.
  if (rw >= rh) {
    fitted.height = platform::RoundHalfEvenToInt64(height * box_width / width).value_or(box_height);
  } else {
    fitted.width = platform::RoundHalfEvenToInt64(width * box_height / height).value_or(box_width);
  }
  fitted.width = std::max<std::int64_t>(1, fitted.width);
  fitted.height = std::max<std::int64_t>(1, fitted.height);
  return fitted;
}

CellPlace DesignCell(int cell) {
  // Clamping keeps the table indexes in range; a negative cell takes row 0 and column 0.
  const int row = std::clamp(cell / kThumbnailColumns, 0, 2);
  const int column = std::clamp(cell % kThumbnailColumns, 0, kThumbnailColumns - 1);
  return {kCellLefts[static_cast<std::size_t>(column)], kCellTops[static_cast<std::size_t>(row)], kCellWidth,
          kCellHeight};
}

CellPlace PlaceFittedCell(int cell, const FittedSize& fitted) {
  const CellPlace design = DesignCell(cell);
  CellPlace place;
  place.left = design.left + (design.width - fitted.width) / 2;
  place.top = design.top + design.height - fitted.height;
  place.width = fitted.width;
  place.height = fitted.height;
  return place;
}

bool ShortcutRowMatches(const ConfigLineArray& lines, int row, KeyEventCode key) {
  const std::optional<std::int32_t> key_index = ParseLong(lines[static_cast<std::size_t>(ShortcutKeyLine(row))]);
  const std::optional<std::int32_t> modifier =
      ParseLong(lines[static_cast<std::size_t>(ShortcutModifierLine(row))]);
  if (!key_index || !modifier) return false;
  // Index 0 of KeyCodes is refused, while modifier 0 is accepted; both ranges are checked before
  // the lookups.
  if (*key_index < 1 || *key_index >= static_cast<int>(KeyCodes.size())) return false;
  if (*modifier < 0 || *modifier >= static_cast<int>(ModifierMasks.size())) return false;
  return KeyCodes[static_cast<std::size_t>(*key_index)] == key.KeyCode &&
         ModifierMasks[static_cast<std::size_t>(*modifier)] == key.Shift;
}

}  // namespace folivant
