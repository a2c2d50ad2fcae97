#pragma once
// The product's name as the program shows it in titles and messages.
namespace folivant {
inline constexpr const char kProductName[] = "Folivant";
// The main window's caption while no document is open.
inline constexpr const char kProductTitle[] = "Folivant 2.31";
}  // namespace folivant
