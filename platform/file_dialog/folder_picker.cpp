#include "platform/file_dialog/folder_picker.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/file_dialog/new_folder_prompt.h"
#include "platform/file_dialog/path_completer.h"
#include "platform/file_dialog/typed_path.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// The size the reader last gave a resizable picker, for the next one of the
// run.
QSize& KeptSize() {
  static QSize size;
  return size;
}

// What a relative path typed into the line is relative to: the process's
// current folder, as for the path the line returns.
std::string WorkingFolder() { return AbsolutePath(".", DotNames::kResolved); }

}  // namespace

FolderPicker::FolderPicker(const PickFolderRequest& request, std::string& current_path, QWidget* parent)
    : QDialog(parent),
      option_(request.with_recursive_option),
      resizable_(request.new_style),
      current_path_(current_path) {
  setObjectName("PickFolderDialog");
  setWindowTitle(QString::fromStdString(request.title));
  setSizeGripEnabled(resizable_);

  auto* title = new QLabel(QString::fromStdString(request.title), this);
  title->setObjectName("lblTitle");
  title->setWordWrap(true);

  // Folders only, named by their bytes, so a folder whose name is not
  // UTF-8 is listed and chosen as it is; hidden ones on request.
  tree_ = new QTreeView(this);
  tree_->setObjectName("tvwFolders");
  model_ = new FolderModel(this);
  model_->SetShowFiles(false);
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  for (int column = FolderModel::kSizeColumn; column < FolderModel::kColumnCount; ++column) {
    tree_->setColumnHidden(column, true);
  }
  tree_->setUniformRowHeights(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setMinimumSize(320, 300);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_->installEventFilter(this);

  // The path line exists in every call; it shows only with the option.
  path_line_ = new QLineEdit(this);
  path_line_->setObjectName("txtBrowseInfo");
  path_line_->setVisible(option_);
  path_line_->installEventFilter(this);
  // Installed after the picker's own filter, the completer sees the keys
  // first: Return taking a completion is the completer's alone. The line
  // is typed into only with the option.
  PathCompleter* completer = nullptr;
  if (option_) completer = new PathCompleter(path_line_, &WorkingFolder, PathCompleter::Entries::FoldersOnly, this);

  error_label_ = new QLabel(this);
  error_label_->setObjectName("readErrorLabel");
  error_label_->setWordWrap(true);
  error_label_->setTextFormat(Qt::PlainText);
  error_label_->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(tree_, 1);
  layout->addWidget(error_label_);
  layout->addWidget(path_line_);
  if (option_) {
    box_ = new QCheckBox(QString::fromStdString(request.recursive_caption), this);
    box_->setObjectName("chkRecursive");
    layout->addWidget(box_);
  }
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
  buttons_->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
  new_folder_button_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), DialogText("&New Folder"));
  new_folder_button_->setObjectName("newFolderButton");
  new_folder_button_->setToolTip(DialogText("Create New Folder"));
  buttons_->addButton(new_folder_button_, QDialogButtonBox::ActionRole);
  layout->addWidget(buttons_);
  if (!resizable_) layout->setSizeConstraint(QLayout::SetFixedSize);
  // The completions show above the line rather than over the box and the
  // buttons under it: a click on OK is never taken as a completion.
  if (completer != nullptr) {
    completer->KeepClearOf(box_);
    completer->KeepClearOf(buttons_);
  }

  new_folder_action_ = new QAction(DialogText("&New Folder"), this);
  new_folder_action_->setObjectName("newFolderAction");
  hidden_action_ = new QAction(DialogText("Show &hidden files"), this);
  hidden_action_->setObjectName("showHiddenAction");
  hidden_action_->setCheckable(true);
  hidden_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  // On the dialog, so that Ctrl+H works wherever the focus is.
  addAction(hidden_action_);
  menu_ = new QMenu(this);
  menu_->setObjectName("folderMenu");
  menu_->addAction(new_folder_action_);
  menu_->addAction(hidden_action_);

  // OK, by click, by Return on the button or as the default button, first
  // looks at what the line names.
  connect(buttons_, &QDialogButtonBox::accepted, this, [this] { ActOnLine(/*ok=*/true); });
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(new_folder_button_, &QPushButton::clicked, this, [this] { NewFolder(); });
  connect(new_folder_action_, &QAction::triggered, this, [this] { NewFolder(); });
  connect(hidden_action_, &QAction::toggled, model_, &FolderModel::SetShowHidden);
  connect(tree_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(tree_->viewport()->mapToGlobal(at)); });
  connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) { Expanded(index); });
  // A closed folder is no longer followed; opening it again reads it again.
  connect(tree_, &QTreeView::collapsed, model_, &FolderModel::StopFollowing);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { SelectionChanged(current); });
  connect(model_, &FolderModel::FolderLoaded, this, [this](const QByteArray& path) { Loaded(path); });
  connect(path_line_, &QLineEdit::textChanged, this, [this](const QString& text) { PathLineChanged(text); });
  // A completion is typing: it may name the same text by other bytes, which
  // changes no text.
  if (completer != nullptr) {
    connect(completer, &PathCompleter::Completed, this, [this] { PathLineChanged(path_line_->text()); });
  }
  OkFollowsSelection();

  // The start selection, there at once: the model shows the folders on the
  // way to it before any of them is read.
  std::vector<std::string> candidates;
  if (!request.start_folder.empty()) candidates.push_back(AbsolutePath(request.start_folder, DotNames::kResolved));
  for (const std::string& folder : request.fallback_folders) {
    if (!folder.empty()) candidates.push_back(AbsolutePath(folder, DotNames::kResolved));
  }
  StartIn(std::move(candidates));

  if (option_) {
    SetLineText(current_path_);
    if (request.recursive_changed) {
      connect(box_, &QCheckBox::toggled, this, [changed = request.recursive_changed](bool on) { changed(on); });
    }
    // Ticking counts as a change: the state is stored as the box opens.
    box_->setChecked(request.recursive);
  }

  if (resizable_ && KeptSize().isValid()) resize(KeptSize());
}

