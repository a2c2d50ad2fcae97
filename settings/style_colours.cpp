/*
 * Answers which colour an interface element has in a given style. StyleColour picks the source:
 * system references for style 0, a constant table for 1 to 5, the reader's own colours for 6.
 * Those come from CustomStyleColoursOf, which parses the configuration lines, and are passed in
 * with each call, so no state is kept here.
 */
#include "settings/style_colours.h"

#include <array>

#include "app/colour_functions.h"
#include "app/value_helpers.h"

namespace folivant {
namespace {

constexpr std::uint32_t kSystemWindowText = 0x80000007u;
constexpr std::uint32_t kSystemButtonFace = 0x8000000Fu;

// The fixed styles 1 to 5; a zero entry is black (or "not set", which the
// painter also shows as black).
struct FixedStyle {
  // The rows below are filled by position, so reordering these fields would silently swap colours.
  std::uint32_t menu_back, text, selected_back, selected_text, disabled_text, page_back, control_back;
};
constexpr std::array<FixedStyle, 5> kFixedStyles = {{
    {0x000000u, 0x00FFFFu, 0xC00000u, 0xFFFF80u, 0x008080u, 0x000000u, 0x000000u},  // 1
    {0x6060FFu, 0xFF0000u, 0xFF0000u, 0x6060FFu, 0xFF8080u, 0xDD2020u, 0x6060FFu},  // 2
    {0xC0FFC0u, 0x008000u, 0x008000u, 0x00FF00u, 0xC0C0C0u, 0x006000u, 0xC0FFC0u},  // 3
    {0xFF80FFu, 0x800080u, 0x800080u, 0xFF80FFu, 0x808080u, 0x800080u, 0xFF80FFu},  // 4
    {0xFF9090u, 0x800000u, 0x800000u, 0xFF9090u, 0x404040u, 0x800000u, 0xFF9090u},  // 5
}};

// An unknown index gives 0, which a caller cannot tell from a real black entry.
std::uint32_t FixedColour(const FixedStyle& style, int index) {
  switch (index) {
    case kStyleMenuBack: return style.menu_back;
    case kStyleText: return style.text;
    case kStyleSelectedBack: return style.selected_back;
    case kStyleSelectedText: return style.selected_text;
    case kStyleDisabledText: return style.disabled_text;
    case kStylePageBack: return style.page_back;
    case kStyleControlBack: return style.control_back;
    default: return 0;
  }
}

std::uint32_t CustomColour(const CustomStyleColours& custom, int index) {
  switch (index) {
    case kStyleMenuBack: return TranslateOleColour(custom.menu);
    case kStyleText:
    case kStyleSelectedText: return TranslateOleColour(custom.text);
    case kStyleSelectedBack: return CustomHighlightColour(custom.menu);
    case kStyleDisabledText: return CustomDisabledTextColour(custom.text);
    case kStylePageBack: return custom.page_back;
    case kStyleControlBack: return TranslateOleColour(custom.control);
    default: return 0;
  }
}

}  // namespace

// The cast wraps negative numbers: "-2147483641" becomes 0x80000007, the system window text
// reference.
std::uint32_t ColourLineValue(const std::string& text) {
  return static_cast<std::uint32_t>(ParseLong(text).value_or(0));
}

CustomStyleColours CustomStyleColoursOf(const ConfigLineArray& lines) {
  // Positional too: menu, control, text, page background, all of one type, so the compiler would
  // not notice a swap.
  return {ColourLineValue(lines[CfgCustomMenuColour]), ColourLineValue(lines[CfgCustomControlColour]),
          ColourLineValue(lines[CfgCustomTextColour]), ColourLineValue(lines[CfgBackColour])};
}

std::uint32_t CustomDisabledTextColour(std::uint32_t text) { return ContrastColour(text, 80, true); }
std::uint32_t CustomHighlightColour(std::uint32_t menu) { return ContrastColour(menu, 50, false); }

std::uint32_t StyleColour(int style, int index, const CustomStyleColours& custom) {
  if (style == kDefaultStyle) {
    // Returned untranslated, with the top bit still set, unlike the custom style's text.
    if (index == kStyleText) return kSystemWindowText;
    if (index == kStyleControlBack) return kSystemButtonFace;
    return 0;
  }
  if (style == kCustomStyle) return CustomColour(custom, index);
  if (style < 1 || style > 5) return 0;
  // Style 1 is row 0, so style 3 reads row 2; the range check above keeps the subscript within 0
  // to 4.
  return FixedColour(kFixedStyles[static_cast<std::size_t>(style - 1)], index);
}

}  // namespace folivant
