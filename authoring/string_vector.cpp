#include "authoring/string_vector.h"

#include <utility>

namespace folivant {

void CStringVector::InitVector() { has_items_ = false; }

void CStringVector::Resize(int size) {
  if (size < 0) {
    has_items_ = false;
    return;
  }
  // Elements of an emptied vector are gone, even if the array kept them.
  if (!has_items_) items_.clear();
  items_.resize(static_cast<std::size_t>(size) + 1);
  has_items_ = true;
}

int CStringVector::GetSize() const { return has_items_ ? static_cast<int>(items_.size()) - 1 : 0; }

std::string CStringVector::GetItem(int index) const {
  return Holds(index) ? items_[static_cast<std::size_t>(index)] : std::string();
}

void CStringVector::PushBack(std::string data) {
  if (!has_items_) {
    // Storage survives an emptying; a fresh start reuses the array's first
    // slot instead of growing what the old elements left.
    items_.resize(1);
    items_[0] = std::move(data);
    has_items_ = true;
    return;
  }
  items_.push_back(std::move(data));
}

void CStringVector::SetItem(int index, std::string data) {
  if (Holds(index)) items_[static_cast<std::size_t>(index)] = std::move(data);
}

void CStringVector::RemoveItem(int index) {
  if (!Holds(index)) return;
  if (items_.size() == 1) {
    has_items_ = false;
    return;
  }
  items_.erase(items_.begin() + index);
}

void CStringVector::RemoveAll() { has_items_ = false; }

void CStringVector::SwapItems(int index1, int index2) {
  if (!Holds(index1) || !Holds(index2)) return;
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

void CStringVector::ItemUp(int index) {
  if (index > 0) SwapItems(index, index - 1);
}

void CStringVector::ItemDown(int index) {
  if (index < GetSize()) SwapItems(index, index + 1);
}

}  // namespace folivant
