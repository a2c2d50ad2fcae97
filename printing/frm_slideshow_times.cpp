/*
 * Lets the user edit how many seconds each page is shown in a slideshow, one screen of thumbnails
 * at a time, with one more box that sets a common time for the pages. The times being edited live
 * in the shared SlideshowEditGlobals: Form_Load fills them, txtTime_Validate writes them back, and
 * RedrawThumbnails shows them again. Thumbnails come from a ThumbnailLoader, and a generation
 * number ties each result to the redraw that asked for it. Typed text must be validated before the
 * screen changes, because the redraw reuses the same boxes for other pages.
 * ShowSlideshowTimesEditor runs the window modally and reads the outcome from
 * SlideshowEditCancelled.
 */
#include "printing/frm_slideshow_times.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "platform/twips.h"
#include "printing/thumbnail_cell_work.h"
#include "printing/thumbnail_grid_rules.h"
#include "settings/dialog_frame.h"
#include "settings/picture_box.h"
#include "settings/resources_window.h"
#include "settings/slideshow_seconds.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// Parsed times are held between these limits: 0 becomes 0.1 and 1500 becomes 999.
constexpr double kShortestTime = 0.1;
constexpr double kLongestTime = 999;
constexpr int kTypedCharacters = 3;

// The thumbnail window's grid (printing/thumbnail_grid_rules.h), in twips.
constexpr int kCellLeft13 = kCellLefts[6];
// Lower edge of the third row of cells. The page range sits right on it, and the arrows, OK and
// Cancel are placed from it in turn.
constexpr int kCellBottom19 = kCellTops[2] + kCellHeight;
constexpr int kBoxWidth = 400;
constexpr int kBoxHeight = 285;
constexpr int kPageRangeWidth = 1245;
constexpr int kPageRangeHeight = 280;
constexpr int kArrowWidth = 420;
constexpr int kArrowHeight = 340;
constexpr int kButtonWidth = 1140;
constexpr int kButtonHeight = 340;
constexpr int kPreviewLeft = 10655;
constexpr int kPreviewTop = 6240;
constexpr int kFormWidth = 12200;
constexpr int kFormHeight = 7900;

// Horizontal and vertical lengths are converted apart, since the screen's twips per pixel are
// asked for each direction.
int Pixels(std::int64_t twips, bool horizontal) {
  return platform::PixelsFromTwips(twips, platform::ScreenTwipsPerPixel(nullptr, horizontal));
}

void Place(QWidget* control, std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  control->setGeometry(Pixels(left, true), Pixels(top, false), Pixels(width, true), Pixels(height, false));
}

// A cell at its design place, where it waits for its thumbnail.
void PlaceDesignCell(QWidget* cell, int index) {
  const CellPlace design = DesignCell(index);
  Place(cell, design.left, design.top, design.width, design.height);
}

// Gives names in the form "txtTime(4)", so the controls of one array can be told apart.
QString ControlName(const char* name, int index) { return QStringLiteral("%1(%2)").arg(name).arg(index); }

QFont BoldFont(QFont font) {
  font.setBold(true);
  font.setPointSizeF(8.25);
  return font;
}

QString TimeText(double seconds) { return QString::fromStdString(FormatDouble(seconds)); }

}  // namespace

