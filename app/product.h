#pragma once
// The product's name as the program shows it in titles and messages.
namespace folivant {
inline constexpr const char kProductName[] = "Folivant";
}  // namespace folivant
