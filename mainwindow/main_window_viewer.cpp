/*
 * Passes the viewer's requests on to four helpers: frmMain for menus, buttons and scroll bars, the
 * opening window for pointer, caption text and full screen, the caption maker for page titles, and
 * the page view for drawing. The window is held in a QPointer, so requests that need it do
 * nothing, or give a false, empty or default answer, once it is destroyed. The numbers of the
 * shown pages are read through state_ at the moment of each call, so the caption and the
 * full-screen badge follow the page on view without being told of a turn.
 */
#include "mainwindow/main_window_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include "app/window_helpers.h"
#include "mainwindow/caption_text.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_caption.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_side_panel.h"
#include "platform/message_box.h"
#include "viewer/page_view.h"
#include "printing/print_settings.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
namespace {

// Shifts a bar's value so that its range starts at zero: minimum 10, maximum 110 and value 35 give
// 25 of 100. A null bar, as passed once the window is gone, gives a default position.
ScrollPosition PositionOf(const QScrollBar* bar) {
  if (bar == nullptr) return {};
  return {bar->value() - bar->minimum(), bar->maximum() - bar->minimum()};
}

}  // namespace

// The order of the members in the class matters here. page_view_ must exist before caption_, which
// takes the state of its layout, and shown_name_ before caption_ too: the parameter has been moved
// from by then, so the caption is given the member.
MainWindowViewer::MainWindowViewer(frmMain& window, OpeningWindow& opening, const PageListControl& pages,
                                   PageCacheArray& cache, ViewingState state,
                                   const std::string& open_pdf_path, PageNamer shown_name)
    : window_(&window), opening_(opening), pages_(pages), cache_(cache), state_(state),
      shown_name_(std::move(shown_name)),
      page_view_(std::make_unique<MainWindowPageView>(window, *this, pages, state)),
      caption_(std::make_unique<MainWindowCaption>(window, pages, state, open_pdf_path,
                                                   page_view_->Layout().State(), shown_name_)) {
  // Every layout of the window puts the caption of the shown pages up again.
  window.refresh_caption = [this] {
    // The page numbers are dereferenced when the callback runs, not when it is set, so a later
    // layout gets the pages shown at that time.
    SetFrmMainCaption(state_.viewer->PageCaption, false, *state_.CurrentPage, *state_.SecondPage);
  };
}

// The callback holds `this`, so it is taken off a window that outlives this object; a layout after
// that would otherwise call into a destroyed viewer. If the window went first, window_ is null and
// nothing is left to clear.
MainWindowViewer::~MainWindowViewer() {
  if (window_) window_->refresh_caption = nullptr;
}

// True in two cases: the window object is destroyed, or it still exists but has been unloaded.
bool MainWindowViewer::Closed() const { return !window_ || window_->IsUnloaded(); }

// ---- Items and buttons -------------------------------------------------------

bool MainWindowViewer::ItemChecked(std::string_view item) const { return window_ && window_->ItemChecked(item); }
void MainWindowViewer::SetItemChecked(std::string_view item, bool checked) {
  // A name for which the window gives no action is passed over. setChecked() does not emit
  // QAction's triggered signal, so ticking an item from here does not count as the reader choosing
  // it.
  if (QAction* action = window_ ? window_->Item(item) : nullptr) action->setChecked(checked);
}
void MainWindowViewer::SetItemEnabled(std::string_view item, bool enabled) {
  if (QAction* action = window_ ? window_->Item(item) : nullptr) action->setEnabled(enabled);
}
void MainWindowViewer::SetButtonEnabled(std::string_view button, bool enabled) {
  if (QToolButton* control = window_ ? window_->Button(button) : nullptr) control->setEnabled(enabled);
}
void MainWindowViewer::SetButtonActive(std::string_view button, bool active) {
  if (window_) window_->SetButtonActive(button, active);
}

// ---- Pointer and caption -------------------------------------------------------

MousePointer MainWindowViewer::Pointer() const { return opening_.MainPointer(); }
void MainWindowViewer::SetPointer(MousePointer pointer) { opening_.SetMainPointer(pointer); }
std::string MainWindowViewer::Caption() const { return opening_.Caption(); }
void MainWindowViewer::SetCaption(const std::string& caption) { opening_.SetCaption(caption); }

std::string MainWindowViewer::GetFileNameCaption(int first, int second) const {
  return caption_->GetFileNameCaption(first, second);
}

void MainWindowViewer::SetFrmMainCaption(const std::string& caption, bool loading, int first, int second) {
  caption_->SetFrmMainCaption(caption, loading, first, second);
}

// ---- Side page list ---------------------------------------------------------------

void MainWindowViewer::FP_CargarListBox() {
  // The result of the filling is kept in the window, not here.
  if (window_) window_->b_show_last_folder = FillSidePageList(*window_->List_FP, pages_, shown_name_);
}

