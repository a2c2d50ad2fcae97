#pragma once
// The colour table of the interface styles: for each style the colours of
// its menus, the side page list, the control bar and the page background.
// Colours are 0x00BBGGRR; a value with the top bit set names a system
// colour (see app/colour_functions.h).
//
// Style 0 keeps the system's colours, 1 to 5 are fixed colour sets and 6
// is made of the reader's own colours (lines CfgCustomMenuColour,
// CfgCustomControlColour, CfgCustomTextColour and the page background line
// CfgBackColour).
#include <cstdint>
#include <string>

#include "app/config_lines.h"

namespace folivant {

inline constexpr int kDefaultStyle = 0;
inline constexpr int kCustomStyle = 6;

// True for a style the table knows (0 to 6).
constexpr bool IsInterfaceStyle(int style) { return style >= kDefaultStyle && style <= kCustomStyle; }

// Elements of a style, numbered as the menu painter asks for them.
inline constexpr int kStyleMenuBack = 4;       // menus and the side page list
inline constexpr int kStyleText = 7;           // menu and list text
inline constexpr int kStyleSelectedBack = 13;  // the highlighted menu item
inline constexpr int kStyleSelectedText = 14;
inline constexpr int kStyleDisabledText = 17;
inline constexpr int kStylePageBack = 40;     // the page background the style brings
inline constexpr int kStyleControlBack = 41;  // control bar and panels

// The reader's own colours of the custom style, as stored in their lines.
struct CustomStyleColours {
  std::uint32_t menu = 0;       // CfgCustomMenuColour
  std::uint32_t control = 0;    // CfgCustomControlColour
  std::uint32_t text = 0;       // CfgCustomTextColour
  std::uint32_t page_back = 0;  // CfgBackColour
};

// A colour line's value: its signed 32-bit decimal text as an unsigned
// colour (so a negative number names a system colour); 0 when the text is
// not a number.
std::uint32_t ColourLineValue(const std::string& text);

// The custom style's colours from the configuration lines.
CustomStyleColours CustomStyleColoursOf(const ConfigLineArray& lines);

// The derived colours of the custom style: the disabled menu text (the text
// colour moved 80 per channel towards the middle, as a grey) and the
// highlighted item's background (the menu colour moved 50 per channel).
std::uint32_t CustomDisabledTextColour(std::uint32_t text);
std::uint32_t CustomHighlightColour(std::uint32_t menu);

// The colour of element `index` in `style`; 0 for an element or a style
// the table does not hold. Style 0 gives only the system text (7) and
// button face (41) references. In the custom style the menu, text and
// control colours are translated when they name system colours; the page
// background is given as stored.
std::uint32_t StyleColour(int style, int index, const CustomStyleColours& custom);

}  // namespace folivant
