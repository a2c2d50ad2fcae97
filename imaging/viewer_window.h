#pragma once
// What viewing a document asks of the main window: its menu items and
// buttons by name, the pointer, the caption, the side page list, the scroll
// bars, full screen, the focus holder, the hints, the slide show, the
// control bar, the pause that lets events run, and the drawing of the pages.
//
// The main window implements it; tests record the calls. Every method runs
// on the interface thread. Items and buttons are named as the main window
// names them (menuDoublePage, cmdAnt, ...). Several methods let the message
// loop run (PauseWithEvents, ShowPages, ShowMessage, menu commands), and
// the window may close meanwhile: the viewer asks Closed() after each of
// them and then stops touching the window.
#include <QImage>

#include <string>
#include <string_view>

#include "containers/opening_window.h"
#include "imaging/page_copy.h"
#include "imaging/transition_choice.h"

namespace folivant {

// A scroll bar's position and range (minimum 0).
struct ScrollPosition {
  int value = 0;
  int max = 0;
};

class ViewerWindow {
 public:
  virtual ~ViewerWindow() = default;

  // The window has closed (or is gone): nothing more is asked of it.
  virtual bool Closed() const = 0;

  // ---- Menu items and toolbar buttons -------------------------------------
  virtual bool ItemChecked(std::string_view item) const = 0;
  virtual void SetItemChecked(std::string_view item, bool checked) = 0;
  virtual void SetItemEnabled(std::string_view item, bool enabled) = 0;
  virtual void SetButtonEnabled(std::string_view button, bool enabled) = 0;
  // The active look (the activated colour of cmdSig's back colour) or the
  // normal one (cmdSig's back colour).
  virtual void SetButtonActive(std::string_view button, bool active) = 0;

  // ---- Pointer and caption --------------------------------------------------
  virtual MousePointer Pointer() const = 0;
  virtual void SetPointer(MousePointer pointer) = 0;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The caption text of pages first and second (-1: one page) of the page
  // list (frmMain.GetFileNameCaption).
  virtual std::string GetFileNameCaption(int first, int second) const = 0;
  // Puts `caption` up for pages first and second; `loading` asks for the
  // form shown while pages load (frmMain.SetFrmMainCaption).
  virtual void SetFrmMainCaption(const std::string& caption, bool loading, int first, int second) = 0;

  // ---- Side page list (List_FP) ---------------------------------------------
  // Refills it from the page list (frmMain.FP_CargarListBox).
  virtual void FP_CargarListBox() = 0;
  // Takes the rows of pages page .. page + how_many - 1 out of it, leaving
  // every other row in place with its text; FP_ActualizarListBox then
  // renumbers what follows.
  virtual void RemoveSidePageRows(int page, int how_many) = 0;
  // Rewrites the rows whose text differs from the page list's
  // (frmMain.FP_ActualizarListBox); rows are neither added nor removed.
  virtual void FP_ActualizarListBox() = 0;
  // Selects exactly the rows of pages first and second (-1: none) and
  // refreshes the list.
  virtual void SelectSidePages(int first, int second) = 0;
  // pct_FPVisible, and frmMain.FP_Mostrar which shows the panel.
  virtual bool SidePanelVisible() const = 0;
  virtual void FP_Mostrar() = 0;

  // ---- Scroll bars VScroll1 and HScroll1 -----------------------------------
  virtual ScrollPosition VScroll() const = 0;
  virtual ScrollPosition HScroll() const = 0;
  virtual void SetScrollBarsEnabled(bool enabled) = 0;

  // ---- Full screen, focus ---------------------------------------------------------
  // m_bFullScreen, and menuFullScreen_Click which switches it.
  virtual bool FullScreen() const = 0;
  virtual void menuFullScreen_Click() = 0;
  // The page-number box of full screen: SetFullScreenNumeroImagen(0), the
  // box sized to its label, the label at 0, 0, the box refreshed.
  virtual void UpdateFullScreenPageNumber() = 0;
  // cmdHaveFocus takes the focus when it is enabled.
  virtual void FocusHolderTakesFocus() = 0;

  // ---- Hints, slide show, messages ----------------------------------------------
  // frmMain.TryMe: 1 double page, 2 colour improvement, 3 page transitions.
  virtual void TryMe(int hint) = 0;
  virtual void menuAutoShow_Click() = 0;
  // frmResources.TimerAutoShow: when enabled, it is disabled and enabled
  // again so that its interval counts from now.
  virtual void RestartSlideShowTimer() = 0;
  // An exclamation box, the window's always-on-top suspended meanwhile.
  virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
  // GetString of the catalogue.
  virtual std::string Text(std::string_view key) const = 0;
  virtual void FlashMainWindow() = 0;
  // Lets events run for `seconds`.
  virtual void PauseWithEvents(double seconds) = 0;

  // ---- Pages --------------------------------------------------------------------------
  // Draws the pages of cache slots slot1 and slot2 (-1: one page) and sets
  // CurrentPage, SecondPage and their rotation states from those slots
  // (ShowPages); `restore_scroll` puts the scroll bars at the saved ratios,
  // forward/backward choose the transition's direction; `transition`, when
  // given, is played in place of the one the configuration names.
  virtual void ShowPages(int slot1, int slot2, bool restore_scroll, bool forward, bool backward,
                         const TransitionOverride& transition) = 0;
  // The pictures the next turn forward will likely show (either may be
  // null), already in the page cache: the window may get ready to draw
  // them. Nothing visible changes.
  virtual void PagesComingNext(const QImage& first, const QImage& second) {
    static_cast<void>(first);
    static_cast<void>(second);
  }
  // The shrunk copy to make of a page prepared now that the next turn is to
  // show as its first (element 0) or second (1) page; none by default.
  virtual PageCopyPlan PlanNextPageCopy(int element) {
    static_cast<void>(element);
    return {};
  }
  // A copy made by that plan of `page`, which has just entered the cache.
  virtual void AdoptPageCopy(const QImage& page, const PageCopyPlan& plan, const QImage& copy) {
    static_cast<void>(page);
    static_cast<void>(plan);
    static_cast<void>(copy);
  }

  // ---- Starting a document ----------------------------------------------------------
  virtual void UpdateMenuReduceMargin() = 0;
  // MenuUnaImagen's caption by the kind of document shown.
  virtual void CaptionOpenImageItem() = 0;
  virtual void UpdateToolbarSaveButton(bool force, bool resize) = 0;
  // The first document of the run: the 17 control-bar buttons take the
  // size of the toolbar icon, then LayoutToolbar, Form_Resize, and the
  // control bar becomes visible.
  virtual void SizeControlBar() = 0;
  // Slides the control bar back in (frmMain.MeterfrmControles).
  virtual void MeterfrmControles() = 0;
  // The print dialog forgets the previous document's choices.
  virtual void ResetPrintSettings() = 0;
  // Clears the page layout's busy flag (LayoutBusy), so that a layout the
  // previous document left unfinished does not refuse the new one's.
  virtual void ResetLayoutBusy() = 0;
};

}  // namespace folivant