void MainWindowViewer::RemoveSidePageRows(int page, int how_many) {
  // Pages count from 1 and list rows from 0: page 5 is handed over as row 4.
  if (window_) RemoveSidePageListRows(*window_->List_FP, page - 1, how_many);
}

void MainWindowViewer::FP_ActualizarListBox() {
  if (window_) RefreshSidePageList(*window_->List_FP, pages_, shown_name_);
}

// Makes the selection match the pages on view, given as page numbers from 1; a `second` of -1
// means that one page is shown alone. It works in three steps: deselect the other rows, select the
// missing ones, then move the current row if needed.
void MainWindowViewer::SelectSidePages(int first, int second) {
  if (!window_) return;
  QListWidget& list = *window_->List_FP;
  // Compares a row from 0 with pages from 1: for pages 4 and 5, rows 3 and 4 are wanted.
  const auto wanted = [first, second](int row) { return row + 1 == first || (second != -1 && row + 1 == second); };
  // Only the rows selected now and the two wanted ones can change, so a
  // long list costs no more than a short one.
  for (QListWidgetItem* item : list.selectedItems()) {
    // selectedItems() returned a list of its own, so deselecting rows does not disturb the loop
    // over it.
    if (!wanted(list.row(item))) item->setSelected(false);
  }
  // A page of -1 or 0 is dropped before the lookup, and item() gives null for a row past the end,
  // so a list shorter than the document is no problem.
  for (int page : {first, second}) {
    if (QListWidgetItem* item = page >= 1 ? list.item(page - 1) : nullptr) {
      if (!item->isSelected()) item->setSelected(true);
    }
  }
  // The list's commands that act on its current row act on the page on
  // view: the current row follows the shown page, unless it is on a shown
  // row already (the row of a pair the reader pressed stays).
  const int current = list.currentRow();
  // With pages 4 and 5 on view, a current row of 4 stays, while a current row of 7 moves to row 3.
  // A list without a current row reports -1, which matches neither page, so it gets one.
  if (first >= 1 && first <= list.count() && !wanted(current)) {
    // NoUpdate moves the current row and leaves the selection as it is; setCurrentRow() would also
    // select by the list's selection mode and could undo the pair chosen above.
    list.selectionModel()->setCurrentIndex(list.model()->index(first - 1, 0), QItemSelectionModel::NoUpdate);
  }
  list.update();
}

bool MainWindowViewer::SidePanelVisible() const { return window_ && window_->pct_FPVisible; }
void MainWindowViewer::FP_Mostrar() {
  if (window_) window_->SidePanel().FP_Mostrar();
}

// ---- Scroll bars ---------------------------------------------------------------------

ScrollPosition MainWindowViewer::VScroll() const { return PositionOf(window_ ? window_->VScroll1 : nullptr); }
ScrollPosition MainWindowViewer::HScroll() const { return PositionOf(window_ ? window_->HScroll1 : nullptr); }
void MainWindowViewer::SetScrollBarsEnabled(bool enabled) {
  if (!window_) return;
  window_->VScroll1->setEnabled(enabled);
  window_->HScroll1->setEnabled(enabled);
}

// ---- Full screen, focus ------------------------------------------------------------

bool MainWindowViewer::FullScreen() const { return opening_.FullScreen(); }
void MainWindowViewer::menuFullScreen_Click() { opening_.menuFullScreen_Click(); }

std::string MainWindowViewer::PageBadge() const {
  return PageBadgeText(*state_.CurrentPage, *state_.SecondPage, pages_.ListCount(), ItemChecked("menuDoublePage"),
                       ItemChecked("MenuMangaDoublePage"));
}

void MainWindowViewer::UpdateFullScreenPageNumber() {
  if (window_) window_->SetFullScreenNumeroImagen(PageBadge(), false);
}

void MainWindowViewer::FocusHolderTakesFocus() {
  if (window_ && window_->cmdHaveFocus->isEnabled()) window_->cmdHaveFocus->setFocus();
}

// ---- Hints, slide show, messages ---------------------------------------------------

void MainWindowViewer::TryMe(int hint) {
  if (window_) window_->TryMe(hint);
}

void MainWindowViewer::menuAutoShow_Click() { opening_.menuAutoShow_Click(); }

void MainWindowViewer::RestartSlideShowTimer() {
  frmResources* resources = window_ ? window_->Context().resources : nullptr;
  // A stopped show stays stopped: only a running timer is restarted.
  if (resources == nullptr || !resources->TimerAutoShow().isActive()) return;
  // Stopping and starting counts the whole interval again from now, so the time already spent does
  // not shorten the wait for the next page.
  resources->TimerAutoShow().stop();
  resources->TimerAutoShow().start();
}

