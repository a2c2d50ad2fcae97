/*
 * Asks for files to open, either one path under a single filter, or a list of paths together with
 * the folder and filter the dialog ended on. Each form looks first in its own function-local slot:
 * an answerer installed there gets the request and no window is made, otherwise a Qt dialog runs
 * until it is closed. The scoped answerers fill a slot with a lambda that points back at them,
 * keep the answerer they displaced and restore it when destroyed, so nested ones must end in
 * reverse order.
 */
#include "platform/file_dialog.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <utility>

namespace folivant::platform {
namespace {

OpenFileDialogAnswerer& Answerer() {
  static OpenFileDialogAnswerer answerer;
  return answerer;
}

std::string ShowReal(const OpenFileDialogRequest& request, QWidget* parent) {
  QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.start_folder));
  // Qt's own dialog whatever the desktop offers: it speaks the interface
  // language through Qt's translation, as the program's other windows do.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setObjectName("OpenFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The pattern goes in as given, without the rewriting that QtNameFilter does for the other
  // dialog.
  dialog.setNameFilter(QString::fromStdString(request.filter_description + " (" + request.filter_pattern + ")"));
  // Cancel gives an empty string, as does an accepted dialog with no selection.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

}  // namespace

std::string ShowOpenFileDialog(const OpenFileDialogRequest& request, QWidget* parent) {
  return Answerer() ? Answerer()(request) : ShowReal(request, parent);
}

ScopedOpenFileDialogAnswerer::ScopedOpenFileDialogAnswerer(std::vector<std::string> answers)
    : answers_(std::move(answers)), previous_(std::move(Answerer())) {
  Answerer() = [this](const OpenFileDialogRequest& request) {
    // Taken before the request is recorded, so the first request gets the first answer. With two
    // answers, a third request has i = 2 and gets the last one again.
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return std::string();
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

// "desc (p1 p2)": Qt reads the patterns from the last parentheses and
// separates them by blanks. "*.*" stands for every file there, so it
// becomes "*", which also matches names without a dot.
QString QtNameFilter(const std::pair<std::string, std::string>& filter) {
  // "Comics" with "*.cbz; *.*;" becomes "Comics (*.cbz *)": the empty part after the last ";" is
  // dropped, and trimming comes first so that " *.*" is recognised.
  QStringList patterns = QString::fromStdString(filter.second).split(';', Qt::SkipEmptyParts);
  for (QString& pattern : patterns) {
    pattern = pattern.trimmed();
    if (pattern == "*.*") pattern = "*";
  }
  return QString::fromStdString(filter.first) + " (" + patterns.join(' ') + ")";
}

OpenFilesDialogResult ShowRealFiles(const OpenFilesDialogRequest& request, QWidget* parent) {
  QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.start_folder));
  // Qt's own dialog whatever the desktop offers: it speaks the interface
  // language through Qt's translation, as the program's other windows do.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setObjectName("OpenFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  QStringList filters;
  for (const auto& filter : request.filters) filters.push_back(QtNameFilter(filter));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // The request counts filters from 1, so 2 selects filters[1]; a number outside the list, such
    // as 0, falls back to the first.
    const int index = request.filter_index >= 1 && request.filter_index <= filters.size() ? request.filter_index : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  OpenFilesDialogResult result;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Folder and filter are read after a cancel too; only the paths depend on acceptance.
  result.folder = dialog.directory().absolutePath().toStdString();
  const int chosen_filter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  // Back to counting from 1. Without filters the lookup gives -1 and the request's own number is
  // returned; of two filters with identical text, the first is reported.
  result.filter_index = chosen_filter >= 0 ? chosen_filter + 1 : request.filter_index;
  if (accepted) {
    for (const QString& path : dialog.selectedFiles()) result.paths.push_back(path.toStdString());
  }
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
    // Runs with the request already in shown_ and i already fixed, so a dialog opened from inside
    // it takes the next answer and leaves this one's alone.
    if (while_shown) while_shown();
    // No answers at all plays a cancel: no paths, with folder and filter as requested.
    if (answers_.empty()) return OpenFilesDialogResult{{}, request.start_folder, request.filter_index};
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedOpenFilesDialogAnswerer::~ScopedOpenFilesDialogAnswerer() { FilesAnswererSlot() = std::move(previous_); }

}  // namespace folivant::platform
