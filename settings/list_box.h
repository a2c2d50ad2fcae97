#pragma once
// Hidden list controls of the resource window.
//
// ListBox holds one text a row, with a Tag text (the page list keeps the
// container or folder path there). A row's text is bytes, as given: a file
// name need not be UTF-8, and each row gives back exactly the bytes it was
// given, whatever text it shows (platform/shown_text.h). A sorted list
// keeps its rows in order at every insertion: alphabetical without regard to
// case, by the collation of the user's locale and the text the rows show; a
// row equal to rows already there goes after them.
//
// FileListBox lists the file names (without folder) of one folder that
// match its pattern, sorted the same way.
//
// Both are QListWidgets so that they can be found and inspected by name;
// callers change them through the methods below only.
#include <QListWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

// -1, 0 or 1 as `a` sorts before, with or after `b` in a sorted list.
int CompareListTexts(std::string_view a, std::string_view b);

class ListBox : public QListWidget {
  Q_OBJECT

 public:
  ListBox(const QString& name, bool sorted, QWidget* parent = nullptr);

  bool Sorted() const { return sorted_; }

  void Clear();
  // Adds `item` at the end, or in its place in a sorted list. With an index
  // (0 to ListCount()) it is inserted there, also in a sorted list. Throws
  // std::out_of_range for any other index.
  void AddItem(std::string_view item, int index = -1);
  // Throws std::out_of_range unless 0 <= index < ListCount().
  void RemoveItem(int index);
  int ListCount() const { return count(); }
  // The row's text; the empty text for an index outside the list.
  std::string List(int index) const;

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  std::vector<std::string> Items() const;
  // Replaces every row (a sorted list sorts them).
  void SetItems(const std::vector<std::string>& items);

 private:
  int SortedPosition(const QString& text) const;

  bool sorted_;
  std::string tag_;
};

class FileListBox : public QListWidget {
  Q_OBJECT

 public:
  // `pattern`: globs separated by ";" ("*.png;*.jpg"), matched against the
  // whole file name by MatchesFilePattern (app/file_pattern.h).
  FileListBox(const QString& name, std::string pattern, QWidget* parent = nullptr);

  const std::string& Pattern() const { return pattern_; }
  void SetPattern(std::string pattern);

  const std::string& Path() const { return path_; }
  // Points the list at `folder` and reads it. False, and an empty list, when
  // the folder cannot be read.
  bool SetPath(const std::string& folder);
  // Reads the folder again. The listed files: regular files (also through a
  // symbolic link) whose names match the pattern; hidden files (names
  // starting with ".") are left out, as the desktop hides them.
  bool Refresh();

  // The names Refresh would list for `folder` and `pattern`, in the
  // folder's order; none when the folder cannot be read. It touches no
  // control, so a worker may read a folder that might not answer.
  static std::optional<std::vector<std::string>> ReadNames(const std::string& folder, const std::string& pattern);
  // Points the list at `folder` with `names` read there by ReadNames,
  // without reading the folder again; none lists nothing, as a folder that
  // cannot be read does.
  void SetListing(const std::string& folder, const std::optional<std::vector<std::string>>& names);

  int ListCount() const { return count(); }
  std::string List(int index) const;
  std::vector<std::string> Items() const;

 private:
  // Fills the rows with `names`, sorted.
  void Fill(std::vector<std::string> names);

  std::string pattern_;
  std::string path_;
};

}  // namespace folivant
