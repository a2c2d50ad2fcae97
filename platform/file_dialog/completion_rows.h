#pragma once
// The rows a path completer offers: the entries of one folder of a folder
// model whose shown names start with what the reader typed of the last part
// of a path, in the model's order. A folder's name ends in "/", as the
// reader would type it on.
//
// The rows filter the model's own rows as they arrive: a folder read in
// steps fills the completion in the same steps, and a new start of the name
// is one pass over the rows already read, with nothing read again.
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

namespace folivant::platform {

class FolderModel;

class CompletionRows final : public QSortFilterProxyModel {
 public:
  explicit CompletionRows(FolderModel& model, QObject* parent = nullptr);

  // Offers the entries of `folder` (an index of the model) whose names
  // start with `start`, compared without regard to case.
  void Offer(const QModelIndex& folder, const QString& start);
  // The folder offered, as a row of these rows (the view's root).
  QModelIndex Folder() const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  FolderModel& model_;
  QPersistentModelIndex folder_;
  // The folder and the folders above it: the rows on the way to it.
  std::vector<QPersistentModelIndex> way_;
  QString start_;
};

}  // namespace folivant::platform
