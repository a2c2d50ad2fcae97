#include "mainwindow/page_preparation_commands.h"

#include <string>

namespace folivant {
namespace {

constexpr int kColourImprovementHint = 2;
constexpr int kTransitionHint = 3;

}  // namespace

void PagePreparationCommands::RefreshShownPages() {
  if (!DocumentOpen()) return;
  window_.ResetPageCache();
  window_.ReloadPage(*state_.CurrentPage);
}

void PagePreparationCommands::mnuNormColor_Click() {
  window_.AcknowledgeTryMe(kColourImprovementHint);
  const bool on = window_.ItemChecked("mnuNormColor");
  ConfigStore& store = *state_.store;
  store.ChangeLine(CfgColourImprovement, on ? "1" : "0");
  window_.SetButtonActive("cmdFilter", on);
  // Choosing the improvement while something other than a comic is open
  // means it should not be kept to comics.
  if (store.Line(CfgImproveOnlyComics) == "1" && DocumentOpen() && !window_.ComicContainerOpen()) {
    store.ChangeLine(CfgImproveOnlyComics, "0");
  }
  RefreshShownPages();
}

void PagePreparationCommands::mnuConfNorm_Click() { window_.ShowFilterDialog(); }

void PagePreparationCommands::mnuTrans_Click() {
  window_.AcknowledgeTryMe(kTransitionHint);
  window_.ShowTransitionDialog();
}

void PagePreparationCommands::ToggleMargins(const char* variant) {
  const bool all = std::string(variant) == "1";
  const char* item = all ? "mnuReduceMargin" : "mnuReduceMarginOnlyCb";
  window_.SetItemChecked(all ? "mnuReduceMarginOnlyCb" : "mnuReduceMargin", false);
  const bool on = window_.ItemChecked(item);
  state_.store->ChangeLine(CfgReduceMargins, on ? variant : "0");
  state_.store->ChangeLine(CfgReduceMarginsVariant, variant);
  RefreshShownPages();
  window_.UpdateMenuReduceMargin();
}

void PagePreparationCommands::mnuReduceMargin_Click() { ToggleMargins("1"); }
void PagePreparationCommands::mnuReduceMarginOnlyCb_Click() { ToggleMargins("2"); }

void PagePreparationCommands::mnuUseEXIF_Click() {
  state_.store->ChangeLine(CfgUseExifOrientation, window_.ItemChecked("mnuUseEXIF") ? "1" : "0");
  RefreshShownPages();
}

void PagePreparationCommands::cmdFilter_Click() {
  window_.SetItemChecked("mnuNormColor", !window_.ItemChecked("mnuNormColor"));
  mnuNormColor_Click();
  window_.ParkFocus();
}

void PagePreparationCommands::cmdTrans_Click() {
  mnuTrans_Click();
  window_.ParkFocus();
}

}  // namespace folivant
