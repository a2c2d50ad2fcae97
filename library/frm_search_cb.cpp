/*
 * Runs the library dialog: it searches for archives, lists the hits in the chosen order and
 * returns the path of the one picked. The results live in the shared LibraryState;
 * ListNoVisibleForSorting and the rows of listVisible refer to them by index, so all three must
 * change together. During a search a timer polls for hits, appends each to the state and then
 * inserts it into both lists. Questions to the file system go through asker_ or AskBusy, whose
 * answers may come later. Form_Load must run before the dialog is shown.
 */
#include "library/frm_search_cb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <chrono>
#include <optional>
#include <unordered_map>

#include "app/manage_files.h"
#include "app/ratings_store.h"
#include "app/window_helpers.h"
#include "library/frm_progress_search_cb.h"
#include "library/result_cache.h"
#include "library/search_button_pictures.h"
#include "library/search_patterns.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/not_answering.h"
#include "platform/answering/question_keys.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/form_controls.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/path_text_field.h"
#include "platform/shown_text.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

QString Text(std::string_view key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// How often the dialog takes the worker's hits and shows the folder being
// walked; a Stop is seen by the worker at once and by the dialog within this.
constexpr int kSearchPollMs = 10;
// Time a poll may spend inserting hits into the lists.
constexpr int kInsertBudgetMs = 5;

// Height of the menu bar above the designed form, in twips.
constexpr int kMenuTwips = 330;

// The chart, delete and rename buttons carry only a picture; their tool
// tips say what they do.
void SetButtonPicture(QPushButton* button, SearchButtonPicture picture) {
  const QImage image = DrawSearchButtonPicture(picture);
  button->setIcon(QIcon(QPixmap::fromImage(image)));
  // Without this the button would draw the picture at the style's own icon size.
  button->setIconSize(image.size());
}

}  // namespace

frmSearchCb::frmSearchCb(LibraryDialogHost& host, ConfigStore& store, LibraryState& state, QWidget* parent,
                         VolumeSource volumes)
    : QDialog(parent), host_(host), store_(store), state_(state), search_(std::move(volumes)) {
  setObjectName("frmSearchCb");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  BuildControls();
  RegisterLoadedWindow(this);
  // A closed window acts on no answer that comes late.
  connect(this, &QDialog::finished, this, [this] { asker_.GiveUpAll(); });
}

frmSearchCb::~frmSearchCb() = default;

