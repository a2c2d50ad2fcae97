/*
 * Orders the entries of one folder: folders before files, then by the chosen column, then by the
 * entry's rank. Before answers for a single pair straight from the nodes, while Sort reads the
 * keys of each node into an array, sorts that and writes the pointers back into the caller's
 * vector. The two must give the same order, so a change to the comparison in one belongs in the
 * other too.
 */
#include "platform/file_dialog/row_order.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstdint>

#include "platform/file_dialog/folder_node.h"
#include "platform/file_dialog/folder_texts.h"

namespace folivant::platform {
namespace {

enum Column { kName = 0, kSize = 1, kType = 2, kModified = 3 };

// The keys of one entry, copied out so that comparing does not go back to the nodes.
struct Keyed {
  bool folder;
  std::int64_t primary;
  std::int64_t rank;
  FolderNode* node;
};

std::int64_t Primary(const FolderNode& node, int column) {
  switch (column) {
    case kSize:
      return static_cast<std::int64_t>(node.size);
    case kModified:
      return node.modified_ns;
    // By name there is nothing to compare here and rank decides; for the type column Sort fills
    // the value in afterwards.
    default:
      return 0;
  }
}

// Folders first in either direction; the rest turned round when descending.
bool KeyBefore(const Keyed& a, const Keyed& b, bool ascending) {
  if (a.folder != b.folder) return a.folder;
  if (a.primary != b.primary) return ascending ? a.primary < b.primary : a.primary > b.primary;
  return ascending ? a.rank < b.rank : a.rank > b.rank;
}

}  // namespace

QCollator NameCollator(const QLocale& locale) {
  // The C locale has no collation of its own, and Qt's collator then
  // compares code units, numbers digit by digit: the reader's order is
  // then the language-neutral one.
  QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  return collator;
}

bool RowOrder::Before(const FolderNode& a, const FolderNode& b) const {
  if (a.folder != b.folder) return a.folder;
  int primary = 0;
  if (column_ == kType) {
    // Both are folders or both are files by now, so testing one is enough; two folders keep 0 and
    // go by rank.
    if (!a.folder) primary = NameCollator().compare(FolderEntryType(a), FolderEntryType(b));
  } else {
    const std::int64_t pa = Primary(a, column_), pb = Primary(b, column_);
    primary = pa < pb ? -1 : (pa > pb ? 1 : 0);
  }
  const bool ascending = order_ == Qt::AscendingOrder;
  if (primary != 0) return ascending ? primary < 0 : primary > 0;
  return ascending ? a.rank < b.rank : a.rank > b.rank;
}

void RowOrder::Sort(std::vector<FolderNode*>& nodes) const {
  std::vector<Keyed> keyed;
  keyed.reserve(nodes.size());
  for (FolderNode* node : nodes) keyed.push_back({node->folder, Primary(*node, column_), node->rank, node});
  if (column_ == kType) {
    // The few type texts of the files, ranked once by the collation; texts
    // that collate alike share a rank.
    QHash<QStringView, std::int64_t> rank_of_suffix;
    // The keys are views that own no text, so the text behind them must outlive the lookups below.
    for (const FolderNode* node : nodes) {
      if (!node->folder) rank_of_suffix.insert(ShownSuffix(node->shown), 0);
    }
    std::vector<std::pair<QString, QStringView>> types;
    for (auto it = rank_of_suffix.cbegin(); it != rank_of_suffix.cend(); ++it) {
      types.emplace_back(FileTypeText(it.key()), it.key());
    }
    const QCollator collator = NameCollator();
    std::sort(types.begin(), types.end(),
              [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    std::int64_t rank = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
      // Three sorted texts of which the first two collate alike get 0, 0 and 1, so files of those
      // two are told apart by their own rank, as in Before.
      if (i > 0 && collator.compare(types[i - 1].first, types[i].first) != 0) ++rank;
      rank_of_suffix[types[i].second] = rank;
    }
    for (Keyed& key : keyed) {
      if (!key.folder) key.primary = rank_of_suffix.value(ShownSuffix(key.node->shown));
    }
  }
  const bool ascending = order_ == Qt::AscendingOrder;
  std::sort(keyed.begin(), keyed.end(),
            [ascending](const Keyed& a, const Keyed& b) { return KeyBefore(a, b, ascending); });
  for (std::size_t i = 0; i < keyed.size(); ++i) nodes[i] = keyed[i].node;
}

}  // namespace folivant::platform
