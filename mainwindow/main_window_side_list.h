#pragma once
// The side page list's commands and mouse: a click on a row of List_FP
// shows that page, a drag with the left button reorders the pages, the
// right button and the "+" label cmdListActions open the list's menu
// MenuListFPPopUp, and the menu's items move, remove, delete, rename and
// add pages. The Delete and F2 keys reach the same commands through the
// window's keyboard.
//
// The list's selection is the page or pair on screen (the viewer selects
// it at every page change); the list's current row is the row last
// pressed, or the shown page's when a page change has left it off the
// shown rows. The mouse events of List_FP's viewport are handled here and not
// passed on, so the list never toggles its selection itself.
//
// Deleting from the disk is for loose pictures only, and only for entries
// that are absolute paths: the reader is asked with the full path, the file
// is deleted for good, and exactly the rows whose files went leave the list.
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/instance_handoff.h"
#include "containers/opening_state.h"
#include "containers/page_list_control.h"
#include "imaging/viewing_state.h"
#include "mainwindow/modal_dialog_protocol.h"
#include "mainwindow/shown_page_name.h"

class QMouseEvent;
class QTimer;

namespace folivant {

class Magnifier;
class PageViewer;
class frmMain;

class MainWindowSideList final : public QObject {
 public:
  // `viewer` shows and renumbers the pages of `pages`; `pictures` is the
  // loose-picture state the add-picture command sets; `lens` is hidden when
  // the pointer moves over the list; `shown_name` names the rows' pages
  // (mainwindow/shown_page_name.h); `dialogs` holds the window's
  // modal-dialog steps.
  MainWindowSideList(frmMain& window, PageViewer& viewer, PageListControl& pages, LoosePictureState& pictures,
                     Magnifier& lens, PageNamer shown_name, ModalDialogProtocol& dialogs);
  ~MainWindowSideList() override;
  MainWindowSideList(const MainWindowSideList&) = delete;
  MainWindowSideList& operator=(const MainWindowSideList&) = delete;

  // A page or pair of rows (0-based first row).
  struct Target {
    int row = -1;
    bool pair = false;
  };
  // The first selected row, with the row after it when a second row is
  // selected; nothing when no row is.
  std::optional<Target> SelectionTarget() const;

  // ---- Commands (also run by the keyboard and the thumbnails) -------------
  // Removes a page or pair from the list (the files stay): row
  // `customized_page` - 1 alone with `custom_page`, else the list's current
  // row alone with `only_current_row`, else the selection. Refused while
  // another list edit runs and when it would leave no page.
  void RemovePages(bool only_current_row, bool custom_page, int customized_page);
  // Deletes the files of the same target after asking, then removes the
  // rows whose files were deleted.
  void DeletePageFiles(bool only_current_row, bool custom_page, int customized_page);
  // Asks for new names of picture files through the RenameDialog step: the shown
  // page (or `custom_page`), then its partner when a pair is selected and
  // neither only the current row nor all pages are renamed.
  void RenamePages(bool only_current_row, bool rename_all, std::optional<int> custom_page = std::nullopt);
  // Move up and move down of the selected page or pair.
  void MoveUp();
  void MoveDown();
  // Adds pictures after the shown page or pair (loose pictures only).
  void AddPictures();

  // ---- Mouse and label ----------------------------------------------------
  // x and y in pixels of List_FP's viewport.
  void ListMouseDown(Qt::MouseButton button, QPoint at, QPoint global);
  void ListMouseMove(Qt::MouseButtons buttons, QPoint at);
  void ListMouseUp(Qt::MouseButton button);
  void cmdListActions_MouseDown(QPoint global);

  // The row the pointer is on in a drag: the row under it, the row before
  // the first shown one above the list and the row after the last shown one
  // below it.
  int DragRowAt(QPoint at) const;

  // The drag's rows: the row dragged and, for a pair, its second row; -1
  // when none.
  int DragFirst() const { return drag_first_; }
  int DragSecond() const { return drag_second_; }

  // The file the rename dialog works on (0-based page) and whether it
  // renames every page.
  int RenamePageIndex = -1;
  bool RenameAllPages = false;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's modal-dialog steps with the strict republish rule; the
  // commands give the focus back themselves where they do.
  ModalDialogRun BeginModalDialog();
  void EndModalDialog(const ModalDialogRun& run);

  std::optional<Target> CommandTarget(bool only_current_row, bool custom_page, int customized_page) const;
  void RemoveTarget(const Target& target, bool custom_page, int customized_page);
  // Asks with the full path and deletes the file; true when it is gone.
  bool DeleteAfterAsking(const std::string& path);
  // Moves rows and renumbers the cache; the rows of the move's target
  // become the only selected ones.
  void ApplyMove(int from, int to, bool pair);
  void SelectOnly(int first, int second);
  void SetCurrentRow(int row);
  bool ShowPage(int page, bool force_redraw, bool skip_preload, bool animate);
  void PageNotValid();
  void PopUpMenu(QPoint global);
  void EnableMoveItems(bool over_a_row);
  bool PageChangeBusy() const;
  void FocusHolderTakesFocus();

  QPointer<frmMain> window_;
  PageViewer& viewer_;
  PageListControl& pages_;
  LoosePictureState& pictures_;
  Magnifier& lens_;
  PageNamer shown_name_;
  ModalDialogProtocol& dialogs_;
  ViewingState state_;
  QTimer* guard_ = nullptr;  // the "+" label's 300 ms guard
  bool mouse_up_seen_ = false;
  int drag_first_ = -1;
  int drag_second_ = -1;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace folivant
