/*
 * Lets a test run a real page viewer without a user interface or an archive on disk. A test makes
 * a setup, adjusts its public members, and gets the viewer from it, which is built on the first
 * request. The viewer then calls the fake window and the scripted services, and these write what
 * they were told into members and logs for the test to read. Window and viewer work on the same
 * page list and cache, so what one changes the other sees.
 */
#pragma once
// A recording main window and a scripted document for the viewer tests:
// the window keeps menu, button, pointer, caption, selection and scroll
// state in plain members and logs the calls that matter; the document is a
// container whose pages the scripted back-end extracts as small pictures
// (spread pages twice as wide).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "containers/page_list_control.h"
#include "imaging/page_viewer.h"
#include "tests/imaging/page_load_fixtures.h"

namespace folivant::testing {

// Not every call is logged: setters such as those for the pointer, the selection and the buttons
// only overwrite a member, so a test sees their last value but not how often they ran. The cache,
// state and page list are held by reference and must outlive the window.
class FakeViewerWindow : public ViewerWindow {
 public:
  FakeViewerWindow(const PageCacheArray& cache, ViewingState& state, const PageListControl& pages)
      : cache_(cache), state_(state), pages_(pages) {}

  bool Closed() const override { return closed; }
  bool ItemChecked(std::string_view item) const override { return checked.count(std::string(item)) > 0; }
  void SetItemChecked(std::string_view item, bool on) override {
    if (on) {
      checked.insert(std::string(item));
    } else {
      checked.erase(std::string(item));
    }
  }
  void SetItemEnabled(std::string_view item, bool on) override { item_enabled[std::string(item)] = on; }
  void SetButtonEnabled(std::string_view button, bool on) override { button_enabled[std::string(button)] = on; }
  void SetButtonActive(std::string_view button, bool on) override { button_active[std::string(button)] = on; }

  MousePointer Pointer() const override { return pointer; }
  void SetPointer(MousePointer value) override { pointer = value; }
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& value) override { caption = value; }
  // "<entry of first>[+<entry of second>] <first>/<count>".
  std::string GetFileNameCaption(int first, int second) const override {
    // Page numbers count from 1 and list entries from 0. A second page of -1, or one past the end,
    // is left out: of ten pages, 3 and 4 give "page3.png+page4.png 3/10", while 10 and 11 give
    // "page10.png 10/10".
    std::string text = pages_.List(first - 1);
    if (second != -1 && second <= pages_.ListCount()) text += "+" + pages_.List(second - 1);
    return text + " " + std::to_string(first) + "/" + std::to_string(pages_.ListCount());
  }
  void SetFrmMainCaption(const std::string& value, bool loading, int, int) override {
    // Shares its member with SetCaption, so the later of the two calls wins; the loading flag
    // changes only here.
    caption = value;
    caption_loading = loading;
  }

  void FP_CargarListBox() override {
    side_list = pages_.Items();
    Log("FP_CargarListBox");
  }
  // The rows keep the entries they show; a refresh compares them with the
  // page list, as the real list compares its texts.
  void RemoveSidePageRows(int page, int how_many) override {
    // Both ends are cut to the rows there are: with 10 rows, page 9 and a count of 5, the erasure
    // starts at index 8 and takes 2 rows. A page past the end removes nothing. The page must be at
    // least 1, as nothing guards the lower end.
    const auto first = side_list.begin() + std::min<std::ptrdiff_t>(page - 1, std::ssize(side_list));
    side_list.erase(first, first + std::min<std::ptrdiff_t>(how_many, side_list.end() - first));
    // The log keeps the numbers asked for, not those left after the cut.
    Log("RemoveSidePageRows " + std::to_string(page) + " " + std::to_string(how_many));
  }
  void FP_ActualizarListBox() override {
    // Fails when pages left the list but their rows were not removed first, for example 10 rows
    // against 9 pages. The copy that follows brings the rows level again, so one slip does not
    // fail every later refresh.
    EXPECT_EQ(side_list.size(), static_cast<std::size_t>(pages_.ListCount())) << "a refresh adds and removes no rows";
    side_list = pages_.Items();
    Log("FP_ActualizarListBox");
  }
  void SelectSidePages(int first, int second) override { selected = {first, second}; }
  bool SidePanelVisible() const override { return side_panel_visible; }
  void FP_Mostrar() override {
    side_panel_visible = true;
    Log("FP_Mostrar");
  }

  ScrollPosition VScroll() const override { return vscroll; }
  ScrollPosition HScroll() const override { return hscroll; }
  void SetScrollBarsEnabled(bool on) override { scroll_bars_enabled = on; }

  bool FullScreen() const override { return full_screen; }
  void menuFullScreen_Click() override {
    full_screen = !full_screen;
    Log("menuFullScreen_Click");
  }
  void UpdateFullScreenPageNumber() override { Log("UpdateFullScreenPageNumber"); }
  void FocusHolderTakesFocus() override { Log("FocusHolderTakesFocus"); }

