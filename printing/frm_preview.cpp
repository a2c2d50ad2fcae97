#include "printing/frm_preview.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/shortcut_tables.h"
#include "platform/twips.h"
#include "printing/thumbnail_cell_work.h"
#include "printing/thumbnail_grid_rules.h"
#include "settings/dialog_frame.h"
#include "settings/icons/resource_pictures.h"
#include "settings/picture_box.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

constexpr int kFormWidth = 12180;
constexpr int kFormHeight = 7695;
constexpr int kPageRangeWidth = 1245;
constexpr int kPageRangeHeight = 280;
constexpr int kButtonWidth = 1140;
constexpr int kButtonHeight = 340;

// The shortcut rows the grid answers (the reader's own keys of the main
// window's commands).
constexpr int kRowExtract = 7;
constexpr int kRowRename = 31;
constexpr int kRowReduceMargins = 32;
constexpr int kRowDeleteFile = 33;
constexpr int kRowRemovePage = 34;
constexpr int kRowHideProgram = 38;
constexpr int kRowExtractDirect = 47;

// The context menu's items in menu order, named as the main window's
// page-list items whose captions and states they take.
constexpr std::array<std::string_view, 6> kMenuItemNames = {
    "menuListFPExtraer",        "menuListFPExtraerDirect", "menuListFPEliminar",
    "menuListFPBorrarDelDisco", "menuListFPRenameImage",   "menuListFPRenameImageAll"};
constexpr std::array<GridPageCommand, 6> kMenuCommands = {
    GridPageCommand::Extract,        GridPageCommand::ExtractDirect, GridPageCommand::Remove,
    GridPageCommand::DeleteFromDisk, GridPageCommand::Rename,        GridPageCommand::RenameAll};

double TwipsPerPixel(bool horizontal) { return platform::ScreenTwipsPerPixel(nullptr, horizontal); }

int Pixels(std::int64_t twips, bool horizontal) { return platform::PixelsFromTwips(twips, TwipsPerPixel(horizontal)); }

QRect PixelRect(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  return {Pixels(left, true), Pixels(top, false), std::max(1, Pixels(width, true)), std::max(1, Pixels(height, false))};
}

void Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(PixelRect(left, top, width, height));
}

QString ControlName(const char* name, int index) { return QStringLiteral("%1(%2)").arg(name).arg(index); }

}  // namespace

