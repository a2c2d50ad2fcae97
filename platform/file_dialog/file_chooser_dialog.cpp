#include "platform/file_dialog/file_chooser_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/file_dialog/new_folder_prompt.h"
#include "platform/file_dialog/path_completer.h"
#include "platform/file_dialog/places.h"
#include "platform/file_dialog/typed_path.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// The size the last chooser closed with, for the next one of the run.
QSize& LastSize() {
  static QSize size;
  return size;
}

// The list's least size, the read-error line's room included when it shows.
constexpr int kListMinimumWidth = 480;
constexpr int kListMinimumHeight = 280;

// Each "Look in" row keeps its folder's bytes.
constexpr int kLookInPathRole = Qt::UserRole;

std::string PathBytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool IsReturn(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Several names in the field: each in quotes, as Qt's dialog shows them.
std::string QuotedNames(const std::vector<std::string>& names) {
  std::string quoted;
  for (const std::string& name : names) {
    if (!quoted.empty()) quoted += ' ';
    quoted += '"' + name + '"';
  }
  return quoted;
}

// The names the bytes of a typed field hold: the quoted ones where there
// are quotes (an unclosed quote runs to the end), else the whole text. A
// quote is the same byte in the text shown and in the bytes.
std::vector<std::string> TypedNames(const std::string& bytes, bool several) {
  std::vector<std::string> names;
  std::size_t open = several ? bytes.find('"') : std::string::npos;
  if (open == std::string::npos) {
    if (!bytes.empty()) names.push_back(bytes);
    return names;
  }
  while (open != std::string::npos) {
    const std::size_t close = bytes.find('"', open + 1);
    std::string name = bytes.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    if (!name.empty()) names.push_back(std::move(name));
    open = close == std::string::npos ? close : bytes.find('"', close + 1);
  }
  return names;
}

}  // namespace

QString FilterCaption(const std::pair<std::string, std::string>& filter) {
  QStringList patterns = ShownText(filter.second).split(';', Qt::SkipEmptyParts);
  for (QString& pattern : patterns) {
    pattern = pattern.trimmed();
    if (pattern == "*.*") pattern = "*";
  }
  patterns.removeAll(QString());
  return ShownText(filter.first) + " (" + patterns.join(' ') + ")";
}

FileChooserDialog::FileChooserDialog(Mode mode, const QString& title,
                                     const std::vector<std::pair<std::string, std::string>>& filters,
                                     int filter_index, const std::string& start_folder, QWidget* parent)
    : FileChooserDialog(mode, title, filters, filter_index, std::vector<std::string>{start_folder}, parent) {}

