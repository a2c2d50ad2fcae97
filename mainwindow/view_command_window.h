#pragma once
// What the main window's view commands (double page, layout options,
// background colour, page preparation) ask of the window. The main window
// implements it over frmMain and the viewer; tests use a recording fake.
//
// A checkable menu item's trigger flips its mark before the command runs,
// as Qt does; the commands read the new mark from ItemChecked.
#include <cstdint>
#include <optional>
#include <string_view>

namespace folivant {

class ViewCommandWindow {
 public:
  virtual ~ViewCommandWindow() = default;

  // ---- Menu items and toolbar buttons ----
  virtual bool ItemChecked(std::string_view item) const = 0;
  virtual bool ItemEnabled(std::string_view item) const = 0;
  virtual void SetItemChecked(std::string_view item, bool checked) = 0;
  virtual void SetItemVisible(std::string_view item, bool visible) = 0;
  // The pressed look (the active colour of cmdSig's back colour) or cmdSig's own.
  virtual void SetButtonActive(std::string_view button, bool active) = 0;
  // cmdDoublePagePairs and the six double-page option items follow menuDoublePage.
  virtual void UpdateDoublePageDependants() = 0;
  // Runs the command of a menu item as its click would.
  virtual void RunItem(std::string_view item) = 0;
  // Parks the keyboard focus on cmdHaveFocus when that box is enabled.
  virtual void ParkFocus() = 0;

  // ---- Viewer ----
  // The try-me hint of a feature counts as tried.
  virtual void AcknowledgeTryMe(int hint) = 0;
  virtual void DetectDoublePages(bool force, int budget_ms, int start_page) = 0;
  // Forgets the spread detection of the open document.
  virtual void ForgetSpreadScan() = 0;
  // GoToPage with every option off: no focus change, no animation.
  virtual void ShowPage(int page) = 0;
  // Lays the window out and draws the shown pages again, the same pages.
  virtual void Redraw() = 0;
  // Empties every page-cache slot.
  virtual void ResetPageCache() = 0;
  // GoToPage forcing the redraw, keeping the scroll position, without
  // preloading neighbours and without a transition.
  virtual void ReloadPage(int page) = 0;
  // A comic container (cbz, cb7, cba, cbr) is open.
  virtual bool ComicContainerOpen() const = 0;
  virtual void UpdateMenuReduceMargin() = 0;

  // ---- Background colour ----
  // The window's back colour, 0x00BBGGRR.
  virtual std::uint32_t BackColour() const = 0;
  // The colour on the window, then on the viewport (hidden meanwhile), the
  // page picture and the magnifier's frame and picture.
  virtual void SetBackColours(std::uint32_t colour) = 0;
  // The colour dialog, fully opened at `initial`; nothing when cancelled.
  virtual std::optional<std::uint32_t> PickColour(std::uint32_t initial) = 0;
  // Redraws the pages at the current zoom, with the automatic colour.
  virtual void RefreshPages() = 0;
  // The page border's colour on the window and the four controls.
  virtual void ApplyAutoBackColour() = 0;

  // ---- Settings dialogs (modal, owned by the main window) ----
  virtual void ShowFilterDialog() = 0;
  virtual void ShowTransitionDialog() = 0;
};

}  // namespace folivant
