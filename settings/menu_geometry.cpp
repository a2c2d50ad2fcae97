/*
 * Works out text, sizes and positions for menu items from plain numbers, with no drawing and no
 * state. Rectangles have exclusive right and bottom edges, so width is right minus left. The
 * offsets in MeasureMenuItem and TextRect depend on each other and must change together.
 */
#include "settings/menu_geometry.h"

#include <algorithm>

#include "settings/style_colours.h"

namespace folivant {

// "Open", TAB, "Ctrl+O" becomes " Open", three blanks, TAB, "Ctrl+O". Without a TAB, find gives
// npos and substr takes the whole caption.
std::string StoredMenuText(std::string_view caption) {
  const std::size_t tab = caption.find('\t');
  std::string text = " ";
  text += caption.substr(0, tab);
  if (tab != std::string_view::npos) {
    text += "   \t";
    text += caption.substr(tab + 1);
  }
  return text;
}

MenuTextParts SplitMenuText(std::string_view stored) {
  const std::size_t tab = stored.find('\t');
  if (tab == std::string_view::npos) return {std::string(stored), {}, false};
  return {std::string(stored.substr(0, tab)), std::string(stored.substr(tab + 1)), true};
}

MenuSize MeasureMenuItem(bool separator, bool on_menu_bar, int text_width, int text_height,
                         const MenuMetrics& metrics) {
  if (separator) return {0, metrics.row_height / 2};
  MenuSize size{text_width, std::max(metrics.row_height, text_height)};
  // Room for the glyph column on both sides and 10 pixels between; this
  // covers the desktop's own check column too.
  if (!on_menu_bar) size.width += 2 * kMenuGlyphSize + 10;
  // The bar clips each item to its own rectangle: without this room the
  // pressed item's moved text loses its last pixels.
  if (on_menu_bar) size.width += 2 * kMenuBarPressShift;
  return size;
}

MenuPoint CheckGlyphPosition(const MenuRect& item) {
  const int s = kMenuGlyphSize;
  // The horizontal offset is 18 / 2 - 8 = 1; in a row 19 high the vertical one is (19 - 16) / 2 =
  // 1.
  return {item.left + ((s + 2) / 2 - s / 2), item.top + (item.bottom - s - item.top) / 2};
}

MenuRect HighlightRect(const MenuRect& item, bool marked) {
  MenuRect rect = item;
  if (marked) rect.left = item.left + kMenuGlyphSize + 3;
  return rect;
}

MenuRect TextRect(const MenuRect& item, bool on_menu_bar, bool selected) {
  MenuRect rect = item;
  if (on_menu_bar) {
    if (selected) {
      rect.left += kMenuBarPressShift;
      rect.right += kMenuBarPressShift;
      rect.top += 1;
      rect.bottom += 1;
    }
    return rect;
  }
  // Text 100 wide gives an item of 142; taking 21 off the left and 18 off the right leaves 103, so
  // it fits.
  rect.left = item.left + kMenuGlyphSize + 5;
  rect.right = item.right - kMenuGlyphSize - 2;
  return rect;
}

int SeparatorLineY(const MenuRect& item) { return item.top + (item.bottom - item.top) / 2; }

bool FillsHighlight(bool selected, bool grayed) { return selected && !grayed; }

int MenuTextElement(bool selected, bool grayed) {
  if (grayed) return kStyleDisabledText;
  return selected ? kStyleSelectedText : kStyleText;
}

}  // namespace folivant
