/*
 * Routes what the main window's hook catches, and the window's own requests, to the viewer's
 * callbacks, the window's controls or the document opening. HookWindows builds three handlers and
 * gives them to one MainWindowHook, whose calls come back through them. The handlers keep
 * references to the owner's viewer_ and documents_ rather than copies, so they must not outlive
 * it. An empty callback has to be tested before it is called, because calling an empty
 * std::function throws.
 */
#include "program/main_window_wiring.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <utility>

#include "app/run_flags.h"
#include "mainwindow/frm_main.h"
#include "viewer/page_view.h"

namespace folivant {

// The extra buttons go to the page views' mouse actions of the viewer.
class ProgramMainWindowServices::Views final : public PageViewHandlers {
 public:
  explicit Views(const ViewerHooks& viewer) : viewer_(viewer) {}
  // The unnamed fourth argument is dropped, as page_mouse_down takes just the view, the button and
  // the position.
  void MouseDown(HookedView view, int button, int, double x, double y) override {
    if (viewer_.page_mouse_down) viewer_.page_mouse_down(view, button, x, y);
  }
  void DblClick(HookedView view) override {
    if (viewer_.page_double_click) viewer_.page_double_click(view);
  }

 private:
  const ViewerHooks& viewer_;
};

// The wheel drives the main window's scroll bar and menu commands.
class ProgramMainWindowServices::Wheel final : public WheelTarget {
 public:
  Wheel(frmMain& window, const ViewerHooks& viewer) : window_(&window), viewer_(viewer) {}

  // The hook is asked afresh on each call and nothing is cached; an empty one stops the && early
  // and reads as not busy.
  bool PageChangeBusy() const override { return viewer_.page_change_busy && viewer_.page_change_busy(); }
  bool LayoutBusy() const override { return viewer_.layout_busy && viewer_.layout_busy(); }
  double VerticalScrollUnit() const override {
    return window_ ? window_->ScrollUnit(Qt::Vertical) : 0.0;
  }
  // The braces fill the result by position, so value, minimum, maximum and single step must keep
  // this order. Without a window or a bar the caller gets a default VerticalScrollBar.
  VerticalScrollBar VScroll1() const override {
    if (!window_ || !window_->VScroll1) return {};
    const QScrollBar& bar = *window_->VScroll1;
    return {bar.value(), bar.minimum(), bar.maximum(), bar.singleStep()};
  }
  // QScrollBar clamps the value to its own range, so the bar may end on another value than the one
  // passed.
  void SetVScroll1Value(int value) override {
    if (window_ && window_->VScroll1) window_->VScroll1->setValue(value);
  }
  void SetSavedVerticalScrollRatio(double) override {}
  // A menu item that is not found counts as disabled.
  bool IsCommandEnabled(WheelCommand command) const override {
    const QAction* item = Item(command);
    return item != nullptr && item->isEnabled();
  }
  void RunCommand(WheelCommand command) override {
    if (QAction* item = Item(command)) item->trigger();
  }

 private:
  // Looks the action up by name at each call, so no action pointer is held that could go stale. A
  // null result makes RunCommand do nothing.
  QAction* Item(WheelCommand command) const {
    if (!window_) return nullptr;
    switch (command) {
      case WheelCommand::MenuAumentar:
        return window_->Item("MenuAumentar");
      case WheelCommand::MenuReducir:
        return window_->Item("MenuReducir");
      case WheelCommand::MenuSiguiente:
        return window_->Item("MenuSiguiente");
      case WheelCommand::MenuAnterior:
        return window_->Item("MenuAnterior");
    }
    return nullptr;
  }

  // Becomes null when the window is destroyed. This handler can live longer than the window, so
  // each use tests it first.
  QPointer<frmMain> window_;
  const ViewerHooks& viewer_;
};

// Paths handed over by other launches go to the program's document calls.
class ProgramMainWindowServices::Opener final : public HandoffOpener {
 public:
  Opener(DocumentOpening& documents, frmMain& window) : documents_(documents), window_(&window) {}

