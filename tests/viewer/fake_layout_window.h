#pragma once
// A main window for the layout tests: plain fields for everything the layout
// reads, records of everything it writes, and hooks to fail or re-enter.
#include <functional>
#include <map>
#include <string>

#include "viewer/page_layout.h"
#include "viewer/page_layout_window.h"

namespace folivant::testing {

enum class PageIcon { Ordinary, EmptyCursor, OpenHand };

struct FakeScrollBar {
  int max = 1;
  int value = 0;
  bool enabled = false;
  bool visible = false;
};

// `Base` is PageLayoutWindow or an interface that extends it.
template <class Base = PageLayoutWindow>
class FakeLayoutWindowOf : public Base {
 public:
  // ---- What the layout reads --------------------------------------------
  ShownPages pages{24000, 36000, false, 0, 0, 0};
  double gap_divisor = 250;
  int screen_width = 28800;  // 1920 x 1080 pixels at 96 DPI
  int screen_height = 16200;
  bool minimised = false;
  bool full_screen = false;
  bool menu_bar_visible = true;
  int window_height = 15600;
  int client_width = 27000;
  int client_height = 15000;
  bool bar_pinned = false;
  std::string bar_position = "0";
  int bar_width = 900;
  int bar_height = 720;
  bool panel_visible = false;
  int panel_width = 3000;
  int viewport_width = 27000;
  int viewport_height = 15000;
  int vbar_width = 240;
  int hbar_height = 240;
  int left_click_action = 0;
  // The layout whose scroll units the scroll handlers read.
  const PageLayoutState* state = nullptr;

  // ---- What the layout writes --------------------------------------------
  std::map<LayoutMenu, bool> checked;
  std::map<LayoutMenu, bool> menu_enabled;
  std::map<LayoutButton, bool> highlighted;
  std::map<LayoutButton, bool> button_enabled;
  int page_width = 0;
  int page_height = 0;
  int page_left = 0;
  int page_top = 0;
  bool page_visible = true;
  int page_cleared = 0;
  FakeScrollBar vbar;
  FakeScrollBar hbar;
  int hbar_width = 0;
  PointerShape main_pointer = PointerShape::Default;
  PointerShape page_pointer = PointerShape::Default;
  PageIcon page_icon = PageIcon::Ordinary;
  bool timer_enabled = true;
  int refreshes = 0;
  int magnifier_reloads = 0;
  int media_strip_placements = 0;
  int vertical_scrolls = 0;
  int horizontal_scrolls = 0;
  // Every call that changes something, counted.
  int changes = 0;
  // Called at the start of every changing call (may throw).
  std::function<void(const char*)> on_change;
  // Called inside RefreshPages (may throw or lay out again).
  std::function<void()> on_refresh;

  bool IsChecked(LayoutMenu item) const {
    const auto it = checked.find(item);
    return it != checked.end() && it->second;
  }
  bool IsHighlighted(LayoutButton button) const {
    const auto it = highlighted.find(button);
    return it != highlighted.end() && it->second;
  }

  // ---- PageLayoutWindow ----------------------------------------------------
  ShownPages Pages() const override { return pages; }
  double DoublePageGapDivisor() const override { return gap_divisor; }
  int ScreenWidth() const override { return screen_width; }
  int ScreenHeight() const override { return screen_height; }
  bool Minimised() const override { return minimised; }
  bool FullScreen() const override { return full_screen; }
  bool MenuBarVisible() const override { return menu_bar_visible; }
  int WindowHeight() const override { return window_height; }
  int ClientWidth() const override { return client_width; }
  int ClientHeight() const override { return client_height; }
  bool ControlBarPinned() const override { return bar_pinned; }
  std::string ControlBarPosition() const override { return bar_position; }
  int ControlBarWidth() const override { return bar_width; }
  int ControlBarHeight() const override { return bar_height; }
  bool SidePanelVisible() const override { return panel_visible; }
  int SidePanelWidth() const override { return panel_width; }

  bool MenuChecked(LayoutMenu item) const override { return IsChecked(item); }
  void SetMenuChecked(LayoutMenu item, bool value) override {
    Change("SetMenuChecked");
    checked[item] = value;
  }
  void SetMenuEnabled(LayoutMenu item, bool enabled) override {
    Change("SetMenuEnabled");
    menu_enabled[item] = enabled;
  }
  void SetButtonHighlighted(LayoutButton button, bool value) override {
    Change("SetButtonHighlighted");
    highlighted[button] = value;
  }
  void SetButtonEnabled(LayoutButton button, bool enabled) override {
    Change("SetButtonEnabled");
    button_enabled[button] = enabled;
  }

