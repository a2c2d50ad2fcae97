/*
 * Keeps the undo steps of a text as a chain of changes around one whole KeptBytes. Edit applies a
 * change to kept_ and appends its removed and put stretches to two parallel pools, texts_ and
 * kept_units_, which share offsets. The Find methods replay changes on a copy of the text, while
 * GoTo replays them on kept_ itself. Throughout, steps_ holds at least step 0, which carries no
 * change, and kept_ is the state of step at_.
 */
#include "platform/kept_bytes_history.h"

#include <utility>

namespace folivant::platform {

void KeptBytesHistory::Start(KeptBytes kept) {
  kept_ = std::move(kept);
  steps_.assign(1, Step{});
  texts_.clear();
  kept_units_.clear();
  at_ = 0;
}

// With `anew` the change is still made through kept_, so its bytes are followed, but nothing is
// recorded for undoing it. Otherwise a step is added even when the change replaced nothing.
void KeptBytesHistory::Edit(const QString& edited, qsizetype cursor, std::optional<Selection> before,
                            const KeptBytes* pasted, bool anew) {
  KeptBytes::Change change;
  kept_.Edit(edited, cursor, before, pasted, &change);
  if (anew) {
    steps_.assign(1, Step{});
    texts_.clear();
    kept_units_.clear();
    at_ = 0;
    return;
  }
  Step& left = steps_[at_];
  left.left = before.has_value();
  if (before) {
    left.left_begin = static_cast<std::int32_t>(before->begin);
    left.left_end = static_cast<std::int32_t>(before->end);
  }
  // The pools are cut where the stretches of the step being left end, which drops those of the
  // steps after it. Say step 1 typed "ab" (pool 0, removed 0, put 2): a next change of "b" into
  // "xyz" gets pool 2, and its own end is 2 + 1 + 3 = 6.
  const std::size_t pool = PoolEnd(left);
  steps_.resize(at_ + 1);
  texts_.truncate(static_cast<qsizetype>(pool));
  kept_units_.resize(pool);
  Step step;
  step.start = static_cast<std::int32_t>(change.start);
  step.removed = static_cast<std::int32_t>(change.removed.text.size());
  step.put = static_cast<std::int32_t>(change.put.text.size());
  step.pool = static_cast<std::uint32_t>(pool);
  // Removed goes before put in both pools; Removed, Put and GoTo compute their offsets from that
  // order.
  texts_ += change.removed.text;
  texts_ += change.put.text;
  kept_units_.insert(kept_units_.end(), change.removed.kept.begin(), change.removed.kept.end());
  kept_units_.insert(kept_units_.end(), change.put.kept.begin(), change.put.kept.end());
  steps_.push_back(step);
  ++at_;
}

std::optional<KeptBytesHistory::Selection> KeptBytesHistory::Left(std::size_t step) const {
  const Step& s = steps_[step];
  if (!s.left) return std::nullopt;
  return Selection{s.left_begin, s.left_end};
}

// The change that leads from `step` to the next one is stored at step + 1, so going back puts its
// removed units where its put units stand. Only a copy of the text changes; at_ and kept_ stay
// until GoTo is called.
std::optional<std::size_t> KeptBytesHistory::FindBack(const Visit& visit) const {
  QString text = kept_.Text();
  for (std::size_t step = at_; step-- > 0;) {
    const Step& change = steps_[step + 1];
    const QStringView removed = Removed(change);
    text.replace(change.start, change.put, removed.data(), removed.size());
    if (visit(step, text)) return step;
  }
  return std::nullopt;
}

std::optional<std::size_t> KeptBytesHistory::FindOn(const Visit& visit) const {
  QString text = kept_.Text();
  for (std::size_t step = at_ + 1; step < steps_.size(); ++step) {
    const Step& change = steps_[step];
    const QStringView put = Put(change);
    text.replace(change.start, change.removed, put.data(), put.size());
    if (visit(step, text)) return step;
  }
  return std::nullopt;
}

// Moves one change at a time, since each one's `start` holds only for the text of the step beside
// it. Steps and pools are left alone, so the way back stays open until the next Edit. A `step`
// past the last one ends at the last.
void KeptBytesHistory::GoTo(std::size_t step) {
  while (at_ > step) {
    const Step& change = steps_[at_];
    kept_.Splice(change.start, change.put, Removed(change), kept_units_.data() + change.pool);
    --at_;
  }
  while (at_ < step && at_ + 1 < steps_.size()) {
    ++at_;
    const Step& change = steps_[at_];
    kept_.Splice(change.start, change.removed, Put(change), kept_units_.data() + change.pool + change.removed);
  }
}

std::size_t KeptBytesHistory::HeldBytes() const {
  return kept_.HeldBytes() + steps_.capacity() * sizeof(Step) +
         static_cast<std::size_t>(texts_.capacity()) * sizeof(QChar) + kept_units_.capacity() * sizeof(int);
}

// Widened before adding, so the sum is not held to 32 bits. Step 0 gives 0, the start of empty
// pools.
std::size_t KeptBytesHistory::PoolEnd(const Step& step) const {
  return std::size_t{step.pool} + static_cast<std::size_t>(step.removed) + static_cast<std::size_t>(step.put);
}

QStringView KeptBytesHistory::Removed(const Step& step) const {
  return QStringView(texts_).sliced(step.pool, step.removed);
}

QStringView KeptBytesHistory::Put(const Step& step) const {
  return QStringView(texts_).sliced(step.pool + static_cast<qsizetype>(step.removed), step.put);
}

}  // namespace folivant::platform
