#pragma once
// The main window's side of viewing a document: the viewer's window
// interface over frmMain (menus, buttons, pointer, caption, side list,
// scroll bars), the controls the page filters switch off, the turn-all
// menus of the page cache, and the program's page loading for the viewer.
#include <QPointer>
#include <memory>
#include <string>
#include <string_view>

#include "containers/opening_window.h"
#include "containers/page_list_control.h"
#include "imaging/page_cache.h"
#include "imaging/page_filters.h"
#include "imaging/viewer_window.h"
#include "imaging/viewing_state.h"
#include "mainwindow/shown_page_name.h"

namespace folivant {

class MainWindowCaption;
class MainWindowPageView;
class frmMain;

class MainWindowViewer final : public ViewerWindow, public PageFilterControls, public TurnAllMenus {
 public:
  // `opening` is the engine's window over the same frmMain (pointer,
  // caption, full screen and slide-show commands are shared with it).
  // `shown_name` names the pages in the side list and the caption
  // (mainwindow/shown_page_name.h).
  MainWindowViewer(frmMain& window, OpeningWindow& opening, const PageListControl& pages,
                   PageCacheArray& cache, ViewingState state, const std::string& open_pdf_path,
                   PageNamer shown_name);
  ~MainWindowViewer() override;

  // The page view: layout, repaint and the showing of pages.
  MainWindowPageView& PageDisplay() { return *page_view_; }

  bool Closed() const override;
  bool ItemChecked(std::string_view item) const override;
  void SetItemChecked(std::string_view item, bool checked) override;
  void SetItemEnabled(std::string_view item, bool enabled) override;
  void SetButtonEnabled(std::string_view button, bool enabled) override;
  void SetButtonActive(std::string_view button, bool active) override;

  MousePointer Pointer() const override;
  void SetPointer(MousePointer pointer) override;
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  std::string GetFileNameCaption(int first, int second) const override;
  void SetFrmMainCaption(const std::string& caption, bool loading, int first, int second) override;

  void FP_CargarListBox() override;
  void RemoveSidePageRows(int page, int how_many) override;
  void FP_ActualizarListBox() override;
  void SelectSidePages(int first, int second) override;
  bool SidePanelVisible() const override;
  void FP_Mostrar() override;

  ScrollPosition VScroll() const override;
  ScrollPosition HScroll() const override;
  void SetScrollBarsEnabled(bool enabled) override;

  bool FullScreen() const override;
  void menuFullScreen_Click() override;
  // The full-screen page-number badge's text for the pages on view.
  std::string PageBadge() const;
  void UpdateFullScreenPageNumber() override;
  void FocusHolderTakesFocus() override;

  void TryMe(int hint) override;
  void menuAutoShow_Click() override;
  void RestartSlideShowTimer() override;
  void ShowMessage(const std::string& text, const std::string& title) override;
  std::string Text(std::string_view key) const override;
  void FlashMainWindow() override;
  void PauseWithEvents(double seconds) override;

  void ShowPages(int slot1, int slot2, bool restore_scroll, bool forward, bool backward,
                 const TransitionOverride& transition) override;
  void PagesComingNext(const QImage& first, const QImage& second) override;
  PageCopyPlan PlanNextPageCopy(int element) override;
  void AdoptPageCopy(const QImage& page, const PageCopyPlan& plan, const QImage& copy) override;

  void UpdateMenuReduceMargin() override;
  void CaptionOpenImageItem() override;
  void UpdateToolbarSaveButton(bool force, bool resize) override;
  void SizeControlBar() override;
  void MeterfrmControles() override;
  void ResetPrintSettings() override;
  void ResetLayoutBusy() override;

  // PageFilterControls
  bool ColourImprovementTicked() const override;
  void UntickMarginCrop() override;
  void SwitchOffColourImprovement() override;

  // TurnAllMenus
  bool TurnAllClockwiseChecked() const override;
  bool TurnAllAnticlockwiseChecked() const override;

 private:
  QPointer<frmMain> window_;
  OpeningWindow& opening_;
  const PageListControl& pages_;
  PageCacheArray& cache_;
  ViewingState state_;
  PageNamer shown_name_;
  std::unique_ptr<MainWindowPageView> page_view_;
  std::unique_ptr<MainWindowCaption> caption_;
};

}  // namespace folivant