// Creates the controls, mostly without texts, which Uploadlanguage supplies. The signals are
// connected after the controls are set up, so that the setting up triggers no handler.
void frmSearchCb::BuildControls() {
  SetFixedTwipsSize(this, 11970, 7995 + kMenuTwips);
  MenuBar = MakeControl<QMenuBar>(this, "MenuBar");
  PlaceControl(MenuBar, 0, 0, 11970, kMenuTwips);
  mnuFavorites = MenuBar->addMenu(QString());
  mnuFavorites->setObjectName("mnuFavorites");
  mnuFavoritesS = mnuFavorites->addMenu(QString());
  mnuFavoritesS->setObjectName("mnuFavoritesS");
  mnuFavoritesG = mnuFavorites->addMenu(QString());
  mnuFavoritesG->setObjectName("mnuFavoritesG");
  mnuGetFavoritesClean = mnuFavorites->addAction(QString());
  mnuGetFavoritesClean->setObjectName("mnuGetFavoritesClean");
  menuGBookmark = MenuBar->addMenu(QString());
  menuGBookmark->setObjectName("menuGBookmark");
  menuGetBookmarkClean = menuGBookmark->addAction(QString());
  menuGetBookmarkClean->setObjectName("menuGetBookmarkClean");
  mnuSetting = MenuBar->addMenu(QString());
  mnuSetting->setObjectName("mnuSetting");
  chkFileDescription = mnuSetting->addAction(QString());
  chkFileDescription->setObjectName("chkFileDescription");
  chkFileDescription->setCheckable(true);
  chkStartManage = mnuSetting->addAction(QString());
  chkStartManage->setObjectName("chkStartManage");
  chkStartManage->setCheckable(true);
  mnuRating = MenuBar->addMenu(QString());
  mnuRating->setObjectName("mnuRating");
  chkAskRating = mnuRating->addAction(QString());
  chkAskRating->setObjectName("chkAskRating");
  chkAskRating->setCheckable(true);
  cmdImport = mnuRating->addAction(QString());
  cmdImport->setObjectName("cmdImport");
  cmdExport = mnuRating->addAction(QString());
  cmdExport->setObjectName("cmdExport");
  cmdClearRatings = mnuRating->addAction(QString());
  cmdClearRatings->setObjectName("cmdClearRatings");

  // The designed form sits below the menu bar.
  auto* body = MakeControl<QWidget>(this, "FormBody");
  PlaceControl(body, 0, kMenuTwips, 11970, 7995);

  Frame1 = MakeControl<QGroupBox>(body, "Frame1");
  PlaceControl(Frame1, 120, 60, 7335, 1620);
  optNoGlobal = MakeControl<QRadioButton>(Frame1, "optNoGlobal");
  PlaceControl(optNoGlobal, 120, 300, 1900, 285);
  txtPath = MakeControl<QLineEdit>(Frame1, "txtPath");
  PlaceControl(txtPath, 2040, 270, 4560, 315);
  txtPath->setText("/");
  txtPath->setEnabled(false);
  cmdFolder = MakeControl<QPushButton>(Frame1, "cmdFolder");
  cmdFolder->setText("...");
  PlaceControl(cmdFolder, 6660, 270, 555, 315);
  optLocal = MakeControl<QRadioButton>(Frame1, "optLocal");
  PlaceControl(optLocal, 120, 690, 3300, 285);
  optGlobal = MakeControl<QRadioButton>(Frame1, "optGlobal");
  PlaceControl(optGlobal, 3540, 690, 3300, 285);
  // The options are set by their handlers, each clearing the other two.
  for (QRadioButton* option : {optNoGlobal, optLocal, optGlobal}) option->setAutoExclusive(false);
  chkFiltro = MakeControl<QCheckBox>(Frame1, "chkFiltro");
  PlaceControl(chkFiltro, 120, 1140, 2000, 285);
  txtfiltro = MakeControl<QLineEdit>(Frame1, "txtfiltro");
  PlaceControl(txtfiltro, 2160, 1110, 2280, 315);
  cmdSearch = MakeControl<QPushButton>(Frame1, "cmdSearch");
  PlaceControl(cmdSearch, 4560, 1080, 1260, 375);
  cmdStop = MakeControl<QPushButton>(Frame1, "cmdStop");
  PlaceControl(cmdStop, 5940, 1080, 1260, 375);
  // Stop is usable only during a search; LockForSearch switches it against the other controls.
  cmdStop->setEnabled(false);

  lblBuscando = MakeControl<QLabel>(body, "lblBuscando");
  PlaceControl(lblBuscando, 120, 1740, 7335, 240);
  QFont small = lblBuscando->font();
  small.setPointSizeF(6.75);
  lblBuscando->setFont(small);
  lblBuscando->hide();
  lblOrdenarPor = MakeControl<QLabel>(body, "lblOrdenarPor");
  PlaceControl(lblOrdenarPor, 120, 2070, 1800, 255);
  cmbOrdenar = MakeControl<QComboBox>(body, "cmbOrdenar");
  PlaceControl(cmbOrdenar, 1980, 2025, 4260, 315);
  cmdRatingStats = MakeControl<QPushButton>(body, "cmdRatingStats");
  PlaceControl(cmdRatingStats, 6360, 2025, 1095, 315);
  SetButtonPicture(cmdRatingStats, SearchButtonPicture::RatingChart);
  listVisible = MakeControl<QListWidget>(body, "listVisible");
  PlaceControl(listVisible, 120, 2400, 7335, 4560);
  // Every row is one line of text: the view need not measure each row again
  // whenever a search inserts one.
  listVisible->setUniformItemSizes(true);
  chkFullPath = MakeControl<QCheckBox>(body, "chkFullPath");
  PlaceControl(chkFullPath, 120, 7080, 3000, 285);
  cmdAceptar = MakeControl<QPushButton>(body, "cmdAceptar");
  PlaceControl(cmdAceptar, 4815, 7035, 1260, 375);
  cmdCancelar = MakeControl<QPushButton>(body, "cmdCancelar");
  PlaceControl(cmdCancelar, 6195, 7035, 1260, 375);

  FramePreview = MakeControl<QGroupBox>(body, "FramePreview");
  PlaceControl(FramePreview, 7575, 60, 4275, 7350);
  PicturePreview = MakeControl<QLabel>(FramePreview, "PicturePreview");
  PlaceControl(PicturePreview, 60, 240, 4155, 5040);
  // Pointers to the members let one loop make the four caption and value pairs. Row i stands at
  // 5340 + 300 * i, so the last is at 6240, above the rating row at 6600.
  QLabel** captions[] = {&lblAuthor, &lblDate, &lblType, &lblNumImages};
  QLabel** values[] = {&lblAuthorInput, &lblDateInput, &lblTypeInput, &lblNumImagesInput};
  const char* caption_names[] = {"lblAuthor", "lblDate", "lblType", "lblNumImages"};
  const char* value_names[] = {"lblAuthorInput", "lblDateInput", "lblTypeInput", "lblNumImagesInput"};
  for (int i = 0; i < 4; ++i) {
    *captions[i] = MakeControl<QLabel>(FramePreview, caption_names[i]);
    PlaceControl(*captions[i], 60, 5340 + i * 300, 1740, 255);
    *values[i] = MakeControl<QLabel>(FramePreview, value_names[i]);
    PlaceControl(*values[i], 1860, 5340 + i * 300, 2355, 255);
  }
  lblRating = MakeControl<QLabel>(FramePreview, "lblRating");
  PlaceControl(lblRating, 60, 6600, 1740, 255);
  cmbRating = MakeControl<QComboBox>(FramePreview, "cmbRating");
  PlaceControl(cmbRating, 1860, 6555, 2355, 315);
  cmbRating->hide();
  cmbRating->setEnabled(false);
  cmdRemove = MakeControl<QPushButton>(body, "cmdRemove");
  PlaceControl(cmdRemove, 3240, 7035, 555, 375);
  cmdRename = MakeControl<QPushButton>(body, "cmdRename");
  PlaceControl(cmdRename, 3855, 7035, 555, 375);
  SetButtonPicture(cmdRemove, SearchButtonPicture::DeleteFile);
  SetButtonPicture(cmdRename, SearchButtonPicture::RenameFile);

  // QDialog would otherwise let Enter press one of the buttons. This reaches only buttons that
  // exist by now, so a new one must be made above this line or be switched off by itself.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  tmrSearch = new QTimer(this);
  tmrSearch->setObjectName("tmrSearch");
  // Only sets the pace; cmdSearch_Click starts the timer and FinishSearch stops it.
  tmrSearch->setInterval(kSearchPollMs);
  connect(tmrSearch, &QTimer::timeout, this, &frmSearchCb::PollSearch);

  // `clicked` and `triggered` come from the user's action and not from setChecked, so handlers and
  // Form_Load can set these controls without calling each other.
  connect(optNoGlobal, &QRadioButton::clicked, this, &frmSearchCb::optNoGlobal_Click);
  connect(optLocal, &QRadioButton::clicked, this, &frmSearchCb::optLocal_Click);
  connect(optGlobal, &QRadioButton::clicked, this, &frmSearchCb::optGlobal_Click);
  connect(cmdFolder, &QPushButton::clicked, this, &frmSearchCb::cmdFolder_Click);
  connect(cmdSearch, &QPushButton::clicked, this, &frmSearchCb::cmdSearch_Click);
  connect(cmdStop, &QPushButton::clicked, this, &frmSearchCb::cmdStop_Click);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmSearchCb::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmSearchCb::cmdCancelar_Click);
  // Unlike `clicked`, this signal also comes when code changes the index. Such code sets
  // ComboUpdating or blocks the signals, or the order would be stored and the list rebuilt.
  connect(cmbOrdenar, &QComboBox::currentIndexChanged, this, [this](int) { cmbOrdenar_Click(); });
  connect(chkFullPath, &QCheckBox::clicked, this, &frmSearchCb::chkFullPath_Click);
  connect(chkFiltro, &QCheckBox::clicked, this, &frmSearchCb::chkFiltro_Click);
  // `textEdited` leaves out setText, so Form_Load can fill in the remembered filter without
  // ticking the check box.
  connect(txtfiltro, &QLineEdit::textEdited, this, &frmSearchCb::txtfiltro_KeyUp);
  connect(chkFileDescription, &QAction::triggered, this, &frmSearchCb::chkFileDescription_Click);
  connect(chkAskRating, &QAction::triggered, this, &frmSearchCb::chkAskRating_Click);
  connect(chkStartManage, &QAction::triggered, this, &frmSearchCb::chkStartManage_Click);
  connect(listVisible, &QListWidget::currentRowChanged, this, [this](int) { listVisible_Click(); });
  connect(listVisible, &QListWidget::itemDoubleClicked, this, [this] { listVisible_DblClick(); });
  BuildResultActions();
  // Through eventFilter, Enter in either of these two boxes starts a search.
  txtfiltro->installEventFilter(this);
  txtPath->installEventFilter(this);
  ConnectRatingCommands();
  BuildSlotMenus();
}

