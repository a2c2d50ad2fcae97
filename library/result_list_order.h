#pragma once
// The order and the texts of the library dialog's result list: the sort text
// of a result in each of the five sort orders, the text of its row, and the
// hidden sorted list that keeps the rows in order while a search inserts
// them one by one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/library_results.h"

namespace folivant {

// The list indexes of the sort-order combo box (configuration line 90).
inline constexpr int kSortByName = 0;
inline constexpr int kSortByRating = 1;
inline constexpr int kSortStartedFirst = 2;
inline constexpr int kSortBySize = 3;
inline constexpr int kSortByDate = 4;

// The order a stored line selects: "0" to "4" that index, anything else 2.
int SortOrderFromLine(const std::string& line);

// The prefixes that make equal ratings fall together: |r - 7| ("0" for
// Excellent ... "7" for Not seen), and "1 ", "0 ", "2 " for Not seen,
// Started, Finished, then |r - 10| and a blank for Bad ... Excellent.
// Codes outside 0-7 are taken as Not seen.
std::string RatingSortPrefix(int rating);
std::string StatusSortPrefix(int rating);

// 9000000000000 - length, as 13 digits: the largest file first.
std::string SizeSortKey(std::uint64_t length);

struct LocalDateTime {
  int year, month, day, hour, minute, second;
};
// The date key of a file modified at `modified` (local time): the day count
// from it to 1 January 2200, read as a date after 30 December 1899 and
// written yyyymmddhhmmss; the newest file gets the smallest key.
std::string DateSortKey(const LocalDateTime& modified);

// The file's length; nullopt when the file cannot be examined.
std::optional<std::uint64_t> FileLength(const std::string& path);
// A modification time (seconds since 1970) in local time.
std::optional<LocalDateTime> LocalTimeOf(std::int64_t modified);

// Whether `order` orders by what a look at each file gives (FileFacts).
bool SortNeedsFacts(int order);

// The text the sorted list orders result `r` by: its path (full path on) or
// file name, after the order's prefix. In orders 3 and 4 the prefix comes
// from the result's Facts, never from the file system: a file not examined
// or that could not be examined gets none.
std::string SortText(int order, const LibraryResult& r, bool full_path);

// The path shown with the full-path option: after a folder search, the part
// below the search folder for results inside it; else the whole path. A
// result is inside the folder only when the folder is followed by a "/" in
// its path ("/a/Comics" holds "/a/Comics/x.cbz", not "/a/ComicsX/y.cbz").
std::string GetDisplayPath(const LibraryResult& r, const LibraryState& state);

// A row: the rating glyph with its TAB, then the display path (full path
// on) or the file name.
std::string RowText(const LibraryResult& r, const LibraryState& state, bool full_path);

// The hidden sorted list: sort texts in ascending order without regard to
// ASCII case, each with the index of its result. Equal texts keep the order
// in which they came.
class SortedResultList {
 public:
  struct Item {
    std::string text;
    std::size_t index;
    std::string folded;  // the text with A-Z as a-z, what the order compares
  };
  // Inserts at the sorted place; the item's position.
  std::size_t Insert(std::string text, std::size_t index);
  void Clear() { items_.clear(); }
  // Removes the item of result `index` and moves every later result's index
  // down by one, as the result list closes the gap of a deleted result.
  void Erase(std::size_t index);
  std::size_t size() const { return items_.size(); }
  const Item& operator[](std::size_t position) const { return *items_[position]; }

 private:
  // Held through pointers, so that an insertion moves pointers only.
  std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace folivant
