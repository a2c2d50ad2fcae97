#pragma once
// The order of the rows of the file dialogs' folder model: folders first,
// then by a column, ascending or descending; entries alike in the column
// follow their names (as shown, numbers by value, case aside, then bytes),
// so every order is total and a listing is the same every time.
#include <QCollator>
#include <QLocale>
#include <Qt>
#include <vector>

namespace folivant::platform {

struct FolderNode;

// The reader's collation of names: numbers by their value (p2 before p10)
// and no regard to case, in the interface language (the language-neutral
// collation where the locale is C).
QCollator NameCollator(const QLocale& locale = QLocale());

class RowOrder {
 public:
  RowOrder() = default;  // by name, ascending
  RowOrder(int column, Qt::SortOrder order) : column_(column), order_(order) {}

  int column() const { return column_; }
  Qt::SortOrder order() const { return order_; }
  // The order of a folder's entries by rank (folder_node.h).
  bool ByRank() const { return column_ == 0 && order_ == Qt::AscendingOrder; }

  // True when `a` comes before `b` (two entries of one folder).
  bool Before(const FolderNode& a, const FolderNode& b) const;
  // Sorts the entries of one folder.
  void Sort(std::vector<FolderNode*>& nodes) const;

 private:
  int column_ = 0;
  Qt::SortOrder order_ = Qt::AscendingOrder;
};

}  // namespace folivant::platform
