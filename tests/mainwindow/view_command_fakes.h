// A recording stand-in for the main window of the view commands: menu marks,
// enabled and visible states by item name, and the viewer calls in order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/viewing_state.h"
#include "mainwindow/view_command_window.h"

namespace folivant::testing {

class FakeViewCommandWindow final : public ViewCommandWindow {
 public:
  bool ItemChecked(std::string_view item) const override { return Get(checked, item, false); }
  bool ItemEnabled(std::string_view item) const override { return Get(enabled, item, true); }
  void SetItemChecked(std::string_view item, bool on) override { checked[std::string(item)] = on; }
  void SetItemVisible(std::string_view item, bool on) override {
    visible[std::string(item)] = on;
    if (!on) Log("hide " + std::string(item));
  }
  void SetButtonActive(std::string_view button, bool on) override { active[std::string(button)] = on; }
  void UpdateDoublePageDependants() override {
    for (const char* item : {"menuDoublePageChangePairs", "MenuMangaDoublePage", "menudoublepagseparation",
                             "menuDoublePageH", "menuDoublePageV", "mnuDoublePageNativas"}) {
      enabled[item] = ItemChecked("menuDoublePage");
    }
  }
  void RunItem(std::string_view item) override { Log("run " + std::string(item)); }
  void ParkFocus() override { Log("focus"); }
  void AcknowledgeTryMe(int hint) override { Log("tried " + std::to_string(hint)); }
  void DetectDoublePages(bool force, int budget_ms, int start_page) override {
    Log(std::string("detect ") + (force ? "forced " : "") + std::to_string(budget_ms) + " " +
        std::to_string(start_page));
  }
  void ForgetSpreadScan() override { Log("forget spreads"); }
  void ShowPage(int page) override { Log("show " + std::to_string(page)); }
  void Redraw() override { Log("redraw"); }
  void ResetPageCache() override { Log("reset cache"); }
  void ReloadPage(int page) override { Log("reload " + std::to_string(page)); }
  bool ComicContainerOpen() const override { return comic_open; }
  void UpdateMenuReduceMargin() override { Log("captions"); }
  std::uint32_t BackColour() const override { return back_colour; }
  void SetBackColours(std::uint32_t colour) override {
    if (failing_colour == colour) throw std::runtime_error("the colour cannot be set");
    back_colour = colour;
    Log("colour " + std::to_string(colour));
  }
  std::optional<std::uint32_t> PickColour(std::uint32_t initial) override {
    Log("pick " + std::to_string(initial));
    return picked;
  }
  void RefreshPages() override { Log("refresh"); }
  void ApplyAutoBackColour() override {
    back_colour = page_border_colour;
    Log("auto colour");
  }
  void ShowFilterDialog() override { Log("filter dialog"); }
  void ShowTransitionDialog() override { Log("transition dialog"); }

  // A click on a checkable item as Qt gives it: the mark flips first.
  void Flip(const std::string& item) { checked[item] = !ItemChecked(item); }

  std::map<std::string, bool> checked, enabled, visible, active;
  std::vector<std::string> calls;
  bool comic_open = false;
  std::uint32_t back_colour = 0;
  std::uint32_t page_border_colour = 0x123456;
  std::optional<std::uint32_t> picked;
  // SetBackColours of this colour throws.
  std::optional<std::uint32_t> failing_colour;

 private:
  static bool Get(const std::map<std::string, bool>& map, std::string_view item, bool otherwise) {
    const auto found = map.find(std::string(item));
    return found == map.end() ? otherwise : found->second;
  }
  void Log(std::string call) { calls.push_back(std::move(call)); }
};

// The shared state a command reaches, owned by the test.
struct ViewCommandState {
  int document_kind = kDocumentNone;
  int current_page = 1;
  int second_page = -1;
  ConfigGlobals globals;
  ConfigStore store;
  ViewerGlobals viewer;

  ViewingState View() {
    ViewingState state;
    state.DocumentKind = &document_kind;
    state.CurrentPage = &current_page;
    state.SecondPage = &second_page;
    state.globals = &globals;
    state.store = &store;
    state.viewer = &viewer;
    return state;
  }
};

}  // namespace folivant::testing
