#include "platform/file_dialog/completion_rows.h"

#include <algorithm>

#include "platform/file_dialog/folder_model.h"

namespace folivant::platform {

CompletionRows::CompletionRows(FolderModel& model, QObject* parent) : QSortFilterProxyModel(parent), model_(model) {
  setSourceModel(&model);
}

void CompletionRows::Offer(const QModelIndex& folder, const QString& start) {
  if (folder == folder_ && start == start_) return;
  folder_ = folder;
  start_ = start;
  way_.clear();
  for (QModelIndex at = folder; at.isValid(); at = at.parent()) way_.emplace_back(at);
  invalidateFilter();
}

QModelIndex CompletionRows::Folder() const { return folder_.isValid() ? mapFromSource(folder_) : QModelIndex(); }

QVariant CompletionRows::data(const QModelIndex& index, int role) const {
  QVariant value = QSortFilterProxyModel::data(index, role);
  if (role == Qt::DisplayRole && index.column() == FolderModel::kNameColumn && model_.IsFolder(mapToSource(index))) {
    return value.toString() + QLatin1Char('/');
  }
  return value;
}

bool CompletionRows::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  const QModelIndex entry = model_.index(source_row, FolderModel::kNameColumn, source_parent);
  if (folder_.isValid() && folder_ == source_parent) {
    return model_.data(entry, Qt::DisplayRole).toString().startsWith(start_, Qt::CaseInsensitive);
  }
  // Above the folder only the way down to it.
  return std::find(way_.begin(), way_.end(), entry) != way_.end();
}

}  // namespace folivant::platform