  void TryMe(int hint) override { Log("TryMe " + std::to_string(hint)); }
  void menuAutoShow_Click() override {
    SetItemChecked("menuAutoShow", !ItemChecked("menuAutoShow"));
    Log("menuAutoShow_Click");
  }
  void RestartSlideShowTimer() override { Log("RestartSlideShowTimer"); }
  void ShowMessage(const std::string& text, const std::string& title) override {
    Log("ShowMessage " + title + ": " + text);
  }
  // Gives the key back as the text, so a logged message can be matched by its key, whatever the
  // language.
  std::string Text(std::string_view key) const override { return std::string(key); }
  void FlashMainWindow() override { Log("FlashMainWindow"); }
  void PauseWithEvents(double seconds) override {
    Log("PauseWithEvents");
    // No time passes here. The hook stands in for whatever happens while the events run, and lets
    // a test change things in the middle of the viewer's work.
    if (on_pause) on_pause();
  }

  void ShowPages(int slot1, int slot2, bool restore, bool forward, bool backward,
                 const TransitionOverride& chosen) override {
    Log("ShowPages");
    shown.push_back({slot1, slot2});
    restore_scroll = restore;
    // Forward wins if both flags are set; 0 means neither was.
    direction = forward ? 1 : backward ? -1 : 0;
    transition = chosen;
    // Runs before the hook, so that the hook finds the shown slots already recorded.
    RecordShownSlots(cache_, slot1, slot2, state_);
    if (on_show_pages) on_show_pages();
  }
  // The copies planned for the pages the next turn shows, and those that
  // arrived with their pages.
  void PagesComingNext(const QImage& first, const QImage& second) override { coming_next = {first, second}; }
  PageCopyPlan PlanNextPageCopy(int element) override {
    planned_elements.push_back(element);
    // Element 0 gets the first plan and any other element the second; the element itself is kept
    // as given, so a test can check which was asked for.
    return copy_plans[element == 0 ? 0 : 1];
  }
  void AdoptPageCopy(const QImage& page, const PageCopyPlan& plan, const QImage& copy) override {
    adopted.push_back({page, plan, copy});
  }
  struct Adopted {
    QImage page;
    PageCopyPlan plan;
    QImage copy;
  };
  PageCopyPlan copy_plans[2];
  std::vector<int> planned_elements;
  std::vector<Adopted> adopted;
  std::pair<QImage, QImage> coming_next;

  void UpdateMenuReduceMargin() override { Log("UpdateMenuReduceMargin"); }
  void CaptionOpenImageItem() override { Log("CaptionOpenImageItem"); }
  void UpdateToolbarSaveButton(bool, bool) override { Log("UpdateToolbarSaveButton"); }
  void SizeControlBar() override { Log("SizeControlBar"); }
  void MeterfrmControles() override { Log("MeterfrmControles"); }
  void ResetPrintSettings() override { Log("ResetPrintSettings"); }
  // Nothing in this window sets the flag, so a test sets it first and then looks whether the
  // viewer cleared it.
  void ResetLayoutBusy() override { layout_busy = false; }
  bool layout_busy = false;

  // Compares whole log entries, so a call logged with its arguments must be given with them, such
  // as "RemoveSidePageRows 9 5".
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  // An item that was never set reads as disabled, the same as one switched off; item_enabled
  // itself tells the two apart.
  bool Enabled(const std::string& item) const {
    const auto found = item_enabled.find(item);
    return found != item_enabled.end() && found->second;
  }
  bool Active(const std::string& button) const {
    const auto found = button_active.find(button);
    return found != button_active.end() && found->second;
  }

  bool closed = false;
  std::set<std::string> checked;
  std::map<std::string, bool> item_enabled, button_enabled, button_active;
  MousePointer pointer = MousePointer::Default;
  std::string caption;
  bool caption_loading = false;
  std::vector<std::string> side_list;
  std::pair<int, int> selected{0, 0};
  bool side_panel_visible = false;
  ScrollPosition vscroll, hscroll;
  bool scroll_bars_enabled = true;
  bool full_screen = false;
  std::vector<std::pair<int, int>> shown;
  bool restore_scroll = false;
  int direction = 0;
  TransitionOverride transition;
  std::function<void()> on_show_pages, on_pause;
  std::vector<std::string> calls;

 private:
  void Log(std::string call) { calls.push_back(std::move(call)); }

  const PageCacheArray& cache_;
  ViewingState& state_;
  const PageListControl& pages_;
};

