#include "mainwindow/double_page_commands.h"

namespace folivant {
namespace {

constexpr int kDetectionBudgetMs = 1200;
constexpr int kDoublePageHint = 1;

const char* Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

void DoublePageCommands::menuDoublePage_Click() {
  ConfigStore& store = *state_.store;
  window_.AcknowledgeTryMe(kDoublePageHint);
  // The next display starts at the top left.
  state_.viewer->SavedVerticalScrollRatio = 0;
  state_.viewer->SavedHorizontalScrollRatio = 0;
  const bool on = window_.ItemChecked("menuDoublePage");
  store.ChangeLine(CfgDoublePage, Flag(on));
  window_.SetButtonActive("cmdDoublePage", on);
  window_.UpdateDoublePageDependants();

  // The option items show their lines again, hidden while they change.
  for (const char* item : {"menuDoublePageH", "menuDoublePageV", "MenuMangaDoublePage"}) {
    window_.SetItemVisible(item, false);
  }
  const bool stacked = store.Line(CfgDoublePageVertical) == "1";
  window_.SetItemChecked("menuDoublePageH", !stacked);
  window_.SetItemChecked("menuDoublePageV", stacked);
  window_.SetItemChecked("MenuMangaDoublePage", store.Line(CfgMangaDoublePage) != "0");
  window_.SetItemChecked("mnuDoublePageNativas", store.Line(CfgNativeDoublePages) != "0");
  for (const char* item : {"menuDoublePageH", "menuDoublePageV", "MenuMangaDoublePage", "mnuDoublePageNativas"}) {
    window_.SetItemVisible(item, true);
  }

  if (on) window_.DetectDoublePages(false, kDetectionBudgetMs, *state_.CurrentPage);
  if (DocumentOpen()) window_.ShowPage(*state_.CurrentPage);
}

void DoublePageCommands::menuDoublePageChangePairs_Click() {
  if (!DocumentOpen() || !window_.ItemChecked("menuDoublePage")) return;
  ConfigStore& store = *state_.store;
  const bool first_alone = store.Line(CfgFirstPageAlone) == "0";
  store.ChangeLine(CfgFirstPageAlone, Flag(first_alone));
  // The page the new pairing is formed around: with page 1 no longer alone
  // the second page of the shown pair starts the next pair.
  const int second = *state_.SecondPage;
  window_.ShowPage(!first_alone && second != -1 ? second : *state_.CurrentPage);
}

void DoublePageCommands::Arrangement(bool stacked) {
  window_.SetItemChecked("menuDoublePageH", !stacked);
  window_.SetItemChecked("menuDoublePageV", stacked);
  state_.store->ChangeLine(CfgDoublePageVertical, Flag(stacked));
  if (!DocumentOpen()) return;
  // What counts as a spread depends on the arrangement.
  window_.ForgetSpreadScan();
  if (!window_.ItemChecked("menuDoublePage")) return;
  if (state_.store->Line(CfgNativeDoublePages) != "0") {
    window_.DetectDoublePages(true, kDetectionBudgetMs, *state_.CurrentPage);
    window_.ShowPage(*state_.CurrentPage);
  } else {
    window_.Redraw();
  }
}

void DoublePageCommands::menuDoublePageH_Click() { Arrangement(false); }
void DoublePageCommands::menuDoublePageV_Click() { Arrangement(true); }

void DoublePageCommands::menudoublepagseparation_Click() {
  state_.store->ChangeLine(CfgDoublePageSeparation, Flag(window_.ItemChecked("menudoublepagseparation")));
  // The gap is drawn in single-page view too.
  if (DocumentOpen()) window_.Redraw();
}

void DoublePageCommands::mnuDoublePageNativas_Click() {
  state_.store->ChangeLine(CfgNativeDoublePages, Flag(window_.ItemChecked("mnuDoublePageNativas")));
  if (DocumentOpen() && window_.ItemChecked("menuDoublePage")) {
    window_.DetectDoublePages(false, kDetectionBudgetMs, *state_.CurrentPage);
    window_.ShowPage(*state_.CurrentPage);
  }
}

void DoublePageCommands::MenuMangaDoublePage_Click() {
  state_.store->ChangeLine(CfgMangaDoublePage, Flag(window_.ItemChecked("MenuMangaDoublePage")));
  if (DocumentOpen() && window_.ItemChecked("menuDoublePage")) window_.Redraw();
}

void DoublePageCommands::cmdDoublePage_Click() {
  window_.SetItemChecked("menuDoublePage", !window_.ItemChecked("menuDoublePage"));
  menuDoublePage_Click();
  window_.ParkFocus();
}

void DoublePageCommands::cmdDoublePagePairs_Click() {
  if (!window_.ItemEnabled("menuDoublePageChangePairs")) return;
  menuDoublePageChangePairs_Click();
  window_.ParkFocus();
}

}  // namespace folivant
