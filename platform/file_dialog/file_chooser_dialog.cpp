#include "platform/file_dialog/file_chooser_dialog.h"

#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "platform/chooser_listing.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/path_text_field.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// Qt's own dialog's texts, so Qt's translation gives them in the interface
// language.
QString DialogText(const char* source) { return QCoreApplication::translate("QFileDialog", source); }
QString ModelText(const char* source) { return QCoreApplication::translate("QFileSystemModel", source); }

std::string RowBytes(const QTreeWidgetItem* row) {
  return BytesOf(row->text(0), row->data(0, FileChooserDialog::kNameBytesRole));
}

bool IsFolderRow(const QTreeWidgetItem* row) { return row->data(0, FileChooserDialog::kFolderRole).toBool(); }

// Several names in the field: each in quotes, as Qt's dialog shows them.
QString QuotedNames(const QStringList& names) {
  QStringList quoted;
  for (const QString& name : names) quoted.push_back('"' + name + '"');
  return quoted.join(' ');
}

// The names a typed field holds: the quoted ones where there are quotes,
// else the whole text.
std::vector<std::string> TypedNames(const QString& text, bool several) {
  std::vector<std::string> names;
  if (several && text.contains('"')) {
    const QStringList parts = text.split('"');
    // Odd parts are inside quotes.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
      if (!parts[i].isEmpty()) names.push_back(parts[i].toStdString());
    }
    return names;
  }
  if (!text.isEmpty()) names.push_back(text.toStdString());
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
    : QDialog(parent), mode_(mode), filters_(filters) {
  setObjectName(mode == Mode::Save ? "SaveFileDialog" : "OpenFileDialog");
  setWindowTitle(title);
  setSizeGripEnabled(true);

  look_in_label_ = new QLabel(this);
  look_in_label_->setObjectName("lookInLabel");
  folder_edit_ = new QLineEdit(this);
  folder_edit_->setObjectName("folderEdit");
  parent_button_ = new QToolButton(this);
  parent_button_->setObjectName("parentButton");
  parent_button_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));

  list_ = new QTreeWidget(this);
  list_->setObjectName("fileList");
  list_->setColumnCount(2);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setSortingEnabled(false);
  list_->setSelectionMode(mode == Mode::OpenSeveral ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->setMinimumSize(480, 280);

  file_name_label_ = new QLabel(this);
  file_name_label_->setObjectName("fileNameLabel");
  file_name_edit_ = new QLineEdit(this);
  file_name_edit_->setObjectName("fileNameEdit");
  file_name_label_->setBuddy(file_name_edit_);
  file_type_label_ = new QLabel(this);
  file_type_label_->setObjectName("fileTypeLabel");
  file_type_combo_ = new QComboBox(this);
  file_type_combo_->setObjectName("fileTypeCombo");
  file_type_label_->setBuddy(file_type_combo_);
  for (const auto& filter : filters_) file_type_combo_->addItem(FilterCaption(filter));
  if (!filters_.empty()) {
    const bool in_range = filter_index >= 1 && filter_index <= static_cast<int>(filters_.size());
    file_type_combo_->setCurrentIndex(in_range ? filter_index - 1 : 0);
  }

  // Return is handled by the fields themselves, never by a default button,
  // so one key press acts once.
  auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
  accept_button_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
  accept_button_->setObjectName("acceptButton");
  cancel_button_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  cancel_button_->setObjectName("cancelButton");
  for (QPushButton* button : {accept_button_, cancel_button_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  auto* layout = new QGridLayout(this);
  auto* folder_row = new QHBoxLayout;
  folder_row->addWidget(folder_edit_, 1);
  folder_row->addWidget(parent_button_);
  layout->addWidget(look_in_label_, 0, 0);
  layout->addLayout(folder_row, 0, 1, 1, 2);
  layout->addWidget(list_, 1, 0, 1, 3);
  layout->addWidget(file_name_label_, 2, 0);
  layout->addWidget(file_name_edit_, 2, 1);
  layout->addWidget(file_type_label_, 3, 0);
  layout->addWidget(file_type_combo_, 3, 1);
  layout->addWidget(buttons, 2, 2, 2, 1);

  connect(accept_button_, &QPushButton::clicked, this, [this] { TryAccept(); });
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(file_name_edit_, &QLineEdit::returnPressed, this, [this] { TryAccept(); });
  connect(folder_edit_, &QLineEdit::returnPressed, this, [this] { FolderTyped(); });
  connect(parent_button_, &QToolButton::clicked, this,
          [this] { Enter(RemoveTrailingSeparator(GetFolderPart(folder_))); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(list_, &QTreeWidget::itemActivated, this, [this] { RowActivated(); });
  connect(file_type_combo_, &QComboBox::currentIndexChanged, this, [this] { Relist(); });

  Retranslate();
  const std::string start = start_folder.empty() ? std::string(".") : start_folder;
  if (!Enter(AbsolutePath(start, DotNames::kResolved))) Enter(AbsolutePath(".", DotNames::kResolved));
  file_name_edit_->setFocus();
}

int FileChooserDialog::FilterIndex() const { return filters_.empty() ? 0 : file_type_combo_->currentIndex() + 1; }

void FileChooserDialog::ProposeName(const std::string& proposal) {
  std::string name = proposal;
  const std::string folder = RemoveTrailingSeparator(GetFolderPart(proposal));
  if (!folder.empty()) {
    name = GetFileNamePart(proposal);
    Enter(AbsolutePath(folder, DotNames::kResolved));
  }
  picked_text_ = ShownText(name);
  picked_names_ = {name};
  file_name_edit_->setText(picked_text_);
}

void FileChooserDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Retranslate();
  QDialog::changeEvent(event);
}

void FileChooserDialog::Retranslate() {
  look_in_label_->setText(DialogText("Look in:"));
  parent_button_->setToolTip(DialogText("Parent Directory"));
  list_->setHeaderLabels({ModelText("Name"), ModelText("Size")});
  file_name_label_->setText(DialogText("File &name:"));
  file_type_label_->setText(DialogText("Files of type:"));
  accept_button_->setText(mode_ == Mode::Save ? DialogText("&Save") : DialogText("&Open"));
  cancel_button_->setText(DialogText("Cancel"));
}

bool FileChooserDialog::Enter(const std::string& folder) {
  if (!IsFolder(folder)) return false;
  folder_ = folder;
  ShowPath(folder_edit_, folder_);
  // A name to save under stays while the reader looks for its folder.
  if (mode_ != Mode::Save) {
    file_name_edit_->clear();
    picked_text_.clear();
    picked_names_.clear();
  }
  Relist();
  return true;
}

void FileChooserDialog::Relist() {
  std::vector<FolderEntry> entries;
  ReadChooserEntries(folder_, entries);
  const std::string patterns =
      filters_.empty() ? std::string("*") : filters_[static_cast<std::size_t>(file_type_combo_->currentIndex())].second;
  struct Row {
    QString shown;
    FolderEntry entry;
  };
  std::vector<Row> rows;
  for (FolderEntry& entry : entries) {
    if (!entry.is_folder && !PassesNameFilter(entry.name, patterns)) continue;
    rows.push_back({ShownText(entry.name), std::move(entry)});
  }
  // Folders first, then by name as the reader reads it; names that show
  // alike keep the order of their bytes, so a listing is the same every
  // time.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  std::sort(rows.begin(), rows.end(), [&collator](const Row& a, const Row& b) {
    if (a.entry.is_folder != b.entry.is_folder) return a.entry.is_folder;
    const int order = collator.compare(a.shown, b.shown);
    return order != 0 ? order < 0 : a.entry.name < b.entry.name;
  });
  list_->clear();
  const QIcon folder_icon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon file_icon = style()->standardIcon(QStyle::SP_FileIcon);
  const QLocale locale;
  for (const Row& row : rows) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, row.shown);
    item->setIcon(0, row.entry.is_folder ? folder_icon : file_icon);
    if (!row.entry.is_folder) {
      item->setText(1, locale.formattedDataSize(static_cast<qint64>(row.entry.size)));
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    const QVariant kept = BytesBeside(row.entry.name, row.shown);
    if (kept.isValid()) item->setData(0, kNameBytesRole, kept);
    item->setData(0, kFolderRole, row.entry.is_folder);
  }
}