  int ViewportWidth() const override { return viewport_width; }
  int ViewportHeight() const override { return viewport_height; }
  int PagePictureWidth() const override { return page_width; }
  int PagePictureHeight() const override { return page_height; }
  void SetPagePictureSize(int width, int height) override {
    Change("SetPagePictureSize");
    page_width = width;
    page_height = height;
  }
  void SetPagePictureLeft(int left) override {
    Change("SetPagePictureLeft");
    page_left = left;
  }
  void SetPagePictureTop(int top) override {
    Change("SetPagePictureTop");
    page_top = top;
  }
  void SetPagePictureVisible(bool visible) override {
    Change("SetPagePictureVisible");
    page_visible = visible;
  }
  void ClearPagePicture() override {
    Change("ClearPagePicture");
    ++page_cleared;
  }

  int ScrollBarMax(LayoutScrollBar bar) const override { return Bar(bar).max; }
  void SetScrollBarMax(LayoutScrollBar bar, int maximum) override {
    Change("SetScrollBarMax");
    Bar(bar).max = maximum;
    if (Bar(bar).value > maximum) Bar(bar).value = maximum;
  }
  int ScrollBarValue(LayoutScrollBar bar) const override { return Bar(bar).value; }
  void SetScrollBarValue(LayoutScrollBar bar, int value) override {
    Change("SetScrollBarValue");
    Bar(bar).value = value;
  }
  void SetScrollBarEnabled(LayoutScrollBar bar, bool enabled) override {
    Change("SetScrollBarEnabled");
    Bar(bar).enabled = enabled;
  }
  bool ScrollBarVisible(LayoutScrollBar bar) const override { return Bar(bar).visible; }
  void SetScrollBarVisible(LayoutScrollBar bar, bool visible) override {
    Change("SetScrollBarVisible");
    Bar(bar).visible = visible;
  }
  int VScrollBarWidth() const override { return vbar_width; }
  int HScrollBarHeight() const override { return hbar_height; }
  void SetHScrollBarWidth(int width) override {
    Change("SetHScrollBarWidth");
    hbar_width = width;
  }
  void VScroll1_Scroll() override {
    Change("VScroll1_Scroll");
    ++vertical_scrolls;
    scrolled_by_program = state != nullptr && state->ScrollChangedByProgram;
    if (state != nullptr) page_top = WholeTwips(-vbar.value * state->VerticalScrollUnit);
  }
  void HScroll1_Scroll() override {
    Change("HScroll1_Scroll");
    ++horizontal_scrolls;
    if (state != nullptr) page_left = WholeTwips(-hbar.value * state->HorizontalScrollUnit);
  }

  PointerShape MainPointer() const override { return main_pointer; }
  void SetMainPointer(PointerShape pointer) override {
    Change("SetMainPointer");
    main_pointer = pointer;
  }
  PointerShape PagePointer() const override { return page_pointer; }
  void SetPagePointer(PointerShape pointer) override {
    Change("SetPagePointer");
    page_pointer = pointer;
  }
  bool PageIconIsEmptyCursor() const override { return page_icon == PageIcon::EmptyCursor; }
  void SetPageIconOpenHand() override {
    Change("SetPageIconOpenHand");
    page_icon = PageIcon::OpenHand;
  }
  void SetPointerHidingTimerEnabled(bool enabled) override {
    Change("SetPointerHidingTimerEnabled");
    timer_enabled = enabled;
  }
  int LeftClickAction() const override { return left_click_action; }

  void RefreshPages() override {
    Change("RefreshPages");
    ++refreshes;
    pointer_while_refreshing = page_pointer;
    if (on_refresh) on_refresh();
  }
  void RecargarLupa() override {
    Change("RecargarLupa");
    ++magnifier_reloads;
  }
  void AjustarPosicionPctWinamp() override {
    Change("AjustarPosicionPctWinamp");
    ++media_strip_placements;
  }

  // The page pointer seen by the last repaint; whether the last vertical
  // scroll ran with ScrollChangedByProgram set.
  PointerShape pointer_while_refreshing = PointerShape::Default;
  bool scrolled_by_program = false;

 private:
  void Change(const char* what) {
    ++changes;
    if (on_change) on_change(what);
  }
  FakeScrollBar& Bar(LayoutScrollBar bar) { return bar == LayoutScrollBar::VScroll1 ? vbar : hbar; }
  const FakeScrollBar& Bar(LayoutScrollBar bar) const { return bar == LayoutScrollBar::VScroll1 ? vbar : hbar; }
};

using FakeLayoutWindow = FakeLayoutWindowOf<>;

}  // namespace folivant::testing
