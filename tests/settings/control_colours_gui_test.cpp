// Back and fore colours of controls: the value given is read back as given
// (system references included) while the control shows it, and a control
// painted through its palette by other code reads as what it shows.
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>

#include "app/colour_functions.h"
#include "settings/control_colours.h"

namespace folivant {
namespace {

TEST(ControlColours, ReadBackAsGivenWhileShown) {
  ScopedSystemColours colours([](int index) -> std::optional<std::uint32_t> {
    if (index == 15) return 0xF0F0F0u;
    return std::nullopt;
  });
  QToolButton button;
  SetBackColor(button, 0x8000000Fu);
  EXPECT_EQ(GetBackColor(button), 0x8000000Fu) << "the reference, not its colour";
  EXPECT_EQ(button.palette().color(QPalette::Button), QColor(0xF0, 0xF0, 0xF0));

  SetBackColor(button, 0x0000FFu);
  EXPECT_EQ(button.palette().color(QPalette::Button), QColor(255, 0, 0)) << "red is the low byte";
  EXPECT_EQ(GetBackColor(button), 0x0000FFu);

  // Other code paints the button through its palette.
  QPalette palette = button.palette();
  palette.setColor(QPalette::Button, QColor(0, 0, 255));
  button.setPalette(palette);
  EXPECT_EQ(GetBackColor(button), 0xFF0000u);

  QLabel label;
  EXPECT_EQ(GetBackColor(label), FromQColor(label.palette().color(QPalette::Window))) << "nothing given yet";
  SetForeColor(label, 0xFFFFFFu);
  EXPECT_EQ(GetForeColor(label), 0xFFFFFFu);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 255, 255));
  palette = label.palette();
  palette.setColor(QPalette::WindowText, QColor(1, 2, 3));
  label.setPalette(palette);
  EXPECT_EQ(GetForeColor(label), 0x030201u);
}

}  // namespace
}  // namespace folivant
