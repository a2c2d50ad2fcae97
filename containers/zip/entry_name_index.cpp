#include "containers/zip/entry_name_index.h"

#include <bit>
#include <functional>

namespace folivant::zip {
namespace {

std::size_t HashName(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

void EntryNameIndex::Build(const std::vector<ZipEntryRecord>& entries) {
  slots_.clear();
  if (entries.empty()) return;
  slots_.resize(std::bit_ceil(entries.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    const std::size_t hash = HashName(name);
    const auto tag = static_cast<std::uint32_t>(hash);
    std::size_t pos = hash & mask;
    bool seen = false;
    while (slots_[pos].entry != 0) {
      const Slot& slot = slots_[pos];
      if (slot.hash == tag && entries[slot.entry - 1].name == name) {
        seen = true;  // an earlier entry of the same name stays
        break;
      }
      pos = (pos + 1) & mask;
    }
    if (!seen) slots_[pos] = {tag, static_cast<std::uint32_t>(i + 1)};
  }
}

int EntryNameIndex::Find(std::string_view name, const std::vector<ZipEntryRecord>& entries) const {
  if (slots_.empty()) return 0;
  const std::size_t mask = slots_.size() - 1;
  const std::size_t hash = HashName(name);
  const auto tag = static_cast<std::uint32_t>(hash);
  for (std::size_t pos = hash & mask; slots_[pos].entry != 0; pos = (pos + 1) & mask) {
    const Slot& slot = slots_[pos];
    if (slot.hash == tag && entries[slot.entry - 1].name == name) return static_cast<int>(slot.entry);
  }
  return 0;
}

}  // namespace folivant::zip
