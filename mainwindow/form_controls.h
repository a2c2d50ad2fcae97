#pragma once
// Building a form's controls: each carries its design name as its object
// name, so tests and other windows find it, and sits where the design puts
// it, in twips.
#include <QColor>
#include <QPalette>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "mainwindow/window_geometry.h"

namespace folivant {

// A new control of type W inside `parent`, named `name`.
template <typename W>
W* MakeControl(QWidget* parent, const char* name) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// Places a control by its design geometry in twips.
inline void PlaceControl(QWidget* control, int left, int top, int width, int height) {
  const double x = TwipsPerPixelX();
  const double y = TwipsPerPixelY();
  control->setGeometry(PixelsFromTwips(left, x), PixelsFromTwips(top, y), PixelsFromTwips(width, x),
                       PixelsFromTwips(height, y));
}

// Paints a toolbar button's face in `colour` (the "pressed" colour of a
// switched-on feature, or the bar's own colour again).
inline void SetButtonFaceColour(QToolButton* button, const QColor& colour) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, colour);
  button->setPalette(palette);
}

}  // namespace folivant
