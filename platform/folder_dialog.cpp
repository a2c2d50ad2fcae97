#include "platform/folder_dialog.h"

#include <QCheckBox>
#include <QCollator>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "platform/chooser_listing.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

using Answerer = std::function<PickFolderResult(const PickFolderRequest&)>;

Answerer& AnswererSlot() {
  static Answerer answerer;
  return answerer;
}

// One picker is open at a time; the path is kept between calls.
std::string& CurrentPathSlot() {
  static std::string path;
  return path;
}

// "a/b" and "a/b/" name the same folder.
std::string WithTrailingSlash(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path : path + '/';
}

// Each folder of the tree keeps its path as shown text and, where that
// text would not give them back, the path's bytes (the file system's, which
// need not be UTF-8) beside it; and whether its subfolders have been read.
constexpr int kShownPathRole = Qt::UserRole + 1;
constexpr int kPathBytesRole = Qt::UserRole + 2;
constexpr int kReadRole = Qt::UserRole + 3;

std::string ItemPath(const QTreeWidgetItem* item) {
  return BytesOf(item->data(0, kShownPathRole).toString(), item->data(0, kPathBytesRole));
}

QTreeWidgetItem* NewFolderItem(const std::string& path, const std::string& name, const QIcon& icon) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, ShownText(name));
  item->setIcon(0, icon);
  const QString shown_path = ShownText(path);
  item->setData(0, kShownPathRole, shown_path);
  if (const QVariant kept = BytesBeside(path, shown_path); kept.isValid()) item->setData(0, kPathBytesRole, kept);
  // Until its subfolders are read the folder may have some.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

class FolderPicker final : public QDialog {
 public:
  FolderPicker(const PickFolderRequest& request, QWidget* parent) : QDialog(parent), option_(request.with_recursive_option) {
    setObjectName("PickFolderDialog");
    setWindowTitle(QString::fromStdString(request.title));
    setSizeGripEnabled(request.new_style);

    auto* title = new QLabel(QString::fromStdString(request.title), this);
    title->setObjectName("lblTitle");
    title->setWordWrap(true);

    // The tree is read from the file system's bytes folder by folder, as
    // it is opened, so a folder whose name is not UTF-8 is listed and
    // chosen as it is.
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("tvwFolders");
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setMinimumSize(320, 300);
    folder_icon_ = style()->standardIcon(QStyle::SP_DirIcon);
    tree_->addTopLevelItem(NewFolderItem("/", "/", folder_icon_));
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { ReadSubfolders(item); });

    // The path line exists in every call; it shows only with the option.
    path_line_ = new QLineEdit(this);
    path_line_->setObjectName("txtBrowseInfo");
    path_line_->setVisible(option_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(tree_, 1);
    layout->addWidget(path_line_);
    if (option_) {
      box_ = new QCheckBox(QString::fromStdString(request.recursive_caption), this);
      box_->setObjectName("chkRecursive");
      layout->addWidget(box_);
    }
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
    buttons_->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
    layout->addWidget(buttons_);
    if (!request.new_style) layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { SelectionChanged(current); });
    connect(path_line_, &QLineEdit::textChanged, this, [this](const QString& text) { PathLineChanged(text); });
    OkFollowsSelection();

    // The start selection.
    SelectFolder(IsFolder(request.start_folder) ? request.start_folder : AbsolutePath(".", DotNames::kResolved));

