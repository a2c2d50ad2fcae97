/*
 * Brackets a dialog between two halves: BeginModalDialog notes in a ModalDialogRun what it
 * changed, and EndModalDialog reads that record to put it back. RunFull places a command-table
 * step between them, while RunLight uses neither half. A dialog or follow-up may let the window be
 * destroyed, so RunFull and EndModalDialog test window_ again afterwards.
 */
#include "mainwindow/modal_dialog_protocol.h"

#include <QTimer>

#include "app/document_state.h"
#include "mainwindow/command_table.h"
#include "mainwindow/frm_main.h"
#include "settings/resources_window.h"

namespace folivant {

ModalDialogProtocol::ModalDialogProtocol(frmMain& window, WindowHandle handle, ModalDialogHooks hooks)
    : window_(&window), handle_(handle), hooks_(std::move(hooks)) {}

void ModalDialogProtocol::StopPointerTimer() {
  // Nothing starts it again here: the next page shown or pointer movement
  // over the page does.
  if (window_ && window_->Context().resources) window_->Context().resources->TimerCursorNull().stop();
}

void ModalDialogProtocol::GiveFocus() {
  if (window_) window_->activateWindow();
}

ModalDialogRun ModalDialogProtocol::BeginModalDialog(bool keep_pointer) {
  ModalDialogRun run;
  // Only this window's own publication is withdrawn; another window's
  // stays, so a second launch still finds that one.
  if (GetActiveWindowHandle() == handle_) {
    WithdrawActiveWindowHandle();
    run.withdrawn = true;
  }
  if (window_) window_->SetDropping(false);
  // Returning here leaves pointer_kept false, which tells Restore not to touch the pointer.
  if (!keep_pointer) return run;
  run.pointer_kept = true;
  // Read before the arrow is set; otherwise the arrow itself would be remembered and put back.
  if (hooks_.page_pointer) run.pointer = hooks_.page_pointer();
  if (hooks_.set_page_pointer) hooks_.set_page_pointer(MousePointer::Arrow);
  StopPointerTimer();
  return run;
}

void ModalDialogProtocol::EndModalDialog(const ModalDialogRun& run, RepublishRule rule,
                                         const std::function<void()>& follow_up) {
  if (!window_) return;
  GiveFocus();
  if (follow_up) follow_up();
  if (!window_) return;
  Republish(run, rule);
  Restore(run);
}

void ModalDialogProtocol::Republish(const ModalDialogRun& run, RepublishRule rule) {
  const bool loose = hooks_.document_kind && hooks_.document_kind() == kDocumentImages;
  // A handle already published is never replaced. With none published, Loose publishes even if
  // this run withdrew nothing; Strict then does not.
  if (loose && GetActiveWindowHandle() == 0 && (rule == RepublishRule::Loose || run.withdrawn)) {
    SaveActiveWindowHandle(handle_);
  }
}

void ModalDialogProtocol::Restore(const ModalDialogRun& run) {
  if (!window_) return;
  window_->SetDropping(true);
  if (run.pointer_kept && hooks_.set_page_pointer) hooks_.set_page_pointer(run.pointer);
}

bool ModalDialogProtocol::RunFull(std::string_view dialog, RepublishRule rule, bool pause_show,
                                  const std::function<void()>& follow_up) {
  if (!window_) return false;
  // The show command is a toggle, so it is used only when a show is running; otherwise it would
  // start one.
  const bool paused = pause_show && hooks_.show_running && hooks_.show_running();
  if (paused && hooks_.menuAutoShow_Click) hooks_.menuAutoShow_Click();
  const ModalDialogRun run = BeginModalDialog();
  window_->Table().Run(dialog);
  // The dialog let events run: the window may be gone.
  if (!window_) return false;
  EndModalDialog(run, rule, follow_up);
  if (!window_) return false;
  // The same toggle starts the show again, after the pointer and dropping are restored.
  if (paused && hooks_.menuAutoShow_Click) hooks_.menuAutoShow_Click();
  return window_ != nullptr;
}

bool ModalDialogProtocol::RunLight(std::string_view dialog, const std::function<void()>& before) {
  if (!window_) return false;
  if (hooks_.set_page_pointer) hooks_.set_page_pointer(MousePointer::Arrow);
  StopPointerTimer();
  if (before) before();
  window_->Table().Run(dialog);
  if (!window_) return false;
  GiveFocus();
  return true;
}

}  // namespace folivant