// The order of the steps matters. The event filter reaches only controls that already exist, so it
// is installed after the last one is made. Form_Load comes at the end because it fills the
// controls and starts loading through loader_. A negative page count is treated as 0.
frmSlideshowTimes::frmSlideshowTimes(ConfigGlobals& globals, SlideshowEditGlobals& edit, int page_count,
                                     SlideshowPreview preview, QWidget* owner, PageThumbnails thumbnails)
    : QDialog(owner),
      globals_(globals),
      edit_(edit),
      page_count_(std::max(0, page_count)),
      preview_(std::move(preview)),
      thumbnails_(std::move(thumbnails)) {
  setObjectName("frmPreview");
  SetFixedDialogFrame(*this);
  setFixedSize(Pixels(kFormWidth, true), Pixels(kFormHeight, false));

  // OK and Cancel come first in the tab order, the time boxes after them in
  // cell order.
  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  for (int cell = 0; cell < kCells; ++cell) {
    const auto row = static_cast<std::size_t>(cell / kThumbnailColumns);
    const auto column = static_cast<std::size_t>(cell % kThumbnailColumns);
    // The thumbnail cells are the thumbnail window's: a picture stretched
    // over its cell, out of the tab order (clicks do nothing here).
    Picture1[cell] = new PictureBox(ControlName("Picture1", cell), this);
    Picture1[cell]->SetAutoSize(false);
    Picture1[cell]->SetStretch(true);
    Picture1[cell]->setFocusPolicy(Qt::NoFocus);
    PlaceDesignCell(Picture1[cell], cell);
    Picture1[cell]->hide();
    // Each label moves 300 twips left to make room for its box.
    const int label_left = kNumberLefts[column] - 300;
    const int label_top = kNumberTops[row];
    Label1[cell] = new QLabel(this);
    Label1[cell]->setObjectName(ControlName("Label1", cell));
    Label1[cell]->setAlignment(Qt::AlignCenter);
    Place(Label1[cell], label_left, label_top, kNumberWidth, kNumberHeight);
    Label1[cell]->hide();
    txtTime[cell] = new QLineEdit(this);
    txtTime[cell]->setObjectName(ControlName("txtTime", cell));
    // The box starts 100 twips inside the label's right edge and is centred on the label's height.
    Place(txtTime[cell], label_left + kNumberWidth - 100, label_top - (kBoxHeight - kNumberHeight) / 2, kBoxWidth,
          kBoxHeight);
    txtTime[cell]->hide();
  }
  // The common box shares the array with the cells' boxes, so fonts, focus tracking and validation
  // treat it by index like the others.
  txtTime[kCommonBox] = new QLineEdit(this);
  txtTime[kCommonBox]->setObjectName(ControlName("txtTime", kCommonBox));
  Place(txtTime[kCommonBox], 11690, 5025, kBoxWidth, kBoxHeight);
  for (QLineEdit* box : txtTime) {
    box->setAlignment(Qt::AlignCenter);
    box->setFont(BoldFont(box->font()));
  }

  txtPagina = new QLabel(this);
  txtPagina->setObjectName("txtPagina");
  txtPagina->setAlignment(Qt::AlignCenter);
  txtPagina->setFrameShape(QFrame::Box);
  const int range_left = kCellLeft13 + (kCellWidth - kPageRangeWidth) / 2;
  Place(txtPagina, range_left, kCellBottom19, kPageRangeWidth, kPageRangeHeight);
  // In whole numbers 280 * 105 / 100 is 294, which leaves 14 twips between the page range and the
  // arrows.
  const int arrows_top = kCellBottom19 + kPageRangeHeight * 105 / 100;
  cmdAnt = MakeDialogButton(this, "cmdAnt");
  cmdAnt->setText("<");
  Place(cmdAnt, range_left, arrows_top, kArrowWidth, kArrowHeight);
  cmdSig = MakeDialogButton(this, "cmdSig");
  cmdSig->setText(">");
  // The right arrow ends flush with the page range: it starts 1245 - 420 = 825 twips from the
  // range's left edge.
  Place(cmdSig, range_left + kPageRangeWidth - kArrowWidth, arrows_top, kArrowWidth, kArrowHeight);
  const int buttons_top = arrows_top + (kArrowHeight - kButtonHeight) / 2;
  Place(cmdAceptar, 4740, buttons_top, kButtonWidth, kButtonHeight);
  Place(cmdCancelar, 6300, buttons_top, kButtonWidth, kButtonHeight);

  lblDefaultInterv = new QLabel(this);
  lblDefaultInterv->setObjectName("lblDefaultInterv");
  lblDefaultInterv->setAlignment(Qt::AlignCenter);
  lblDefaultInterv->setWordWrap(true);
  Place(lblDefaultInterv, 10365, 4920, 1215, 495);
  chkInfiniteLoop = new QCheckBox(this);
  chkInfiniteLoop->setObjectName("chkInfiniteLoop");
  Place(chkInfiniteLoop, 11805, 5520, 300, 300);
  lblInfiniteLoop = new QLabel(this);
  lblInfiniteLoop->setObjectName("lblInfiniteLoop");
  lblInfiniteLoop->setAlignment(Qt::AlignCenter);
  lblInfiniteLoop->setWordWrap(true);
  Place(lblInfiniteLoop, 10365, 5520, 1215, 495);
  cmdPreview = MakeDialogButton(this, "cmdPreview");
  Place(cmdPreview, kPreviewLeft, kPreviewTop, kButtonWidth, kButtonHeight);

  connect(cmdAceptar, &QPushButton::clicked, this, &frmSlideshowTimes::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmSlideshowTimes::cmdCancelar_Click);
  connect(cmdAnt, &QPushButton::clicked, this, &frmSlideshowTimes::cmdAnt_Click);
  connect(cmdSig, &QPushButton::clicked, this, &frmSlideshowTimes::cmdSig_Click);
  connect(cmdPreview, &QPushButton::clicked, this, &frmSlideshowTimes::cmdPreview_Click);
  connect(chkInfiniteLoop, &QCheckBox::toggled, this, &frmSlideshowTimes::chkInfiniteLoop_Click);
  // Key preview: the window sees every key before the focused control.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
  loader_ = std::make_unique<ThumbnailLoader>(
      *this, [this](const ThumbnailResult& result) { ThumbnailArrived(result); },
      [this](unsigned) { ++finished_; });

  RegisterLoadedWindow(this);
  Form_Load();
}

