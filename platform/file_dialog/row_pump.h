#pragma once
// The rows a folder read found are inserted into the folder model a few at
// a time, one step per turn of the event loop, each step taking a small part
// of the interface thread (views included), so input and painting go on
// while a huge folder fills in.
#include <QTimer>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/file_dialog/folder_node.h"

namespace folivant::platform {

// The rows one step inserts: few at first, for the first rows to show soon,
// then as many as the last full step says fit in the step's time.
class InsertStepSize {
 public:
  // The time one step aims to take.
  static constexpr qint64 kBudgetNs = 12'000'000;
  static constexpr std::size_t kFirstRows = 1000;
  static constexpr std::size_t kMinRows = 256;
  static constexpr std::size_t kMaxRows = 200'000;

  std::size_t Rows() const { return rows_; }
  // A step inserted `inserted` rows in `took_ns`. Only a full step (all of
  // Rows()) tells the cost of a row: a folder's last few rows do not.
  void Took(std::size_t inserted, qint64 took_ns);

 private:
  std::size_t rows_ = kFirstRows;
};

using InsertRowsFn = std::function<void(std::size_t at, FolderNode* const* nodes, std::size_t count)>;

// Inserts into `rows` up to `budget` of the nodes of `target` that it lacks,
// from the top, through `insert(at, nodes, count)`, which puts `count` nodes
// at row `at` of `rows` (and tells the views). The rows are a subsequence of
// the target; what is missing is inserted in place, a run of neighbours in
// one call. Returns how many rows were inserted.
std::size_t InsertMissingRows(const std::vector<FolderNode*>& rows, const std::vector<FolderNode*>& target,
                              std::size_t budget, const InsertRowsFn& insert);

// The folders whose rows are still to be inserted, first come first served,
// and the timer that inserts them step by step.
class RowPump {
 public:
  // `insert` inserts rows of a folder as InsertMissingRows does; `filled` is
  // told of a folder whose rows reached its target (it is no longer
  // pending); `stepped` is called after each step.
  using InsertFn = std::function<void(FolderNode* folder, std::size_t at, FolderNode* const* nodes, std::size_t count)>;
  RowPump(InsertFn insert, std::function<void(FolderNode*)> filled, std::function<void()> stepped);
  RowPump(const RowPump&) = delete;
  RowPump& operator=(const RowPump&) = delete;

  // `folder` has rows to insert: its contents' rows fall short of their
  // target. The inserts start on a later turn of the event loop.
  void Add(FolderNode* folder);
  // `folder` is let go of: nothing more is inserted into it.
  void Remove(FolderNode* folder);
  // The folders with rows still to insert, in the order they are served.
  const std::vector<FolderNode*>& Pending() const { return pending_; }

 private:
  void Step();

  InsertFn insert_;
  std::function<void(FolderNode*)> filled_;
  std::function<void()> stepped_;
  std::vector<FolderNode*> pending_;
  InsertStepSize step_;
  QTimer timer_;
};

}  // namespace folivant::platform
