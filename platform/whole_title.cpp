#include "platform/whole_title.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace folivant::platform {

int WholeTitleWidth(const QString& title) {
  // The platform's title-bar font, which Qt hands out under this name.
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  // The window's icon and up to three buttons, each about a line high, and
  // the gaps around them.
  return metrics.horizontalAdvance(title) + 6 * metrics.height();
}

void KeepTitleWhole(QWidget& window) {
  int width = WholeTitleWidth(window.windowTitle());
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) width = std::min(width, screen->availableGeometry().width());
  if (window.minimumWidth() < width) window.setMinimumWidth(width);
}

}  // namespace folivant::platform
