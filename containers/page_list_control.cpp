#include "containers/page_list_control.h"

#include <stdexcept>

namespace folivant {

void VectorPageList::InsertItem(int index, const std::string& item) {
  if (index < 0 || index > ListCount()) throw std::out_of_range("VectorPageList::InsertItem");
  items.insert(items.begin() + index, item);
}

void VectorPageList::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) throw std::out_of_range("VectorPageList::RemoveItem");
  items.erase(items.begin() + index);
}

std::string VectorPageList::List(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  return items[static_cast<std::size_t>(index)];
}

}  // namespace folivant
