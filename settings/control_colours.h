#pragma once
// Back and fore colours of controls as the interface code reads and writes
// them: 32-bit values 0x00BBGGRR, or system colour references with the top
// bit set (0x8000000F, the button face).
//
// The value given is kept as it was given (in the dynamic properties
// "BackColor" and "ForeColor"), so a caller that compares colours compares
// what was stored, as toggle buttons do to tell "on" from "off". What the
// control shows is the translated colour, put into its palette (Button for
// buttons, Window otherwise, for the back colour). A control whose palette
// was changed directly afterwards reads as the colour it shows.
#include <QColor>
#include <cstdint>

class QWidget;

namespace folivant {

inline constexpr char kBackColorProperty[] = "BackColor";
inline constexpr char kForeColorProperty[] = "ForeColor";

// The colour shown for an interface colour (system references translated).
QColor ToQColor(std::uint32_t colour);
// The interface colour 0x00BBGGRR of a shown colour.
std::uint32_t FromQColor(const QColor& colour);

// The back colour last given to the control while it still shows it;
// otherwise the colour its palette shows (button face for buttons, window
// background otherwise).
std::uint32_t GetBackColor(const QWidget& control);
// Stores the colour and paints the control's background with it.
void SetBackColor(QWidget& control, std::uint32_t colour);

// The text colour last given to the control; without one, its palette's.
std::uint32_t GetForeColor(const QWidget& control);
void SetForeColor(QWidget& control, std::uint32_t colour);

}  // namespace folivant
