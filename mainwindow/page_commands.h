#pragma once
// The page-turning commands of the main window: next, previous, first and
// last page. They choose the target page and what happens at the two ends
// of the page list, and hand the page change itself to GoToPage.
//
// Ends of the list: a container without wrap-around (LoopPages) stops at
// both ends; at its last page "next" saves the reading position, updates
// the automatic rating and stops a running slide show instead. Loose
// pictures, PDF files and wrapping containers go round from the last page
// to page 1 and back.
//
// Plain logic over a small window interface, so the rules are tested
// without widgets.
#include "imaging/transition_choice.h"
#include "imaging/viewing_state.h"

namespace folivant {

class PageCommandWindow {
 public:
  virtual ~PageCommandWindow() = default;
  // The page list's entry count.
  virtual int PageCount() const = 0;
  // menuDoublePage and menuAutoShow are ticked.
  virtual bool DoublePageChecked() const = 0;
  virtual bool AutoShowChecked() const = 0;
  // Switches the slide show on or off (it flips menuAutoShow).
  virtual void menuAutoShow_Click() = 0;
  // The viewer's page change with the flags these commands use;
  // `transition`, when given, plays in place of the configured one.
  virtual void GoToPage(int page, bool give_focus, bool restore_scroll, bool animate,
                        const TransitionOverride& transition) = 0;
  virtual void SaveRememberedPage() = 0;
  // May show the rating dialog, which lets events run.
  virtual void UpdateAutomaticRating() = 0;
  // The focus holder cmdHaveFocus is enabled, and takes the focus.
  virtual bool FocusHolderEnabled() const = 0;
  virtual void FocusHolderTakesFocus() = 0;
  // The pointer is near the control bar; the main window has the focus.
  virtual bool PointerNearControlBar() const = 0;
  virtual bool MainWindowHasFocus() const = 0;
};

class PageCommands {
 public:
  // `state` reaches CurrentPage, SecondPage, DocumentKind, LoopPages and
  // PageChangeBusy.
  PageCommands(PageCommandWindow& window, ViewingState state) : window_(window), state_(state) {}

  // `transition`, when given, is the effect of this one turn in place of
  // the configured one.
  void MenuSiguiente_Click(const TransitionOverride& transition = {});
  void MenuAnterior_Click(const TransitionOverride& transition = {});
  void GoToFirstPage();
  // The last page of the list, with the focus given to the focus holder.
  void GoToLastPage();

 private:
  // Gives the focus holder the focus after a page turn when the reader is
  // at the window or near its control bar.
  void ParkFocus();
  bool StopsAtEnds() const;

  PageCommandWindow& window_;
  ViewingState state_;
};

}  // namespace folivant
