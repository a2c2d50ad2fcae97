/*
 * Turns presses, drags and menu commands on the page list into page changes, reorderings, removals
 * and file deletions. A command first resolves its target row or pair, then edits the list, then
 * has the viewer show a page, so that rows, entries and the viewer's cache keep the same
 * numbering. Rows are 0-based and pages 1-based, hence the many steps of one between them. On the
 * window, m_bListBusy keeps one list edit from starting inside another, and m_bListSettled is
 * lowered while a press or edit is under way. Showing a page or a dialog may end with the window
 * gone, so window_ is tested again after such calls.
 */
#include "mainwindow/main_window_side_list.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/manage_files.h"
#include "imaging/page_viewer.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_side_panel.h"
#include "mainwindow/side_page_moves.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "viewer/magnifier.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

constexpr int kGuardMs = 300;

}  // namespace

MainWindowSideList::MainWindowSideList(frmMain& window, PageViewer& viewer, PageListControl& pages,
                                       LoosePictureState& pictures, Magnifier& lens, PageNamer shown_name,
                                       ModalDialogProtocol& dialogs)
    : window_(&window),
      viewer_(viewer),
      pages_(pages),
      pictures_(pictures),
      lens_(lens),
      shown_name_(std::move(shown_name)),
      dialogs_(dialogs),
      state_(viewer.State()) {
  // With a resources window the timer is borrowed from it; otherwise this object is the new
  // timer's parent. Either way the destructor has no timer to delete.
  if (frmResources* resources = window.Context().resources) {
    guard_ = &resources->tmrListActions();
  } else {
    guard_ = new QTimer(this);
  }
  // Single shot, so isActive() turns false by itself after one interval and the label answers
  // again.
  guard_->setSingleShot(true);

  // A QListWidget is a scroll area and gets its mouse events on the viewport, so the filter sits
  // there and positions are in viewport pixels.
  window.List_FP->viewport()->installEventFilter(this);
  window.cmdListActions->installEventFilter(this);
  // A fill of the list (a new document) and rows leaving it (pages taken
  // out of the list) end any drag.
  const auto end_drag = [this] {
    drag_first_ = -1;
    drag_second_ = -1;
  };
  connections_.push_back(connect(window.List_FP->model(), &QAbstractItemModel::modelReset, this, end_drag));
  connections_.push_back(connect(window.List_FP->model(), &QAbstractItemModel::rowsRemoved, this, end_drag));
}

// The connections are cut here because the QObject base would drop them only after this class's
// members are gone, and end_drag writes to those members. If the window went first, window_ is
// null and its widgets no longer need their filters removed.
MainWindowSideList::~MainWindowSideList() {
  for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
  if (window_) {
    window_->List_FP->viewport()->removeEventFilter(this);
    window_->cmdListActions->removeEventFilter(this);
  }
}

// ---- Small helpers -----------------------------------------------------------

bool MainWindowSideList::PageChangeBusy() const { return state_.viewer != nullptr && state_.viewer->PageChangeBusy; }

void MainWindowSideList::FocusHolderTakesFocus() {
  if (window_) window_->Table().ParkFocus();
}

// Narrows GoToPage to the three flags that callers here vary; its other arguments stay fixed at 0
// or false. `page` is 1-based.
bool MainWindowSideList::ShowPage(int page, bool force_redraw, bool skip_preload, bool animate) {
  return viewer_.GoToPage(page, 0, false, false, force_redraw, false, false, skip_preload, animate);
}

// Without a catalogue the message keys themselves are shown, so the box still appears.
void MainWindowSideList::PageNotValid() {
  CLanguage* catalogue = window_ ? window_->Context().catalogue : nullptr;
  const auto text = [catalogue](const char* key) { return catalogue ? catalogue->GetString(key) : std::string(key); };
  platform::ShowMessageBox(text("ERROR"), text("FRMMSGBOX_PAGENOTVALID"), platform::MsgIcon::Exclamation,
                           platform::MsgButtons::Ok, window_);
}