// May run again while the dialog is open: it replaces the texts and refills the two combo boxes,
// keeping their selected index.
void frmSearchCb::Uploadlanguage() {
  cmdImport->setText(Text("FRMSEARCH_IMPORT"));
  cmdExport->setText(Text("FRMSEARCH_EXPORT"));
  cmdClearRatings->setText(Text("FRMSEARCH_CLEARRATINGS"));
  setWindowTitle(Text("FRM1_MENU_SEARCH"));
  cmdAceptar->setText(Text("FRMSEARCH_OPEN"));
  cmdCancelar->setText(Text("CANCEL"));
  optGlobal->setText(Text("FRMSEARCH_GLOBALSEARCH"));
  optLocal->setText(Text("FRMSEARCH_LOCALSEARCH"));
  optNoGlobal->setText(Text("FRMSEARCH_NOGLOBALSEARCH"));
  chkFiltro->setText(Text("FRMSEARCH_SEARCHTEXT"));
  cmdSearch->setText(Text("FRMSEARCH_SEARCH"));
  cmdStop->setText(Text("FRMSEARCH_STOP"));
  chkFullPath->setText(Text("FRMSEARCH_FULLPATH"));
  chkFileDescription->setText(Text("FRMSEARCH_DESCRIPTION"));
  lblAuthor->setText(Text("FRMSEARCH_AUTHOR"));
  lblDate->setText(Text("FRMSEARCH_DATE"));
  lblType->setText(Text("FRMSEARCH_TYPE"));
  lblNumImages->setText(Text("FRMSEARCH_IMAGNUM"));
  lblOrdenarPor->setText(Text("FRMSEARCH_LABELORDENAR"));
  chkAskRating->setText(Text("FRMSEARCH_ASKRATING"));
  chkStartManage->setText(Text("FRMSEARCH_STARTMANAGECB"));
  lblRating->setText(Text("FRMSEARCH_LABELRATING"));
  cmdRatingStats->setToolTip(Text("FRM1_RANKINGSTATS"));
  mnuSetting->setTitle(Text("FRM1_MENU_MENUCONFIG"));
  // The menu title reuses the label's text, which lblRating shows as it is, without its colon.
  mnuRating->setTitle(Text("FRMSEARCH_LABELRATING").remove(':'));
  cmdRemove->setToolTip(Text("FRM1_MENULISTDELETEFILE"));
  cmdRename->setToolTip(Text("FRM1_MENULISTFPRENAME"));
  mnuFavorites->setTitle(Text("FRM1_MENUFAVORITES"));
  mnuFavoritesS->setTitle(Text("FRM1_MENUSETFAVORITES"));
  mnuFavoritesG->setTitle(Text("FRM1_MENUGETFAVORITES"));
  mnuGetFavoritesClean->setText(Text("FRM1_MENUDELETEFAVORITES"));
  // The bookmark menu is captioned as the main window's.
  menuGBookmark->setTitle(Text("FRM1_GETBOOKMARKS"));
  menuGetBookmarkClean->setText(Text("FRM1_CLEANALLBOOKMARKS"));

  // The lists are refilled; the selections they had stay, and refilling
  // them is no choice of the user's.
  ComboUpdating = true;
  const int rating_index = cmbRating->currentIndex();
  cmbRating->clear();
  // An item's index is the rating itself, so the ratings must be added in rising order from 0.
  for (int r = 0; r <= kHighestRating; ++r) {
    cmbRating->addItem(Text(RatingNameKey(r)) + " ( " + QString::fromStdString(RatingGlyph(r, true)) + " )");
  }
  // clear() drops the selection and the first addItem selects row 0, so the old index is put back,
  // -1 for no selection included.
  cmbRating->setCurrentIndex(rating_index);
  const int order_index = cmbOrdenar->currentIndex();
  cmbOrdenar->clear();
  // The index in the box is used as the sort order and stored as such, so the sequence of these
  // keys must match what SortText expects.
  for (const char* key :
       {"FRMSEARCH_ORDENAR1", "FRMSEARCH_ORDENAR2", "FRMSEARCH_ORDENAR3", "FRMSEARCH_ORDENAR4", "FRMSEARCH_ORDENAR5"}) {
    cmbOrdenar->addItem(Text(key));
  }
  cmbOrdenar->setCurrentIndex(order_index);
  ComboUpdating = false;
  // The context menu's rating items repeat the rating box's texts.
  UploadResultActionTexts();

  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : findChildren<QWidget*>()) {
      // lblBuscando keeps the smaller font that BuildControls gave it.
      if (control != lblBuscando) resources->SetCommonFont(*control);
    }
  }
}

