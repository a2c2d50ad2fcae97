/*
 * Fills in the rows of folders from their target lists, in timed steps on the event loop. Add
 * queues a folder and starts the timer; Step takes the front folder, has InsertMissingRows hand
 * runs of missing nodes to the insert callback, and feeds the time spent back into the size of the
 * next step. A folder leaves the queue once it has as many rows as its target.
 */
#include "platform/file_dialog/row_pump.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace folivant::platform {

void InsertStepSize::Took(std::size_t inserted, qint64 took_ns) {
  if (inserted != rows_) return;
  // 1000 rows in 6 ms cost 6000 ns each, so the next step gets 12,000,000 / 6000 = 2000 rows; the
  // floor of 1 ns keeps the next division from being by zero.
  const qint64 per_row = std::max<qint64>(1, took_ns / static_cast<qint64>(inserted));
  rows_ = std::clamp<std::size_t>(static_cast<std::size_t>(kBudgetNs / per_row), kMinRows, kMaxRows);
}

std::size_t InsertMissingRows(const std::vector<FolderNode*>& rows, const std::vector<FolderNode*>& target,
                              std::size_t budget, const InsertRowsFn& insert) {
  std::size_t r = 0, t = 0, inserted = 0;
  while (t < target.size() && inserted < budget) {
    if (r < rows.size() && rows[r] == target[t]) {
      ++r;
      ++t;
      continue;
    }
    // The run missing before the next row, cut to what the budget leaves.
    const FolderNode* next_row = r < rows.size() ? rows[r] : nullptr;
    std::size_t end = t;
    while (end < target.size() && target[end] != next_row && end - t < budget - inserted) ++end;
    // The callback must have grown `rows` when it returns, since r then steps over the new nodes:
    // with rows B, E, target A to E and a budget of 2, A goes in at 0 and C at 2, leaving D for
    // later.
    insert(r, target.data() + t, end - t);
    inserted += end - t;
    r += end - t;
    t = end;
  }
  return inserted;
}

RowPump::RowPump(InsertFn insert, std::function<void(FolderNode*)> filled, std::function<void()> stepped)
    : insert_(std::move(insert)), filled_(std::move(filled)), stepped_(std::move(stepped)) {
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Step(); });
}

void RowPump::Add(FolderNode* folder) {
  if (std::find(pending_.begin(), pending_.end(), folder) == pending_.end()) pending_.push_back(folder);
  timer_.start();
}

void RowPump::Remove(FolderNode* folder) {
  pending_.erase(std::remove(pending_.begin(), pending_.end(), folder), pending_.end());
}

// Steps follow one another within one turn of the event loop until its
// time is spent; each is sized from what the last full one cost.
void RowPump::Step() {
  QElapsedTimer clock;
  clock.start();
  while (!pending_.empty() && clock.nsecsElapsed() < InsertStepSize::kBudgetNs) {
    FolderNode* folder = pending_.front();
    const FolderChildren& contents = *folder->contents;
    const qint64 started = clock.nsecsElapsed();
    const std::size_t inserted =
        InsertMissingRows(contents.rows, contents.target, step_.Rows(),
                          [this, folder](std::size_t at, FolderNode* const* nodes, std::size_t count) {
                            insert_(folder, at, nodes, count);
                          });
    step_.Took(inserted, clock.nsecsElapsed() - started);
    if (contents.rows.size() >= contents.target.size()) {
      // Taken off first, so that an Add of the same folder from within `filled_` is kept.
      pending_.erase(pending_.begin());
      filled_(folder);
    }
  }
  if (!pending_.empty()) timer_.start();
  stepped_();
}

}  // namespace folivant::platform
