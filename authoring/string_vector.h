#pragma once
// CStringVector: the small growable array of strings behind the file-list
// picker's chosen files.
//
// A has-items flag decides whether the vector holds anything: when it is
// clear the vector is empty whatever the array still keeps, and the next
// PushBack starts again from a fresh one-element array. Emptying the vector
// (RemoveAll, removing its last element) keeps the storage.
//
// Every index is checked: an index outside 0 .. count - 1 reads as the empty
// string and changes nothing, so a caller that got out of step with its
// list can never reach past the array.
#include <string>
#include <vector>

namespace folivant {

class CStringVector {
 public:
  // Makes the vector empty (the has-items flag cleared).
  void InitVector();
  // Gives the array the bounds 0 .. size, keeping the elements that fit;
  // the vector then holds size + 1 elements. A negative size empties it.
  void Resize(int size);
  // The upper bound (count - 1) of a vector that holds items; 0 when empty.
  int GetSize() const;
  // The number of elements held.
  int Count() const { return has_items_ ? static_cast<int>(items_.size()) : 0; }
  // Element `index`; the empty string outside the vector.
  std::string GetItem(int index) const;
  // Appends `data`; on an empty vector it becomes the only element.
  void PushBack(std::string data);
  // Replaces element `index`; nothing outside the vector.
  void SetItem(int index, std::string data);
  // Removes element `index`, moving the later ones down; nothing outside
  // the vector. Removing the last element empties the vector.
  void RemoveItem(int index);
  // Empties the vector; the storage is kept.
  void RemoveAll();
  // Exchanges two elements; nothing when either index is outside.
  void SwapItems(int index1, int index2);
  // Swaps element `index` with the one before it, unless it is the first.
  void ItemUp(int index);
  // Swaps element `index` with the one after it, unless it is the last.
  void ItemDown(int index);

 private:
  bool Holds(int index) const { return index >= 0 && index < Count(); }

  std::vector<std::string> items_;
  bool has_items_ = false;
};

}  // namespace folivant