// A container of `pages` pages named page1.png ... on a fake window, with
// a viewer over the real page cache. Pages in `spreads` are twice as wide;
// a page's ratio above 1.5 counts as a spread.
class ViewerSetup : public LoadingSetup {
 public:
  // The state is given pointers to this object's own members, and the lambdas capture this, so a
  // setup must stay where it was made and not be copied.
  explicit ViewerSetup(int page_count = 10) {
    backend.contents = [this](const std::string& entry) {
      // Looked up at each extraction, so a page added to the spreads later is wide from its next
      // extraction on.
      return spreads.count(entry) ? wide_page : normal_page;
    };
    env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &backend;
    SetPages(page_count);
    pages.tag = "/books/comic.cbz";
    state.DocumentKind = &document_kind;
    state.CurrentPage = &current_page;
    state.SecondPage = &second_page;
    state.globals = &globals;
    state.folders = &folders;
    state.store = &config;
    state.viewer = &viewer_globals;
    config.ConfigLines[CfgFirstPageAlone] = "1";
    config.ConfigLines[CfgNativeDoublePages] = "0";
    // Slots are numbered from 1 while the array counts from 0: cache[0] becomes slot 1.
    for (int i = 0; i < kPageCacheSlots; ++i) cache[static_cast<std::size_t>(i)].Init(static_cast<std::int16_t>(i + 1));
    viewer_globals.DocumentShownBefore = true;
  }

  // The side list shows the pages, as the opening's fill leaves it.
  void SetPages(int page_count) {
    pages.items.clear();
    for (int i = 1; i <= page_count; ++i) pages.items.push_back("page" + std::to_string(i) + ".png");
    // Keeps the rows level with the pages; otherwise the size check in the side list's refresh
    // would fail after a change of page count.
    window.side_list = pages.items;
  }

  // Builds the viewer once and returns the same one afterwards. The state is copied into the parts
  // at that moment, so its pointers and extra_services must be set before the first call; the
  // values behind the pointers stay shared.
  PageViewer& Viewer() {
    if (!viewer_) {
      PageViewerParts parts;
      parts.window = &window;
      parts.pages = &pages;
      parts.cache = &cache;
      parts.cache_env = &cache_env;
      parts.state = state;
      // Every path exists unless a test lists it as vanished, which it can also do after the
      // viewer is built.
      parts.services.path_exists = [this](const std::string& path) { return !vanished.count(path); };
      parts.services.delete_folder_tree = [this](const std::string& folder, bool) { deleted_folders.push_back(folder); };
      parts.services.config_writable = [] { return true; };
      // By width over height, the wide page's 80 by 40 gives 2.0 and is a spread; the normal
      // page's 30 by 40 gives 0.75 and is not.
      parts.services.is_double_page_spread = [](double ratio) { return ratio > 1.5; };
      parts.services.start_background_extraction = [this](int page, const std::string& archive) {
        // Only noted: no background work starts, so the pages held do not depend on timing.
        extraction_starts.push_back({page, archive});
      };
      parts.services.detect_double_pages = [this](bool force, int budget, int page) {
        detections.push_back({budget, page});
      };
      // Comes after the defaults so that a test can replace any of them.
      extra_services(parts.services);
      viewer_.emplace(std::move(parts));
    }
    return *viewer_;
  }

  // Pages held by the cache, in order, empty slots left out.
  std::vector<int> Held() const {
    std::vector<int> held;
    for (const PictureCache& slot : cache)
      if (slot.mPagNumber != -1) held.push_back(slot.mPagNumber);
    // Slots are not filled in page order, so slots with 7, 3, empty and 4 give 3, 4, 7. A page
    // held twice is listed twice.
    std::sort(held.begin(), held.end());
    return held;
  }

  // Entries extracted since the last call.
  std::vector<std::string> Extracted() {
    std::vector<std::string> entries;
    for (const auto& call : backend.calls) entries.push_back(call.entry);
    // Emptying the log makes each call cover only what came after the one before; a test that
    // needs the calls themselves must read them first.
    backend.calls.clear();
    return entries;
  }

  // The double-page item and the pairing line.
  void DoublePage(bool on, const char* first_page_alone = "1") {
    window.SetItemChecked("menuDoublePage", on);
    // Written on every call, so leaving out the second argument puts the line back to "1".
    config.ConfigLines[CfgFirstPageAlone] = first_page_alone;
  }

  std::string normal_page = Encoded(TwoHalvesPage(30, 40), "png");
  std::string wide_page = Encoded(TwoHalvesPage(80, 40), "png");
  std::set<std::string> spreads;
  std::set<std::string> vanished;
  std::vector<std::string> deleted_folders;
  std::vector<std::pair<int, std::string>> extraction_starts;
  std::vector<std::pair<int, int>> detections;
  std::function<void(ViewerServices&)> extra_services = [](ViewerServices&) {};

  ScriptedBackend backend;
  VectorPageList pages;
  PageCacheArray cache;
  PageCacheEnvironment cache_env{env, nullptr};
  int document_kind = kDocumentContainer;
  int current_page = -1;
  int second_page = -1;
  ConfigGlobals globals;
  RunFolders folders;
  ViewerGlobals viewer_globals;
  ViewingState state;
  // Declared after the three members it refers to, so it is destroyed before them.
  FakeViewerWindow window{cache, state, pages};

 private:
  // Declared last so that it is destroyed first, while the window, pages and cache it was given
  // pointers to still exist.
  std::optional<PageViewer> viewer_;
};

}  // namespace folivant::testing
