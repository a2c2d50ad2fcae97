/*
 * Keeps one process-wide list of windows and calls a method by name on each when the language
 * changes. The list holds QPointers, which turn null when their object is destroyed; such entries
 * are swept out when the list is next registered to, unregistered from or read.
 */
#include "text/loaded_windows.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <algorithm>

namespace folivant {
namespace {

// Built on first use, so a registration during static initialisation finds it ready.
std::vector<QPointer<QObject>>& Windows() {
  static std::vector<QPointer<QObject>> windows;
  return windows;
}

void DropDestroyed() {
  auto& windows = Windows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [](const QPointer<QObject>& w) { return w.isNull(); }),
                windows.end());
}

}  // namespace

void RegisterLoadedWindow(QObject* window) {
  if (window == nullptr) return;
  DropDestroyed();
  auto& windows = Windows();
  // A second entry would make the window re-text twice in a pass.
  const bool known = std::any_of(windows.begin(), windows.end(),
                                 [window](const QPointer<QObject>& w) { return w.data() == window; });
  if (!known) windows.emplace_back(window);
}

void UnregisterLoadedWindow(QObject* window) {
  auto& windows = Windows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const QPointer<QObject>& w) {
                                 return w.isNull() || w.data() == window;
                               }),
                windows.end());
}

std::vector<QPointer<QObject>> LoadedWindows() {
  DropDestroyed();
  return Windows();
}

int UploadlanguageToLoadedWindows() {
  // A copy, because a called method may register or unregister windows and so change the list
  // during the loop.
  const std::vector<QPointer<QObject>> snapshot = LoadedWindows();
  int called = 0;
  for (const QPointer<QObject>& window : snapshot) {
    // An earlier window's method may have closed and deleted this one.
    if (window.isNull()) continue;
    const QMetaObject* meta = window->metaObject();
    const int index = meta->indexOfMethod("Uploadlanguage()");
    if (index < 0) continue;  // a window without the method is passed over
    const QMetaMethod method = meta->method(index);
    try {
      // A direct call finishes before invoke returns, so an exception arrives here.
      if (method.invoke(window.data(), Qt::DirectConnection)) ++called;
    } catch (...) {
      // One window's failure must not keep the others in the old language.
    }
  }
  return called;
}

}  // namespace folivant
