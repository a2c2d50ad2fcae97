#include "platform/save_file_dialog.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <utility>

namespace folivant::platform {
namespace {

SaveFileDialogAnswerer& Answerer() {
  static SaveFileDialogAnswerer answerer;
  return answerer;
}

std::string ShowReal(const SaveFileDialogRequest& request, QWidget* parent) {
  QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.start_folder));
  dialog.setObjectName("SaveFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
  dialog.setNameFilter(QString::fromStdString(request.filter_description + " (" + request.filter_pattern + ")"));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

}  // namespace

std::string ShowSaveFileDialog(const SaveFileDialogRequest& request, QWidget* parent) {
  return Answerer() ? Answerer()(request) : ShowReal(request, parent);
}

ScopedSaveFileDialogAnswerer::ScopedSaveFileDialogAnswerer(std::vector<std::string> answers)
    : answers_(std::move(answers)), previous_(std::move(Answerer())) {
  Answerer() = [this](const SaveFileDialogRequest& request) {
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return std::string();
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedSaveFileDialogAnswerer::~ScopedSaveFileDialogAnswerer() { Answerer() = std::move(previous_); }

}  // namespace folivant::platform
