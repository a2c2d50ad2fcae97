#include "mainwindow/page_commands.h"

namespace folivant {

bool PageCommands::StopsAtEnds() const {
  return *state_.DocumentKind == kDocumentContainer && !state_.globals->LoopPages;
}

void PageCommands::ParkFocus() {
  if (window_.FocusHolderEnabled() && (window_.PointerNearControlBar() || window_.MainWindowHasFocus())) {
    window_.FocusHolderTakesFocus();
  }
}

void PageCommands::MenuSiguiente_Click(const TransitionOverride& transition) {
  const int second = *state_.SecondPage;
  const int target = second != -1 && window_.DoublePageChecked() ? second + 1 : *state_.CurrentPage + 1;
  if (target <= window_.PageCount()) {
    window_.GoToPage(target, false, false, true, transition);
    ParkFocus();
    return;
  }
  if (!StopsAtEnds()) {
    window_.GoToPage(1, false, false, true, transition);
    ParkFocus();
    return;
  }
  // The end of the comic. While these steps run (the rating dialog may be
  // up) page changes and slide-show ticks keep away.
  bool& busy = state_.viewer->PageChangeBusy;
  if (busy) {
    ParkFocus();
    return;
  }
  busy = true;
  struct ClearBusy {
    bool& flag;
    ~ClearBusy() { flag = false; }
  } clear{busy};
  window_.SaveRememberedPage();
  window_.UpdateAutomaticRating();
  if (window_.AutoShowChecked()) window_.menuAutoShow_Click();
}

void PageCommands::MenuAnterior_Click(const TransitionOverride& transition) {
  const int target = *state_.CurrentPage - 1;
  if (target >= 1) {
    window_.GoToPage(target, false, true, true, transition);
  } else if (StopsAtEnds()) {
    return;
  } else {
    window_.GoToPage(window_.PageCount(), false, true, true, transition);
  }
  ParkFocus();
}

void PageCommands::GoToFirstPage() { window_.GoToPage(1, true, false, true, {}); }

void PageCommands::GoToLastPage() {
  if (*state_.DocumentKind == kDocumentNone) return;
  window_.GoToPage(window_.PageCount(), true, false, true, {});
}

}  // namespace folivant