// Sets the controls from the stored options, runs the load in its progress window, then restores
// the search mode and selects the open file. It runs before exec because showEvent tests the stop
// flag that the load may have set.
void frmSearchCb::Form_Load() {
  Uploadlanguage();
  RefreshBookmarksMenu();
  RefreshFavoritesMenu();
  FilterCheckUpdating = false;
  // Cleared so that a dialog left without choosing a file returns an empty path.
  open_file_searched_.clear();

  // Keeps cmbOrdenar_Click from writing the order it has just been given and rebuilding a list not
  // loaded yet.
  ComboUpdating = true;
  cmbOrdenar->setCurrentIndex(SortOrderFromLine(store_.Line(CfgLibrarySortOrder)));
  ComboUpdating = false;

  {
    const QSignalBlocker block(chkFiltro);
    chkFiltro->setChecked(state_.SearchFilterOn);
  }
  // chkFiltro_Click does not run for a box set by code, so the colour is set here.
  SetBoxActive(txtfiltro, state_.SearchFilterOn);
  txtfiltro->setText(QString::fromStdString(state_.SearchFilterText));
  lblBuscando->clear();
  lblBuscando->hide();

  {
    const QSignalBlocker block(chkFullPath);
    chkFullPath->setChecked(store_.Line(CfgLibraryFullPath) == "1");
  }
  chkAskRating->setChecked(store_.Line(CfgAskRating) == "1");
  chkStartManage->setChecked(store_.Line(CfgOpenLibraryAtStart) == "1");
  chkFileDescription->setChecked(store_.Line(CfgLibraryShowDescription) == "1");

  // Must be reset before the progress window opens: that window gets the flag by reference and
  // sets it on Cancel or Esc.
  state_.LibrarySearchStopped = false;
  {
    QPointer<frmSearchCb> alive(this);
    // exec returns once LoadJob is over. It runs an event loop, in which this dialog may be
    // destroyed, hence the test after it. The parent is this dialog's own parent, since
    // ShowLibraryDialog has not shown the dialog yet.
    frmProgressSearchCb progress([this](frmProgressSearchCb& p) { LoadJob(p); }, state_.LibrarySearchStopped,
                                 host_.AlwaysOnTopChecked(), parentWidget());
    progress.exec();
    if (!alive) return;
  }

  // After a stopped load the mode and the folder are left alone, as showEvent is about to close
  // the dialog.
  if (!state_.LibrarySearchStopped) {
    switch (state_.LibrarySearchMode) {
      case kSearchModeAllVolumes:
        optGlobal_Click();
        break;
      case kSearchModeFolder:
        optNoGlobal_Click();
        break;
      // Any other stored mode also ends as a search of the local volumes.
      default:
        optLocal_Click();
        break;
    }
    platform::ShowPath(txtPath, state_.LibrarySearchFolder);
    if (host_.AlwaysOnTopChecked()) GetDesktopWindows().SetStaysOnTop(this, true);
  }

  if (host_.DocumentKind() == 2) {
    const std::string open = host_.OpenContainerPath();
    for (int row = 0; row < listVisible->count(); ++row) {
      // Rows are sorted, so the row number is not the result's index; the index is carried in the
      // row's user data.
      const std::size_t index = listVisible->item(row)->data(Qt::UserRole).toULongLong();
      if (index < state_.LibraryResults.size() && state_.LibraryResults[index].Path == open) {
        listVisible->setCurrentRow(row);
        // Called directly as well, because setCurrentRow emits nothing when the row is current
        // already.
        listVisible_Click();
        break;
      }
    }
  }
}

// Loads in stages: ratings, result cache, then the list. The stop flag is tested before the cache
// and before the list, as the progress calls process events and Cancel may arrive in them; a stop
// skips the stages left. Ratings and cache loaded earlier are not read again.
void frmSearchCb::LoadJob(frmProgressSearchCb& progress) {
  progress.IniciarProgreso();
  RatingsStore& ratings = GetRatingsStore();
  if (ratings.Path().empty()) ratings.LoadRatings(host_.DataFolder());
  if (!state_.LibrarySearchStopped) {
    progress.SetProgreso(0.1);
    if (!state_.ResultCacheRead) LoadResultCacheAnswering(progress);
  }
  if (!state_.LibrarySearchStopped) {
    progress.SetProgreso(0.9);
    WriteListfiles();
    if (!state_.LibrarySearchStopped) progress.FinalizarProgreso();
  }
}

