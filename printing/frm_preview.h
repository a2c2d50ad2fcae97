#pragma once
// frmPreview: the pages of the open document as thumbnails, twenty to a
// screen in rows of 7, 7 and 6. The reader pages through the screens
// (buttons, Page Up and Page Down), selects a page with the mouse or the
// arrow keys, and leaves with OK (Enter, a double-click) to show the
// selected page in the main window, or with Cancel (Esc). A context menu
// (right button, Space) and the reader's own shortcut keys run the main
// window's page commands on the selected page.
//
// The thumbnails of a screen are made by a loader thread
// (printing/thumbnail_loader.h), so the window never freezes while pages
// are extracted and decoded. Every redraw has a generation; a result of an
// older redraw is never drawn over the newer screen, and the window unloads
// only once every redraw it started has ended. A cell waits empty until its
// thumbnail arrives, and is hidden when its page cannot be found. OK,
// Cancel (Esc, closing) and the page commands never wait for the page being
// made, which may wait on a mount that does not answer: its redraw is given
// up at once, and what it still makes is dropped.
//
// The page commands act only on a selected page that the reader sees on
// the shown screen: a selection left on another screen by a screen change
// is never removed, deleted or renamed from here.
#include <QDialog>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/config_lines.h"
#include "printing/page_thumbnails.h"
#include "printing/thumbnail_loader.h"

class QKeyEvent;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTimer;

namespace folivant {

class PictureBox;

// Makes the thumbnail of a page on the loader's thread, over a copy of
// the document taken when it was made (DetachedPageThumbnails).
using ThumbnailSource = PageThumbnails;

// The main window's page commands the grid runs on its selected page.
enum class GridPageCommand { Extract, ExtractDirect, Remove, DeleteFromDisk, Rename, RenameAll };

// What the grid reads of and asks of the main window.
class ThumbnailGridHost {
 public:
  virtual ~ThumbnailGridHost() = default;
  virtual int PageCount() const = 0;
  virtual int CurrentPage() const = 0;
  // A source over the document as it is now (taken again at every redraw,
  // so that removed pages are seen).
  virtual ThumbnailSource Thumbnails() = 0;
  // Shows `page` with the focus on the page and its transition.
  virtual void GoToPage(int page) = 0;
  // The main window's item named `item`: its state and caption.
  virtual bool ItemEnabled(std::string_view item) const = 0;
  virtual QString ItemText(std::string_view item) const = 0;
  // Runs `command` on page `page`; the grid has already checked the
  // command's guard.
  virtual void RunPageCommand(GridPageCommand command, int page) = 0;
  // The reader asked to hide the program once the grid has closed.
  virtual void SetHideAfterPreviews() = 0;
  // The shortcut lines are read at every key.
  virtual const ConfigLineArray& ConfigLines() const = 0;
};

class frmPreview : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCells = 20;
  static constexpr int kUnloadIntervalMs = 50;

  // `owner` is the main window (its always-on-top item decides the
  // window's level).
  frmPreview(ThumbnailGridHost& host, QWidget* owner);
  ~frmPreview() override;

  Q_INVOKABLE void Uploadlanguage();

  // ---- Window state, read by tests and the keys ----------------------------
  int Screen() const { return screen_; }
  int SelectedPage() const { return selected_page_; }
  unsigned Generation() const { return generation_; }
  unsigned FinishedRedraws() const { return finished_; }
  // Every redraw started has ended.
  bool RedrawsFinished() const { return finished_ >= generation_; }
  bool Closing() const { return closing_; }
  // The page whose thumbnail cell `cell` shows now (0 when none), and
  // whether its label is highlighted as the selection.
  int CellPage(int cell) const;
  bool CellHighlighted(int cell) const;
  // The cell's thumbnail has arrived (a hidden or waiting cell has none).
  bool CellDrawn(int cell) const;

  // ---- Handlers --------------------------------------------------------------
  void RedrawThumbnails();
  void SelectThumbnail(int cell);
  void Picture1_Click(int cell);
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void cmdAnt_Click();
  void cmdSig_Click();
  void TimerUnload_Timer();
  void RunMenuItem(GridPageCommand command);
  // Esc and any other way of closing count as Cancel.
  void reject() override;

  std::array<PictureBox*, kCells> Picture1{};
  std::array<QLabel*, kCells> Label1{};
  QLabel* txtPagina = nullptr;
  QPushButton* cmdAnt = nullptr;
  QPushButton* cmdSig = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QTimer* TimerUnload = nullptr;
  QMenu* mnuPictures = nullptr;
  std::array<QAction*, 6> MenuItems{};

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Activate();
  bool Form_KeyDown(QKeyEvent& event);
  bool Form_KeyPress(QKeyEvent& event);
  void MoveByArrow(int qt_key);
  // Makes the thumbnails of `pages` of the shown screen as a new redraw
  // generation.
  void StartLoading(std::vector<int> pages);
  // Makes the thumbnails a redraw given up left unmade.
  void ResumeLoading();
  // Gives up the running redraw at once and takes in the ends posted.
  void AbandonLoading();
  void SetLabelHighlight(int cell, bool on);
  void ShowPageMenu(QPoint global);
  // The selected page is on the shown screen and its cell is not hidden.
  bool SelectionOnScreen() const;
  void ThumbnailArrived(const ThumbnailResult& result);
  void RedrawEnded(unsigned generation);
  int CellAt(const QObject* object) const;
  void ChangeScreen(int step);

  ThumbnailGridHost& host_;
  QWidget* owner_;
  int screen_ = 0;
  int selected_page_ = 1;
  int page_count_ = 0;
  int digits_ = 1;
  unsigned generation_ = 0;
  unsigned finished_ = 0;
  bool closing_ = false;
  bool cancelled_ = false;
  bool activated_ = false;
  bool button_focus_ = false;
  bool arrow_busy_ = false;
  // A page command of the main window is running.
  int in_command_ = 0;
  // The page each cell shows (0 for none), whether its thumbnail has
  // arrived, whether its label is highlighted.
  std::array<int, kCells> cell_page_{};
  std::array<bool, kCells> drawn_{};
  std::array<bool, kCells> highlighted_{};
  // The cell the last automatic selection asked for, while it waits for
  // its thumbnail: a page found missing then passes the selection back.
  int asked_cell_ = -1;
  std::unique_ptr<ThumbnailLoader> loader_;
};

// The thumbnails command's window: shows frmPreview modally over `owner`.
void ShowThumbnailGrid(QWidget& owner, ThumbnailGridHost& host);

}  // namespace folivant
