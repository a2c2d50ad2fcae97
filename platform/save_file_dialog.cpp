/*
 * Asks for a file to save to and returns the chosen path with the number of the filter in use.
 * ShowSaveFileDialog() looks at one shared slot: when it is empty the real dialog runs, otherwise
 * the function held there answers and nothing is shown. The scoped answerer fills that slot while
 * it lives and puts the former content back when it ends, so nested ones must end in the reverse
 * order of their making.
 */
#include "platform/save_file_dialog.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace folivant::platform {
namespace {

SaveFileDialogAnswerer& Answerer() {
  static SaveFileDialogAnswerer answerer;
  return answerer;
}

SaveFileDialogResult ShowReal(const SaveFileDialogRequest& request, QWidget* parent) {
  QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.start_folder));
  // Qt's own dialog whatever the desktop offers: it speaks the interface
  // language through Qt's translation, as the program's other windows do.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setObjectName("SaveFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The caller asks its own overwrite question and completes the extension.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  QStringList filters;
  for (const auto& [description, pattern] : request.filters) {
    filters.push_back(QString::fromStdString(description) + " (" + QString::fromStdString(pattern).trimmed() + ")");
  }
  int index = 1;
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // Filter numbers start at 1: with three filters, 3 selects filters[2], while 0 or 4 falls back
    // to the first.
    index = request.filter_index >= 1 && request.filter_index <= filters.size() ? request.filter_index : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!request.proposed_name.empty()) dialog.selectFile(QString::fromStdString(request.proposed_name));
  SaveFileDialogResult result;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  // Without filters the search gives -1 and the number stays 1. A cancelled dialog still reports
  // its filter; only the path is left empty.
  result.filter_index = chosen >= 0 ? chosen + 1 : index;
  if (accepted && !dialog.selectedFiles().isEmpty()) result.path = dialog.selectedFiles().front().toStdString();
  return result;
}

}  // namespace

SaveFileDialogResult ShowSaveFileDialog(const SaveFileDialogRequest& request, QWidget* parent) {
  return Answerer() ? Answerer()(request) : ShowReal(request, parent);
}

ScopedSaveFileDialogAnswerer::ScopedSaveFileDialogAnswerer(std::vector<SaveFileDialogResult> answers)
    : answers_(std::move(answers)), previous_(std::move(Answerer())) {
  Answerer() = [this](const SaveFileDialogRequest& request) {
    // Taken before the request is recorded, so it counts from 0: with two answers, the third
    // dialog has i = 2 and gets the second answer again.
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return SaveFileDialogResult{{}, request.filter_index};
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedSaveFileDialogAnswerer::~ScopedSaveFileDialogAnswerer() { Answerer() = std::move(previous_); }

}  // namespace folivant::platform
