/*
 * Keeps two records of a control's colour: the number the caller gave, in a dynamic property, and
 * the translated colour, in the palette. The setters write both. The getters go through StoredOr,
 * which trusts the number only while its translation still matches the palette, so a system
 * reference comes back as the reference and not as plain RGB.
 */
#include "settings/control_colours.h"

#include <QAbstractButton>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include "app/colour_functions.h"

namespace folivant {

QColor ToQColor(std::uint32_t colour) {
  const std::uint32_t c = TranslateOleColour(colour);
  // Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
  return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu), static_cast<int>((c >> 16) & 0xFFu));
}

std::uint32_t FromQColor(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
         (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

namespace {

bool IsButton(const QWidget& control) { return qobject_cast<const QAbstractButton*>(&control) != nullptr; }

// The stored value while the control still shows it; the shown colour once
// the palette was changed some other way (code that paints a control through
// its palette directly, a new desktop palette under a system reference).
std::uint32_t StoredOr(const QWidget& control, const char* property, QColor shown) {
  const QVariant stored = control.property(property);
  // QColor equality also compares the colour model, hence toRgb on the palette's side.
  if (stored.isValid() && ToQColor(stored.toUInt()) == shown.toRgb()) return stored.toUInt();
  return FromQColor(shown);
}

}  // namespace

std::uint32_t GetBackColor(const QWidget& control) {
  const QPalette::ColorRole role = IsButton(control) ? QPalette::Button : QPalette::Window;
  return StoredOr(control, kBackColorProperty, control.palette().color(role));
}

void SetBackColor(QWidget& control, std::uint32_t colour) {
  // Stored before setPalette, which sends a change event at once; a handler that reads the colour
  // then gets the new number.
  control.setProperty(kBackColorProperty, QVariant::fromValue<uint>(colour));
  const QColor shown = ToQColor(colour);
  QPalette palette = control.palette();
  // Base is the background of text boxes; Window and Button are the roles GetBackColor reads.
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
    palette.setColor(role, shown);
  control.setPalette(palette);
  // Qt leaves a plain child widget's background unpainted unless this is on.
  control.setAutoFillBackground(true);
}

std::uint32_t GetForeColor(const QWidget& control) {
  // Must stay among the roles SetForeColor writes, or the stored number would no longer match.
  const QPalette::ColorRole role = IsButton(control) ? QPalette::ButtonText : QPalette::WindowText;
  return StoredOr(control, kForeColorProperty, control.palette().color(role));
}

void SetForeColor(QWidget& control, std::uint32_t colour) {
  control.setProperty(kForeColorProperty, QVariant::fromValue<uint>(colour));
  const QColor shown = ToQColor(colour);
  QPalette palette = control.palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(role, shown);
  control.setPalette(palette);
}

}  // namespace folivant
