// Colours of the interface theme: the light/dark test with its rounding,
// the highlight colour of toggle buttons, the toolbar colour for a control
// bar and the lightened media colour, with the worked values and the
// boundaries where a wrong comparison or rounding shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "app/colour_functions.h"
#include "settings/interface_theme.h"

namespace folivant {
namespace {

constexpr std::uint32_t Grey(std::uint32_t v) { return v | (v << 8) | (v << 16); }

TEST(InterfaceTheme, LightOrDark) {
  struct Case {
    std::uint32_t colour;
    int lightness;
    bool light;
  };
  const Case cases[] = {
      {Grey(80), 80, false},    // the boundary: 80 is dark
      {Grey(81), 81, true},
      {0x00FF00, 180, true},    // pure green
      {0x0000FF, 57, false},    // pure red (low byte) weighs 0.222
      {0xFF0000, 18, false},    // pure blue weighs 0.071
      {0xF20CF7, 80, false},    // exactly 80.5: the half goes to the even 80
      {0xF30DF8, 82, true},     // exactly 81.5 goes to 82
      {0xF10BF6, 80, false},    // exactly 79.5 goes to 80
      {Grey(0), 0, false},
      {Grey(255), 255, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourLightness(c.colour), c.lightness) << std::hex << c.colour;
    EXPECT_EQ(EsColorClaro(c.colour), c.light) << std::hex << c.colour;
  }
}

TEST(InterfaceTheme, SystemColoursAreTranslatedFirst) {
  ScopedSystemColours colours([](int index) -> std::optional<std::uint32_t> {
    if (index == 15) return Grey(240);  // button face
    if (index == 8) return Grey(10);    // window text
    return std::nullopt;
  });
  EXPECT_EQ(TranslateColor(0x8000000Fu), Grey(240));
  EXPECT_TRUE(EsColorClaro(0x8000000Fu));
  EXPECT_FALSE(EsColorClaro(0x80000008u));
  EXPECT_EQ(GetColorActivado(0x8000000Fu), 0x8080FFu) << "cyan lies 270 away from grey 240";
  EXPECT_EQ(GetColorActivado(ToolbarButtonColour(0x8000000Fu)), 0xFFFF00u);
  EXPECT_EQ(ToolbarButtonColour(0x8000000Fu), Grey(215));

  // A reference that cannot be translated is used as it stands: its low
  // byte 0x19 is red 25, so it is dark, and blue lies exactly 280 away.
  EXPECT_EQ(TranslateColor(0x80000019u), 0x80000019u);
  EXPECT_FALSE(EsColorClaro(0x80000019u));
  EXPECT_EQ(GetColorActivado(0x80000019u), 0xFF0000u);
}

TEST(InterfaceTheme, HighlightColourOfToggleButtons) {
  struct Case {
    std::uint32_t normal;
    std::uint32_t on;
  };
  const Case cases[] = {
      {Grey(255), 0x8080FF},  // cyan only 255 away from white: light red
      {Grey(230), 0xFFFF00},  // exactly 280 away: cyan stays
      {Grey(231), 0x8080FF},  // 278 away
      {Grey(0), 0x0000FF},    // blue only 255 away from black: red
      {Grey(25), 0xFF0000},   // exactly 280 away: blue stays
      {Grey(24), 0x0000FF},
      {0x0000FF, 0xFF0000},   // red is dark and far from blue
      {0xE0E000, 0x8080FF},   // a light cyan-like colour: too close to cyan
  };
  for (const Case& c : cases) EXPECT_EQ(GetColorActivado(c.normal), c.on) << std::hex << c.normal;
}

TEST(InterfaceTheme, ToolbarColourFollowsTheBar) {
  struct Case {
    std::uint32_t bar;
    std::uint32_t buttons;
  };
  const Case cases[] = {
      {Grey(255), Grey(230)},  // white bar
      {Grey(0), Grey(25)},     // black bar
      {Grey(240), Grey(215)},  // a common button face
      {Grey(81), Grey(56)},    // just light: darker
      {Grey(80), Grey(105)},   // just dark: lighter
      {0x00FF00, 0x00E600},    // light: channels of 25 or less go to 0
      {0x1AFF19, 0x01E600},    // 26 -> 1, 25 -> 0
      {0x0000FF, 0x1919FF},    // dark: channels of 230 or more go to 255
      {0x0000E5, 0x1919FE},    // 229 -> 254
  };
  for (const Case& c : cases) EXPECT_EQ(ToolbarButtonColour(c.bar), c.buttons) << std::hex << c.bar;
}

TEST(InterfaceTheme, MediaColourIsLightenedUntilLight) {
  EXPECT_EQ(MediaButtonColour(Grey(25)), Grey(85)) << "six steps of 10";
  EXPECT_EQ(MediaButtonColour(Grey(230)), Grey(230)) << "already light: unchanged";
  EXPECT_EQ(MediaButtonColour(Grey(81)), Grey(81));
  EXPECT_EQ(MediaButtonColour(Grey(80)), Grey(90)) << "one step from the boundary";
  // Red 255 is no help to the lightness: green and blue climb until the
  // sum passes 80 (green 40, blue 40: 56.6 + 28.3 + 2.8 = 87.7).
  EXPECT_EQ(MediaButtonColour(0x0000FF), 0x2828FFu);
  // Channels of 175 and more jump to 255 on a step.
  EXPECT_EQ(MediaButtonColour(0xB00000), 0xFF4646u);
  for (std::uint32_t v = 0; v <= 255; v += 5) EXPECT_TRUE(EsColorClaro(MediaButtonColour(v << 16))) << v;
}

}  // namespace
}  // namespace folivant
