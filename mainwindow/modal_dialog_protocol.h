#pragma once
// The steps every command of the main window runs around a modal window or
// file dialog it shows. While the dialog is up the window publishes no
// hand-off handle of its own (a second launch then runs as an instance of
// its own), takes no dropped files on itself, its page or its page list,
// shows the arrow over the page and keeps the pointer-hiding timer off.
//
// Begin() withdraws this window's published handle (another window's stays)
// and remembers what End() puts back. End() gives the focus back, runs the
// command's follow-up (which may open a document), publishes the handle
// again under the command's rule, turns dropping back on and puts the page's
// pointer back. The light form only shows the arrow and stops the timer
// before and gives the focus back after. A running slide show can be
// paused around the whole protocol.
#include <QPointer>
#include <functional>
#include <string_view>

#include "app/instance_handoff.h"
#include "containers/opening_window.h"

namespace folivant {

class frmMain;

// When End() publishes the hand-off handle again, loose pictures being
// shown and no handle published: always (Loose), or only when this run
// withdrew it (Strict).
enum class RepublishRule { Loose, Strict };

// What one run keeps between its halves.
struct ModalDialogRun {
  MousePointer pointer = MousePointer::Default;
  // False when Begin() left the page's pointer alone.
  bool pointer_kept = false;
  bool withdrawn = false;
};

struct ModalDialogHooks {
  // DocumentKind now (1 = loose pictures).
  std::function<int()> document_kind;
  // ImageVisible's pointer.
  std::function<MousePointer()> page_pointer;
  std::function<void(MousePointer)> set_page_pointer;
  // The slide show: running (TimerAutoShow enabled), and the show command
  // that stops a running show and starts a stopped one.
  std::function<bool()> show_running;
  std::function<void()> menuAutoShow_Click;
};

class ModalDialogProtocol {
 public:
  ModalDialogProtocol(frmMain& window, WindowHandle handle, ModalDialogHooks hooks);

  // Without `keep_pointer` the page's pointer and its hiding timer are left
  // as they are (the PDF open dialog's form).
  ModalDialogRun BeginModalDialog(bool keep_pointer = true);
  // `follow_up` (the command's work on the dialog's result) runs after the
  // focus step, so the republish step sees the kind of a document it opened.
  void EndModalDialog(const ModalDialogRun& run, RepublishRule rule, const std::function<void()>& follow_up = {});
  // The two last steps of EndModalDialog, for commands that give the focus
  // back or publish the hand-off handle by rules of their own: Republish
  // publishes under `rule`; Restore turns dropping back on and puts the
  // page's pointer back.
  void Republish(const ModalDialogRun& run, RepublishRule rule);
  void Restore(const ModalDialogRun& run);

  // Runs the command table's step `dialog` inside the full protocol;
  // `follow_up` runs after the focus step and before the republish step.
  // With `pause_show` a running slide show stops before and starts again
  // after. False when the window went away while the dialog was up.
  bool RunFull(std::string_view dialog, RepublishRule rule, bool pause_show,
               const std::function<void()>& follow_up = {});
  // Runs `dialog` inside the light form; `before` runs after the arrow is
  // set.
  bool RunLight(std::string_view dialog, const std::function<void()>& before = {});

  WindowHandle Handle() const { return handle_; }

 private:
  void StopPointerTimer();
  void GiveFocus();

  QPointer<frmMain> window_;
  WindowHandle handle_;
  ModalDialogHooks hooks_;
};

}  // namespace folivant
