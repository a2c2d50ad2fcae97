#pragma once
// The commands that change how every page is prepared before it is drawn:
// colour improvement on or off and its settings dialog, margin reduction
// for all documents or only for comic containers, turning pages by their
// EXIF orientation, and the page-transition settings dialog. A change of
// the first three empties the page cache and shows the current page again,
// loaded anew under the new setting; the dialogs apply their own changes.
//
// Each toggle runs after its item's trigger has flipped its mark (the two
// margin items form a group in which at most one is checked).
#include "imaging/viewing_state.h"
#include "mainwindow/view_command_window.h"

namespace folivant {

class PagePreparationCommands {
 public:
  PagePreparationCommands(ViewCommandWindow& window, ViewingState state) : window_(window), state_(state) {}

  void mnuNormColor_Click();
  void mnuConfNorm_Click();
  void mnuTrans_Click();
  void mnuReduceMargin_Click();
  void mnuReduceMarginOnlyCb_Click();
  void mnuUseEXIF_Click();
  // The toolbar buttons' left clicks: the command, then the focus parked.
  void cmdFilter_Click();
  void cmdTrans_Click();

 private:
  bool DocumentOpen() const { return *state_.DocumentKind != kDocumentNone; }
  // Variant "1" (all documents) or "2" (only comic containers).
  void ToggleMargins(const char* variant);
  // With a document open: the cache emptied, the current page loaded again.
  void RefreshShownPages();

  ViewCommandWindow& window_;
  ViewingState state_;
};

}  // namespace folivant