FileChooserDialog::FileChooserDialog(Mode mode, const QString& title,
                                     const std::vector<std::pair<std::string, std::string>>& filters,
                                     int filter_index, const std::vector<std::string>& start_folders,
                                     QWidget* parent)
    : QDialog(parent), mode_(mode), filters_(filters) {
  setObjectName(mode == Mode::Save ? "SaveFileDialog" : "OpenFileDialog");
  setWindowTitle(title);
  setSizeGripEnabled(true);
  model_ = new FolderModel(this);
  BuildControls();
  for (const auto& filter : filters_) file_type_combo_->addItem(FilterCaption(filter));
  if (!filters_.empty()) {
    const bool in_range = filter_index >= 1 && filter_index <= static_cast<int>(filters_.size());
    file_type_combo_->setCurrentIndex(in_range ? filter_index - 1 : 0);
  }
  ApplyFilter();
  connect(file_type_combo_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
  Retranslate();
  if (LastSize().isValid()) resize(LastSize());

  // The folder is only asked for here; its rows arrive once the dialog is up.
  std::vector<std::string> candidates;
  for (const std::string& folder : start_folders) {
    if (!folder.empty()) candidates.push_back(AbsolutePath(folder, DotNames::kResolved));
  }
  start_candidates_ = candidates;
  StartIn(std::move(candidates));
  file_name_edit_->setFocus();
}

FileChooserDialog::~FileChooserDialog() = default;

void FileChooserDialog::BuildControls() {
  look_in_label_ = new QLabel(this);
  look_in_label_->setObjectName("lookInLabel");
  look_in_combo_ = new QComboBox(this);
  look_in_combo_->setObjectName("lookInCombo");
  look_in_combo_->setEditable(true);
  look_in_combo_->setInsertPolicy(QComboBox::NoInsert);
  look_in_combo_->setCompleter(nullptr);
  look_in_combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  look_in_label_->setBuddy(look_in_combo_);
  folder_edit_ = look_in_combo_->lineEdit();
  folder_edit_->setObjectName("folderEdit");

  const auto make_action = [this](QKeySequence keys, auto slot) {
    auto* action = new QAction(this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  back_action_ = make_action(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { Show(history_.Back()); });
  forward_action_ = make_action(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { Show(history_.Forward()); });
  parent_action_ = make_action(QKeySequence(Qt::ALT | Qt::Key_Up),
                               [this] { Enter(RemoveTrailingSeparator(GetFolderPart(folder_))); });
  hidden_action_ = make_action(QKeySequence(Qt::CTRL | Qt::Key_H),
                               [this](bool checked) { model_->SetShowHidden(checked); });
  hidden_action_->setCheckable(true);
  back_action_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  forward_action_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  parent_action_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));

  const auto make_button = [this](const char* name, QAction* action) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setDefaultAction(action);
    return button;
  };
  back_button_ = make_button("backButton", back_action_);
  forward_button_ = make_button("forwardButton", forward_action_);
  parent_button_ = make_button("parentButton", parent_action_);
  if (mode_ == Mode::Save) {
    new_folder_action_ = new QAction(this);
    connect(new_folder_action_, &QAction::triggered, this, [this] { NewFolder(); });
    new_folder_button_ = new QToolButton(this);
    new_folder_button_->setObjectName("newFolderButton");
    new_folder_button_->setAutoRaise(true);
    new_folder_button_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    connect(new_folder_button_, &QToolButton::clicked, this, [this] { NewFolder(); });
  }

  list_ = new QTreeView(this);
  list_->setObjectName("fileList");
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setExpandsOnDoubleClick(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(mode_ == Mode::OpenSeveral ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
  // By name ascending, as the model starts; a header click sorts again.
  list_->header()->setSortIndicator(FolderModel::kNameColumn, Qt::AscendingOrder);
  list_->setSortingEnabled(true);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(FolderModel::kNameColumn, QHeaderView::Stretch);
  list_->setMinimumSize(kListMinimumWidth, kListMinimumHeight);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_menu_ = new QMenu(this);
  list_menu_->setObjectName("fileListMenu");
  list_menu_->addAction(hidden_action_);
  if (new_folder_action_ != nullptr) list_menu_->addAction(new_folder_action_);

  read_error_label_ = new QLabel(this);
  read_error_label_->setObjectName("readErrorLabel");
  read_error_label_->setWordWrap(true);
  read_error_label_->setTextFormat(Qt::PlainText);
  read_error_label_->hide();

  // The list and what is said about it, the places to its left.
  places_ = new PlacesView(this);
  auto* list_side = new QWidget(this);
  auto* list_layout = new QVBoxLayout(list_side);
  list_layout->setContentsMargins(0, 0, 0, 0);
  list_layout->addWidget(read_error_label_);
  list_layout->addWidget(list_, 1);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(places_);
  splitter_->addWidget(list_side);
  splitter_->setStretchFactor(1, 1);
  // The places take a narrow side, the list the rest, as the desktop's
  // dialogs share the width.
  splitter_->setSizes({160, 480});

  file_name_label_ = new QLabel(this);
  file_name_label_->setObjectName("fileNameLabel");
  file_name_edit_ = new QLineEdit(this);
  file_name_edit_->setObjectName("fileNameEdit");
  // Followed from the start: a name pasted with its bytes keeps them.
  ShowTypedText(file_name_edit_, QString());
  file_name_label_->setBuddy(file_name_edit_);
  file_type_label_ = new QLabel(this);
  file_type_label_->setObjectName("fileTypeLabel");
  file_type_combo_ = new QComboBox(this);
  file_type_combo_->setObjectName("fileTypeCombo");
  file_type_label_->setBuddy(file_type_combo_);

  auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
  accept_button_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
  accept_button_->setObjectName("acceptButton");
  // The standard Cancel, as the folder pickers have it: worded by the
  // platform's theme in the interface language, re-worded on a switch.
  cancel_button_ = buttons->addButton(QDialogButtonBox::Cancel);
  cancel_button_->setObjectName("cancelButton");

  auto* layout = new QGridLayout(this);
  auto* top_row = new QHBoxLayout;
  top_row->addWidget(look_in_combo_, 1);
  for (QToolButton* button : {back_button_, forward_button_, parent_button_, new_folder_button_}) {
    if (button != nullptr) top_row->addWidget(button);
  }
  layout->addWidget(look_in_label_, 0, 0);
  layout->addLayout(top_row, 0, 1, 1, 2);
  layout->addWidget(splitter_, 1, 0, 1, 3);
  layout->setRowStretch(1, 1);
  layout->addWidget(file_name_label_, 2, 0);
  layout->addWidget(file_name_edit_, 2, 1);
  layout->addWidget(file_type_label_, 3, 0);
  layout->addWidget(file_type_combo_, 3, 1);
  layout->addWidget(buttons, 2, 2, 2, 1);

  // Return is taken where it is pressed and acts there once; it never
  // reaches a default button as well (keyPressEvent).
  for (QObject* field : std::initializer_list<QObject*>{list_, file_name_edit_, folder_edit_, look_in_combo_}) {
    field->installEventFilter(this);
  }
  // Made after the filters above, so that theirs see a key first: Return on
  // an entry offered takes it and goes no further.
  const auto shown_folder = [this] { return folder_; };
  name_completer_ =
      new PathCompleter(file_name_edit_, shown_folder, PathCompleter::Entries::FoldersAndFiles, this);
  folder_completer_ = new PathCompleter(folder_edit_, shown_folder, PathCompleter::Entries::FoldersOnly, this);
  // The completer keeps the bytes of the entry taken beside the field's
  // text; the rows picked before no longer count, even should the text
  // show alike.
  connect(name_completer_, &PathCompleter::Completed, this, [this] { ClearPicked(); });
  connect(folder_completer_, &PathCompleter::Completed, this,
          [this](const QString&, const QByteArray& bytes) { ShowBytes(folder_edit_, PathBytes(bytes)); });
  connect(accept_button_, &QPushButton::clicked, this, [this] { TryAccept(); });
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(look_in_combo_, &QComboBox::activated, this, [this](int row) {
    if (row >= 0 && row < look_in_combo_->count()) Enter(PathBytes(look_in_combo_->itemData(row, kLookInPathRole)));
  });
  connect(places_, &PlacesView::PlaceChosen, this, [this](const QByteArray& path) { Enter(PathBytes(path)); });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
  connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& row) { RowDoubleClicked(row); });
  connect(list_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& where) { ShowListMenu(where); });
  connect(model_, &FolderModel::FolderLoaded, this, [this](const QByteArray& path) {
    if (PathBytes(path) == folder_) UpdateReadError();
  });
}