void frmSearchCb::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Form_Activate: a stopped load closes the dialog at once.
  QTimer::singleShot(0, this, [this] {
    if (state_.LibrarySearchStopped) {
      // Goes past this class's own reject, which would first look for a search to stop.
      QDialog::reject();
    } else if (!listVisible->selectedItems().isEmpty()) {
      listVisible->setFocus();
    }
  });
}

bool frmSearchCb::FullPath() const { return chkFullPath->isChecked(); }
int frmSearchCb::SortOrder() const { return cmbOrdenar->currentIndex(); }

// Rebuilds both lists from the results. The hidden list puts the sort texts in order with their
// result indexes, and the rows are then made in that order: if result 1 sorts before result 0, row
// 0 carries index 1.
void frmSearchCb::WriteListfiles() {
  // Remembered so that cmbOrdenar_Click can return to the order on screen when a new one cannot be
  // had.
  listed_order_ = SortOrder();
  listVisible->clear();
  // The rows were made anew, so the number of the previewed row no longer means anything.
  PreviewedRow = -1;
  if (state_.LibraryResultsLoaded) {
    ListNoVisibleForSorting.Clear();
    for (std::size_t i = 0; i < state_.LibraryResults.size(); ++i) {
      ListNoVisibleForSorting.Insert(SortText(SortOrder(), state_.LibraryResults[i], FullPath()), i);
    }
  }
  std::vector<QString> texts;
  std::vector<std::size_t> indexes;
  for (std::size_t position = 0; position < ListNoVisibleForSorting.size(); ++position) {
    const SortedResultList::Item& item = ListNoVisibleForSorting[position];
    // An entry without a result behind it gets no row.
    if (item.index >= state_.LibraryResults.size()) continue;
    texts.push_back(platform::ShownText(RowText(state_.LibraryResults[item.index], state_, FullPath())));
    indexes.push_back(item.index);
  }
  // The widest row must be known before the first one is made, so that all rows get the same
  // width; hence the texts are collected first.
  SetListHorizontalExtent(texts);
  for (std::size_t i = 0; i < texts.size(); ++i) listVisible->addItem(MakeRow(texts[i], indexes[i]));
}

void frmSearchCb::SetListHorizontalExtent(const std::vector<QString>& rows) {
  // The widest row in the dialog's font, plus 10 pixels.
  const QFontMetrics metrics(font());
  row_extent_ = 0;
  for (const QString& row : rows) row_extent_ = std::max(row_extent_, metrics.horizontalAdvance(row) + 10);
}

QListWidgetItem* frmSearchCb::MakeRow(const QString& text, std::size_t index) {
  // The rows share one size, which the view takes from one of them: each
  // carries the list's horizontal extent as its width, so that the
  // horizontal scroll bar covers the widest row.
  auto* row = new QListWidgetItem(text);
  row->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(index));
  const QFontMetrics metrics(font());
  // A hit added during a search may be wider than the rows before it: with an extent of 300, a
  // text of 350 pixels raises it to 360.
  row_extent_ = std::max(row_extent_, metrics.horizontalAdvance(text) + 10);
  row->setSizeHint(QSize(row_extent_, metrics.height() + 2));
  return row;
}

// Adds one result, already in LibraryResults, to both lists. The position from the hidden list is
// used as the row number, which is right only while both lists hold the same entries in the same
// order.
void frmSearchCb::AddResultToLists(std::size_t index) {
  if (!state_.LibraryResultsLoaded || index >= state_.LibraryResults.size()) return;
  const LibraryResult& r = state_.LibraryResults[index];
  const std::size_t position = ListNoVisibleForSorting.Insert(SortText(SortOrder(), r, FullPath()), index);
  listVisible->insertItem(static_cast<int>(position),
                          MakeRow(platform::ShownText(RowText(r, state_, FullPath())), index));
}

// Changes only the colour, not whether the box can be used: the greyed filter box still takes
// text, and typing there turns the filter on.
void frmSearchCb::SetBoxActive(QLineEdit* box, bool active) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(active ? QPalette::Base : QPalette::Button));
  box->setPalette(palette);
}

void frmSearchCb::optGlobal_Click() {
  // With auto-exclusion off, a click on the option already chosen unticks it, so it is ticked
  // again here. The two other handlers do the same.
  optGlobal->setChecked(true);
  optLocal->setChecked(false);
  optNoGlobal->setChecked(false);
  mnuFavoritesS->menuAction()->setEnabled(false);
  SetBoxActive(txtPath, false);
  txtPath->setEnabled(false);
  cmdFolder->setEnabled(false);
}

void frmSearchCb::optLocal_Click() {
  optLocal->setChecked(true);
  optGlobal->setChecked(false);
  optNoGlobal->setChecked(false);
  mnuFavoritesS->menuAction()->setEnabled(false);
  SetBoxActive(txtPath, false);
  txtPath->setEnabled(false);
  cmdFolder->setEnabled(false);
}

void frmSearchCb::optNoGlobal_Click() {
  optNoGlobal->setChecked(true);
  optLocal->setChecked(false);
  optGlobal->setChecked(false);
  // The submenu for setting favourites, the path box and the folder button go together: they are
  // usable only while a single folder is to be searched.
  mnuFavoritesS->menuAction()->setEnabled(true);
  SetBoxActive(txtPath, true);
  txtPath->setEnabled(true);
  cmdFolder->setEnabled(true);
}

void frmSearchCb::cmdFolder_Click() {
  const std::string chosen =
      host_.PickFolder(this, LanguageCatalogue().GetString("FRMSEARCH_SELECTFOLDER"), platform::ShownPath(txtPath));
  // No folder picked: the box and the state stay as they are.
  if (chosen.empty()) return;
  // Taken once it proves still there; a folder picked meanwhile supersedes it.
  AskThere(kSearchFolder, chosen, [this, chosen] {
    // The box and the state change together. No action is given for a missing folder, so one that
    // is gone by now changes nothing.
    platform::ShowPath(txtPath, chosen);
    state_.LibrarySearchFolder = chosen;
  });
}

