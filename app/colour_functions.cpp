#include "app/colour_functions.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <array>

namespace folivant {
namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }

std::uint32_t Byte(std::uint32_t value, int k) { return (value >> (8 * k)) & 0xFFu; }

// Rounded n / d for n >= 0, d > 0, halves to the even neighbour.
std::uint32_t DivideRoundHalfEven(std::uint32_t n, std::uint32_t d) {
  std::uint32_t q = n / d;
  const std::uint32_t twice_rest = 2 * (n % d);
  if (twice_rest > d || (twice_rest == d && q % 2 != 0)) ++q;
  return q;
}

// Brightness 0.222 x byte 2 + 0.707 x byte 1 + 0.071 x byte 0, rounded; kept
// in whole thousandths so that exact halves are recognised as halves.
std::uint32_t Brightness(std::uint32_t b0, std::uint32_t b1, std::uint32_t b2) {
  return DivideRoundHalfEven(222 * b2 + 707 * b1 + 71 * b0, 1000);
}

struct SystemColourEntry {
  bool present;
  std::uint32_t fallback;  // used when no GUI application is running
  QPalette::ColorGroup group;
  int role;  // a QPalette::ColorRole, or -1 when the palette has no match
};

constexpr int kNoRole = -1;
constexpr auto A = QPalette::Active;

// The classic system colour indexes. Index 25 was never assigned.
const std::array<SystemColourEntry, 31> kSystemColours = {{
    {true, Rgb(200, 200, 200), A, QPalette::Button},            // 0 scroll bar
    {true, Rgb(0, 0, 0), A, kNoRole},                           // 1 desktop
    {true, Rgb(153, 180, 209), A, QPalette::Highlight},         // 2 active caption
    {true, Rgb(191, 205, 219), QPalette::Inactive, QPalette::Mid},  // 3 inactive caption
    {true, Rgb(240, 240, 240), A, QPalette::Window},            // 4 menu
    {true, Rgb(255, 255, 255), A, QPalette::Base},              // 5 window
    {true, Rgb(100, 100, 100), A, QPalette::Shadow},            // 6 window frame
    {true, Rgb(0, 0, 0), A, QPalette::WindowText},              // 7 menu text
    {true, Rgb(0, 0, 0), A, QPalette::Text},                    // 8 window text
    {true, Rgb(255, 255, 255), A, QPalette::HighlightedText},   // 9 caption text
    {true, Rgb(180, 180, 180), A, QPalette::Mid},               // 10 active border
    {true, Rgb(244, 247, 252), A, QPalette::Window},            // 11 inactive border
    {true, Rgb(171, 171, 171), A, QPalette::Dark},              // 12 application workspace
    {true, Rgb(0, 120, 215), A, QPalette::Highlight},           // 13 highlight
    {true, Rgb(255, 255, 255), A, QPalette::HighlightedText},   // 14 highlighted text
    {true, Rgb(240, 240, 240), A, QPalette::Button},            // 15 button face
    {true, Rgb(160, 160, 160), A, QPalette::Dark},              // 16 button shadow
    {true, Rgb(109, 109, 109), QPalette::Disabled, QPalette::Text},  // 17 grey text
    {true, Rgb(0, 0, 0), A, QPalette::ButtonText},              // 18 button text
    {true, Rgb(0, 0, 0), QPalette::Inactive, QPalette::WindowText},  // 19 inactive caption text
    {true, Rgb(255, 255, 255), A, QPalette::Light},             // 20 button highlight
    {true, Rgb(105, 105, 105), A, QPalette::Shadow},            // 21 dark 3D shadow
    {true, Rgb(227, 227, 227), A, QPalette::Midlight},          // 22 light 3D
    {true, Rgb(0, 0, 0), A, QPalette::ToolTipText},             // 23 tool tip text
    {true, Rgb(255, 255, 225), A, QPalette::ToolTipBase},       // 24 tool tip background
    {false, 0, A, kNoRole},                                     // 25 unassigned
    {true, Rgb(0, 102, 204), A, QPalette::Link},                // 26 hot-tracked item
    {true, Rgb(185, 209, 234), A, kNoRole},                     // 27 active caption gradient
    {true, Rgb(215, 228, 242), A, kNoRole},                     // 28 inactive caption gradient
    {true, Rgb(0, 120, 215), A, QPalette::Highlight},           // 29 menu highlight
    {true, Rgb(240, 240, 240), A, QPalette::Window},            // 30 menu bar
}};

std::optional<std::uint32_t> DesktopSystemColour(int index) {
  if (index < 0 || index >= static_cast<int>(kSystemColours.size())) return std::nullopt;
  const SystemColourEntry& e = kSystemColours[static_cast<std::size_t>(index)];
  if (!e.present) return std::nullopt;
  // The palette is only meaningful once a GUI application exists; plain
  // tools and tests get the fixed defaults.
  if (e.role != kNoRole && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QColor c = QGuiApplication::palette().color(e.group, static_cast<QPalette::ColorRole>(e.role));
    return Rgb(static_cast<std::uint32_t>(c.red()), static_cast<std::uint32_t>(c.green()),
               static_cast<std::uint32_t>(c.blue()));
  }
  return e.fallback;
}

ScopedSystemColours::Lookup& CurrentLookup() {
  static ScopedSystemColours::Lookup lookup;
  return lookup;
}

}  // namespace

std::optional<std::uint32_t> SystemColour(int index) {
  if (const auto& lookup = CurrentLookup()) return lookup(index);
  return DesktopSystemColour(index);
}

ScopedSystemColours::ScopedSystemColours(Lookup lookup) : previous_(CurrentLookup()) {
  CurrentLookup() = std::move(lookup);
}

ScopedSystemColours::~ScopedSystemColours() { CurrentLookup() = std::move(previous_); }

std::uint32_t TranslateOleColour(std::uint32_t colour) {
  if ((colour & 0x80000000u) == 0) return colour;
  return SystemColour(static_cast<int>(colour & 0xFFu)).value_or(colour);
}

std::uint32_t SwapRedBlue(std::uint32_t colour) {
  return (Byte(colour, 0) << 16) | (Byte(colour, 1) << 8) | Byte(colour, 2);
}

std::uint32_t MixColours(std::uint32_t a, std::uint32_t b) {
  std::uint32_t mean = 0;
  for (int k = 0; k < 3; ++k) mean |= DivideRoundHalfEven(Byte(a, k) + Byte(b, k), 2) << (8 * k);
  return SwapRedBlue(mean);
}

std::uint32_t ContrastColour(std::uint32_t colour, std::int32_t amount, bool grey) {
  const std::uint32_t c = TranslateOleColour(colour);
  std::uint32_t bytes[3] = {Byte(c, 0), Byte(c, 1), Byte(c, 2)};
  const bool light = Brightness(bytes[0], bytes[1], bytes[2]) >= 125;
  // 64-bit and clamped at both ends, so no amount (negative or huge) can
  // carry into a neighbouring byte.
  const std::int64_t step = light ? -static_cast<std::int64_t>(amount) : amount;
  for (std::uint32_t& byte : bytes) byte = static_cast<std::uint32_t>(std::clamp<std::int64_t>(byte + step, 0, 255));
  if (grey) return Brightness(bytes[0], bytes[1], bytes[2]) * 65793u;
  return bytes[2] * 65536u + bytes[1] * 256u + bytes[0];
}

}  // namespace folivant