frmPreview::frmPreview(ThumbnailGridHost& host, QWidget* owner) : QDialog(owner), host_(host), owner_(owner) {
  setObjectName("frmPreview");
  SetFixedDialogFrame(*this);
  setFixedSize(Pixels(kFormWidth, true), Pixels(kFormHeight, false));

  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  for (int cell = 0; cell < kCells; ++cell) {
    Picture1[cell] = new PictureBox(ControlName("Picture1", cell), this);
    Picture1[cell]->SetAutoSize(false);
    Picture1[cell]->SetStretch(true);
    Picture1[cell]->setFocusPolicy(Qt::NoFocus);
    Picture1[cell]->setGeometry(PixelRect(DesignCell(cell).left, DesignCell(cell).top, kCellWidth, kCellHeight));
    Picture1[cell]->hide();
    Label1[cell] = new QLabel(this);
    Label1[cell]->setObjectName(ControlName("Label1", cell));
    Label1[cell]->setAlignment(Qt::AlignCenter);
    Label1[cell]->setAutoFillBackground(true);
    Place(Label1[cell], kNumberLefts[static_cast<std::size_t>(cell % kThumbnailColumns)],
          kNumberTops[static_cast<std::size_t>(cell / kThumbnailColumns)], kNumberWidth, kNumberHeight);
    Label1[cell]->hide();
  }

  // The page range sits under cell 13's column, below the last row; the
  // screen buttons under it at its two ends; OK and Cancel level with them.
  txtPagina = new QLabel(this);
  txtPagina->setObjectName("txtPagina");
  txtPagina->setAlignment(Qt::AlignCenter);
  txtPagina->setFrameShape(QFrame::Box);
  const int range_left = kCellLefts[6] + (kCellWidth - kPageRangeWidth) / 2;
  const int range_top = kCellTops[2] + kCellHeight;
  Place(txtPagina, range_left, range_top, kPageRangeWidth, kPageRangeHeight);
  cmdAnt = MakePictureButton(this, "cmdAnt", 2);
  cmdSig = MakePictureButton(this, "cmdSig", 1);
  const int arrows_top = txtPagina->y() + txtPagina->height() * 105 / 100;
  cmdAnt->move(txtPagina->x(), arrows_top);
  cmdSig->move(txtPagina->x() + txtPagina->width() - cmdSig->width(), arrows_top);
  const int button_height = Pixels(kButtonHeight, false);
  const int buttons_top = arrows_top + (cmdSig->height() - button_height) / 2;
  cmdAceptar->setGeometry(Pixels(4740, true), buttons_top, Pixels(kButtonWidth, true), button_height);
  cmdCancelar->setGeometry(Pixels(6300, true), buttons_top, Pixels(kButtonWidth, true), button_height);
  for (QWidget* label : {static_cast<QWidget*>(txtPagina)}) label->setFont(BoldFormFont(label->font()));

  TimerUnload = new QTimer(this);
  TimerUnload->setObjectName("TimerUnload");
  TimerUnload->setInterval(kUnloadIntervalMs);
  connect(TimerUnload, &QTimer::timeout, this, &frmPreview::TimerUnload_Timer);

  mnuPictures = new QMenu(this);
  mnuPictures->setObjectName("mnuPictures");
  for (std::size_t index = 0; index < kMenuItemNames.size(); ++index) {
    QAction* item = mnuPictures->addAction(QString());
    item->setObjectName(QString::fromLatin1(kMenuItemNames[index].data(), kMenuItemNames[index].size()));
    const GridPageCommand command = kMenuCommands[index];
    connect(item, &QAction::triggered, this, [this, command] { RunMenuItem(command); });
    MenuItems[index] = item;
  }

  connect(cmdAceptar, &QPushButton::clicked, this, &frmPreview::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmPreview::cmdCancelar_Click);
  connect(cmdAnt, &QPushButton::clicked, this, &frmPreview::cmdAnt_Click);
  connect(cmdSig, &QPushButton::clicked, this, &frmPreview::cmdSig_Click);
  // Key preview: the window sees every key before the focused control;
  // the cells and labels report their mouse, the buttons their focus.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  loader_ = std::make_unique<ThumbnailLoader>(
      *this, [this](const ThumbnailResult& result) { ThumbnailArrived(result); },
      [this](unsigned generation) { RedrawEnded(generation); });

  RegisterLoadedWindow(this);
  // The load: texts, then a clean state; the screen and the selection
  // come with the first activation.
  Uploadlanguage();
  page_count_ = host_.PageCount();
  digits_ = PageNumberDigits(page_count_);
  txtPagina->clear();
}

frmPreview::~frmPreview() {
  // The loader reports nothing once it is gone; a thread of it still
  // making a page (on a mount that does not answer) is left to end alone.
  loader_.reset();
  UnregisterLoadedWindow(this);
}

void frmPreview::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM1_MENUPREVIEWS"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  for (std::size_t index = 0; index < MenuItems.size(); ++index) {
    MenuItems[index]->setText(host_.ItemText(kMenuItemNames[index]));
    MenuItems[index]->setEnabled(host_.ItemEnabled(kMenuItemNames[index]));
  }
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
  // The page numbers keep their bold design font.
  for (QLabel* label : Label1) label->setFont(BoldFormFont(label->font()));
  txtPagina->setFont(BoldFormFont(txtPagina->font()));
}

int frmPreview::CellPage(int cell) const { return cell >= 0 && cell < kCells ? cell_page_[cell] : 0; }
bool frmPreview::CellHighlighted(int cell) const { return cell >= 0 && cell < kCells && highlighted_[cell]; }
bool frmPreview::CellDrawn(int cell) const { return cell >= 0 && cell < kCells && drawn_[cell]; }

void frmPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!activated_) Form_Activate();
}

void frmPreview::Form_Activate() {
  closing_ = false;
  activated_ = true;
  FollowOwnerAlwaysOnTop(*this, owner_);
  screen_ = ScreenOfPage(host_.CurrentPage());
  RedrawThumbnails();
  SelectThumbnail(CellOfPage(selected_page_));
}

