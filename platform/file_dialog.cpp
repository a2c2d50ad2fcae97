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
  dialog.setObjectName("OpenFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QString::fromStdString(request.filter_description + " (" + request.filter_pattern + ")"));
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
    const std::size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return std::string();
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedOpenFileDialogAnswerer::~ScopedOpenFileDialogAnswerer() { Answerer() = std::move(previous_); }

}  // namespace folivant::platform
