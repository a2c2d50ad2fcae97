/*
 * Puts up the file choosers, or lets an installed answerer stand in for them. Each of the two
 * kinds of dialog has one process-wide slot holding a callable: while it is empty a
 * FileChooserDialog runs modally, otherwise the callable gets the request and its result is
 * returned as it is. The scoped answerers fill a slot on construction and put back what it held on
 * destruction, so nested ones must end in reverse order.
 */
#include "platform/file_dialog/open_dialogs.h"

#include <QString>
#include <utility>

#include "platform/file_dialog/file_chooser_dialog.h"

namespace folivant::platform {
namespace {

OpenFileDialogAnswerer& Answerer() {
  static OpenFileDialogAnswerer answerer;
  return answerer;
}

std::string ShowReal(const OpenFileDialogRequest& request, QWidget* parent) {
  FileChooserDialog dialog(FileChooserDialog::Mode::OpenOne, QString::fromStdString(request.title),
                           {{request.filter_description, request.filter_pattern}}, 1, request.start_folder, parent);
  // Cancelling and accepting with no path both come back as the empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenPaths().empty()) return {};
  return dialog.ChosenPaths().front();
}

}  // namespace

std::string ShowOpenFileDialog(const OpenFileDialogRequest& request, QWidget* parent) {
  return Answerer() ? Answerer()(request) : ShowReal(request, parent);
}

ScopedOpenFileDialogAnswerer::ScopedOpenFileDialogAnswerer(std::vector<std::string> answers)
    : answers_(std::move(answers)), previous_(std::move(Answerer())) {
  // The callable holds `this`, so the slot may keep it only as long as this object lives; the
  // destructor replaces it.
  Answerer() = [this](const OpenFileDialogRequest& request) {
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return std::string();
    // With answers {a, b}, three dialogs get a, b and b.
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedOpenFileDialogAnswerer::~ScopedOpenFileDialogAnswerer() { Answerer() = std::move(previous_); }

// ---- The open commands' dialog ----------------------------------------------

namespace {

using FilesAnswerer = std::function<OpenFilesDialogResult(const OpenFilesDialogRequest&)>;

FilesAnswerer& FilesAnswererSlot() {
  static FilesAnswerer answerer;
  return answerer;
}

OpenFilesDialogResult ShowRealFiles(const OpenFilesDialogRequest& request, QWidget* parent) {
  // The dialog takes one list in order of preference, so the start folder goes before the
  // fallbacks.
  std::vector<std::string> start_folders{request.start_folder};
  start_folders.insert(start_folders.end(), request.fallback_folders.begin(), request.fallback_folders.end());
  FileChooserDialog dialog(request.multiple ? FileChooserDialog::Mode::OpenSeveral : FileChooserDialog::Mode::OpenOne,
                           QString::fromStdString(request.title), request.filters, request.filter_index,
                           start_folders, parent);
  OpenFilesDialogResult result;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Read whether or not the dialog was accepted: a cancel still reports the folder, and only
  // `paths` stays empty.
  result.folder = dialog.Folder();
  // Without filters there is nothing to select, so the caller's index goes back unchanged.
  result.filter_index = request.filters.empty() ? request.filter_index : dialog.FilterIndex();
  if (accepted) result.paths = dialog.ChosenPaths();
  return result;
}

}  // namespace

OpenFilesDialogResult ShowOpenFilesDialog(const OpenFilesDialogRequest& request, QWidget* parent) {
  return FilesAnswererSlot() ? FilesAnswererSlot()(request) : ShowRealFiles(request, parent);
}

ScopedOpenFilesDialogAnswerer::ScopedOpenFilesDialogAnswerer(std::vector<OpenFilesDialogResult> answers)
    : answers_(std::move(answers)), previous_(std::move(FilesAnswererSlot())) {
  FilesAnswererSlot() = [this](const OpenFilesDialogRequest& request) {
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    // The request is recorded and `i` fixed by now, so a dialog opened from here takes the next
    // answer.
    if (while_shown) while_shown();
    if (answers_.empty()) return OpenFilesDialogResult{{}, request.start_folder, request.filter_index};
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedOpenFilesDialogAnswerer::~ScopedOpenFilesDialogAnswerer() { FilesAnswererSlot() = std::move(previous_); }

}  // namespace folivant::platform