  void SetDocumentFromOtherInstance(bool value) override { DocumentFromOtherInstance = value; }
  int GetRememberedPage(const std::string& path) override { return documents_.GetRememberedPage(path); }
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    int page, bool append) override {
    documents_.OpenDocument(path, from_this_window, bring_to_front, image_mode, page, append);
  }
  // Takes no page: finding it is left to documents_, unlike OpenDocument, which passes on the page
  // it is given.
  void OpenDocumentAtRememberedPage(const std::string& path, bool from_this_window, bool bring_to_front,
                                    int image_mode, bool append) override {
    documents_.OpenDocumentAtRememberedPage(path, from_this_window, bring_to_front, image_mode, append);
  }
  bool QueuedPicturesTimerEnabled() const override {
    return window_ && window_->timerVerImagEncoladas && window_->timerVerImagEncoladas->isActive();
  }

 private:
  DocumentOpening& documents_;
  QPointer<frmMain> window_;
};

ProgramMainWindowServices::ProgramMainWindowServices(DocumentOpening& documents, WindowHandle handle,
                                                     ViewerHooks viewer)
    : documents_(documents), handle_(handle), viewer_(std::move(viewer)) {}

// Defaulted here because unique_ptr needs the complete Views, Wheel and Opener to delete them.
// Members go in reverse order of declaration: the hook first, then the handlers it was given, then
// viewer_.
ProgramMainWindowServices::~ProgramMainWindowServices() = default;

// Takes effect once: a repeated call would otherwise replace handlers that the existing hook was
// given.
void ProgramMainWindowServices::HookWindows(frmMain& window) {
  if (hook_) return;
  window_ = &window;
  views_ = std::make_unique<Views>(viewer_);
  wheel_ = std::make_unique<Wheel>(window, viewer_);
  opener_ = std::make_unique<Opener>(documents_, window);
  hook_ = std::make_unique<MainWindowHook>(*views_, *wheel_, *opener_, handle_);
  hook_->HookMainWindow(&window);
  // Each box is paired with the HookedView that Views later receives and passes to the viewer; a
  // swapped pair would credit a press to the wrong view.
  hook_->HookPictureBox(window.pctImageVisible, HookedView::pctImageVisible);
  hook_->HookPictureBox(window.ImageVisible, HookedView::ImageVisible);
  hook_->HookPictureBox(window.ImageLupa, HookedView::ImageLupa);
  hook_->HookPictureBox(window.pctLupa, HookedView::pctLupa);
}

void ProgramMainWindowServices::UnhookWindows(frmMain&) {
  // The hook object stays until this object goes: its handlers may still be
  // on the stack of the event being handled.
  if (hook_) hook_->UnhookMainWindow();
}

void ProgramMainWindowServices::PublishHandoff(frmMain&) { SaveActiveWindowHandle(handle_); }

// Passes the same handle_ that PublishHandoff saved.
void ProgramMainWindowServices::WithdrawHandoffIfOurs(frmMain&) {
  WithdrawActiveWindowHandleIfOwn(handle_);
}

void ProgramMainWindowServices::DocumentOpened() {
  if (viewer_.document_opened) viewer_.document_opened();
}

void ProgramMainWindowServices::SaveRememberedPage() {
  if (viewer_.save_remembered_page) viewer_.save_remembered_page();
}

// Reads through documents_, as Opener does for handed-over paths, whereas SaveRememberedPage goes
// through the viewer's hook.
int ProgramMainWindowServices::GetRememberedPage(const std::string& path) {
  return documents_.GetRememberedPage(path);
}

void ProgramMainWindowServices::UpdateAutomaticRating() {
  if (viewer_.update_automatic_rating) viewer_.update_automatic_rating();
}

void ProgramMainWindowServices::StopBackgroundExtraction() {
  if (viewer_.stop_background_extraction) viewer_.stop_background_extraction();
}

}  // namespace folivant
