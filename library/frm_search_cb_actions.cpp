// The right-hand side of the library dialog and what acts on the selected
// result: the preview, open, the keys and context menu of the list, the
// full-path tooltip, delete and rename.
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include <unistd.h>

#include <cerrno>

#include "app/manage_files.h"
#include "app/ratings_store.h"
#include "authoring/frm_rename_file.h"
#include "library/frm_search_cb.h"
#include "library/library_preview.h"
#include "platform/file_kind.h"
#include "platform/fs_fault.h"
#include "platform/interface_language.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"
#include "text/language.h"

namespace folivant {
using platform::GetExtension;
using platform::GetFolderPartOrPath;
using platform::RemoveExtension;

namespace {

QString Text(std::string_view key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// The rating a digit key of the main keyboard row sets; -1 for 6 and 7.
constexpr int kRatingOfDigit[10] = {0, 3, 4, 5, 6, 7, -1, -1, 1, 2};
// The digit shown beside each rating's context-menu item, by rating code.
constexpr const char* kDigitOfRating[8] = {"0", "8", "9", "1", "2", "3", "4", "5"};

int ShownRating(int rating) { return rating >= 0 && rating <= kHighestRating ? rating : kRatingNotSeen; }

// Deletes the file at `path` for good, off the interface thread: 0 when
// nothing is there any more (gone meanwhile too), else why not (EISDIR for
// a folder, which is never deleted).
int RemoveFileError(const std::string& path) {
  if (platform::IsFolderNoFollow(path)) return EISDIR;
  if (const int fault = platform::CheckFsFault(platform::FsOp::Remove, path)) return fault;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

}  // namespace

void frmSearchCb::BuildResultActions() {
  ImagePreview = new QLabel(PicturePreview);
  ImagePreview->setObjectName("ImagePreview");
  ImagePreview->hide();

  mnuChangeRating = new QMenu(this);
  mnuChangeRating->setObjectName("mnuChangeRating");
  for (int rating = 0; rating <= kHighestRating; ++rating) {
    QAction* item = mnuChangeRating->addAction(QString());
    item->setObjectName(QString("mnuChangeRating1(%1)").arg(rating));
    item->setCheckable(true);
    mnuChangeRating1[static_cast<std::size_t>(rating)] = item;
  }
  mnuChangeRating->addSeparator();
  mnuRename = mnuChangeRating->addAction(QString());
  mnuRename->setObjectName("mnuRename");
  mnuDelete = mnuChangeRating->addAction(QString());
  mnuDelete->setObjectName("mnuDelete");
  connect(mnuRename, &QAction::triggered, this, &frmSearchCb::mnuRename_Click);
  connect(mnuDelete, &QAction::triggered, this, &frmSearchCb::mnuDelete_Click);
  connect(cmdRemove, &QPushButton::clicked, this, &frmSearchCb::cmdRemove_Click);
  connect(cmdRename, &QPushButton::clicked, this, &frmSearchCb::cmdRename_Click);

  listVisible->installEventFilter(this);
  listVisible->viewport()->installEventFilter(this);
  // The row under the pointer gives the tooltip, without a button held.
  listVisible->viewport()->setMouseTracking(true);
}

void frmSearchCb::UploadResultActionTexts() {
  for (int rating = 0; rating <= kHighestRating; ++rating) {
    mnuChangeRating1[static_cast<std::size_t>(rating)]->setText(cmbRating->itemText(rating) + "\t" +
                                                                 kDigitOfRating[rating]);
  }
  mnuDelete->setText(Text("FRM1_MENULISTDELETEFILE") + "\tDel");
  mnuRename->setText(Text("FRM1_MENULISTFPRENAME") + "\tF2");
}

std::optional<std::size_t> frmSearchCb::SelectedIndex() const {
  const QList<QListWidgetItem*> selected = listVisible->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const std::size_t index = selected.front()->data(Qt::UserRole).toULongLong();
  if (index >= state_.LibraryResults.size()) return std::nullopt;
  return index;
}

void frmSearchCb::listVisible_Click() {
  const int row = listVisible->currentRow();
  if (row < 0 || row == PreviewedRow) return;
  PreviewedRow = row;
  const std::size_t index = listVisible->item(row)->data(Qt::UserRole).toULongLong();
  if (index >= state_.LibraryResults.size()) return;
  cmbRating->show();
  cmbRating->setEnabled(true);
  ComboUpdating = true;
  cmbRating->setCurrentIndex(ShownRating(state_.LibraryResults[index].Rating));
  ComboUpdating = false;
  if (!chkFileDescription->isChecked()) return;
  ShowPreview(index);
}

void frmSearchCb::ShowPreview(std::size_t index) {
  ImagePreview->hide();
  ImagePreview->clear();
  for (QLabel* label : {lblAuthorInput, lblDateInput, lblTypeInput, lblNumImagesInput}) label->setText("-");

  const LibraryResult& r = state_.LibraryResults[index];
  const std::string path = r.Path;
  // Everything shared is taken here; the worker reads with its own copies.
  PreviewRequest request = MakePreviewRequest(r, store_);
  asker_.Ask<LibraryPreview>(
      kPreview, path, std::string(),
      [request]() mutable { return ReadLibraryPreview(request); },
      [this, path, index](const platform::Answer<LibraryPreview>& answer) {
        // A preview that does not answer shows nothing, as one that fails.
        if (!answer.value || index >= state_.LibraryResults.size()) return;
        LibraryResult& now = state_.LibraryResults[index];
        if (now.Path != path) return;
        const LibraryPreview& preview = *answer.value;
        KeepPreviewDescription(preview, now);
        if (!chkFileDescription->isChecked() || SelectedIndex() != index) return;
        PutPreview(preview);
      });
}

void frmSearchCb::PutPreview(const LibraryPreview& preview) {
  if (preview.seven_zip) return;
  const std::optional<std::size_t> index = SelectedIndex();
  if (!index) return;
  const LibraryResult& r = state_.LibraryResults[*index];
  if (!preview.count_label.empty()) lblNumImagesInput->setText(QString::fromStdString(preview.count_label));
  // Pages that could not be read are not counted: why is shown in their place.
  if (preview.read_error != 0) {
    lblNumImagesInput->setText(QString::fromStdString(platform::ReasonText(preview.read_error)));
  }
  if (preview.description) {
    lblAuthorInput->setText(QString::fromStdString(PreviewFieldLabel(r.Author)));
    lblDateInput->setText(QString::fromStdString(PreviewFieldLabel(r.Date)));
    lblTypeInput->setText(QString::fromStdString(PreviewFieldLabel(r.Type)));
  }
  if (preview.page.isNull()) return;
  const QRect fitted = FitPreview(preview.page.size(), PicturePreview->size());
  if (fitted.isEmpty()) return;
  // One smooth scale of the whole page: area averaging when it shrinks.
  ImagePreview->setGeometry(fitted);
  ImagePreview->setPixmap(QPixmap::fromImage(
      preview.page.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  ImagePreview->show();
}

void frmSearchCb::listVisible_DblClick() { cmdAceptar_Click(); }

bool frmSearchCb::listVisible_KeyDown(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    // Only the main keyboard row rates; the numeric pad moves in the list.
    if (event->modifiers() & Qt::KeypadModifier) return false;
    const int rating = kRatingOfDigit[key - Qt::Key_0];
    const std::optional<std::size_t> index = SelectedIndex();
    if (rating < 0 || !index) return true;
    // The rating item of the context menu holds the rating change.
    mnuChangeRating1[static_cast<std::size_t>(rating)]->trigger();
    if (const std::optional<std::size_t> now = SelectedIndex()) {
      ComboUpdating = true;
      cmbRating->setCurrentIndex(ShownRating(state_.LibraryResults[*now].Rating));
      ComboUpdating = false;
    }
    return true;
  }
  switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      if (SelectedIndex()) mnuDelete_Click();
      return true;
    case Qt::Key_F2:
      if (SelectedIndex()) mnuRename_Click();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      listVisible_DblClick();
      return true;
    default:
      return false;
  }
}

bool frmSearchCb::ListMouseEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::RightButton) return false;
      const QPoint at = press->position().toPoint();
      const int row = listVisible->indexAt(at).row();
      // A press beside the rows is ignored.
      if (row < 0 || !listVisible->isEnabled()) return true;
      listVisible->setCurrentRow(row);
      const std::optional<std::size_t> index = SelectedIndex();
      if (!index) return true;
      const int rating = state_.LibraryResults[*index].Rating;
      for (int k = 0; k <= kHighestRating; ++k) mnuChangeRating1[static_cast<std::size_t>(k)]->setChecked(k == rating);
      mnuChangeRating->popup(listVisible->viewport()->mapToGlobal(at));
      return true;
    }
    case QEvent::MouseMove:
      if (!FullPath()) ShowRowTooltip(static_cast<QMouseEvent*>(event)->position().toPoint());
      return false;
    case QEvent::MouseButtonRelease:
      if (!FullPath()) {
        if (const std::optional<std::size_t> index = SelectedIndex()) {
          listVisible->setToolTip(platform::ShownText(state_.LibraryResults[*index].Path));
        }
      }
      return false;
    default:
      return false;
  }
}