frmSlideshowTimes::~frmSlideshowTimes() {
  // The loader's thread ends before the cells it reports to go.
  loader_.reset();
  UnregisterLoadedWindow(this);
}

void frmSlideshowTimes::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM2_TITLE"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  cmdPreview->setText(CatalogueText("FRMPREVIEWPRESENTATION"));
  lblInfiniteLoop->setText(CatalogueText("FRMPPREVIEW_INFINITE_LOOP"));
  lblDefaultInterv->setText(CatalogueText("FRMPREVIEW_COMMONT_INTERVAL"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
  // The time boxes keep their bold design font.
  for (QLineEdit* box : txtTime) box->setFont(BoldFont(box->font()));
  // Comes last because the button's size hint depends on the caption and font set above.
  FitPreviewButton();
}

void frmSlideshowTimes::FitPreviewButton() {
  // The caption is never clipped: the button widens about its design
  // centre, and stays inside the window.
  const int design_width = Pixels(kButtonWidth, true);
  // The width never exceeds the window's, so the upper bound of the clamp below cannot be
  // negative. At 15 twips per pixel the window is about 813 wide and the centre about 748; a
  // caption needing 150 would start at 673 and is moved left to 663.
  const int width = std::min(std::max(design_width, cmdPreview->sizeHint().width()), this->width());
  const int centre = Pixels(kPreviewLeft, true) + design_width / 2;
  const int left = std::clamp(centre - width / 2, 0, this->width() - width);
  cmdPreview->setGeometry(left, cmdPreview->y(), width, cmdPreview->height());
}

void frmSlideshowTimes::Form_Load() {
  Uploadlanguage();
  focused_box_ = -1;
  edit_.SlideshowEditCancelled = false;
  LoadEditedPageTimes(edit_, globals_, page_count_);
  // Ticking the box runs its handler; in every case the flag then equals it.
  chkInfiniteLoop->setChecked(globals_.LoopPages || edit_.EditedLoopPages);
  // The toggled signal comes only when the state changes, so the flag is also copied here for a
  // box that already had this state.
  edit_.EditedLoopPages = chkInfiniteLoop->isChecked();
  // The common box starts with the first page's time. The same value is kept in common_interval_,
  // so that txtTime_Validate can tell a real change from a box that was merely visited.
  txtTime[kCommonBox]->setText(TimeText(globals_.PageTimes[1]));
  common_interval_ = globals_.PageTimes[1];
  FollowOwnerAlwaysOnTop(*this, MainWindowForHelpers());
  // The editor always starts on the first screen.
  RedrawThumbnails(0);
}

// Empties every cell first, because the new screen may hold fewer pages than the last one and its
// unused cells must stay hidden. Text still in a box is lost here, so callers validate the focused
// box beforehand. A negative screen becomes 0.
void frmSlideshowTimes::RedrawThumbnails(int screen) {
  screen_ = std::max(0, screen);
  for (int cell = 0; cell < kCells; ++cell) {
    Label1[cell]->hide();
    txtTime[cell]->hide();
    Picture1[cell]->hide();
    Picture1[cell]->ClearPicture();
    // Page 0 means that the cell has no time to edit; StoredTime and txtTime_Validate test for it.
    cell_page_[cell] = 0;
    drawn_[cell] = false;
  }
  const ThumbnailScreen pages = ScreenPages(screen_, page_count_);
  cmdSig->setEnabled(pages.has_next);
  cmdAnt->setEnabled(screen_ != 0);
  txtPagina->setText(QString::fromStdString(ThumbnailHeader(screen_, page_count_)));
  std::vector<int> wanted;
  for (int page = pages.first, cell = 0; page <= pages.last && cell < kCells; ++page, ++cell) {
    Label1[cell]->setText(QString::number(page) + ":");
    Label1[cell]->show();
    // The cell waits, empty, at its design place for its thumbnail.
    PlaceDesignCell(Picture1[cell], cell);
    Picture1[cell]->show();
    // Added before the test against the time table, so a page past the table still gets its
    // thumbnail, though no time box.
    wanted.push_back(page);
    // A page past the time table has no time of its own to edit.
    if (page > kMaxPageTimes) continue;
    cell_page_[cell] = page;
    txtTime[cell]->setText(TimeText(edit_.EditedPageTimes[page]));
    txtTime[cell]->show();
  }
  StartLoading(std::move(wanted));
}

// Does nothing once the window is closing or when no thumbnail source was given. The list may hold
// only some of the screen's pages, as after a preview, so the screen's first page is passed to the
// work separately.
void frmSlideshowTimes::StartLoading(std::vector<int> pages) {
  if (closing_ || !thumbnails_) return;
  // Raised before the start, so results still on their way from an earlier start no longer match
  // and are dropped.
  ++generation_;
  loader_->Start(generation_, std::move(pages), CellThumbnailWork(thumbnails_, PageOfCell(screen_, 0)));
}

void frmSlideshowTimes::StopLoading() {
  // A page being made may wait on a mount that does not answer: it is not
  // waited for, and what it makes is dropped. The thumbnails are read with
  // readers of their own (DetachedPageThumbnails), so the preview and the
  // description dialog after this read the document beside it.
  loader_->Abandon();
  // Delivers the calls already queued for this window now, so they do not turn up later during the
  // preview or while the window closes.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void frmSlideshowTimes::ThumbnailArrived(const ThumbnailResult& result) {
  // A result of an older redraw never reaches the screen shown now.
  if (result.generation != generation_) return;
  // The cell is the distance from the screen's first page: on a screen starting at page 11, page
  // 14 goes to cell 3.
  const int cell = result.page - PageOfCell(screen_, 0);
  // The generation is this screen's, so the page lies on it.
  if (cell < 0 || cell >= kCells) return;
  PictureBox* box = Picture1[cell];
  // Only the picture is hidden. The label and time box stay, so the page's time can still be
  // edited, and the hidden picture keeps cmdPreview_Click from asking for it again.
  if (!result.found) {
    box->hide();
    return;
  }
  // The result brings its own place, which replaces the design place the empty cell was waiting
  // at.
  box->setGeometry(result.left, result.top, result.width, result.height);
  box->SetPicture(result.picture);
  drawn_[cell] = true;
  box->show();
  box->update();
}

// Gives the time to put back when a text cannot be read. The index must lie between 0 and
// kCommonBox; a cell without a page gives 0.
double frmSlideshowTimes::StoredTime(int index) const {
  if (index == kCommonBox) return common_interval_;
  const int page = cell_page_[index];
  return page > 0 ? edit_.EditedPageTimes[page] : 0;
}

// Reads the box, limits the value, rewrites the text and stores the time. A cell's box changes its
// own page only; the common box changes the edited times through SetEveryEditedPageTime. An index
// out of range or a cell without a page is ignored.
void frmSlideshowTimes::txtTime_Validate(int index) {
  if (index < 0 || index > kCommonBox) return;
  QLineEdit* box = txtTime[index];
  if (index < kCells && cell_page_[index] == 0) return;
  const std::optional<double> typed = ParseSlideshowSeconds(box->text().toStdString());
  double seconds = StoredTime(index);
  if (typed) {
    seconds = std::clamp(*typed, kShortestTime, kLongestTime);
  }
  // Leading zeros and a trailing separator go; a text that is no number
  // gets the stored time back.
  box->setText(TimeText(seconds));
  // The old time is back in the box, so there is nothing to store.
  if (!typed) return;
  if (index < kCells) {
    edit_.EditedPageTimes[cell_page_[index]] = seconds;
    return;
  }
  // Without this test, merely leaving the common box would wipe out times set for single pages. If
  // the common time is 5 and one page has 8, leaving 5 in place keeps the 8, while typing 6
  // replaces it.
  if (seconds == common_interval_) return;
  SetEveryEditedPageTime(edit_, page_count_, seconds);
  // Refreshes the boxes of this screen, hidden ones too. Other screens read the new times from
  // edit_ when they are drawn.
  for (QLineEdit* other : txtTime) other->setText(TimeText(seconds));
  common_interval_ = seconds;
}

void frmSlideshowTimes::chkInfiniteLoop_Click() { edit_.EditedLoopPages = chkInfiniteLoop->isChecked(); }

void frmSlideshowTimes::cmdPreview_Click() {
  // The preview callback may end with this window destroyed, so the pointer is checked before any
  // member is used again.
  QPointer<frmSlideshowTimes> self(this);
  // The thumbnails still to come are made after the preview.
  StopLoading();
  if (preview_) preview_(*this);
  if (!self) return;
  std::vector<int> waiting;
  for (int cell = 0; cell < kCells; ++cell) {
    // A page is still waiting when its label is shown, no picture has arrived and its cell was not
    // hidden by a failed load. Pages already drawn are not loaded twice.
    if (!Label1[cell]->isHidden() && !drawn_[cell] && !Picture1[cell]->isHidden()) {
      waiting.push_back(PageOfCell(screen_, cell));
    }
  }
  if (!waiting.empty()) StartLoading(std::move(waiting));
  activateWindow();
  // The window itself takes the focus, so no time box holds it and Enter then means OK.
  setFocus(Qt::OtherFocusReason);
}

// Paging by key leaves the focus in the box, so no focus event would store its text before the
// redraw overwrites it. A focused_box_ of -1 means that no time box has the focus.
void frmSlideshowTimes::ValidateFocusedBox() {
  if (focused_box_ >= 0) txtTime_Validate(focused_box_);
}

void frmSlideshowTimes::cmdAnt_Click() {
  // Page Up calls this directly, past the disabled button, so the first screen has to be checked
  // for here.
  if (!cmdAnt->isEnabled()) return;
  ValidateFocusedBox();
  RedrawThumbnails(screen_ - 1);
}

void frmSlideshowTimes::cmdSig_Click() {
  // The same guard for Page Down: the button is disabled when ScreenPages reports no next screen.
  if (!cmdSig->isEnabled()) return;
  ValidateFocusedBox();
  RedrawThumbnails(screen_ + 1);
}

void frmSlideshowTimes::cmdAceptar_Click() {
  // Set before the loader is stopped: from here on no new loading starts and a box losing the
  // focus is not validated. SlideshowEditCancelled keeps the false that Form_Load gave it, which
  // marks the result as accepted.
  closing_ = true;
  StopLoading();
  accept();
}

void frmSlideshowTimes::cmdCancelar_Click() {
  edit_.SlideshowEditCancelled = true;
  closing_ = true;
  StopLoading();
  // Calls the base class, since this window's own reject leads back to this method.
  QDialog::reject();
}

void frmSlideshowTimes::reject() {
  // A close through the window frame reaches reject by way of QDialog and is thus treated as
  // Cancel. Once OK or Cancel has begun closing, the call is ignored.
  if (!closing_) cmdCancelar_Click();
}

int frmSlideshowTimes::TimeBoxIndex(const QObject* object) const {
  for (int index = 0; index <= kCommonBox; ++index) {
    if (txtTime[index] == object) return index;
  }
  return -1;
}

// Handles the window's own keys and returns true when one was used, so that the focused control
// does not see it.
bool frmSlideshowTimes::Form_KeyDown(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Escape:
      cmdCancelar_Click();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter inside a time box only confirms that time and leaves the window open; elsewhere it
      // acts as OK.
      if (focused_box_ >= 0) {
        txtTime_Validate(focused_box_);
      } else {
        cmdAceptar_Click();
      }
      return true;
    case Qt::Key_PageDown:
      cmdSig_Click();
      return true;
    case Qt::Key_PageUp:
      cmdAnt_Click();
      return true;
    default:
      return false;
  }
}