void MainWindowViewer::ShowMessage(const std::string& text, const std::string& title) {
  // The message box takes the title first, the reverse of this method's own order.
  platform::ShowMessageBox(title, text, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, window_);
}

std::string MainWindowViewer::Text(std::string_view key) const {
  CLanguage* catalogue = window_ ? window_->Context().catalogue : nullptr;
  // Without a catalogue the key itself is returned, so the caller still has something to show.
  return catalogue ? catalogue->GetString(key) : std::string(key);
}

// The namespace is needed: inside the class the plain name means this method, which would then
// call itself without end. The same holds for PauseWithEvents and ResetPrintSettings below.
void MainWindowViewer::FlashMainWindow() { folivant::FlashMainWindow(); }
void MainWindowViewer::PauseWithEvents(double seconds) { folivant::PauseWithEvents(static_cast<float>(seconds)); }

// ---- Pages -------------------------------------------------------------------------------

void MainWindowViewer::ShowPages(int slot1, int slot2, bool restore_scroll, bool forward, bool backward,
                                 const TransitionOverride& transition) {
  if (page_view_) page_view_->ShowSlots(cache_, slot1, slot2, restore_scroll, forward, backward, transition);
}

// A turn that changes how many pages are shown draws them at the sizes of
// the layout it will have, not of the current one.
void MainWindowViewer::PagesComingNext(const QImage& first, const QImage& second) {
  if (!window_ || !window_->ImageVisible) return;
  if (const std::optional<PageView::NextLayout> next = page_view_->NextTurnLayout(first.size(), second.size())) {
    window_->ImageVisible->PrepareNextPages(first, second, *next);
  } else {
    window_->ImageVisible->PrepareNextPages(first, second);
  }
}
// Chooses between the next layout and the current one as PagesComingNext does, but passes empty
// sizes, as it is given only an element and no pages. Without a window or its page control the
// plan is a default one.
PageCopyPlan MainWindowViewer::PlanNextPageCopy(int element) {
  if (!window_ || !window_->ImageVisible) return {};
  if (const std::optional<PageView::NextLayout> next = page_view_->NextTurnLayout(QSize(), QSize()))
    return window_->ImageVisible->PlanCopy(element, *next);
  return window_->ImageVisible->PlanCopy(element);
}
void MainWindowViewer::AdoptPageCopy(const QImage& page, const PageCopyPlan& plan, const QImage& copy) {
  if (window_ && window_->ImageVisible) window_->ImageVisible->AdoptCopy(page, plan, copy);
}

// ---- Starting a document ---------------------------------------------------------------

void MainWindowViewer::UpdateMenuReduceMargin() {
  if (window_) window_->UpdateMenuReduceMargin();
}
void MainWindowViewer::CaptionOpenImageItem() {
  if (window_) window_->CaptionOpenImageItem();
}

void MainWindowViewer::UpdateToolbarSaveButton(bool force, bool resize) {
  if (window_) window_->UpdateToolbarSaveButton(force, resize);
}

// The order counts: Form_Resize comes last, so it runs with the toolbar already laid out and its
// frame visible.
void MainWindowViewer::SizeControlBar() {
  if (!window_) return;
  window_->LayoutToolbar();
  window_->frmControles->setVisible(true);
  window_->Form_Resize();
}

void MainWindowViewer::MeterfrmControles() {
  if (window_) window_->MeterfrmControles();
}

// Another document is on view: the print dialog's remembered choices print
// two pages to a sheet, at 100 %, the whole of it.
void MainWindowViewer::ResetPrintSettings() {
  folivant::ResetPrintSettings(GetRememberedPrintSettings(), pages_.ListCount());
}

// The flag lives in the layout state of the page view, which this object owns, so no check of the
// window is needed.
void MainWindowViewer::ResetLayoutBusy() { page_view_->Layout().State().LayoutBusy = false; }

// ---- Page filters and turn-all menus ---------------------------------------------------

bool MainWindowViewer::ColourImprovementTicked() const { return ItemChecked("mnuNormColor"); }
// Margin cropping has two menu items, and both ticks are cleared.
void MainWindowViewer::UntickMarginCrop() {
  SetItemChecked("mnuReduceMargin", false);
  SetItemChecked("mnuReduceMarginOnlyCb", false);
}
// The menu tick and the toolbar button show the same setting, so they are changed together;
// changing one alone would leave them at odds.
void MainWindowViewer::SwitchOffColourImprovement() {
  SetItemChecked("mnuNormColor", false);
  SetButtonActive("cmdFilter", false);
}
bool MainWindowViewer::TurnAllClockwiseChecked() const { return ItemChecked("menuGirarTodasiHorario"); }
bool MainWindowViewer::TurnAllAnticlockwiseChecked() const { return ItemChecked("menuGirarTodasAntiHorario"); }

}  // namespace folivant