void frmSearchCb::ShowRowTooltip(const QPoint& at) {
  const QListWidgetItem* row = listVisible->itemAt(at);
  if (row == nullptr) return;
  const std::size_t index = row->data(Qt::UserRole).toULongLong();
  if (index >= state_.LibraryResults.size()) return;
  const QString path = platform::ShownText(state_.LibraryResults[index].Path);
  if (listVisible->toolTip() != path) listVisible->setToolTip(path);
}

void frmSearchCb::mnuDelete_Click() {
  if (SearchRunning()) return;
  const std::optional<std::size_t> selected = SelectedIndex();
  if (!selected) return;
  const std::string path = state_.LibraryResults[*selected].Path;
  // The file may lie on a mount that does not answer: what is there, and
  // the delete, are asked off the interface thread.
  const std::optional<platform::PathExamined> there =
      AskBusy<platform::PathExamined>(kDelete, path, [path] { return platform::ExaminePath(path); });
  if (!there || !StillSelected(path)) return;
  // The question names the whole path, on a line of its own: two results
  // may share a file name.
  const CLanguage& catalogue = LanguageCatalogue();
  if (there->kind != platform::PathKind::kMissing) {
    if (platform::ShowMessageBox(catalogue.GetString("MSGBOX_DELETEFILE"),
                                 catalogue.GetString("MSGBOX_DELETEFILEASK") + "\n\"" + path + "\"",
                                 platform::MsgIcon::Question, platform::MsgButtons::YesNo,
                                 this) != platform::MsgResult::Yes) {
      return;
    }
    // Folders are not deleted. A failure is told; list and records stay.
    const std::optional<int> error = AskBusy<int>(kDelete, path, [path] { return RemoveFileError(path); });
    if (!error) return;
    if (*error != 0) {
      ShowFileError(this, "MSGBOX_ERRORDELETINGFILE", "MSGBOX_CANNOTDELETE", path, *error);
      return;
    }
    if (!StillSelected(path)) return;
  }
  const std::size_t i = *SelectedIndex();
  const int row = listVisible->row(listVisible->selectedItems().front());

  state_.LibraryResults.erase(state_.LibraryResults.begin() + static_cast<std::ptrdiff_t>(i));
  ListNoVisibleForSorting.Erase(i);
  {
    const QSignalBlocker block(listVisible);
    for (int k = 0; k < listVisible->count(); ++k) {
      QListWidgetItem* item = listVisible->item(k);
      const std::size_t n = item->data(Qt::UserRole).toULongLong();
      if (n > i) item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(n - 1));
    }
    const int next = row == listVisible->count() - 1 ? row - 1 : row;
    delete listVisible->takeItem(row);
    if (next >= 0) {
      listVisible->setCurrentRow(next);
    } else {
      listVisible->setCurrentRow(-1);
      listVisible->clearSelection();
    }
  }
  if (state_.LibraryResults.empty()) {
    // The last result is gone: the list is as a search that found nothing
    // leaves it.
    state_.ClearResults();
    ClearPreview();
  }
  PreviewedRow = -1;
  listVisible_Click();
}

