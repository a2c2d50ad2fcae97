#pragma once
// Building a form's controls: each carries its design name as its object
// name, so tests and other windows find it, and sits where the design puts
// it, in twips of the screen.
#include <QColor>
#include <QPalette>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "platform/twips.h"

namespace folivant {

// Pixels of `twips` across (`horizontal`) or down the screen.
inline int FormPixels(int twips, bool horizontal) {
  return platform::PixelsFromTwips(twips, platform::ScreenTwipsPerPixel(nullptr, horizontal));
}

// A new control of type W inside `parent`, named `name`.
template <typename W>
W* MakeControl(QWidget* parent, const char* name) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// Places a control by its design geometry in twips.
inline void PlaceControl(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(FormPixels(left, true), FormPixels(top, false), FormPixels(width, true),
                       FormPixels(height, false));
}

// A new named control placed by its design geometry.
template <typename W>
W* MakeControl(QWidget* parent, const char* name, int left, int top, int width, int height) {
  W* widget = MakeControl<W>(parent, name);
  PlaceControl(widget, left, top, width, height);
  return widget;
}

// A window of the design's fixed size in twips.
inline void SetFixedTwipsSize(QWidget* window, int width, int height) {
  window->setFixedSize(FormPixels(width, true), FormPixels(height, false));
}

// Paints a toolbar button's face in `colour` (the "pressed" colour of a
// switched-on feature, or the bar's own colour again).
inline void SetButtonFaceColour(QToolButton* button, const QColor& colour) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, colour);
  button->setPalette(palette);
}

}  // namespace folivant