// Asks whether `path` exists and then runs `there` or `missing`; either may be empty. If no answer
// comes, the user gets a message and neither runs. The path and both actions are kept by value,
// since the answer may come after the caller has returned.
void frmSearchCb::AskThere(AskedFor purpose, const std::string& path, std::function<void()> there,
                           std::function<void()> missing) {
  asker_.Ask<bool>(
      purpose, path, platform::kExistsKey, [path] { return PathExists(path); },
      [this, path, there = std::move(there), missing = std::move(missing)](const platform::Answer<bool>& found) {
        // Tested first, because `value` is read only when an answer came.
        if (found.DoesNotAnswer()) {
          ShowNotAnswering(path, found.error);
        } else if (*found.value) {
          if (there) there();
        } else if (missing) {
          missing();
        }
      });
}

void frmSearchCb::ClearPreview() {
  // A preview still on its way is not shown over the cleared one.
  asker_.GiveUp(kPreview);
  ImagePreview->hide();
  ImagePreview->clear();
  for (QLabel* label : {lblAuthorInput, lblDateInput, lblTypeInput, lblNumImagesInput}) label->clear();
  cmbRating->hide();
}

// Switches the dialog between searching and idle. cmdSearch_Click locks and FinishSearch unlocks,
// both through the same lines, so a control added here is released again too.
void frmSearchCb::LockForSearch(bool locked) {
  if (locked) {
    setCursor(Qt::WaitCursor);
    // A child takes over the window's wait cursor, so Stop gets its own arrow to show that it can
    // be clicked.
    cmdStop->setCursor(Qt::ArrowCursor);
  } else {
    unsetCursor();
  }
  menuGBookmark->menuAction()->setEnabled(!locked);
  mnuFavorites->menuAction()->setEnabled(!locked);
  for (QWidget* control : std::initializer_list<QWidget*>{cmdSearch, listVisible, cmdAceptar, cmdCancelar, chkFiltro,
                                                          optNoGlobal, optLocal, optGlobal, chkFullPath, cmbOrdenar}) {
    control->setEnabled(!locked);
  }
  chkFileDescription->setEnabled(!locked);
  cmdRemove->setEnabled(!locked);
  cmdRename->setEnabled(!locked);
  // After the search the folder button comes back only if the folder option is chosen, as the
  // option handlers leave it.
  cmdFolder->setEnabled(!locked && optNoGlobal->isChecked());
  // Read-only rather than disabled, so the enabled state set by the option handlers stays
  // untouched.
  txtPath->setReadOnly(locked);
  cmdStop->setEnabled(locked);
  // The label is not hidden on unlocking, because it then shows the outcome of the search.
  if (locked) lblBuscando->show();
}

void frmSearchCb::cmdSearch_Click() {
  // Enter in the path or filter box reaches here during a search too: one
  // search at a time.
  if (SearchRunning()) return;
  ClearPreview();
  state_.SearchFilterOn = chkFiltro->isChecked();
  state_.SearchFilterText = txtfiltro->text().toStdString();
  state_.LibrarySearchFolder = platform::ShownPath(txtPath);
  // Kept for FinishSearch, which does not save a filtered list. A ticked filter with empty text
  // counts as no filter.
  filtered_search_ = state_.SearchFilterOn && !state_.SearchFilterText.empty();

  SearchRequest request;
  request.patterns = BuildSearchPatterns(state_.SearchFilterOn, state_.SearchFilterText);
  // The order cannot change while the search runs.
  request.examine = SortNeedsFacts(SortOrder());
  LockForSearch(true);
  lblBuscando->setText(txtPath->text());

  // The results and both lists are emptied together; an entry left over would point to a result
  // that is gone or to a new one.
  state_.ClearResults();
  listVisible->clear();
  ListNoVisibleForSorting.Clear();
  PreviewedRow = -1;

  if (optLocal->isChecked()) {
    request.mode = kSearchModeLocalVolumes;
  } else if (optGlobal->isChecked()) {
    request.mode = kSearchModeAllVolumes;
  } else {
    request.mode = kSearchModeFolder;
    // An emptied path box searches from the root.
    const std::string& folder = state_.LibrarySearchFolder;
    request.folder = folder.empty() ? std::string("/") : platform::AddTrailingBackslash(folder);
  }
  state_.LibrarySearchMode = request.mode;
  // Hits left from an earlier search are dropped. next_hit_ is the read position in this vector,
  // so the two are reset together.
  pending_hits_.clear();
  next_hit_ = 0;
  search_.Start(request);
  tmrSearch->start();
}

// The search ends here and now, even while its walk waits on a mount that
// does not answer: what was found so far is kept, nothing found later.
void frmSearchCb::cmdStop_Click() {
  // reject calls this too, whether or not a search is running.
  if (!SearchRunning()) return;
  // Polling then goes on by hand instead of by timer. One call may insert only part of the hits,
  // so it is repeated until the rest are in and FinishSearch has stopped the timer.
  search_.RequestStop();
  while (SearchRunning()) PollSearch();
}

