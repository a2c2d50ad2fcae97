#pragma once
// The double-page commands of the main window: double page on or off, the
// pairing (page 1 alone or paired), the arrangement (side by side or
// stacked), the gap, the manga order (right page first) and the detection
// of pages that already are spreads. Each stores its option in its
// configuration line at once, keeps the items and buttons consistent and
// shows the current page again in the new way.
//
// Each handler runs after its item's trigger has flipped (or, in the
// arrangement group, set) the item's mark.
#include "imaging/viewing_state.h"
#include "mainwindow/view_command_window.h"

namespace folivant {

class DoublePageCommands {
 public:
  DoublePageCommands(ViewCommandWindow& window, ViewingState state) : window_(window), state_(state) {}

  void menuDoublePage_Click();
  void menuDoublePageChangePairs_Click();
  void menuDoublePageH_Click();
  void menuDoublePageV_Click();
  void menudoublepagseparation_Click();
  void mnuDoublePageNativas_Click();
  void MenuMangaDoublePage_Click();
  // The toolbar buttons: the command, then the focus parked.
  void cmdDoublePage_Click();
  // Nothing while the pairs item is disabled.
  void cmdDoublePagePairs_Click();

 private:
  bool DocumentOpen() const { return *state_.DocumentKind != kDocumentNone; }
  void Arrangement(bool stacked);

  ViewCommandWindow& window_;
  ViewingState state_;
};

}  // namespace folivant