// The model's reads still on their way are not waited for.
FolderPicker::~FolderPicker() = default;

std::string FolderPicker::Chosen() const {
  if (option_ && !path_line_->text().isEmpty()) return current_path_;
  const QModelIndex current = tree_->currentIndex();
  return current.isValid() ? model_->Path(current) : std::string();
}

bool FolderPicker::Asking() const {
  return start_probe_.Waiting() || line_probe_.Waiting() || return_probe_.Waiting();
}

bool FolderPicker::Recursive(bool otherwise) const { return box_ != nullptr ? box_->isChecked() : otherwise; }

void FolderPicker::done(int result) {
  // An answer that comes after the end does nothing.
  start_probe_.Drop();
  line_probe_.Drop();
  return_probe_.Drop();
  if (resizable_) KeptSize() = size();
  QDialog::done(result);
}

// Return is taken where it is pressed, so it never also reaches the
// dialog, whose default button would act a second time.
bool FolderPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == tree_ || watched == path_line_)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (watched == tree_) {
        TreeReturn();
      } else {
        ActOnLine(/*ok=*/false);
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FolderPicker::StartIn(std::vector<std::string> candidates) {
  if (candidates.empty()) {
    SelectFolder(WorkingFolder());
    return;
  }
  const std::string first = candidates.front();
  candidates.erase(candidates.begin());
  SelectFolder(first);
  start_probe_.Ask(first, [this, first, rest = std::move(candidates)](const PathExamined& examined) {
    // Only while the start is still selected: the reader may have chosen
    // another folder meanwhile.
    const QModelIndex current = tree_->currentIndex();
    if (examined.kind == PathKind::kFolder || !current.isValid() || model_->Path(current) != first) return;
    StartIn(rest);
  });
}

// Selects the folder `path` (absolute), shown at once with the folders on
// the way, which open and are read in the background.
void FolderPicker::SelectFolder(const std::string& path) {
  const QModelIndex current = tree_->currentIndex();
  if (current.isValid() && model_->Path(current) == path) {
    // Selecting the folder already selected reports it all the same, as
    // the tree names it.
    SelectionChanged(current);
    return;
  }
  const QModelIndex index = model_->SetRootPath(path);
  if (!index.isValid()) return;
  scroll_pending_.clear();
  for (QModelIndex way = index; way.isValid(); way = way.parent()) {
    const std::string way_path = model_->Path(way);
    if (way != index) tree_->expand(way);
    if (model_->IsLoading(way_path)) scroll_pending_.push_back(way_path);
  }
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
}

// The tree's selection moved: the path line follows unless it already
// names the same folder (a trailing "/" typed by the reader stays). The
// kept path is the folder's bytes, whatever the line shows.
void FolderPicker::SelectionChanged(const QModelIndex& current) {
  OkFollowsSelection();
  if (!current.isValid()) return;
  const std::string path = model_->Path(current);
  current_path_ = path;
  reported_ = path;
  ShowReadError();
  if (!LineNames(path)) SetLineText(path);
}

void FolderPicker::Expanded(const QModelIndex& index) {
  // Opened in the tree, the folder is read and followed. The folder the
  // model shows as its root is followed already, but only while it stays
  // the root: fetched, it stays followed in the tree as well.
  const std::string path = model_->Path(index);
  if (model_->canFetchMore(index) || path == model_->RootPath()) model_->fetchMore(index);
  reported_ = path;
  ShowReadError();
}

void FolderPicker::Loaded(const QByteArray& path_bytes) {
  const std::string path = path_bytes.toStdString();
  if (path == reported_) ShowReadError();
  const auto pending = std::find(scroll_pending_.begin(), scroll_pending_.end(), path);
  if (pending == scroll_pending_.end()) return;
  scroll_pending_.erase(pending);
  if (tree_->currentIndex().isValid()) tree_->scrollTo(tree_->currentIndex());
}

void FolderPicker::ShowReadError() {
  const QString reason = reported_.empty() ? QString() : model_->ReadError(reported_);
  if (reason.isEmpty()) {
    error_label_->setVisible(false);
    error_label_->clear();
    return;
  }
  error_label_->setText(ShownText(reported_) + '\n' + reason);
  error_label_->setVisible(true);
}

// Made in the folder selected, or in the one a Return in the path line
// asked for and still waits on: that one is selected once it answers. A
// path typed there without a Return, whose folder has not been selected,
// is not taken. The folder opens to show the new one selected.
void FolderPicker::NewFolder() {
  const QModelIndex current = tree_->currentIndex();
  if (!current.isValid() || making_folder_) return;
  std::string folder = model_->Path(current);
  const std::string typed = LinePath();
  if (return_probe_.Waiting() && typed == line_return_) folder = TypedPath(typed, WorkingFolder());
  making_folder_ = true;
  const QPointer<FolderPicker> alive(this);
  const QModelIndex made = PromptNewFolder(this, *model_, folder);
  if (alive.isNull()) return;
  making_folder_ = false;
  if (!made.isValid()) return;
  tree_->expand(made.parent());
  tree_->setCurrentIndex(made);
  tree_->scrollTo(made);
}

// The selection is the result, whatever the line held.
void FolderPicker::TreeReturn() {
  const QModelIndex current = tree_->currentIndex();
  if (!current.isValid()) return;
  SelectionChanged(current);
  accept();
}

// Return in the path line, or OK (`ok`): a typed folder that is not the
// selection is asked for; once it answers, a Return selects it and never
// also accepts it, OK accepts it. A line that names the selection (or is
// empty) accepts. Without the option the line is hidden and the selection
// is the result, whatever the line holds.
void FolderPicker::ActOnLine(bool ok) {
  const QModelIndex current = tree_->currentIndex();
  const std::string typed = option_ ? LinePath() : std::string();
  if (!typed.empty() && (!current.isValid() || !LineNames(model_->Path(current)))) {
    AskTyped(typed, ok);
    return;
  }
  // Only with a folder of the file system selected.
  if (current.isValid()) accept();
}

void FolderPicker::AskTyped(const std::string& typed, bool then_accept) {
  // The question under way for the same text answers this one too.
  if (return_probe_.Waiting() && typed == line_return_) {
    accept_line_ = accept_line_ || then_accept;
    return;
  }
  line_return_ = typed;
  accept_line_ = then_accept;
  const std::string folder = TypedPath(typed, WorkingFolder());
  // Answered later, it counts only while the line says the same.
  return_probe_.Ask(folder, [this, typed, folder](const PathExamined& examined) {
    if (LinePath() != typed) return;
    if (examined.kind != PathKind::kFolder) {
      SayNotFound(typed);
      return;
    }
    if (accept_line_) {
      accept();
      return;
    }
    SelectFolder(folder);
  });
}

// A typed path that is no folder is said, as the open dialog says it; the
// line keeps the reader's text to be mended, and the dialog stays.
void FolderPicker::SayNotFound(const std::string& typed) {
  ShowMessageBox(windowTitle().toStdString(),
                 DialogText("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                     .arg(ShownText(typed))
                     .toStdString(),
                 MsgIcon::Exclamation, MsgButtons::Ok, this);
}

// The line shows `path`, set by the dialog, which is no typing of the
// reader; the line keeps its bytes beside the text.
void FolderPicker::SetLineText(const std::string& path) {
  setting_line_ = true;
  ShowBytes(path_line_, path);
  setting_line_ = false;
}

// The path the line stands for: what the reader typed, with the bytes of
// the parts of the path last set that the reader left alone, so an edit
// never reaches a folder whose name only shows alike.
std::string FolderPicker::LinePath() const { return FieldBytes(path_line_); }

bool FolderPicker::LineNames(const std::string& folder) const {
  const std::string typed = LinePath();
  return !typed.empty() && TypedPath(typed, WorkingFolder()) == folder;
}

// The reader typed (or the selection rewrote the text): an existing
// folder of more than two characters moves the selection, the caret
// staying where the reader left it.
void FolderPicker::PathLineChanged(const QString& text) {
  if (setting_line_) return;
  const std::string typed = LinePath();
  if (typed == current_path_) return;
  current_path_ = typed;
  if (text.size() <= 2) {
    line_probe_.Drop();
    return;
  }
  // Each change asks anew; an answer counts only while the line says the
  // same.
  const std::string folder = TypedPath(typed, WorkingFolder());
  line_probe_.Ask(folder, [this, typed, folder](const PathExamined& examined) {
    if (examined.kind != PathKind::kFolder || LinePath() != typed) return;
    const int caret = path_line_->cursorPosition();
    const int selection_start = path_line_->selectionStart();
    const int selection_length = path_line_->selectionLength();
    SelectFolder(folder);
    if (selection_length > 0) {
      path_line_->setSelection(selection_start, selection_length);
    } else {
      path_line_->setCursorPosition(caret);
    }
  });
}

// Only a folder of the file system can be accepted.
void FolderPicker::OkFollowsSelection() {
  const bool selected = tree_->currentIndex().isValid();
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(selected);
  new_folder_button_->setEnabled(selected);
  new_folder_action_->setEnabled(selected);
}

}  // namespace folivant::platform