void frmPreview::RedrawThumbnails() {
  selected_page_ = host_.CurrentPage();
  page_count_ = host_.PageCount();
  for (int cell = 0; cell < kCells; ++cell) {
    Label1[cell]->hide();
    Picture1[cell]->hide();
    Picture1[cell]->ClearPicture();
    Picture1[cell]->setFocusPolicy(Qt::NoFocus);
    cell_page_[cell] = 0;
    drawn_[cell] = false;
    SetLabelHighlight(cell, false);
  }
  const ThumbnailScreen pages = ScreenPages(screen_, page_count_);
  cmdSig->setEnabled(pages.has_next);
  cmdAnt->setEnabled(screen_ != 0);
  txtPagina->setText(QString::fromStdString(FormatPageNumber(pages.first, digits_) + " - " +
                                            FormatPageNumber(pages.last, digits_)));
  std::vector<int> wanted;
  for (int page = pages.first, cell = 0; page <= pages.last && cell < kCells; ++page, ++cell) {
    cell_page_[cell] = page;
    Label1[cell]->setText(QString::number(page));
    Label1[cell]->show();
    // The cell waits, empty, at its design place for its thumbnail.
    const CellPlace design = DesignCell(cell);
    Picture1[cell]->setGeometry(PixelRect(design.left, design.top, design.width, design.height));
    Picture1[cell]->show();
    wanted.push_back(page);
  }

  StartLoading(std::move(wanted));
}

void frmPreview::StartLoading(std::vector<int> wanted) {
  // While a page command or the page change of OK runs on this thread
  // (and may let events in), nothing is started: the command may change
  // the document, and the cells wait to be loaded once it is over.
  if (closing_ || in_command_ > 0) return;
  ++generation_;
  // The document as it is now (removed pages are seen), fitted into the
  // cells of the shown screen on the loader's thread.
  ThumbnailLoader::Work work = CellThumbnailWork(host_.Thumbnails(), PageOfCell(screen_, 0));
  loader_->Start(generation_, std::move(wanted), std::move(work));
}

void frmPreview::ThumbnailArrived(const ThumbnailResult& result) {
  // A result of an older redraw never reaches the screen shown now.
  if (result.generation != generation_) return;
  const int cell = result.page - PageOfCell(screen_, 0);
  if (cell < 0 || cell >= kCells || cell_page_[cell] != result.page) return;
  PictureBox* box = Picture1[cell];
  if (!result.found) {
    box->hide();
    box->setFocusPolicy(Qt::NoFocus);
    // A selection that waited on a page found missing passes to the
    // nearest earlier page shown.
    if (highlighted_[cell]) {
      SetLabelHighlight(cell, false);
      const int page = selected_page_;
      selected_page_ = 0;
      SelectThumbnail(cell);
      if (selected_page_ == 0) selected_page_ = page;
    }
    return;
  }
  box->setGeometry(result.left, result.top, result.width, result.height);
  box->SetPicture(result.picture);
  drawn_[cell] = true;
  box->show();
  box->update();
}

void frmPreview::RedrawEnded(unsigned) { ++finished_; }

void frmPreview::SetLabelHighlight(int cell, bool on) {
  highlighted_[cell] = on;
  QPalette colours = Label1[cell]->palette();
  colours.setColor(QPalette::Window, palette().color(on ? QPalette::Highlight : QPalette::Button));
  colours.setColor(QPalette::WindowText, palette().color(on ? QPalette::HighlightedText : QPalette::ButtonText));
  Label1[cell]->setPalette(colours);
}

void frmPreview::SelectThumbnail(int cell) {
  for (int candidate = std::min(cell, kCells - 1); candidate >= 0; --candidate) {
    if (cell_page_[candidate] == 0 || Picture1[candidate]->isHidden()) continue;
    Picture1_Click(candidate);
    Picture1[candidate]->setFocus(Qt::OtherFocusReason);
    return;
  }
}

void frmPreview::Picture1_Click(int cell) {
  if (closing_ || cell < 0 || cell >= kCells) return;
  SetLabelHighlight(cell, true);
  Picture1[cell]->setFocusPolicy(Qt::StrongFocus);
  const int old = selected_page_ - kThumbnailCells * screen_ - 1;
  if (old == cell) return;
  if (old >= 0 && old < kCells) {
    SetLabelHighlight(old, false);
    Picture1[old]->setFocusPolicy(Qt::NoFocus);
  }
  selected_page_ = PageOfCell(screen_, cell);
}

