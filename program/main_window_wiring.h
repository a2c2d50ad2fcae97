#pragma once
// The program's answers to what the main window asks of other modules while
// it loads and unloads (mainwindow/main_window_services.h): the hook on the
// window and its page views with the hand-off receiver, the published
// hand-off value, and the reading position and rating of the container being
// left (run through the viewer's hooks).
//
// The hook's handlers act on the main window through its controls and menu
// items, found by name. What belongs to the page imaging and the reading
// controls (the mouse actions of the page views) reads as idle until those
// modules are in place; the busy flags come from the viewer's hooks and
// the scroll unit from the window.
#include <QPointer>
#include <functional>
#include <memory>

#include "app/document_opening.h"
#include "app/main_window_hook.h"
#include "mainwindow/main_window_services.h"

namespace folivant {

class frmMain;

// What the window's services reach of the viewer, which lives above app/.
struct ViewerHooks {
  // Stops the pre-extraction child when the window unloads (empty: there is
  // none).
  std::function<void()> stop_background_extraction;
  // True while a page change is under way (empty: never).
  std::function<bool()> page_change_busy;
  // True while the page layout runs (empty: never).
  std::function<bool()> layout_busy;
  // Stores the reading position of the container being left, and updates
  // its reading state (empty: nothing is remembered).
  std::function<void()> save_remembered_page;
  std::function<void()> update_automatic_rating;
  // The extra mouse buttons on the page views: a press (button 5 or 6, x
  // and y in the view's own scale) and a double click (empty: nothing).
  std::function<void(HookedView view, int button, double x, double y)> page_mouse_down;
  std::function<void(HookedView view)> page_double_click;
  // The document on view has just opened (empty: nothing is kept of it).
  std::function<void()> document_opened;
};

class ProgramMainWindowServices final : public MainWindowServices {
 public:
  // `documents` opens the paths handed over by other launches; not owned.
  explicit ProgramMainWindowServices(DocumentOpening& documents,
                                     WindowHandle handle = ThisProcessWindowHandle(),
                                     ViewerHooks viewer = {});
  ~ProgramMainWindowServices() override;

  void HookWindows(frmMain& window) override;
  void UnhookWindows(frmMain& window) override;
  void PublishHandoff(frmMain& window) override;
  void WithdrawHandoffIfOurs(frmMain& window) override;
  void DocumentOpened() override;
  void SaveRememberedPage() override;
  int GetRememberedPage(const std::string& path) override;
  void UpdateAutomaticRating() override;
  void StopBackgroundExtraction() override;

  // The hook while the window is hooked; null before and after.
  MainWindowHook* Hook() const { return hook_.get(); }

 private:
  class Views;
  class Wheel;
  class Opener;

  DocumentOpening& documents_;
  WindowHandle handle_;
  ViewerHooks viewer_;
  QPointer<frmMain> window_;
  std::unique_ptr<Views> views_;
  std::unique_ptr<Wheel> wheel_;
  std::unique_ptr<Opener> opener_;
  std::unique_ptr<MainWindowHook> hook_;
};

}  // namespace folivant