bool frmSlideshowTimes::eventFilter(QObject* watched, QEvent* event) {
  const int box = TimeBoxIndex(watched);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto& key = static_cast<QKeyEvent&>(*event);
      // The window's keys go first. What remains is checked against the allowed characters if a
      // time box is the target, and a refused key stops here.
      if (Form_KeyDown(key)) return true;
      if (box >= 0 && !TypedCharacterAllowed(*txtTime[box], key, QStringLiteral("0123456789.,"), kTypedCharacters)) {
        return true;
      }
      break;
    }
    case QEvent::FocusIn:
      if (box >= 0) focused_box_ = box;
      break;
    case QEvent::FocusOut:
      if (box >= 0) {
        // Cleared before validating. When the focus returns to the box, FocusIn sets the index
        // again.
        focused_box_ = -1;
        // While closing, the text is left as it is; otherwise the reason for the focus change
        // decides whether it is validated.
        if (!closing_ && FocusMovesToControl(static_cast<QFocusEvent*>(event)->reason())) txtTime_Validate(box);
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

// The event filter sits on the child controls only, so keys pressed while the window itself has
// the focus are handled here.
void frmSlideshowTimes::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyDown(*event)) return;
  QDialog::keyPressEvent(event);
}

// The editor keeps references to both sets of globals, so they must outlive the modal run.
// EditingSlideshow is true from before the editor is built until after it is deleted.
bool ShowSlideshowTimesEditor(QWidget& owner, ConfigGlobals& globals, SlideshowEditGlobals& edit, int page_count,
                              SlideshowPreview preview, PageThumbnails thumbnails) {
  edit.EditingSlideshow = true;
  // Held by a guarded pointer: the owner may close meanwhile and take the
  // editor with it.
  QPointer<frmSlideshowTimes> editor = new frmSlideshowTimes(globals, edit, page_count, std::move(preview), &owner, std::move(thumbnails));
  editor->exec();
  // The pointer is null if the owner already destroyed the editor, and deleting null does nothing.
  // Otherwise the destructor ends the loader and unregisters the window.
  delete editor.data();
  edit.EditingSlideshow = false;
  return !edit.SlideshowEditCancelled;
}

}  // namespace folivant
