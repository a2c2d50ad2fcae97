#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include "app/colour_functions.h"

namespace folivant {
namespace {

// With a GUI application running, system colours follow its palette.
TEST(ColourFunctionsGui, SystemColoursComeFromTheApplicationPalette) {
  const QPalette saved = QGuiApplication::palette();
  QPalette palette = saved;
  palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
  palette.setColor(QPalette::Active, QPalette::Button, QColor(200, 210, 220));
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x12, 0x34, 0x56));
  QGuiApplication::setPalette(palette);

  EXPECT_EQ(TranslateOleColour(0x80000005u), 0x030201u);   // window: red in byte 0
  EXPECT_EQ(TranslateOleColour(0x8000000Fu), 0xDCD2C8u);   // button face
  EXPECT_EQ(TranslateOleColour(0x8000000Du), 0x563412u);   // highlight
  EXPECT_EQ(TranslateOleColour(0x80000019u), 0x80000019u); // unassigned index
  // Light button face (brightness 212): darkened.
  EXPECT_EQ(ContrastColour(0x8000000Fu, 50, false), 0xAAA096u);

  QGuiApplication::setPalette(saved);
}

}  // namespace
}  // namespace folivant
