#pragma once
// Placing the controls of the extraction windows by their design geometry
// in twips, each named by its design name.
#include <QString>
#include <QWidget>

#include "platform/twips.h"

namespace folivant {

inline int ExtractFormPixels(int twips, bool horizontal) {
  return platform::PixelsFromTwips(twips, platform::ScreenTwipsPerPixel(nullptr, horizontal));
}

template <typename W>
W* MakeExtractControl(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(ExtractFormPixels(left, true), ExtractFormPixels(top, false), ExtractFormPixels(width, true),
                      ExtractFormPixels(height, false));
  return widget;
}

}  // namespace folivant