// Moves hits from the search into the state and the lists, and finishes the search once it has
// ended and no hit is left over. The timer calls it, and cmdStop_Click calls it in a loop.
void frmSearchCb::PollSearch() {
  std::string folder;
  const bool ended = search_.Poll(pending_hits_, folder);
  if (!ended && !folder.empty()) lblBuscando->setText(platform::ShownText(folder));
  // Each hit is one sorted insertion into both lists; a tick takes what fits
  // in its time budget and leaves the rest to the next, so that a burst of
  // hits never holds up the window.
  const RatingsStore& ratings = GetRatingsStore();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInsertBudgetMs);
  while (next_hit_ < pending_hits_.size()) {
    const SearchHit& hit = pending_hits_[next_hit_++];
    const std::size_t index = state_.AppendResult(hit.path, hit.key, ratings.GetRating(hit.key));
    // Set before the hit goes into the lists, because its sort text may depend on these facts.
    state_.LibraryResults[index].Facts = hit.facts;
    AddResultToLists(index);
    // The clock is read only when next_hit_ is a multiple of 32. A tick therefore stops at 32, 64,
    // 96 and so on, and gets at least some hits in even when the time is already up.
    if ((next_hit_ & 31) == 0 && std::chrono::steady_clock::now() >= deadline) break;
  }
  // Hits are left for the next tick, so the end of the search has to wait, even if it has just
  // been reported.
  if (next_hit_ < pending_hits_.size()) return;
  pending_hits_.clear();
  next_hit_ = 0;
  // Once ended, every later Poll reports the end again.
  if (ended) FinishSearch();
}

// The timer counts as well: the walk may be over while hits still wait to be inserted, and a new
// search must not start before FinishSearch.
bool frmSearchCb::SearchRunning() const { return search_.Running() || tmrSearch->isActive(); }

void frmSearchCb::FinishSearch() {
  tmrSearch->stop();
  // A filtered list is not saved, as the next load would show it as the whole library. An
  // unfiltered search that was stopped is saved with what it found; without loaded results nothing
  // is written.
  if (!filtered_search_ && state_.LibraryResultsLoaded) SaveResultCache(state_, host_.DataFolder());
  const LibrarySearch::UnreadFolder unread = search_.Unread();
  if (state_.LibraryResultsLoaded) {
    lblBuscando->setText(QString::number(state_.LibraryResults.size()) + " " + Text("FRMSEARCH_FILESFOUND"));
  } else if (unread.error != 0) {
    // Nothing was looked at: the folder and why it cannot be read, as the
    // folder dialogs say it, rather than that nothing was found.
    lblBuscando->setText(platform::ShownText(platform::RemoveTrailingSeparators(unread.folder)) + ": " +
                         platform::FolderReadReason(unread.error));
  } else {
    lblBuscando->setText(Text("FRMSEARCH_NOFOUND"));
  }
  // Comes last, and also enables Cancel again, on which reject relies after stopping a search.
  LockForSearch(false);
}

void frmSearchCb::cmdAceptar_Click() {
  const QList<QListWidgetItem*> selected = listVisible->selectedItems();
  if (selected.isEmpty()) return;
  // The row's user data gives the index into the results; the row number would give the wrong file
  // in a sorted list.
  const std::size_t index = selected.front()->data(Qt::UserRole).toULongLong();
  if (index >= state_.LibraryResults.size()) return;
  // ShowLibraryDialog returns this path once the dialog has closed.
  open_file_searched_ = state_.LibraryResults[index].Path;
  accept();
}

// Calls the base class directly: this class's reject calls this handler, so calling it here would
// never end.
void frmSearchCb::cmdCancelar_Click() { QDialog::reject(); }

void frmSearchCb::reject() {
  // Closing the window (its close button, Alt+F4, the main window going)
  // stops a search under way first, as Stop does.
  cmdStop_Click();
  // A search stopped just above has enabled Cancel again through FinishSearch. If Cancel is still
  // disabled, the dialog stays open.
  if (cmdCancelar->isEnabled()) cmdCancelar_Click();
}

void frmSearchCb::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Escape first gives up a command waiting on the file system.
      if (!busy_purposes_.empty()) {
        // The last command in the list goes first, so each press gives up one of them and the
        // dialog closes only on a later press.
        asker_.GiveUp(busy_purposes_.back());
      } else if (cmdCancelar->isEnabled()) {
        cmdCancelar_Click();
      }
      // Accepted even when nothing was done, as during a search, where Cancel is disabled. QDialog
      // would turn the key into a reject, which stops the search.
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // No default button: Enter acts only where a handler asks for it.
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// Sees the events of the list and the two text boxes before they do; returning true keeps the
// event from them.
bool frmSearchCb::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listVisible && event->type() == QEvent::KeyPress &&
      listVisible_KeyDown(static_cast<QKeyEvent*>(event))) {
    return true;
  }
  // Mouse events of a list view arrive at its viewport, not at the list itself.
  if (watched == listVisible->viewport() && ListMouseEvent(event)) return true;
  if ((watched == txtfiltro || watched == txtPath) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Taken here, Enter does not reach keyPressEvent, which would swallow it. During a search
      // the call returns at once.
      cmdSearch_Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Writes "1" or "0"; Form_Load reads "1" as on and anything else as off.
void frmSearchCb::ChangeOptionLine(int line, bool on) { store_.ChangeLine(line, on ? "1" : "0"); }

// Rebuilds the list and selects the same result again. It remembers the result's index, not its
// row: result 5 may move from row 2 to row 7, while WriteListfiles leaves the results as they are.
void frmSearchCb::RebuildKeepingSelection() {
  const QList<QListWidgetItem*> selected = listVisible->selectedItems();
  const std::optional<qulonglong> kept =
      selected.isEmpty() ? std::nullopt : std::optional<qulonglong>(selected.front()->data(Qt::UserRole).toULongLong());
  WriteListfiles();
  if (!kept) return;
  for (int row = 0; row < listVisible->count(); ++row) {
    if (listVisible->item(row)->data(Qt::UserRole).toULongLong() == *kept) {
      listVisible->setCurrentRow(row);
      listVisible_Click();
      break;
    }
  }
}

void frmSearchCb::cmbOrdenar_Click() {
  if (ComboUpdating) return;
  // Sorting by facts needs them for the listed files, so any missing ones are fetched before the
  // list is touched.
  if (SortNeedsFacts(SortOrder()) && !ExamineResults()) {
    // Given up or not answered: the list keeps the order it has.
    const QSignalBlocker block(cmbOrdenar);
    cmbOrdenar->setCurrentIndex(listed_order_);
    return;
  }
  // Reached only when the list can be put in the new order, so an order that failed is not stored.
  store_.ChangeLine(CfgLibrarySortOrder, std::to_string(cmbOrdenar->currentIndex()));
  RebuildKeepingSelection();
}

void frmSearchCb::ShowNotAnswering(const std::string& path, int error) {
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(path, error),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, this);
}

