#pragma once
// The undo history of a field whose bytes are followed (platform/shown_text.cpp):
// the KeptBytes of each step an undo or a redo of the field can return to.
// Only the step it is at is held whole; every step is held as the change
// that led to it from the one before (KeptBytes::Change), packed one after
// another, so that the history grows with the edits made and not with the
// length of the text each step shows (a copy a step made a long text typed
// and taken again key by key cost memory by the square of its length).
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/kept_bytes.h"

namespace folivant::platform {

class KeptBytesHistory {
 public:
  using Selection = KeptBytes::Selection;

  KeptBytesHistory() : steps_(1) {}

  // What the step it is at stands for.
  const KeptBytes& Now() const { return kept_; }

  // `kept` as the one step, with nothing to undo.
  void Start(KeptBytes kept);

  // The text of the step it is at becomes `edited` by one change, as
  // KeptBytes::Edit takes it (`before` the selection before the change).
  // With `anew` (a text set whole) the result is the one step; else it is
  // the step after, the steps after the one left dropped, and `before` is
  // kept as the selection the change left that step from (Left).
  void Edit(const QString& edited, qsizetype cursor, std::optional<Selection> before, const KeptBytes* pasted,
            bool anew);

  std::size_t At() const { return at_; }

  // The selection the change after `step` started from, where it was told.
  std::optional<Selection> Left(std::size_t step) const;

  // The steps before the one it is at, nearest first (FindBack), or those
  // after it (FindOn), each with the text it shows, told to `visit` until
  // it answers true: the step it answered true for.
  using Visit = std::function<bool(std::size_t step, const QString& text)>;
  std::optional<std::size_t> FindBack(const Visit& visit) const;
  std::optional<std::size_t> FindOn(const Visit& visit) const;

  // Returns to `step`, undoing or redoing the changes on the way.
  void GoTo(std::size_t step);

  // The bytes of memory it holds, the step it is at included.
  std::size_t HeldBytes() const;

 private:
  // The change from the step before: `removed` units at `start` gave way
  // to `put` units; both stretches are in texts_ and kept_units_ from
  // `pool`, the removed first.
  struct Step {
    std::int32_t start = 0;
    std::int32_t removed = 0;
    std::int32_t put = 0;
    std::uint32_t pool = 0;
    // The selection the change after this step started from.
    std::int32_t left_begin = 0;
    std::int32_t left_end = 0;
    bool left = false;
  };

  std::size_t PoolEnd(const Step& step) const;
  QStringView Removed(const Step& step) const;
  QStringView Put(const Step& step) const;

  KeptBytes kept_;
  std::vector<Step> steps_;
  QString texts_;
  std::vector<int> kept_units_;
  std::size_t at_ = 0;
};

}  // namespace folivant::platform
