#pragma once
// Colour arithmetic on 32-bit values.
//
// Interface colour: 0x00BBGGRR (byte 0 red, byte 1 green, byte 2 blue). A
// value with the top bit set names a system colour by its low byte (the
// classic indexes 0..30: 5 window background, 8 window text, 13 highlight,
// 15 button face, ...).
// Pixel colour: 0x00RRGGBB, as the filter library returns it.
// Every division and weighted sum rounds to the nearest whole number, halves
// to the even one.
#include <cstdint>
#include <functional>
#include <optional>

namespace folivant {

// The plain colour for `colour`: a system colour reference becomes the
// colour in use for it; any other value, and an index the table does not
// hold, comes back unchanged.
std::uint32_t TranslateOleColour(std::uint32_t colour);

// Bytes 0 and 2 exchanged, byte 3 cleared: a pixel colour becomes an
// interface colour and the reverse.
std::uint32_t SwapRedBlue(std::uint32_t colour);

// The per-byte rounded mean of bytes 0-2 of the two colours, with bytes 0
// and 2 exchanged: two pixel colours give their mean as an interface colour.
std::uint32_t MixColours(std::uint32_t a, std::uint32_t b);

// A darker shade of a light colour or a lighter shade of a dark one (by
// `amount` in each of the three bytes, kept within 0..255), or with `grey`
// the grey of that shade's brightness. The brightness weighs byte 2 by
// 0.222, byte 1 by 0.707 and byte 0 by 0.071; 125 and above counts as light.
std::uint32_t ContrastColour(std::uint32_t colour, std::int32_t amount, bool grey);

// The colour (0x00BBGGRR) the desktop uses for a system colour index, or
// nullopt for an index the table does not hold. Taken from the Qt
// application palette when a GUI application runs, else fixed defaults.
std::optional<std::uint32_t> SystemColour(int index);

// Tests: replaces the system colour lookup for the scope.
class ScopedSystemColours {
 public:
  using Lookup = std::function<std::optional<std::uint32_t>(int index)>;
  explicit ScopedSystemColours(Lookup lookup);
  ~ScopedSystemColours();
  ScopedSystemColours(const ScopedSystemColours&) = delete;
  ScopedSystemColours& operator=(const ScopedSystemColours&) = delete;

 private:
  Lookup previous_;
};

}  // namespace folivant