bool frmPreview::SelectionOnScreen() const {
  const int cell = selected_page_ - PageOfCell(screen_, 0);
  return cell >= 0 && cell < kCells && cell_page_[cell] == selected_page_ && !Picture1[cell]->isHidden();
}

void frmPreview::cmdAceptar_Click() {
  if (closing_) return;
  closing_ = true;
  AbandonLoading();
  TimerUnload->start();
  const int page = selected_page_;
  TimerUnload_Timer();
  if (page != host_.CurrentPage()) host_.GoToPage(page);
}

void frmPreview::cmdCancelar_Click() {
  if (closing_) return;
  closing_ = true;
  cancelled_ = true;
  AbandonLoading();
  TimerUnload->start();
  TimerUnload_Timer();
}

void frmPreview::reject() { cmdCancelar_Click(); }

void frmPreview::AbandonLoading() {
  // A page being made may wait on a mount that does not answer: it is not
  // waited for, and what it makes is dropped. The loader reads with
  // readers of its own, so the commands and the page change after this
  // read the document beside it.
  loader_->Abandon();
  // Every redraw given up has posted its end by now; taking the ends in at
  // once lets the window unload without waiting for the event loop.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void frmPreview::TimerUnload_Timer() {
  if (!RedrawsFinished()) return;
  TimerUnload->stop();
  done(cancelled_ ? QDialog::Rejected : QDialog::Accepted);
}

void frmPreview::ChangeScreen(int step) {
  screen_ = std::max(0, screen_ + step);
  RedrawThumbnails();
}

void frmPreview::cmdAnt_Click() {
  if (!cmdAnt->isEnabled()) return;
  ChangeScreen(-1);
}

void frmPreview::cmdSig_Click() {
  if (!cmdSig->isEnabled()) return;
  ChangeScreen(1);
}

void frmPreview::RunMenuItem(GridPageCommand command) {
  const int page = selected_page_;
  const auto index = static_cast<std::size_t>(
      std::find(kMenuCommands.begin(), kMenuCommands.end(), command) - kMenuCommands.begin());
  bool redraw = false;
  switch (command) {
    case GridPageCommand::Extract:
      if (!host_.ItemEnabled("menuExtraerACarpeta")) return;
      break;
    case GridPageCommand::ExtractDirect:
      break;
    case GridPageCommand::Remove:
      if (!SelectionOnScreen() || !host_.ItemEnabled("menuListFPEliminar")) return;
      redraw = true;
      break;
    case GridPageCommand::DeleteFromDisk:
      if (!SelectionOnScreen() || !host_.ItemEnabled("menuListFPBorrarDelDisco")) return;
      redraw = true;
      break;
    case GridPageCommand::Rename:
    case GridPageCommand::RenameAll:
      if (!SelectionOnScreen() || !MenuItems[index]->isEnabled()) return;
      break;
  }
  // The running redraw is given up, not waited for; the cells it left
  // waiting are loaded anew after the command.
  AbandonLoading();
  QPointer<frmPreview> self(this);
  ++in_command_;
  host_.RunPageCommand(command, page);
  if (!self) return;
  --in_command_;
  if (redraw) {
    RedrawThumbnails();
    SelectThumbnail(CellOfPage(page));
    return;
  }
  // The thumbnails the redraw given up left unmade come now.
  ResumeLoading();
}

void frmPreview::ResumeLoading() {
  // The cells still waiting; those that arrived or were missing stay.
  std::vector<int> waiting;
  for (int cell = 0; cell < kCells; ++cell) {
    if (cell_page_[cell] != 0 && !drawn_[cell] && !Picture1[cell]->isHidden()) waiting.push_back(cell_page_[cell]);
  }
  if (!waiting.empty() && !closing_) StartLoading(std::move(waiting));
}

void frmPreview::ShowPageMenu(QPoint global) { mnuPictures->popup(global); }

int frmPreview::CellAt(const QObject* object) const {
  for (int cell = 0; cell < kCells; ++cell) {
    if (Picture1[cell] == object || Label1[cell] == object) return cell;
  }
  return -1;
}

