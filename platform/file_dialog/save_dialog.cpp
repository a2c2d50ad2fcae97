/*
 * Gets the file name to save under, either from an installed answerer or by running a modal
 * FileChooserDialog. The answerer is one function shared by the whole process and empty at first;
 * ScopedSaveFileDialogAnswerer swaps its own in and puts the earlier one back when it is
 * destroyed.
 */
#include "platform/file_dialog/save_dialog.h"

#include <QString>

#include "platform/file_dialog/file_chooser_dialog.h"

namespace folivant::platform {
namespace {

SaveFileDialogAnswerer& Answerer() {
  static SaveFileDialogAnswerer answerer;
  return answerer;
}

std::vector<std::string> StartFolders(const SaveFileDialogRequest& request) {
  std::vector<std::string> folders{request.start_folder};
  folders.insert(folders.end(), request.fallback_folders.begin(), request.fallback_folders.end());
  return folders;
}

SaveFileDialogResult ShowReal(const SaveFileDialogRequest& request, QWidget* parent) {
  // The dialog asks nothing about a file that exists: the caller asks its
  // own overwrite question and completes the extension.
  FileChooserDialog dialog(FileChooserDialog::Mode::Save, QString::fromStdString(request.title), request.filters,
                           request.filter_index, StartFolders(request), parent);
  if (!request.proposed_name.empty()) dialog.ProposeName(request.proposed_name);
  SaveFileDialogResult result;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Set on a cancel too, where only the path stays empty; with no filters to select from, it is 1.
  result.filter_index = request.filters.empty() ? 1 : dialog.FilterIndex();
  if (accepted && !dialog.ChosenPaths().empty()) result.path = dialog.ChosenPaths().front();
  return result;
}

}  // namespace

SaveFileDialogResult ShowSaveFileDialog(const SaveFileDialogRequest& request, QWidget* parent) {
  return Answerer() ? Answerer()(request) : ShowReal(request, parent);
}

ScopedSaveFileDialogAnswerer::ScopedSaveFileDialogAnswerer(std::vector<SaveFileDialogResult> answers)
    : answers_(std::move(answers)), previous_(std::move(Answerer())) {
  // The function holds `this`, and nested answerers must end in reverse order for the right one to
  // come back.
  Answerer() = [this](const SaveFileDialogRequest& request) {
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return SaveFileDialogResult{{}, request.filter_index};
    // With two answers, the third and later dialogs get the second.
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedSaveFileDialogAnswerer::~ScopedSaveFileDialogAnswerer() { Answerer() = std::move(previous_); }

}  // namespace folivant::platform
