#pragma once
// The measures of a styled menu item, apart from any drawing: the text an
// item draws, its size, where the check glyph, the highlight and the text
// go, and which colour element paints its text. Lengths are pixels.
#include <string>
#include <string_view>

namespace folivant {

// The size of the check glyph (the style's icon).
inline constexpr int kMenuGlyphSize = 16;

// The text an item draws and measures: one blank and the caption up to its
// first TAB; with a TAB, three blanks, the TAB and the rest (the shortcut).
std::string StoredMenuText(std::string_view caption);

// The text and the shortcut of a stored text, split at its first TAB.
struct MenuTextParts {
  std::string head;
  std::string tail;
  bool has_tab = false;
};
MenuTextParts SplitMenuText(std::string_view stored);

// The desktop's measure the rules build on: the height of a menu row.
struct MenuMetrics {
  int row_height = 19;
};

struct MenuSize {
  int width = 0;
  int height = 0;
};

// How far the text of a pressed menu-bar item moves right (and 1 down).
inline constexpr int kMenuBarPressShift = 2;

// The size of an item whose stored text measures `text_width` by
// `text_height`. A separator is half a row high and has no width; a
// drop-down item makes room for the glyph column on both sides; a menu-bar
// item has kMenuBarPressShift pixels on either side of its centred text, so
// the text of the pressed item still ends inside it.
MenuSize MeasureMenuItem(bool separator, bool on_menu_bar, int text_width, int text_height, const MenuMetrics& metrics);

struct MenuRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const MenuRect&) const = default;
};

struct MenuPoint {
  int x = 0, y = 0;
  bool operator==(const MenuPoint&) const = default;
};

// Where the check glyph of a marked item goes: one pixel in, centred in
// height.
MenuPoint CheckGlyphPosition(const MenuRect& item);

// The rectangle a highlighted item fills: the whole item, but past the
// glyph column for a marked item, so the glyph keeps the menu colour.
MenuRect HighlightRect(const MenuRect& item, bool marked);

// The rectangle the text is drawn in: inside the glyph columns in a
// drop-down menu; moved kMenuBarPressShift right and 1 down on a pressed
// menu-bar item.
MenuRect TextRect(const MenuRect& item, bool on_menu_bar, bool selected);

// The height of a separator's etched line.
int SeparatorLineY(const MenuRect& item);

// Whether the item's background is filled with the highlight: a selected
// item that is not disabled.
bool FillsHighlight(bool selected, bool grayed);

// The style colour element of the item's text: the disabled text (17), the
// selected text (14) or the menu text (7).
int MenuTextElement(bool selected, bool grayed);

}  // namespace folivant
