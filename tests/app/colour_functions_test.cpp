#include "app/colour_functions.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace folivant {
namespace {

// Colours written as their bytes 2, 1, 0.
constexpr std::uint32_t Bytes(std::uint32_t b2, std::uint32_t b1, std::uint32_t b0) {
  return (b2 << 16) | (b1 << 8) | b0;
}

TEST(ColourFunctions, SwapRedBlue) {
  EXPECT_EQ(SwapRedBlue(Bytes(18, 52, 86)), Bytes(86, 52, 18));
  EXPECT_EQ(SwapRedBlue(0xFF000000u | Bytes(18, 52, 86)), Bytes(86, 52, 18));  // byte 3 dropped
  EXPECT_EQ(SwapRedBlue(SwapRedBlue(Bytes(1, 2, 3))), Bytes(1, 2, 3));
}

TEST(ColourFunctions, MixColoursRoundsHalvesToEvenAndSwaps) {
  const struct {
    std::uint32_t a, b, mixed;
  } cases[] = {
      {Bytes(0, 0, 1), Bytes(0, 0, 2), Bytes(2, 0, 0)},  // 1.5 -> 2
      {Bytes(0, 0, 2), Bytes(0, 0, 3), Bytes(2, 0, 0)},  // 2.5 -> 2
      {Bytes(0, 3, 0), Bytes(0, 4, 0), Bytes(0, 4, 0)},  // 3.5 -> 4
      {Bytes(255, 255, 255), Bytes(255, 255, 255), Bytes(255, 255, 255)},
      {Bytes(255, 0, 0), Bytes(0, 0, 0), Bytes(0, 0, 128)},  // 127.5 -> 128
      {Bytes(253, 0, 0), Bytes(0, 0, 0), Bytes(0, 0, 126)},  // 126.5 -> 126
      {0xFF000000u, 0xFF000000u, 0},                          // byte 3 takes no part
  };
  for (const auto& c : cases) EXPECT_EQ(MixColours(c.a, c.b), c.mixed) << std::hex << c.a << " " << c.b;
}

TEST(ColourFunctions, ContrastColourWorkedExamples) {
  const struct {
    std::uint32_t colour;
    std::int32_t amount;
    bool grey;
    std::uint32_t result;
  } cases[] = {
      {Bytes(255, 255, 255), 50, false, Bytes(205, 205, 205)},
      {Bytes(0, 0, 0), 50, false, Bytes(50, 50, 50)},
      {Bytes(255, 0, 0), 10, false, Bytes(255, 10, 10)},  // L = 57: the blue weight is 0.222
      {Bytes(0, 0, 255), 10, false, Bytes(10, 10, 255)},  // L = 18
      {Bytes(255, 255, 255), 50, true, Bytes(205, 205, 205)},
      {Bytes(0, 0, 0), 80, true, Bytes(80, 80, 80)},
      {Bytes(0, 180, 0), 30, false, Bytes(0, 150, 0)},    // L = 127.26: light, darkened with a floor of 0
      {Bytes(0, 176, 0), 30, false, Bytes(30, 206, 30)},  // L = 124.43: dark
      {Bytes(10, 10, 10), 300, false, Bytes(255, 255, 255)},
      {Bytes(240, 240, 240), 300, false, Bytes(0, 0, 0)},
      // Grey of the shade: (30, 206, 30) has L = 0.222*30 + 0.707*206 + 0.071*30 = 154.4
      {Bytes(0, 176, 0), 30, true, Bytes(154, 154, 154)},
      // Amounts that would push a byte past its neighbours stay in the byte.
      {Bytes(200, 200, 200), -1000, false, Bytes(255, 255, 255)},
      {Bytes(100, 100, 100), -1000, false, Bytes(0, 0, 0)},
      {Bytes(10, 10, 10), INT32_MIN, false, Bytes(0, 0, 0)},
      {Bytes(10, 10, 10), INT32_MAX, true, Bytes(255, 255, 255)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContrastColour(c.colour, c.amount, c.grey), c.result)
        << std::hex << c.colour << std::dec << " " << c.amount << " " << c.grey;
  }
}

// The brightness is summed in exact thousandths, so a sum that lands exactly
// on a half rounds to the even neighbour: 0.222 x 17 + 0.707 x 157 + 0.071 x
// 137 = 124.5 gives 124, which is dark (rounding halves up would make it 125,
// light).
TEST(ColourFunctions, ContrastColourBrightnessHalvesGoToEven) {
  EXPECT_EQ(ContrastColour(Bytes(17, 157, 137), 1, false), Bytes(18, 158, 138));
  // The shade (18, 158, 138) has brightness 125.5, whose grey is 126.
  EXPECT_EQ(ContrastColour(Bytes(17, 157, 137), 1, true), Bytes(126, 126, 126));
}

TEST(ColourFunctions, TranslateOleColourUsesTheSystemColourTable) {
  ScopedSystemColours fake([](int index) -> std::optional<std::uint32_t> {
    if (index == 5) return Bytes(0, 0, 200);
    if (index == 15) return Bytes(10, 20, 30);
    return std::nullopt;
  });
  EXPECT_EQ(TranslateOleColour(0x80000005u), Bytes(0, 0, 200));
  EXPECT_EQ(TranslateOleColour(0x8000000Fu), Bytes(10, 20, 30));
  EXPECT_EQ(TranslateOleColour(0x80000063u), 0x80000063u);  // no such system colour
  EXPECT_EQ(TranslateOleColour(Bytes(1, 2, 3)), Bytes(1, 2, 3));
  EXPECT_EQ(TranslateOleColour(0x7FFFFFFFu), 0x7FFFFFFFu);
  // A system colour is contrasted as the colour it currently is.
  EXPECT_EQ(ContrastColour(0x8000000Fu, 5, false), Bytes(15, 25, 35));
  EXPECT_EQ(ContrastColour(0x80000005u, 50, false), Bytes(50, 50, 250));
}

TEST(ColourFunctions, DefaultSystemColoursWithoutAGuiApplication) {
  // Plain test programs run a core application only: the fixed defaults.
  for (int index = 0; index <= 30; ++index) {
    const std::uint32_t translated = TranslateOleColour(0x80000000u | static_cast<std::uint32_t>(index));
    if (index == 25) {
      EXPECT_EQ(translated, 0x80000019u);  // never assigned
    } else {
      EXPECT_EQ(translated & 0xFF000000u, 0u) << index;
    }
  }
  EXPECT_EQ(TranslateOleColour(0x80000005u), Bytes(255, 255, 255));  // window background
  EXPECT_EQ(TranslateOleColour(0x80000008u), Bytes(0, 0, 0));        // window text
  EXPECT_EQ(TranslateOleColour(0x8000001Fu), 0x8000001Fu);
  EXPECT_EQ(TranslateOleColour(0x800000FFu), 0x800000FFu);
}

}  // namespace
}  // namespace folivant