// Fetches the facts of the results that lack them, all in one question. Returns true when none are
// missing or the answer came, and false when the question was given up or not answered, or the
// dialog went away.
bool frmSearchCb::ExamineResults() {
  std::vector<std::string> paths;
  for (const LibraryResult& r : state_.LibraryResults) {
    // Results looked at before are left out, so a second change to such an order need not read
    // those files again.
    if (!r.Facts.examined) paths.push_back(r.Path);
  }
  if (paths.empty()) return true;
  // The window stays usable while it waits; the order is not changed again
  // meanwhile.
  QPointer<frmSearchCb> alive(this);
  cmbOrdenar->setEnabled(false);
  // The question holds its own copy of the paths, because it works apart from this call, which may
  // give it up.
  const std::optional<std::vector<FileFacts>> facts =
      AskBusy<std::vector<FileFacts>>(kExamine, paths.front(), [paths] {
        std::vector<FileFacts> looked;
        looked.reserve(paths.size());
        for (const std::string& path : paths) looked.push_back(ExamineFile(path));
        return looked;
      });
  // The dialog may have been destroyed during the wait; no member may be used then.
  if (!alive) return false;
  // A search started during the wait has locked the order box, and it must stay locked until
  // FinishSearch.
  cmbOrdenar->setEnabled(!SearchRunning());
  if (!facts) return false;
  // The results may have changed while the window waited: each look goes
  // to the results of its path.
  std::unordered_map<std::string, const FileFacts*> by_path;
  // The facts come in the order of `paths`, so entry i belongs to path i. The map points into
  // `facts`, which must live until the loop below is done; for a path listed twice the first entry
  // stays.
  for (std::size_t i = 0; i < paths.size(); ++i) by_path.emplace(paths[i], &(*facts)[i]);
  for (LibraryResult& r : state_.LibraryResults) {
    const auto found = by_path.find(r.Path);
    // A result that got its facts during the wait keeps them.
    if (found != by_path.end() && !r.Facts.examined) r.Facts = *found->second;
  }
  return true;
}

void frmSearchCb::chkFullPath_Click() {
  ChangeOptionLine(CfgLibraryFullPath, chkFullPath->isChecked());
  // The rows now show full paths themselves, so a tip left over from before is removed.
  if (chkFullPath->isChecked()) listVisible->setToolTip(QString());
  // The sort texts depend on this option as well, so the order may change and not only the texts
  // of the rows.
  RebuildKeepingSelection();
}

void frmSearchCb::chkFileDescription_Click() {
  // No row counts as previewed from here on.
  PreviewedRow = -1;
  ChangeOptionLine(CfgLibraryShowDescription, chkFileDescription->isChecked());
  if (chkFileDescription->isChecked()) {
    listVisible_Click();
  } else {
    // Clears the picture and the description but, unlike ClearPreview, leaves the rating box as it
    // is.
    ImagePreview->hide();
    ImagePreview->clear();
    for (QLabel* label : {lblAuthorInput, lblDateInput, lblTypeInput, lblNumImagesInput}) label->clear();
  }
}

void frmSearchCb::chkAskRating_Click() { ChangeOptionLine(CfgAskRating, chkAskRating->isChecked()); }

void frmSearchCb::chkStartManage_Click() { ChangeOptionLine(CfgOpenLibraryAtStart, chkStartManage->isChecked()); }

void frmSearchCb::chkFiltro_Click() {
  if (FilterCheckUpdating) return;
  if (!chkFiltro->isChecked()) {
    // Unticking keeps the text in the box, ready for the filter to be ticked again.
    SetBoxActive(txtfiltro, false);
    return;
  }
  SetBoxActive(txtfiltro, true);
  txtfiltro->setFocus();
  // With the old text selected, the first key typed replaces it.
  txtfiltro->selectAll();
}

void frmSearchCb::txtfiltro_KeyUp() {
  // Emptying the box does not untick the filter; cmdSearch_Click treats an empty text as no
  // filter.
  if (txtfiltro->text().isEmpty() || chkFiltro->isChecked()) return;
  SetBoxActive(txtfiltro, true);
  // While this is set, chkFiltro_Click returns at once. Its selectAll would make the next key
  // replace what the user has just begun to type.
  FilterCheckUpdating = true;
  chkFiltro->setChecked(true);
  FilterCheckUpdating = false;
}

// Loads and runs the dialog, then returns the chosen file's path, or an empty string when it
// closed without one.
std::string ShowLibraryDialog(LibraryDialogHost& host, ConfigStore& store, QWidget* owner) {
  frmSearchCb dialog(host, store, GetLibraryState(), owner);
  dialog.Form_Load();
  // A stopped load closes the dialog at its first showing.
  dialog.exec();
  return dialog.OpenFileSearched();
}

}  // namespace folivant
