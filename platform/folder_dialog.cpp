#include "platform/folder_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QString>
#include <QStringList>
#include <utility>

namespace folivant::platform {
namespace {

using Answerer = std::function<PickFolderResult(const PickFolderRequest&)>;

Answerer& AnswererSlot() {
  static Answerer answerer;
  return answerer;
}

PickFolderResult ShowReal(const PickFolderRequest& request, QWidget* parent) {
  QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.start_folder));
  dialog.setObjectName("PickFolderDialog");
  dialog.setFileMode(QFileDialog::Directory);
  // Qt's own dialog, so that the check box can join its layout.
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  QCheckBox* recursive = nullptr;
  if (request.with_recursive_option) {
    recursive = new QCheckBox(QString::fromStdString(request.recursive_caption), &dialog);
    recursive->setObjectName("chkRecursive");
    recursive->setChecked(request.recursive);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      grid->addWidget(recursive, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  PickFolderResult result;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  result.recursive = recursive != nullptr ? recursive->isChecked() : request.recursive;
  if (accepted) {
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) result.folder = chosen.front().toStdString();
  }
  return result;
}

}  // namespace

PickFolderResult PickFolder(const PickFolderRequest& request, QWidget* parent) {
  return AnswererSlot() ? AnswererSlot()(request) : ShowReal(request, parent);
}

ScopedPickFolderAnswerer::ScopedPickFolderAnswerer(std::vector<PickFolderResult> answers)
    : answers_(std::move(answers)), previous_(std::move(AnswererSlot())) {
  AnswererSlot() = [this](const PickFolderRequest& request) {
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return PickFolderResult{{}, request.recursive};
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedPickFolderAnswerer::~ScopedPickFolderAnswerer() { AnswererSlot() = std::move(previous_); }

}  // namespace folivant::platform