int FileChooserDialog::FilterIndex() const { return filters_.empty() ? 0 : file_type_combo_->currentIndex() + 1; }

bool FileChooserDialog::Asking() const {
  return start_probe_.Waiting() || typed_probe_.Waiting() || accept_probe_.Waiting();
}

void FileChooserDialog::ProposeName(const std::string& proposal) {
  std::string name = proposal;
  const std::string folder = RemoveTrailingSeparator(GetFolderPart(proposal));
  if (!folder.empty()) {
    name = GetFileNamePart(proposal);
    // The proposal's folder comes before the start folders: shown at once,
    // and left for them should it prove no folder.
    std::vector<std::string> candidates{AbsolutePath(folder, DotNames::kResolved)};
    candidates.insert(candidates.end(), start_candidates_.begin(), start_candidates_.end());
    history_ = FolderHistory();
    StartIn(std::move(candidates));
  }
  // The proposal is a name the dialog filled in: edited, it keeps the bytes
  // of the parts left alone, as a row's name does.
  ShowBytes(file_name_edit_, name);
  picked_bytes_ = FieldBytes(file_name_edit_);
  picked_names_ = {name};
}

void FileChooserDialog::done(int result) {
  // An answer that comes after the end does nothing.
  start_probe_.Drop();
  typed_probe_.Drop();
  accept_probe_.Drop();
  LastSize() = size();
  QDialog::done(result);
}

void FileChooserDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QDialog::changeEvent(event);
}

void FileChooserDialog::keyPressEvent(QKeyEvent* event) {
  // A Return no control took: the type box accepts as the name field does;
  // elsewhere it does nothing, where a dialog would click its default button
  // after a field had already acted on it.
  if (IsReturn(event)) {
    if (focusWidget() == file_type_combo_) TryAccept();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool FileChooserDialog::eventFilter(QObject* watched, QEvent* event) {
  if (IsReturn(event)) {
    if (watched == list_) {
      ListReturn();
    } else if (watched == file_name_edit_) {
      TryAccept();
    } else {
      FolderTyped();
    }
    return true;
  }
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    parent_action_->trigger();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void FileChooserDialog::Retranslate() {
  look_in_label_->setText(DialogText("Look in:"));
  back_action_->setText(DialogText("Back"));
  forward_action_->setText(DialogText("Forward"));
  parent_action_->setText(DialogText("Parent Directory"));
  hidden_action_->setText(DialogText("Show &hidden files"));
  if (new_folder_action_ != nullptr) {
    new_folder_action_->setText(DialogText("&New Folder"));
    new_folder_button_->setToolTip(DialogText("Create New Folder"));
  }
  file_name_label_->setText(DialogText("File &name:"));
  file_type_label_->setText(DialogText("Files of type:"));
  accept_button_->setText(mode_ == Mode::Save ? DialogText("&Save") : DialogText("&Open"));
  // The model gives its header texts in the language of the moment. Each
  // column is made at least as wide as its header needs in that language
  // ("Änderungsdatum" is wider than the default width); a column the
  // reader widened stays as wide. The date column is also as wide as the
  // language's dates are, before the first row is there.
  QHeaderView* header = list_->header();
  for (int column = 0; column < FolderModel::kColumnCount; ++column) {
    if (header->sectionResizeMode(column) != QHeaderView::Interactive) continue;
    int needed = header->sectionSizeHint(column);
    if (column == FolderModel::kModifiedColumn) needed = std::max(needed, DateColumnWidth());
    header->resizeSection(column, std::max(header->sectionSize(column), needed));
  }
  header->viewport()->update();
}

// What the list needs to show the widest date whole: the text and the
// margins the style puts on both sides of an item's text.
int FileChooserDialog::DateColumnWidth() const {
  const QFontMetrics metrics(list_->font());
  int widest = 0;
  for (const QString& sample : FolderDateSamples()) widest = std::max(widest, metrics.horizontalAdvance(sample));
  const int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
  return widest + 2 * margin;
}

void FileChooserDialog::StartIn(std::vector<std::string> candidates) {
  if (candidates.empty()) {
    Enter(AbsolutePath(".", DotNames::kResolved));
    return;
  }
  const std::string first = candidates.front();
  candidates.erase(candidates.begin());
  Enter(first);
  // Asked after the step, which drops any question of a start before.
  start_probe_.Ask(first, [this, rest = std::move(candidates)](const PathExamined& examined) {
    if (examined.kind == PathKind::kFolder) return;
    // No other step was taken meanwhile (it drops the question): the
    // history is this folder alone, and the next one takes its place.
    history_ = FolderHistory();
    StartIn(rest);
  });
}

void FileChooserDialog::Enter(const std::string& folder) {
  history_.Visit(folder);
  Show(folder);
}

void FileChooserDialog::Show(const std::string& folder) {
  // The reader went elsewhere: the start folder is decided.
  start_probe_.Drop();
  folder_ = folder;
  FillLookIn();
  list_->selectionModel()->clear();
  list_->setRootIndex(model_->SetRootPath(folder_));
  // A name to save under stays while the reader looks for its folder.
  if (mode_ != Mode::Save) ClearName();
  places_->SelectFolder(folder_);
  UpdateNavigation();
  UpdateReadError();
}

void FileChooserDialog::FillLookIn() {
  const QSignalBlocker quiet(look_in_combo_);
  look_in_combo_->clear();
  for (const std::string& path : history_.Recent()) {
    look_in_combo_->addItem(ShownText(path), QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  }
  look_in_combo_->setCurrentIndex(0);
  ShowBytes(folder_edit_, folder_);
}

void FileChooserDialog::UpdateNavigation() {
  back_action_->setEnabled(history_.CanGoBack());
  forward_action_->setEnabled(history_.CanGoForward());
  parent_action_->setEnabled(folder_ != "/");
}

void FileChooserDialog::UpdateReadError() {
  const QString reason = model_->ReadError(folder_);
  read_error_label_->setText(reason.isEmpty() ? QString() : ShownText(folder_) + "\n" + reason);
  // The line takes its room from the list: a dialog grown for it would
  // keep the growth once it hides, and hand it on to the next dialog.
  int room = 0;
  if (!reason.isEmpty()) {
    const int width = std::max(list_->width(), list_->minimumWidth());
    const int spacing = read_error_label_->parentWidget()->layout()->spacing();
    room = std::max(read_error_label_->heightForWidth(width), read_error_label_->sizeHint().height()) +
           std::max(spacing, 0);
  }
  list_->setMinimumHeight(std::max(kListMinimumHeight - room, kListMinimumHeight / 3));
  read_error_label_->setVisible(!reason.isEmpty());
}

void FileChooserDialog::ApplyFilter() {
  const int index = file_type_combo_->currentIndex();
  const std::string patterns =
      filters_.empty() || index < 0 ? std::string() : filters_[static_cast<std::size_t>(index)].second;
  model_->SetNameFilter(patterns);
  name_completer_->SetNameFilter(patterns);
}

void FileChooserDialog::SelectionChanged() {
  std::vector<std::string> names;
  const QModelIndexList selected = list_->selectionModel()->selectedRows(FolderModel::kNameColumn);
  for (const QModelIndex& row : selected) {
    // Several rows give their files; one row gives also a folder, which the
    // accept then enters, but never over a name to save under.
    if (model_->IsFolder(row) && (selected.size() > 1 || mode_ == Mode::Save)) continue;
    names.push_back(GetFileNamePart(model_->Path(row)));
  }
  if (names.empty()) return;
  // The field keeps the names' bytes beside its text, so that an edit keeps
  // those of the parts left alone.
  ShowBytes(file_name_edit_, names.size() == 1 ? names.front() : QuotedNames(names));
  picked_bytes_ = FieldBytes(file_name_edit_);
  picked_names_ = std::move(names);
}

void FileChooserDialog::ListReturn() {
  const QModelIndexList selected = list_->selectionModel()->selectedRows(FolderModel::kNameColumn);
  if (selected.size() == 1 && model_->IsFolder(selected.front())) {
    Enter(model_->Path(selected.front()));
    return;
  }
  TryAccept();
}

void FileChooserDialog::RowDoubleClicked(const QModelIndex& row) {
  // A row that is not enabled (an entry whose mount has not answered what
  // it is) is neither entered nor chosen; the tree view tells of a double
  // click on it all the same.
  if (!row.isValid() || !(row.flags() & Qt::ItemIsEnabled)) return;
  if (model_->IsFolder(row)) {
    Enter(model_->Path(row));
    return;
  }
  TryAccept();
}

std::vector<std::string> FileChooserDialog::FieldPaths() const {
  std::vector<std::string> paths;
  if (!picked_names_.empty() && FieldBytes(file_name_edit_) == picked_bytes_) {
    for (const std::string& name : picked_names_) paths.push_back(AddTrailingBackslash(folder_) + name);
    return paths;
  }
  for (const std::string& name : TypedNames(FieldBytes(file_name_edit_), mode_ == Mode::OpenSeveral)) {
    paths.push_back(TypedPath(name, folder_));
  }
  return paths;
}

void FileChooserDialog::ClearPicked() {
  picked_bytes_.clear();
  picked_names_.clear();
}

void FileChooserDialog::ClearName() {
  ShowTypedText(file_name_edit_, QString());
  ClearPicked();
}

void FileChooserDialog::TryAccept() {
  std::vector<std::string> paths = FieldPaths();
  if (paths.empty()) return;
  // To save, the folder named must be there: a name ending in "/" names a
  // folder itself.
  std::string folder;
  std::vector<std::string> asked = paths;
  if (mode_ == Mode::Save) {
    folder = file_name_edit_->text().endsWith('/') ? paths.front()
                                                   : RemoveTrailingSeparator(GetFolderPart(paths.front()));
    asked.push_back(folder);
  }
  // Answered later, it counts only for the field as it was.
  accept_probe_.Ask(asked, [this, paths = std::move(paths), folder, text = file_name_edit_->text()](
                               const std::vector<PathExamined>& kinds) {
    if (file_name_edit_->text() != text || FieldPaths() != paths) return;
    Accept(paths, folder, kinds);
  });
}

void FileChooserDialog::Accept(std::vector<std::string> paths, const std::string& folder,
                               const std::vector<PathExamined>& kinds) {
  // One folder named: the dialog enters it, and the name has done its work.
  if (paths.size() == 1 && kinds.front().kind == PathKind::kFolder) {
    ClearName();
    Enter(paths.front());
    return;
  }
  if (mode_ == Mode::Save) {
    if (kinds.back().kind != PathKind::kFolder) {
      SayNotFound("%1\nDirectory not found.\nPlease verify the correct directory name was given.", folder);
      return;
    }
  } else {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (kinds[i].kind != PathKind::kOther) {
        SayNotFound("%1\nFile not found.\nPlease verify the correct file name was given.", paths[i]);
        return;
      }
    }
  }
  chosen_ = std::move(paths);
  accept();
}

void FileChooserDialog::FolderTyped() {
  const std::string typed = FieldBytes(folder_edit_);
  const std::string folder = TypedPath(typed, folder_);
  if (folder == folder_) return;
  // Answered later, it counts only while the field says the same.
  typed_return_ = {typed, folder};
  typed_probe_.Ask(folder, [this, typed, folder](const PathExamined& examined) {
    if (FieldBytes(folder_edit_) != typed || TypedPath(typed, folder_) != folder) return;
    if (examined.kind == PathKind::kFolder) {
      Enter(folder);
      return;
    }
    SayNotFound("%1\nDirectory not found.\nPlease verify the correct directory name was given.", typed);
  });
}

void FileChooserDialog::NewFolder() {
  if (making_folder_) return;
  making_folder_ = true;
  // Made in the folder shown, or in the one a Return in "Look in" asked for
  // and still waits on: that one is shown once it answers. Text typed there
  // without a Return has asked for nothing.
  std::string folder = folder_;
  const std::string typed = FieldBytes(folder_edit_);
  if (typed_probe_.Waiting() && typed == typed_return_.first && TypedPath(typed, folder_) == typed_return_.second) {
    folder = typed_return_.second;
  }
  const QPointer<FileChooserDialog> alive(this);
  const QModelIndex made = PromptNewFolder(this, *model_, folder);
  if (alive.isNull()) return;
  making_folder_ = false;
  // Made while the reader went elsewhere, it is listed where it was made.
  if (!made.isValid() || made.parent() != list_->rootIndex()) return;
  list_->setCurrentIndex(made);
  list_->scrollTo(made);
  list_->setFocus();
}

void FileChooserDialog::ShowListMenu(const QPoint& where) {
  list_menu_->popup(list_->viewport()->mapToGlobal(where));
}

void FileChooserDialog::SayNotFound(const char* source_text, const std::string& path) {
  ShowMessageBox(windowTitle().toStdString(), DialogText(source_text).arg(ShownText(path)).toStdString(),
                 MsgIcon::Exclamation, MsgButtons::Ok, this);
}

}  // namespace folivant::platform