// NoUpdate moves the current index and leaves the selection alone. QListWidget::setCurrentRow
// could select the row as well, and the selection stands for the page or pair on screen.
void MainWindowSideList::SetCurrentRow(int row) {
  QListWidget& list = *window_->List_FP;
  list.selectionModel()->setCurrentIndex(list.model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

// Drops the other rows, then adds the wanted ones and makes `first` current. With rows 2 and 3
// selected, SelectOnly(3, 4) deselects 2, keeps 3 and adds 4. Pass -1 as `second` for a single
// row.
void MainWindowSideList::SelectOnly(int first, int second) {
  QListWidget& list = *window_->List_FP;
  for (QListWidgetItem* item : list.selectedItems()) {
    const int row = list.row(item);
    if (row != first && row != second) item->setSelected(false);
  }
  for (int row : {first, second}) {
    if (QListWidgetItem* item = row >= 0 ? list.item(row) : nullptr) item->setSelected(true);
  }
  SetCurrentRow(first);
}

// selectedRows() promises no order, so the scan keeps the lowest row and notes whether it met
// another. Rows 5 then 4: 5 becomes first, then 4 replaces it and sets `second`, giving row 4 as a
// pair. The partner's number is not returned; callers take it to be the next row.
std::optional<MainWindowSideList::Target> MainWindowSideList::SelectionTarget() const {
  if (!window_) return std::nullopt;
  const QListWidget& list = *window_->List_FP;
  int first = -1;
  bool second = false;
  for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
    const int row = index.row();
    if (first == -1 || row < first) {
      if (first != -1) second = true;
      first = row;
    } else {
      second = true;
    }
  }
  if (first == -1) return std::nullopt;
  return Target{first, second};
}

// custom_page wins over only_current_row, and a pair can come only from the selection.
// customized_page is 1-based: 5 gives row 4, while 0 gives row -1 and so no target. The upper end
// is not checked here, so callers compare the row with the list's count.
std::optional<MainWindowSideList::Target> MainWindowSideList::CommandTarget(bool only_current_row, bool custom_page,
                                                                            int customized_page) const {
  if (!window_) return std::nullopt;
  Target target;
  if (custom_page) {
    target.row = customized_page - 1;
  } else if (only_current_row) {
    target.row = window_->List_FP->currentRow();
  } else {
    return SelectionTarget();
  }
  if (target.row < 0) return std::nullopt;
  return target;
}

// ---- The modal-dialog steps ------------------------------------------------------

ModalDialogRun MainWindowSideList::BeginModalDialog() { return dialogs_.BeginModalDialog(); }

// Closes the run opened by BeginModalDialog, republishing before restoring. If the window went
// away during the dialog, neither step is taken.
void MainWindowSideList::EndModalDialog(const ModalDialogRun& run) {
  if (!window_) return;
  dialogs_.Republish(run, RepublishRule::Strict);
  dialogs_.Restore(run);
}

// ---- Removing and deleting ----------------------------------------------------------

void MainWindowSideList::RemovePages(bool only_current_row, bool custom_page, int customized_page) {
  if (const std::optional<Target> target = CommandTarget(only_current_row, custom_page, customized_page)) {
    RemoveTarget(*target, custom_page, customized_page);
  }
}

// Shared by RemovePages and DeletePageFiles. It does nothing while another edit holds m_bListBusy,
// and otherwise holds that flag until the new page is shown.
void MainWindowSideList::RemoveTarget(const Target& target, bool custom_page, int customized_page) {
  if (!window_ || window_->m_bListBusy) return;
  window_->m_bListBusy = true;
  const int count = window_->List_FP->count();
  // For a pair the second row must exist too: with 10 rows, a pair at row 9 has last_row 10 and is
  // refused.
  const int last_row = target.row + (target.pair ? 1 : 0);
  if (last_row < count && RemovalAllowed(target.pair, count)) {
    window_->m_bListSettled = false;
    viewer_.RemovePageFromList(target.row + 1, target.pair ? 2 : 1);
    // The count is read again here because the removal has changed it since `count` was taken.
    int page = PageAfterRemoval(target.row, window_->List_FP->count());
    if (custom_page) {
      // A custom page may lie away from the shown one, so the shown page is kept and its number
      // drops by one when an earlier page left. With CurrentPage at 6, removing page 3 gives 5 and
      // removing page 8 leaves 6.
      page = customized_page < *state_.CurrentPage ? *state_.CurrentPage - 1 : *state_.CurrentPage;
      // The shown page was the last one and left: the new last one shows.
      page = std::min(page, window_->List_FP->count());
    }
    ShowPage(page, true, custom_page, false);
    // Both flags live in the window, so once it is gone there is nothing left to reset.
    if (!window_) return;
    window_->m_bListSettled = true;
  }
  // Lowered after a refused removal too; left up, it would turn away later moves, removals and
  // drags.
  window_->m_bListBusy = false;
}

// Uses window_ without a test, so the caller must have checked it. Any answer but Yes leaves the
// file alone and returns false, which also keeps its row in the list.
bool MainWindowSideList::DeleteAfterAsking(const std::string& path) {
  CLanguage* catalogue = window_->Context().catalogue;
  platform::MessageBoxRequest question;
  question.title = catalogue ? catalogue->GetString("FRM1_MENULISTDELETEFILE") : "FRM1_MENULISTDELETEFILE";
  question.text = path;
  question.icon = platform::MsgIcon::Question;
  question.buttons = platform::MsgButtons::YesNo;
  question.default_button = 1;
  if (platform::ShowMessageBox(question, window_) != platform::MsgResult::Yes) return false;
  // Deleted for good; a failure is reported there and the file stays.
  return ShellDeleteFile(path, false, window_);
}

void MainWindowSideList::DeletePageFiles(bool only_current_row, bool custom_page, int customized_page) {
  const std::optional<Target> target = CommandTarget(only_current_row, custom_page, customized_page);
  if (!target || !window_ || window_->m_bListBusy || *state_.DocumentKind != kDocumentImages) return;
  const int count = pages_.ListCount();
  const int last_row = target->row + (target->pair ? 1 : 0);
  // Only files named by a full path are deleted, and only when their rows
  // can leave the list afterwards.
  const auto deletable = [this](int row) {
    const std::string entry = pages_.List(row);
    return !entry.empty() && entry.front() == '/';
  };
  // Tested before the first question, because a deleted file cannot be brought back if its row
  // then has to stay. For a pair, only the first entry's path is tested at this point.
  if (last_row >= count || !RemovalAllowed(target->pair, count) || !deletable(target->row)) return;

  const ModalDialogRun run = BeginModalDialog();
  // Starts as a single row and becomes a pair only when the second file has gone too. For a pair
  // at row 4, Yes then No removes row 4 alone.
  Target gone{target->row, false};
  if (DeleteAfterAsking(pages_.List(target->row))) {
    // No row has left yet, so row + 1 is still the partner. Refusing the first file skips the
    // question about the second, and a partner without a full path is passed over while the first
    // row still goes.
    if (window_ && target->pair && deletable(target->row + 1) && DeleteAfterAsking(pages_.List(target->row + 1))) {
      gone.pair = true;
    }
    if (window_) RemoveTarget(gone, custom_page, customized_page);
  }
  // Reached after a refusal as well, so the BeginModalDialog above gets its matching end.
  EndModalDialog(run);
}

// ---- Renaming and adding ---------------------------------------------------------------

void MainWindowSideList::RenamePages(bool only_current_row, bool rename_all, std::optional<int> custom_page) {
  if (!window_) return;
  RenameAllPages = rename_all;
  const std::optional<Target> selected = SelectionTarget();
  // An explicit page or the current-row choice rules out a second dialog even when two rows are
  // selected.
  const bool pair = !custom_page && !only_current_row && selected && selected->pair;
  const ModalDialogRun run = BeginModalDialog();
  if (*state_.DocumentKind == kDocumentImages) {
    RenamePageIndex = custom_page ? *custom_page - 1 : *state_.CurrentPage - 1;
    window_->Table().Run("RenameDialog");
    // Tests the field and not the parameter, so a change to RenameAllPages made while the first
    // dialog ran counts here.
    if (window_ && pair && !RenameAllPages) {
      // CurrentPage taken without the - 1 is the 0-based index of the page after it: at page 7 the
      // first dialog gets index 6 and this one 7.
      RenamePageIndex = *state_.CurrentPage;
      window_->Table().Run("RenameDialog");
    }
    if (window_) window_->activateWindow();
  }
  EndModalDialog(run);
}

void MainWindowSideList::AddPictures() {
  if (!window_ || *state_.DocumentKind != kDocumentImages) return;
  // The flag is up just for the click, and the queued path is emptied after it, so neither carries
  // over into a later opening.
  pictures_.AddingImagesToList = true;
  window_->Table().Click("MenuUnaImagen");
  pictures_.QueuedImagePath.clear();
  pictures_.AddingImagesToList = false;
}

// ---- Moving ----------------------------------------------------------------------------

void MainWindowSideList::ApplyMove(int from, int to, bool pair) {
  std::vector<std::string> entries = pages_.Items();
  ApplyRowMove(entries, RowMove{from, to, pair});
  pages_.SetItems(entries);
  if (pair) {
    viewer_.RenumberCacheOnPairMove(from + 1, to + 1);
  } else {
    viewer_.RenumberCacheOnMove(from + 1, to + 1);
  }
  RefreshSidePageList(*window_->List_FP, pages_, shown_name_);
}

void MainWindowSideList::MoveUp() {
  if (!window_ || window_->m_bListBusy) return;
  window_->m_bListBusy = true;
  const std::optional<Target> target = SelectionTarget();
  // With nothing selected, or no move to make, the order stays as it is and only the busy flag
  // goes up and down.
  if (const std::optional<RowMove> move = target ? MoveUpTarget(target->row, target->pair) : std::nullopt) {
    window_->m_bListSettled = false;
    ApplyMove(move->from, move->to, move->pair);
    // move->to is a row, so a move to row 3 shows page 4.
    ShowPage(move->to + 1, true, false, false);
    if (!window_) return;
    window_->m_bListSettled = true;
  }
  window_->m_bListBusy = false;
}

void MainWindowSideList::MoveDown() {
  if (!window_ || window_->m_bListBusy) return;
  window_->m_bListBusy = true;
  const std::optional<Target> target = SelectionTarget();
  const int count = window_->List_FP->count();
  // Same steps as MoveUp, but the target also depends on the count, since the end of the list is
  // the limit here.
  if (const std::optional<RowMove> move = target ? MoveDownTarget(target->row, target->pair, count) : std::nullopt) {
    window_->m_bListSettled = false;
    ApplyMove(move->from, move->to, move->pair);
    ShowPage(move->to + 1, true, false, false);
    if (!window_) return;
    window_->m_bListSettled = true;
  }
  window_->m_bListBusy = false;
}

// ---- The list's menu -----------------------------------------------------------------------

void MainWindowSideList::EnableMoveItems(bool over_a_row) {
  const QListWidget& list = *window_->List_FP;
  const int current = list.currentRow();
  window_->Item("menuListFPSubir")->setEnabled(over_a_row && current > 0);
  window_->Item("menuListFPBajar")->setEnabled(over_a_row && current < list.count() - 1);
  window_->Item("menuListFPEliminar")->setEnabled(over_a_row);
}

void MainWindowSideList::PopUpMenu(QPoint global) {
  // popup() returns at once, unlike exec(), so the mouse handler finishes while the menu is still
  // open.
  if (QMenu* menu = window_ ? window_->Menu("MenuListFPPopUp") : nullptr) menu->popup(global);
}

void MainWindowSideList::cmdListActions_MouseDown(QPoint global) {
  if (!window_) return;
  FocusHolderTakesFocus();
  // The focus has moved by now even if the press is turned down.
  if (guard_->isActive()) return;
  EnableMoveItems(true);
  // At the pointer's x, level with the label's top.
  PopUpMenu(QPoint(global.x(), window_->cmdListActions->mapToGlobal(QPoint(0, 0)).y()));
  // Counted from the opening of the menu: a press 200 ms later is ignored, one 400 ms later opens
  // it again.
  guard_->start(kGuardMs);
}

// ---- The list's mouse --------------------------------------------------------------------

void MainWindowSideList::ListMouseDown(Qt::MouseButton button, QPoint at, QPoint global) {
  if (!window_) return;
  QListWidget& list = *window_->List_FP;
  if (button == Qt::LeftButton) {
    drag_first_ = -1;
    drag_second_ = -1;
    window_->m_bListSettled = false;
    // Lowered before ShowPage and read after it. If the release is handled while the page is
    // changing, ListMouseUp sets it, and no drag is armed for a button that is already up.
    mouse_up_seen_ = false;
    const QModelIndex pressed = list.indexAt(at);
    // A press on the empty space below the rows leaves the current row as it was, so that row's
    // page is shown.
    if (pressed.isValid()) SetCurrentRow(pressed.row());
    // Only a row that names no page is reported here; GoToPage reports its
    // own failures (a vanished file) or has nothing to report (a closed window).
    const int page = list.currentRow() + 1;
    if (page >= 1 && page <= list.count()) {
      ShowPage(page, false, false, true);
    } else {
      PageNotValid();
    }
    if (!window_) return;
    if (mouse_up_seen_) {
      window_->m_bListSettled = true;
      return;
    }
    // Read after ShowPage because the page change sets the selection, which decides whether one
    // row or two will be dragged. Pages 5 and 6 on screen give drag rows 4 and 5.
    const std::optional<Target> selected = SelectionTarget();
    if (selected) {
      drag_first_ = selected->row;
      if (selected->pair) {
        // The last selected row, as the scan from the top leaves it.
        const QModelIndexList rows = list.selectionModel()->selectedRows();
        for (const QModelIndex& index : rows) {
          if (index.row() != drag_first_) drag_second_ = std::max(drag_second_, index.row());
        }
      }
    }
    return;
  }
  if (button != Qt::RightButton || window_->m_bListBusy) return;
  const QModelIndex under = list.indexAt(at);
  if (!under.isValid()) {
    // The menu still opens away from the rows, with its move and remove items disabled.
    EnableMoveItems(false);
    PopUpMenu(global);
    return;
  }
  SetCurrentRow(under.row());
  ShowPage(under.row() + 1, false, false, true);
  // No menu opens over a page change that is still running.
  if (!window_ || PageChangeBusy()) return;
  EnableMoveItems(true);
  PopUpMenu(global);
}

int MainWindowSideList::DragRowAt(QPoint at) const {
  const QListWidget& list = *window_->List_FP;
  // The row is the one level with the pointer, wherever the pointer is
  // sideways: a drag that strays over the page keeps its place.
  at.setX(std::clamp(at.x(), 0, std::max(0, list.viewport()->width() - 1)));
  const QModelIndex under = list.indexAt(at);
  if (under.isValid()) return under.row();
  const int count = list.count();
  // An empty list has no row to give.
  if (count == 0) return -1;
  // Above the list the answer is the row before the top one: with row 12 on top it is 11, and with
  // row 0 on top it stays 0.
  if (at.y() < 0) {
    const QModelIndex top = list.indexAt(QPoint(0, 0));
    return std::max(0, (top.isValid() ? top.row() : 0) - 1);
  }
  const QModelIndex bottom = list.indexAt(QPoint(0, list.viewport()->height() - 1));
  // Below the list it is the row after the bottom one, held to the last: of 30 rows, bottom row 20
  // gives 21 and bottom row 29 gives 29.
  if (bottom.isValid() && at.y() >= list.viewport()->height()) return std::min(count - 1, bottom.row() + 1);
  // Blank space inside the viewport, as under a short list, counts as the last row.
  return count - 1;
}

void MainWindowSideList::ListMouseMove(Qt::MouseButtons buttons, QPoint at) {
  if (!window_) return;
  if (!window_->m_bResizingPageList) window_->setCursor(Qt::ArrowCursor);
  lens_.ResetLupa();
  // The pointer shape and the lens are handled for plain hovering too. Reordering needs the left
  // button, no edit running and a drag armed by ListMouseDown.
  if (!(buttons & Qt::LeftButton) || window_->m_bListBusy || drag_first_ == -1) return;
  window_->m_bListBusy = true;
  const int pointer = DragRowAt(at);
  const int first = drag_first_;
  const int count = window_->List_FP->count();
  if (drag_second_ != -1) {
    if (const std::optional<RowMove> move = PairDragTarget(first, pointer, count)) {
      ApplyMove(move->from, move->to, true);
      SelectOnly(move->to, move->to + 1);
      window_->m_bListSettled = false;
      // Set after ApplyMove, whose refresh could clear both rows through end_drag if it resets the
      // model. The next mouse event then measures from the new place.
      drag_first_ = move->to;
      drag_second_ = move->to + 1;
    }
  } else if (const std::optional<RowMove> move = pointer < count ? SingleDragTarget(first, pointer) : std::nullopt) {
    ApplyMove(move->from, move->to, false);
    SelectOnly(move->to, -1);
    window_->m_bListSettled = false;
    drag_first_ = move->to;
  }
  window_->m_bListBusy = false;
}

void MainWindowSideList::ListMouseUp(Qt::MouseButton button) {
  if (!window_) return;
  mouse_up_seen_ = true;
  // In double-page view a row pressed or dragged alone may belong beside another page, so the
  // current page is shown again to bring up its pair. Skipped when the press was already settled
  // or a pair was dragged.
  if (button == Qt::LeftButton && !window_->m_bListSettled && !PageChangeBusy() && drag_second_ == -1 &&
      window_->ItemChecked("menuDoublePage")) {
    const int current = *state_.CurrentPage;
    const std::string& first_alone = window_->Context().store->ConfigLines[CfgFirstPageAlone];
    // With "0" the pairs are 1-2, 3-4, so even pages stand second; with "1" page 1 is alone and
    // the pairs are 2-3, 4-5, so odd pages above 1 do. Page 5 under "1" therefore has pair_start
    // 4.
    const bool right_hand = current > 1 && ((first_alone == "0" && current % 2 == 0) ||
                                            (first_alone == "1" && current % 2 == 1));
    const int pair_start = right_hand ? current - 1 : current;
    drag_first_ = -1;
    drag_second_ = -1;
    // A pair needs a page after pair_start: of 9 pages, a start at 9 has no partner and nothing is
    // shown again. Page 1 standing alone is left out too.
    if (pair_start < pages_.ListCount() && (first_alone == "0" || pair_start != 1)) ShowPage(current, false, false, true);
    if (!window_) return;
  }
  FocusHolderTakesFocus();
}

bool MainWindowSideList::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  if (!window_) return false;
  // The cast holds because the four event types let through above all arrive as QMouseEvent.
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == window_->cmdListActions) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
      cmdListActions_MouseDown(mouse->globalPosition().toPoint());
      return true;
    }
    return false;
  }
  if (watched != window_->List_FP->viewport()) return false;
  const QPoint at = mouse->position().toPoint();
  switch (type) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it is treated as a press; otherwise
    // the second of two quick clicks would be lost.
    case QEvent::MouseButtonDblClick:
      ListMouseDown(mouse->button(), at, mouse->globalPosition().toPoint());
      return true;
    case QEvent::MouseMove:
      ListMouseMove(mouse->buttons(), at);
      // Hover moves go on to the list; a held button is a drag of ours.
      return mouse->buttons() != Qt::NoButton;
    default:
      ListMouseUp(mouse->button());
      return true;
  }
}

}  // namespace folivant
