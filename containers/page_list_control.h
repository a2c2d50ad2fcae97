#pragma once
// The page list as the opening code sees it: an ordered list of texts
// (entry names inside a container, full paths of pictures; item N-1 is page
// N) with a Tag holding the container's path. The program hands in the
// resource window's hidden list; tests use VectorPageList.
#include <string>
#include <vector>

namespace folivant {

class PageListControl {
 public:
  virtual ~PageListControl() = default;

  virtual void Clear() = 0;
  // Appends `item`.
  virtual void AddItem(const std::string& item) = 0;
  // Inserts `item` before index `index` (0 to ListCount()).
  virtual void InsertItem(int index, const std::string& item) = 0;
  // Removes the item at `index` (0 to ListCount() - 1).
  virtual void RemoveItem(int index) = 0;
  virtual int ListCount() const = 0;
  // The item at `index`; the empty text outside the list.
  virtual std::string List(int index) const = 0;
  virtual std::string Tag() const = 0;
  virtual void SetTag(const std::string& tag) = 0;
  // Every item, and every item replaced at once (a whole document's pages
  // go in with one call).
  virtual std::vector<std::string> Items() const = 0;
  virtual void SetItems(const std::vector<std::string>& items) = 0;
};

class VectorPageList final : public PageListControl {
 public:
  void Clear() override { items.clear(); }
  void AddItem(const std::string& item) override { items.push_back(item); }
  void InsertItem(int index, const std::string& item) override;
  void RemoveItem(int index) override;
  int ListCount() const override { return static_cast<int>(items.size()); }
  std::string List(int index) const override;
  std::string Tag() const override { return tag; }
  void SetTag(const std::string& value) override { tag = value; }
  std::vector<std::string> Items() const override { return items; }
  void SetItems(const std::vector<std::string>& values) override { items = values; }

  std::vector<std::string> items;
  std::string tag;
};

}  // namespace folivant