void FileChooserDialog::SelectionChanged() {
  QStringList shown;
  std::vector<std::string> names;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  for (const QTreeWidgetItem* row : selected) {
    // Several rows give their files; one row gives also a folder, which the
    // accept then enters, but never over a name to save under.
    if (IsFolderRow(row) && (selected.size() > 1 || mode_ == Mode::Save)) continue;
    shown.push_back(row->text(0));
    names.push_back(RowBytes(row));
  }
  if (names.empty()) return;
  picked_text_ = names.size() == 1 ? shown.front() : QuotedNames(shown);
  picked_names_ = std::move(names);
  file_name_edit_->setText(picked_text_);
}

void FileChooserDialog::RowActivated() {
  QTreeWidgetItem* row = list_->currentItem();
  if (row == nullptr) return;
  if (IsFolderRow(row)) {
    Enter(AddTrailingBackslash(folder_) + RowBytes(row));
    return;
  }
  TryAccept();
}

std::vector<std::string> FileChooserDialog::FieldNames() const {
  if (!picked_names_.empty() && file_name_edit_->text() == picked_text_) return picked_names_;
  return TypedNames(file_name_edit_->text(), mode_ == Mode::OpenSeveral);
}

void FileChooserDialog::TryAccept() {
  const std::vector<std::string> names = FieldNames();
  if (names.empty()) return;
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    paths.push_back(!name.empty() && name[0] == '/' ? name : AddTrailingBackslash(folder_) + name);
  }
  // One folder named: the dialog enters it.
  if (paths.size() == 1 && IsFolder(paths.front())) {
    Enter(AbsolutePath(paths.front(), DotNames::kResolved));
    return;
  }
  if (mode_ != Mode::Save) {
    for (const std::string& path : paths) {
      if (!IsNonFolderPath(path)) {
        SayNotFound("%1\nFile not found.\nPlease verify the correct file name was given.", path);
        return;
      }
    }
  }
  chosen_ = std::move(paths);
  accept();
}

void FileChooserDialog::FolderTyped() {
  // The field left as the dialog filled it stands for the folder shown.
  const std::string typed = ShownPath(folder_edit_);
  if (typed == folder_) {
    Relist();
    return;
  }
  const std::string entered = !typed.empty() && typed[0] == '/' ? typed : AddTrailingBackslash(folder_) + typed;
  const std::string folder = AbsolutePath(entered, DotNames::kResolved);
  if (Enter(folder)) return;
  SayNotFound("%1\nDirectory not found.\nPlease verify the correct directory name was given.", typed);
  ShowPath(folder_edit_, folder_);
}

void FileChooserDialog::SayNotFound(const char* source_text, const std::string& path) {
  ShowMessageBox(windowTitle().toStdString(), DialogText(source_text).arg(ShownText(path)).toStdString(),
                 MsgIcon::Exclamation, MsgButtons::Ok, this);
}

}  // namespace folivant::platform
