// The interface styles' colour table: every element of the six fixed
// styles, the custom style made of the reader's lines (system colours
// translated, the page background not), its two derived colours, and what
// the table gives for styles and elements it does not hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "app/colour_functions.h"
#include "settings/style_colours.h"

namespace folivant {
namespace {

// Checks StyleColour, which takes a style number, an element index and the reader's four colours
// and gives one colour. Fixed styles are compared with a literal table, the custom style with
// values worked out from the reader's colours. CustomStyleColoursOf, the step that turns
// configuration lines into those four colours, is checked apart. Each test builds its own input,
// so their order does not matter.
constexpr int kElements[] = {kStyleMenuBack,     kStyleText,     kStyleSelectedBack, kStyleSelectedText,
                             kStyleDisabledText, kStylePageBack, kStyleControlBack};

TEST(StyleColours, FixedStylesByElement) {
  struct Row {
    int style;
    std::uint32_t colours[7];  // in the order of kElements
  };
  // Style 0 gives its two system colour references as they are: its text is 0x80000007, not the
  // colour behind it. The custom style, by contrast, is expected to translate such values.
  const Row rows[] = {
      {0, {0, 0x80000007u, 0, 0, 0, 0, 0x8000000Fu}},
      {1, {0x000000, 0x00FFFF, 0xC00000, 0xFFFF80, 0x008080, 0x000000, 0x000000}},
      {2, {0x6060FF, 0xFF0000, 0xFF0000, 0x6060FF, 0xFF8080, 0xDD2020, 0x6060FF}},
      {3, {0xC0FFC0, 0x008000, 0x008000, 0x00FF00, 0xC0C0C0, 0x006000, 0xC0FFC0}},
      {4, {0xFF80FF, 0x800080, 0x800080, 0xFF80FF, 0x808080, 0x800080, 0xFF80FF}},
      {5, {0xFF9090, 0x800000, 0x800000, 0xFF9090, 0x404040, 0x800000, 0xFF9090}},
  };
  // The reader's colours must not leak into a fixed style.
  const CustomStyleColours custom{0x123456, 0x654321, 0xABCDEF, 0x0F0F0F};
  for (const Row& row : rows) {
    // `k` picks the element and its column together, so kElements and Row::colours must keep the
    // same order and length.
    for (std::size_t k = 0; k < std::size(kElements); ++k) {
      EXPECT_EQ(StyleColour(row.style, kElements[k], custom), row.colours[k])
          << "style " << row.style << " element " << kElements[k];
    }
  }
}

TEST(StyleColours, ElementsAndStylesOutsideTheTableAreZero) {
  const CustomStyleColours custom{0x123456, 0x654321, 0xABCDEF, 0x0F0F0F};
  // Zero alone does not tell a missing element from black: style 1 holds a true 0x000000 for its
  // menu background.
  for (int style : {0, 2, 6}) {
    for (int index : {-1, 0, 5, 8, 15, 39, 42}) {
      EXPECT_EQ(StyleColour(style, index, custom), 0u) << "style " << style << " element " << index;
    }
  }
  for (int style : {-1, 7, 99}) {
    for (int index : kElements) EXPECT_EQ(StyleColour(style, index, custom), 0u) << style;
  }
  // Valid styles run from 0 to 6, both ends included; -1 and 7 are the nearest values outside.
  EXPECT_TRUE(IsInterfaceStyle(0));
  EXPECT_TRUE(IsInterfaceStyle(6));
  EXPECT_FALSE(IsInterfaceStyle(-1));
  EXPECT_FALSE(IsInterfaceStyle(7));
}

TEST(StyleColours, CustomStyleTakesTheReadersLines) {
  // The order is menu, control, text, page background. The one text colour serves plain and
  // selected text alike.
  const CustomStyleColours custom{0x102030, 0x405060, 0xF0E0D0, 0x00C0FF};
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleMenuBack, custom), 0x102030u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleText, custom), 0xF0E0D0u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleSelectedText, custom), 0xF0E0D0u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleControlBack, custom), 0x405060u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStylePageBack, custom), 0x00C0FFu);
  // A dark menu colour gives a lighter highlight, 50 up in each channel.
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleSelectedBack, custom), 0x425262u);
  // A light menu colour goes 50 down instead: 0xF0 - 0x32 = 0xBE, and likewise 0xE0 gives 0xAE and
  // 0xD0 gives 0x9E.
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleSelectedBack, CustomStyleColours{0xF0E0D0, 0, 0, 0}), 0xBEAE9Eu);
}

TEST(StyleColours, CustomStyleTranslatesSystemColoursButNotThePageBackground) {
  // Fixed answers replace the system's while `system` lives, so the expected values do not depend
  // on the desktop's palette.
  ScopedSystemColours system([](int index) -> std::optional<std::uint32_t> {
    switch (index) {
      case 4: return 0x111111u;
      case 5: return 0x222222u;
      case 8: return 0x333333u;
      case 15: return 0x444444u;
      default: return std::nullopt;
    }
  });
  // The low part of a reference is the index looked up: 0x8000000F asks for 15 and gives 0x444444.
  // Index 5 has an answer too, so a page background translated by mistake would come out as
  // 0x222222.
  const CustomStyleColours custom{0x80000004u, 0x8000000Fu, 0x80000008u, 0x80000005u};
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleMenuBack, custom), 0x111111u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleText, custom), 0x333333u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleSelectedText, custom), 0x333333u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleControlBack, custom), 0x444444u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStylePageBack, custom), 0x80000005u);
  // The derived colours start from the translated ones (dark: 50 and 80 up).
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleSelectedBack, custom), 0x434343u);
  EXPECT_EQ(StyleColour(kCustomStyle, kStyleDisabledText, custom), 0x838383u);
}

TEST(StyleColours, CustomDisabledTextIsAlwaysAGrey) {
  EXPECT_EQ(CustomDisabledTextColour(0x000000), 0x505050u);
  EXPECT_EQ(CustomDisabledTextColour(0xFFFFFF), 0xAFAFAFu);
  // Strong and uneven colours must still give three equal channels. The top byte must stay zero,
  // since 0x80 there would make the grey a system colour reference.
  for (std::uint32_t text : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0x123456u, 0xFEDCBAu, 0x7F7F7Fu}) {
    const std::uint32_t grey = CustomDisabledTextColour(text);
    EXPECT_EQ(grey & 0xFFu, (grey >> 8) & 0xFFu) << std::hex << text;
    EXPECT_EQ(grey & 0xFFu, (grey >> 16) & 0xFFu) << std::hex << text;
    EXPECT_EQ(grey >> 24, 0u) << std::hex << text;
  }
}

TEST(StyleColours, ColourLinesReadAsSignedDecimal) {
  ConfigLineArray lines;
  // 16711680 is 0xFF0000. A negative number wraps into 32 bits: 4294967296 - 2147483633 =
  // 2147483663, which is 0x8000000F. Text that is no number reads as 0.
  lines[CfgCustomMenuColour] = "16711680";
  lines[CfgCustomControlColour] = "-2147483633";  // the button face reference
  lines[CfgCustomTextColour] = "not a colour";
  lines[CfgBackColour] = "255";
  const CustomStyleColours custom = CustomStyleColoursOf(lines);
  EXPECT_EQ(custom.menu, 0xFF0000u);
  EXPECT_EQ(custom.control, 0x8000000Fu);
  EXPECT_EQ(custom.text, 0u);
  EXPECT_EQ(custom.page_back, 0xFFu);
}

}  // namespace
}  // namespace folivant
