#include "platform/folder_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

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

bool IsExistingFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// "a/b" and "a/b/" name the same folder.
QString WithTrailingSlash(const QString& path) { return path.endsWith('/') ? path : path + '/'; }

class FolderPicker final : public QDialog {
 public:
  FolderPicker(const PickFolderRequest& request, QWidget* parent) : QDialog(parent), option_(request.with_recursive_option) {
    setObjectName("PickFolderDialog");
    setWindowTitle(QString::fromStdString(request.title));
    setSizeGripEnabled(request.new_style);

    auto* title = new QLabel(QString::fromStdString(request.title), this);
    title->setObjectName("lblTitle");
    title->setWordWrap(true);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setObjectName("tvwFolders");
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->setMinimumSize(320, 300);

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
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { SelectionChanged(current); });
    connect(path_line_, &QLineEdit::textChanged, this, [this](const QString& text) { PathLineChanged(text); });
    OkFollowsSelection();

    // The start selection.
    const QString start = QString::fromStdString(request.start_folder);
    SelectFolder(IsExistingFolder(start) ? start : QDir::currentPath());

    if (option_) {
      path_line_->setText(QString::fromStdString(CurrentPathSlot()));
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
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? model_->filePath(current).toStdString() : std::string();
  }

  bool Recursive(bool otherwise) const { return box_ != nullptr ? box_->isChecked() : otherwise; }

 private:
  void SelectFolder(const QString& path) {
    const QModelIndex index = model_->index(QFileInfo(path).absoluteFilePath());
    if (!index.isValid()) return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) tree_->expand(parent);
    const bool moves = tree_->currentIndex() != index;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    // Selecting the folder already selected reports it all the same, as
    // the tree names it.
    if (!moves) SelectionChanged(index);
  }

  // The tree's selection moved: the path line follows unless it already
  // names the same folder (a trailing "/" typed by the reader stays).
  void SelectionChanged(const QModelIndex& current) {
    OkFollowsSelection();
    if (!current.isValid()) return;
    CurrentPathSlot() = model_->filePath(current).toStdString();
    const QString selected = QString::fromStdString(CurrentPathSlot());
    if (WithTrailingSlash(path_line_->text()) != WithTrailingSlash(selected)) path_line_->setText(selected);
  }

  // The reader typed (or the selection rewrote the text): an existing
  // folder of more than two characters moves the selection, the caret
  // staying where the reader left it.
  void PathLineChanged(const QString& text) {
    if (text.toStdString() == CurrentPathSlot()) return;
    const int caret = path_line_->cursorPosition();
    const int selection_start = path_line_->selectionStart();
    const int selection_length = path_line_->selectionLength();
    CurrentPathSlot() = text.toStdString();
    if (text.size() > 2 && IsExistingFolder(text)) {
      SelectFolder(text);
      if (selection_length > 0) {
        path_line_->setSelection(selection_start, selection_length);
      } else {
        path_line_->setCursorPosition(caret);
      }
    }
  }

  // Only a folder of the file system can be accepted.
  void OkFollowsSelection() { buttons_->button(QDialogButtonBox::Ok)->setEnabled(tree_->currentIndex().isValid()); }

  bool option_;
  QFileSystemModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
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
