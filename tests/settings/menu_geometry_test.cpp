// The styled menu item's measures as tables: the stored text, the item
// sizes, the glyph, highlight and text rectangles, the separator line and
// the colour element of the text.
#include <gtest/gtest.h>

#include <string>

#include "settings/menu_geometry.h"
#include "settings/style_colours.h"

namespace folivant {
namespace {

TEST(MenuGeometry, StoredTextAndItsParts) {
  struct Case {
    const char* caption;
    const char* stored;
    const char* head;
    const char* tail;
    bool tab;
  };
  const Case cases[] = {
      {"Open", " Open", " Open", "", false},
      {"Open\tCtrl+O", " Open   \tCtrl+O", " Open   ", "Ctrl+O", true},
      // Only the first TAB splits.
      {"A\tB\tC", " A   \tB\tC", " A   ", "B\tC", true},
      {"", " ", " ", "", false},
      {"\tF1", "    \tF1", "    ", "F1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::string stored = StoredMenuText(c.caption);
    EXPECT_EQ(stored, c.stored);
    const MenuTextParts parts = SplitMenuText(stored);
    EXPECT_EQ(parts.head, c.head);
    EXPECT_EQ(parts.tail, c.tail);
    EXPECT_EQ(parts.has_tab, c.tab);
  }
}

TEST(MenuGeometry, ItemSizes) {
  struct Case {
    bool separator;
    bool bar;
    int text_width, text_height, row;
    int width, height;
  };
  const Case cases[] = {
      {true, false, 80, 15, 19, 0, 9},     // half a row, whole-number division
      {true, false, 80, 15, 20, 0, 10},
      {false, false, 80, 15, 19, 122, 19},  // 2 x 16 + 10 added in a drop-down
      {false, false, 80, 25, 19, 122, 25},  // a taller font makes the row
      {false, true, 40, 15, 19, 44, 19},    // the bar item is its text and room for the press
      {false, true, 40, 22, 19, 44, 22},
  };
  for (const Case& c : cases) {
    const MenuSize size = MeasureMenuItem(c.separator, c.bar, c.text_width, c.text_height, MenuMetrics{c.row});
    EXPECT_EQ(size.width, c.width) << c.separator << c.bar << c.text_width;
    EXPECT_EQ(size.height, c.height) << c.separator << c.bar << c.text_height;
  }
}

TEST(MenuGeometry, GlyphHighlightAndTextPlaces) {
  const MenuRect item{10, 20, 210, 39};  // 200 x 19
  EXPECT_EQ(CheckGlyphPosition(item), (MenuPoint{11, 21}));
  EXPECT_EQ(CheckGlyphPosition(MenuRect{0, 0, 100, 24}), (MenuPoint{1, 4}));
  // A marked item keeps the menu colour under its first s + 3 pixels.
  EXPECT_EQ(HighlightRect(item, false), item);
  EXPECT_EQ(HighlightRect(item, true), (MenuRect{29, 20, 210, 39}));
  // Drop-down text between the glyph columns: the shortcut ends s + 2
  // pixels before the item's right edge.
  EXPECT_EQ(TextRect(item, false, false), (MenuRect{31, 20, 192, 39}));
  EXPECT_EQ(TextRect(item, false, true), (MenuRect{31, 20, 192, 39}));
  // The pressed bar item's text moves 2 right and 1 down.
  EXPECT_EQ(TextRect(item, true, false), item);
  EXPECT_EQ(TextRect(item, true, true), (MenuRect{12, 21, 212, 40}));
  EXPECT_EQ(SeparatorLineY(MenuRect{0, 10, 50, 19}), 14);
}

TEST(MenuGeometry, FillAndTextColourByState) {
  struct Case {
    bool selected, grayed;
    bool fills;
    int element;
  };
  const Case cases[] = {
      {false, false, false, kStyleText},
      {true, false, true, kStyleSelectedText},
      // A selected disabled item is not filled; its text is the disabled one.
      {true, true, false, kStyleDisabledText},
      {false, true, false, kStyleDisabledText},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillsHighlight(c.selected, c.grayed), c.fills) << c.selected << c.grayed;
    EXPECT_EQ(MenuTextElement(c.selected, c.grayed), c.element) << c.selected << c.grayed;
  }
}

}  // namespace
}  // namespace folivant
