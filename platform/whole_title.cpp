#include "platform/whole_title.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace folivant::platform {

int WholeTitleWidth(const QString& title) {
  // The platform's title-bar font, which Qt hands out under this name, in
  // bold: window managers draw titles bold (openbox's themes, xfwm4's,
  // Metacity's), and a bold title is up to a tenth wider.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  // The window's icon and up to three buttons, each about a line high with
  // gaps around them, take a side of the title bar; many window managers
  // (openbox among them) centre the title between equal margins, so the
  // larger side counts twice.
  return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

namespace {

// Widens its window as it is shown: a dialog whose layout sets its minimum
// size from its contents (QInputDialog's) drops a minimum width given
// before.
class TitleRoom final : public QObject {
 public:
  TitleRoom(QWidget& window, int width) : QObject(&window), width_(width) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->width() < width_) window->resize(width_, window->height());
    }
    return false;
  }

 private:
  int width_;
};

}  // namespace

void KeepTitleWhole(QWidget& window) {
  int width = WholeTitleWidth(window.windowTitle());
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) width = std::min(width, screen->availableGeometry().width());
  if (window.minimumWidth() < width) window.setMinimumWidth(width);
  new TitleRoom(window, width);
}

}  // namespace folivant::platform