bool frmSearchCb::StillSelected(const std::string& path) const {
  const std::optional<std::size_t> selected = SelectedIndex();
  return selected && state_.LibraryResults[*selected].Path == path && !SearchRunning();
}

void frmSearchCb::mnuRename_Click() {
  if (SearchRunning()) return;
  const std::optional<std::size_t> selected = SelectedIndex();
  if (!selected) return;
  const std::size_t i = *selected;
  const int row = listVisible->row(listVisible->selectedItems().front());
  const std::string file_name = state_.LibraryResults[i].FileName;
  const std::string old_path = state_.LibraryResults[i].Path;
  const std::string extension = GetExtension(file_name);

  std::string typed;
  if (!ShowLibraryRenameDialog(*this, RemoveExtension(file_name), typed)) return;
  if (typed.empty() || typed == file_name) return;
  // The extension always stays.
  const std::string new_name = extension.empty() ? typed : typed + "." + extension;

  const std::string folder = GetFolderPartOrPath(old_path);
  switch (ShellRenameFile(this, folder, file_name, new_name, false, false)) {
    case kRenameDone: {
      // The window was modal: the record and its row are where they were.
      if (i >= state_.LibraryResults.size()) return;
      LibraryResult& r = state_.LibraryResults[i];
      r.FileName = new_name;
      r.Path = folder + new_name;
      if (QListWidgetItem* item = listVisible->item(row)) {
        item->setText(platform::ShownText(RowText(r, state_, FullPath())));
      }
      return;
    }
    case kRenameNotAttempted:
      platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"),
                               LanguageCatalogue().GetString("FRMMSGBOX_RENAMEDFILEALREDYEXIST"),
                               platform::MsgIcon::Critical, platform::MsgButtons::Ok, this);
      return;
    default:
      // The rename has told its own error.
      return;
  }
}

void frmSearchCb::cmdRemove_Click() {
  mnuDelete_Click();
  listVisible->setFocus();
}

void frmSearchCb::cmdRename_Click() {
  mnuRename_Click();
  listVisible->setFocus();
}

}  // namespace folivant
