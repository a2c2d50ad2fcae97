#pragma once
// Building the library's windows: each control carries its design name as
// its object name and sits where the design puts it, in twips.
#include <QString>
#include <QWidget>

#include "platform/twips.h"

namespace folivant {

template <typename W>
W* MakeLibraryControl(QWidget* parent, const char* name) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

inline void PlaceInTwips(QWidget* control, int left, int top, int width, int height) {
  const double x = platform::ScreenTwipsPerPixel(nullptr, true);
  const double y = platform::ScreenTwipsPerPixel(nullptr, false);
  control->setGeometry(platform::PixelsFromTwips(left, x), platform::PixelsFromTwips(top, y),
                       platform::PixelsFromTwips(width, x), platform::PixelsFromTwips(height, y));
}

inline void SetFixedTwipsSize(QWidget* window, int width, int height) {
  window->setFixedSize(platform::PixelsFromTwips(width, platform::ScreenTwipsPerPixel(nullptr, true)),
                       platform::PixelsFromTwips(height, platform::ScreenTwipsPerPixel(nullptr, false)));
}

}  // namespace folivant
