#pragma once
// Interface colours as the configuration lines and the resource window keep
// them, 0x00BBGGRR (byte 0 red, byte 2 blue), to and from Qt's colours.
#include <QColor>
#include <cstdint>

namespace folivant {

inline QColor ColourFromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

inline std::uint32_t BgrFromColour(const QColor& colour) {
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

}  // namespace folivant
