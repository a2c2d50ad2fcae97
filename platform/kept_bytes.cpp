#include "platform/kept_bytes.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <optional>

#include "platform/utf8.h"

namespace folivant::platform {

KeptBytes::KeptBytes(std::string_view bytes) : bytes_(bytes) {
  text_.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t begin = pos;
    const std::optional<char32_t> decoded = DecodeUtf8(bytes, pos);
    if (!decoded) ++pos;  // this byte starts no character: it shows alone, as U+FFFD
    const qsizetype before = text_.size();
    text_.append(QChar::fromUcs4(decoded.value_or(char32_t{0xFFFD})));
    const int units = static_cast<int>(text_.size() - before);
    const int index = static_cast<int>(characters_.size());
    characters_.push_back({begin, pos, units});
    owners_.insert(owners_.end(), static_cast<std::size_t>(units), index);
  }
}

bool KeptBytes::Fits(const QString& edited, qsizetype start, qsizetype removed, qsizetype put_in) const {
  if (start < 0 || removed < 0 || put_in < 0) return false;
  if (start + removed > text_.size() || start + put_in > edited.size()) return false;
  if (text_.size() - removed != edited.size() - put_in) return false;
  const QStringView old_text(text_);
  const QStringView new_text(edited);
  return old_text.first(start) == new_text.first(start) &&
         old_text.sliced(start + removed) == new_text.sliced(start + put_in);
}

void KeptBytes::Edit(const QString& edited, qsizetype cursor, std::optional<Selection> before,
                     const KeptBytes* pasted, Change* change) {
  if (change != nullptr) *change = Change{};
  const qsizetype old_size = text_.size();
  const qsizetype new_size = edited.size();
  // What the caret tells: the selection replaced by what was put in, which
  // ends at the caret; or, with nothing selected, the caret's neighbour
  // taken by Backspace or Delete.
  if (before && cursor >= 0) {
    const qsizetype begin = std::min(before->begin, before->end);
    const qsizetype end = std::max(before->begin, before->end);
    const qsizetype put_in = new_size - old_size + (end - begin);
    if (cursor == begin + put_in && Fits(edited, begin, end - begin, put_in)) {
      Replace(edited, begin, end - begin, put_in, pasted, change);
      return;
    }
    const qsizetype taken = old_size - new_size;
    if (begin == end && taken > 0) {
      for (const qsizetype start : {begin - taken, begin}) {
        if (cursor == start && Fits(edited, start, taken, 0)) {
          Replace(edited, start, taken, 0, nullptr, change);
          return;
        }
      }
    }
  }
  if (edited == text_) return;

  // Else the smallest change, found from the parts left alone at the start
  // and at the end.
  const qsizetype shorter = std::min(old_size, new_size);
  qsizetype prefix = 0;
  while (prefix < shorter && text_[prefix] == edited[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < shorter && text_[old_size - 1 - suffix] == edited[new_size - 1 - suffix]) ++suffix;
  // The change starts at `start`. Where prefix and suffix overlap, any start
  // from `lowest` to `prefix` makes the smallest change, which puts in
  // new_size - shorter units: the caret after it says which.
  qsizetype start = prefix;
  const qsizetype lowest = std::max<qsizetype>(0, shorter - suffix);
  if (cursor >= 0 && lowest < prefix) start = std::clamp(cursor - (new_size - shorter), lowest, prefix);
  const qsizetype kept_end = std::min(suffix, shorter - start);
  Replace(edited, start, old_size - start - kept_end, new_size - start - kept_end, pasted, change);
}

void KeptBytes::Replace(const QString& edited, qsizetype start, qsizetype removed, qsizetype put_in,
                        const KeptBytes* pasted, Change* change) {
  if (change != nullptr) {
    change->start = start;
    change->removed.text = text_.mid(start, removed);
    change->removed.kept.assign(owners_.begin() + start, owners_.begin() + start + removed);
  }
  std::vector<int> owners;
  owners.reserve(static_cast<std::size_t>(edited.size()));
  owners.insert(owners.end(), owners_.begin(), owners_.begin() + start);
  if (pasted != nullptr && QStringView(edited).sliced(start, put_in) == pasted->text_) {
    // What was put in is the pasted text: its characters come along with
    // the bytes they stand for there.
    const auto first = static_cast<int>(characters_.size());
    const std::size_t byte_offset = bytes_.size();
    bytes_ += pasted->bytes_;
    for (const Character& c : pasted->characters_) {
      characters_.push_back({c.byte_begin + byte_offset, c.byte_end + byte_offset, c.units});
    }
    for (const int owner : pasted->owners_) owners.push_back(owner == kTyped ? kTyped : owner + first);
  } else {
    owners.insert(owners.end(), static_cast<std::size_t>(put_in), kTyped);
  }
  owners.insert(owners.end(), owners_.begin() + start + removed, owners_.end());
  owners_ = std::move(owners);
  text_ = edited;
  if (change != nullptr) {
    change->put.text = text_.mid(start, put_in);
    change->put.kept.assign(owners_.begin() + start, owners_.begin() + start + put_in);
  }
}

void KeptBytes::Splice(qsizetype start, qsizetype removed, QStringView text, const int* kept) {
  text_.replace(start, removed, text.data(), text.size());
  const auto at = owners_.begin() + start;
  owners_.insert(owners_.erase(at, at + removed), kept, kept + text.size());
}

std::string KeptBytes::Bytes(qsizetype begin, qsizetype end) const {
  begin = std::clamp<qsizetype>(begin, 0, text_.size());
  end = std::clamp(end, begin, text_.size());
  std::string result;
  result.reserve(static_cast<std::size_t>(end - begin));
  qsizetype typed_begin = begin;
  const auto flush_typed = [&](qsizetype until) {
    if (until > typed_begin) result += QStringView(text_).mid(typed_begin, until - typed_begin).toUtf8().toStdString();
  };
  qsizetype unit = begin;
  while (unit < end) {
    const int owner = owners_[static_cast<std::size_t>(unit)];
    if (owner != kTyped) {
      // Kept only while whole: every unit of the character still there, in
      // a row, inside the stretch. A character's units never part but by an
      // edit between them.
      const Character& c = characters_[static_cast<std::size_t>(owner)];
      const bool starts_here = unit > begin || unit == 0 || owners_[static_cast<std::size_t>(unit - 1)] != owner;
      const bool whole = starts_here && unit + c.units <= end &&
                         std::all_of(owners_.begin() + unit, owners_.begin() + unit + c.units,
                                     [owner](int o) { return o == owner; });
      if (whole) {
        flush_typed(unit);
        result.append(bytes_, c.byte_begin, c.byte_end - c.byte_begin);
        unit += c.units;
        typed_begin = unit;
        continue;
      }
    }
    ++unit;
  }
  flush_typed(end);
  return result;
}

}  // namespace folivant::platform