void frmPreview::MoveByArrow(int qt_key) {
  if (button_focus_ || arrow_busy_) return;
  arrow_busy_ = true;
  ArrowKey key = ArrowKey::Left;
  switch (qt_key) {
    case Qt::Key_Up:
      key = ArrowKey::Up;
      break;
    case Qt::Key_Down:
      key = ArrowKey::Down;
      break;
    case Qt::Key_Right:
      key = ArrowKey::Right;
      break;
    default:
      break;
  }
  const ArrowMove move = MoveSelection(key, CellOfPage(selected_page_));
  bool go = true;
  if (move.screen_step < 0) go = cmdAnt->isEnabled();
  if (move.screen_step > 0) go = cmdSig->isEnabled();
  if (go) {
    if (move.screen_step != 0) ChangeScreen(move.screen_step);
    SelectThumbnail(move.cell);
  }
  arrow_busy_ = false;
}

bool frmPreview::Form_KeyDown(QKeyEvent& event) {
  const KeyEventCode code = KeyEventFromQt(event.key(), event.modifiers());
  const ConfigLineArray& lines = host_.ConfigLines();
  const auto matches = [&](int row) { return ShortcutRowMatches(lines, row, code); };
  switch (event.key()) {
    case Qt::Key_Escape:
      cmdCancelar_Click();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      cmdAceptar_Click();
      return true;
    case Qt::Key_PageDown:
      if (cmdSig->isEnabled()) cmdSig_Click();
      return true;
    case Qt::Key_PageUp:
      if (cmdAnt->isEnabled()) cmdAnt_Click();
      return true;
    default:
      break;
  }
  if (matches(kRowHideProgram)) {
    host_.SetHideAfterPreviews();
    cmdCancelar_Click();
    return true;
  }
  if (matches(kRowRename) || matches(kRowReduceMargins)) {
    RunMenuItem(GridPageCommand::Rename);
    return true;
  }
  if (matches(kRowExtract)) {
    RunMenuItem(GridPageCommand::Extract);
    return true;
  }
  if (matches(kRowExtractDirect)) {
    RunMenuItem(GridPageCommand::ExtractDirect);
    return true;
  }
  if (matches(kRowDeleteFile)) {
    RunMenuItem(GridPageCommand::DeleteFromDisk);
    return true;
  }
  if (matches(kRowRemovePage)) {
    RunMenuItem(GridPageCommand::Remove);
    return true;
  }
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      MoveByArrow(event.key());
      return true;
    default:
      return false;
  }
}

bool frmPreview::Form_KeyPress(QKeyEvent& event) {
  if (event.key() != Qt::Key_Space || event.modifiers() != Qt::NoModifier) return false;
  // The menu opens over the selected page's cell; with the selection on
  // another screen there is no such cell, and no menu.
  if (SelectionOnScreen()) {
    const PictureBox* cell = Picture1[selected_page_ - PageOfCell(screen_, 0)];
    ShowPageMenu(cell->mapToGlobal(QPoint(cell->width() / 2, cell->height() / 2)));
  }
  return true;
}

bool frmPreview::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto& key = static_cast<QKeyEvent&>(*event);
      if (Form_KeyDown(key) || Form_KeyPress(key)) return true;
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const int cell = CellAt(watched);
      if (cell < 0) break;
      auto& mouse = static_cast<QMouseEvent&>(*event);
      if (event->type() == QEvent::MouseButtonDblClick) {
        if (mouse.button() == Qt::LeftButton && watched == Picture1[cell]) cmdAceptar_Click();
        return true;
      }
      if (mouse.button() == Qt::LeftButton) {
        Picture1_Click(cell);
        return true;
      }
      if (mouse.button() == Qt::RightButton) {
        Picture1_Click(cell);
        ShowPageMenu(mouse.globalPosition().toPoint());
        return true;
      }
      break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      if (watched == cmdAceptar || watched == cmdCancelar || watched == cmdAnt || watched == cmdSig) {
        button_focus_ = event->type() == QEvent::FocusIn;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void frmPreview::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyDown(*event) || Form_KeyPress(*event)) return;
  QDialog::keyPressEvent(event);
}

void ShowThumbnailGrid(QWidget& owner, ThumbnailGridHost& host) {
  // Held by a guarded pointer: the owner may close meanwhile and take the
  // window with it.
  QPointer<frmPreview> window = new frmPreview(host, &owner);
  window->exec();
  delete window.data();
}

}  // namespace folivant
