#include "authoring/file_list_picker_folders.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_pattern.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant {
using platform::FolderModel;

PickerFolderListing::PickerFolderListing(Entries entries, Listed listed)
    : model_(std::make_unique<FolderModel>()), entries_(entries), listed_(std::move(listed)) {
  model_->SetShowHidden(false);
  model_->SetShowFiles(entries_ == Entries::kPictures);
  QObject::connect(model_.get(), &FolderModel::FolderLoaded, model_.get(),
                   [this](const QByteArray& path) { Loaded(path.toStdString()); });
}

// A read still on its way is let go by the model's reader.
PickerFolderListing::~PickerFolderListing() = default;

void PickerFolderListing::List(const std::string& folder) {
  waiting_ = true;
  const std::uint64_t number = ++asked_;
  // The model announces its folder once every row of it is there, also
  // when it could not be read. A path it cannot show (a relative one) has
  // nothing to list.
  if (!model_->SetRootPath(folder).isValid()) {
    QMetaObject::invokeMethod(
        model_.get(),
        [this, number] {
          if (waiting_ && asked_ == number) Answer({});
        },
        Qt::QueuedConnection);
  }
}

void PickerFolderListing::Drop() {
  waiting_ = false;
  ++asked_;
}

void PickerFolderListing::Loaded(const std::string& path) {
  // Only the folder asked for answers, and only once: it is read again when
  // it changes, which the picker's lists do not follow.
  if (!waiting_ || path != model_->RootPath()) return;
  std::vector<std::string> names;
  const QModelIndex folder = model_->Index(path);
  const int rows = model_->rowCount(folder);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex entry = model_->index(row, FolderModel::kNameColumn, folder);
    const bool is_folder = model_->IsFolder(entry);
    std::string name = platform::GetFileNamePart(model_->Path(entry));
    const bool wanted = entries_ == Entries::kFolders ? is_folder
                                                      : !is_folder && MatchesFilePattern(name, kPictureFilePattern);
    if (wanted) names.push_back(std::move(name));
  }
  Answer(SortedAsShown(std::move(names)));
}

void PickerFolderListing::Answer(std::vector<std::string> names) {
  waiting_ = false;
  listed_(names);
}

std::vector<std::string> SortedAsShown(std::vector<std::string> names) {
  std::vector<std::pair<QString, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) keyed.emplace_back(platform::ShownText(name).toCaseFolded(), std::move(name));
  std::sort(keyed.begin(), keyed.end());
  names.clear();
  for (auto& entry : keyed) names.push_back(std::move(entry.second));
  return names;
}

}  // namespace folivant
