#include "platform/pointer_preload.h"

#include <QCursor>
#include <QWindow>

namespace folivant::platform {

void PreloadPointer(Qt::CursorShape shape) {
  // A window that is made but never shown: setting the pointer on it makes
  // the platform load the shape into its cache, where every later window
  // finds it.
  QWindow window;
  window.resize(1, 1);
  window.create();
  window.setCursor(QCursor(shape));
}

}  // namespace folivant::platform