    if (option_) {
      SetLineText(CurrentPathSlot());
      if (request.recursive_changed) {
        connect(box_, &QCheckBox::toggled, this, [changed = request.recursive_changed](bool on) { changed(on); });
      }
      // Ticking counts as a change: the state is stored as the box opens.
      box_->setChecked(request.recursive);
    }
  }

  // The result once the dialog has been accepted.
  std::string Chosen() const {
    if (option_ && !path_line_->text().isEmpty()) return CurrentPathSlot();
    const QTreeWidgetItem* current = tree_->currentItem();
    return current != nullptr ? ItemPath(current) : std::string();
  }

  bool Recursive(bool otherwise) const { return box_ != nullptr ? box_->isChecked() : otherwise; }

 private:
  // Lists the subfolders of `item` once: hidden ones are left out, as the
  // desktop hides them.
  void ReadSubfolders(QTreeWidgetItem* item) {
    if (item->data(0, kReadRole).toBool()) return;
    item->setData(0, kReadRole, true);
    std::vector<FolderEntry> entries;
    ReadChooserEntries(ItemPath(item), entries);
    std::vector<std::pair<QString, std::string>> names;
    for (FolderEntry& entry : entries) {
      if (entry.is_folder) names.emplace_back(ShownText(entry.name), std::move(entry.name));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const auto& a, const auto& b) {
      const int order = collator.compare(a.first, b.first);
      return order != 0 ? order < 0 : a.second < b.second;
    });
    const std::string parent = ItemPath(item);
    for (const auto& [shown, name] : names) {
      item->addChild(NewFolderItem(AddTrailingBackslash(parent) + name, name, folder_icon_));
    }
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  }

  // The item of the folder `path` (bytes), read down from the root; a
  // hidden folder on the way is added where the listing left it out.
  // Null when `path` is no folder.
  QTreeWidgetItem* ItemOf(const std::string& path) {
    if (!IsFolder(path)) return nullptr;
    const std::string absolute = AbsolutePath(path, DotNames::kResolved);
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    std::size_t start = 1;
    while (start < absolute.size()) {
      const std::size_t end = std::min(absolute.find('/', start), absolute.size());
      const std::string child_path = absolute.substr(0, end);
      ReadSubfolders(item);
      QTreeWidgetItem* child = nullptr;
      for (int i = 0; i < item->childCount() && child == nullptr; ++i) {
        if (ItemPath(item->child(i)) == child_path) child = item->child(i);
      }
      if (child == nullptr) {
        child = NewFolderItem(child_path, absolute.substr(start, end - start), folder_icon_);
        item->addChild(child);
      }
      item = child;
      start = end + 1;
    }
    return item;
  }

  void SelectFolder(const std::string& path) {
    QTreeWidgetItem* item = ItemOf(path);
    if (item == nullptr) return;
    for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
      parent->setExpanded(true);
    }
    const bool moves = tree_->currentItem() != item;
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item);
    // Selecting the folder already selected reports it all the same, as
    // the tree names it.
    if (!moves) SelectionChanged(item);
  }

  // The tree's selection moved: the path line follows unless it already
  // names the same folder (a trailing "/" typed by the reader stays). The
  // kept path is the folder's bytes, whatever the line shows.
  void SelectionChanged(QTreeWidgetItem* current) {
    OkFollowsSelection();
    if (current == nullptr) return;
    CurrentPathSlot() = ItemPath(current);
    if (WithTrailingSlash(LinePath()) != WithTrailingSlash(CurrentPathSlot())) SetLineText(CurrentPathSlot());
  }

  // The line shows `path`, set by the dialog, which is no typing of the
  // reader; the line keeps its bytes beside the text.
  void SetLineText(const std::string& path) {
    setting_line_ = true;
    ShowBytes(path_line_, path);
    setting_line_ = false;
  }

  // The path the line stands for: what the reader typed, with the bytes of
  // the parts of the path last set that the reader left alone, so an edit
  // never reaches a folder whose name only shows alike.
  std::string LinePath() const { return FieldBytes(path_line_); }

  // The reader typed (or the selection rewrote the text): an existing
  // folder of more than two characters moves the selection, the caret
  // staying where the reader left it.
  void PathLineChanged(const QString& text) {
    if (setting_line_) return;
    const std::string typed = LinePath();
    if (typed == CurrentPathSlot()) return;
    const int caret = path_line_->cursorPosition();
    const int selection_start = path_line_->selectionStart();
    const int selection_length = path_line_->selectionLength();
    CurrentPathSlot() = typed;
    if (text.size() > 2 && IsFolder(CurrentPathSlot())) {
      SelectFolder(CurrentPathSlot());
      if (selection_length > 0) {
        path_line_->setSelection(selection_start, selection_length);
      } else {
        path_line_->setCursorPosition(caret);
      }
    }
  }

  // Only a folder of the file system can be accepted.
  void OkFollowsSelection() { buttons_->button(QDialogButtonBox::Ok)->setEnabled(tree_->currentItem() != nullptr); }

  bool option_;
  bool setting_line_ = false;
  QIcon folder_icon_;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* path_line_ = nullptr;
  QCheckBox* box_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

PickFolderResult ShowReal(const PickFolderRequest& request, QWidget* parent) {
  FolderPicker dialog(request, parent);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  PickFolderResult result;
  result.recursive = dialog.Recursive(request.recursive);
  if (accepted) result.folder = dialog.Chosen();
  return result;
}

}  // namespace

PickFolderResult PickFolder(const PickFolderRequest& request, QWidget* parent) {
  return AnswererSlot() ? AnswererSlot()(request) : ShowReal(request, parent);
}

const std::string& BrowseCurrentPath() { return CurrentPathSlot(); }

ScopedPickFolderAnswerer::ScopedPickFolderAnswerer(std::vector<PickFolderResult> answers)
    : answers_(std::move(answers)), previous_(std::move(AnswererSlot())) {
  AnswererSlot() = [this](const PickFolderRequest& request) {
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    const PickFolderResult answer =
        answers_.empty() ? PickFolderResult{{}, request.recursive} : answers_[std::min(i, answers_.size() - 1)];
    // The box as the reader would have moved it.
    if (request.with_recursive_option && request.recursive_changed) {
      if (request.recursive) request.recursive_changed(true);
      if (answer.recursive != request.recursive) request.recursive_changed(answer.recursive);
    }
    return answer;
  };
}

ScopedPickFolderAnswerer::~ScopedPickFolderAnswerer() { AnswererSlot() = std::move(previous_); }

}  // namespace folivant::platform
