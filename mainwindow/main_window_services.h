#pragma once
// What the main window asks of other parts of the program while it starts
// and closes: the single-instance hand-off, the window hooks, the reading
// state of the open container, the pre-extraction child and the end of the
// process. Each of those has its own module; this interface lets the window
// call them without depending on them, and lets tests record the calls.
//
// The default implementation does nothing but end the event loop; the
// start-up procedure installs the real one.
#include <QCoreApplication>
#include <string>

namespace folivant {

class frmMain;

class MainWindowServices {
 public:
  virtual ~MainWindowServices() = default;

  // Installs the event filters that stand for the window procedure hooks:
  // the main window's own, then those of the four page pictures
  // (pctImageVisible, ImageVisible, ImageLupa, pctLupa), which turn the
  // extra mouse buttons into buttons 5 (forward) and 6 (back).
  virtual void HookWindows(frmMain& window) {}
  // Removes them again.
  virtual void UnhookWindows(frmMain& window) {}

  // Publishes this window as the one that receives paths from a second
  // start of the program.
  virtual void PublishHandoff(frmMain& window) {}
  // Withdraws the published value, but only when it names this window.
  virtual void WithdrawHandoffIfOurs(frmMain& window) {}

  // The document on view has just opened: what its reading position is kept
  // by is read now, off the interface thread, so that leaving it asks its
  // mount nothing.
  virtual void DocumentOpened() {}
  // Stores the reading position of the open container.
  virtual void SaveRememberedPage() {}
  // The page at which the container `path` was left, 1 when none is
  // remembered.
  virtual int GetRememberedPage(const std::string& path) { return 1; }
  // Updates the open container's automatic rating; at the last page this
  // may ask the reader for a rating.
  virtual void UpdateAutomaticRating() {}
  // Tells a running pre-extraction child to stop, or removes the cache
  // folder of a finished one.
  virtual void StopBackgroundExtraction() {}

  // Ends the program once the main window has unloaded.
  virtual void EndProgram() { QCoreApplication::exit(0); }
};

}  // namespace folivant
