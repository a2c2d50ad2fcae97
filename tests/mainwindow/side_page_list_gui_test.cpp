// The side page list's rows on a real list control: a refresh after a
// reorder reads exactly as a full fill and touches only changed rows.
#include <QListWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "containers/page_list_control.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/side_page_moves.h"

namespace folivant {
namespace {

std::vector<QString> Rows(const QListWidget& list) {
  std::vector<QString> rows;
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text());
  return rows;
}

TEST(SidePageList, ARefreshAfterAReorderEqualsAFullFill) {
  VectorPageList pages;
  std::vector<std::string> entries;
  for (int i = 1; i <= 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/c/%02d_page.jpg", i);
    entries.push_back(name);
  }
  entries.push_back("/d/extra.jpg");
  pages.SetItems(entries);
  QListWidget refreshed;
  FillSidePageList(refreshed, pages);
  EXPECT_EQ(refreshed.item(6)->text(), "07: c/page");

  ApplyRowMove(entries, *SingleDragTarget(2, 6));
  pages.SetItems(entries);
  QListWidgetItem* untouched = refreshed.item(0);
  RefreshSidePageList(refreshed, pages);
  QListWidget filled;
  FillSidePageList(filled, pages);
  EXPECT_EQ(Rows(refreshed), Rows(filled));
  EXPECT_EQ(refreshed.item(6)->text(), "07: c/03_page");
  EXPECT_EQ(refreshed.item(0), untouched);
}

// Rows taken out in place and the rest renumbered read exactly as a full
// fill of what is left, also where the number width, the folder names or
// the number prefix of a name change; rows whose text stays are the same
// rows, and no row is added.
TEST(SidePageList, RowsTakenOutAndRenumberedEqualAFullFill) {
  // Names "<n>_page" with n padded to `width`, in `folder`.
  const auto entries_of = [](int count, const char* folder, int width) {
    std::vector<std::string> entries;
    for (int i = 1; i <= count; ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "/%s/%0*d_page.jpg", folder, width, i);
      entries.push_back(name);
    }
    return entries;
  };
  std::vector<std::string> spanning = entries_of(5, "c", 1);
  spanning.insert(spanning.begin() + 2, "/d/other.jpg");
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    int first_row, how_many;
    std::vector<QString> rows_after;
    int rows_kept;  // leading rows whose item and text stay
  } cases[] = {
      {"the last row", entries_of(4, "c", 1), 3, 1, {"1: page", "2: page", "3: page"}, 3},
      {"a middle row renumbers the rest", entries_of(4, "c", 1), 1, 1, {"1: page", "2: 3_page", "3: 4_page"}, 1},
      {"ten to nine narrows every number", entries_of(10, "c", 2), 9, 1,
       {"1: 01_page", "2: 02_page", "3: 03_page", "4: 04_page", "5: 05_page", "6: 06_page", "7: 07_page",
        "8: 08_page", "9: 09_page"},
       0},
      {"the one row of another folder", spanning, 2, 1, {"1: page", "2: page", "3: page", "4: page", "5: page"}, 0},
      {"two rows at once", entries_of(5, "c", 1), 0, 2, {"1: 3_page", "2: 4_page", "3: 5_page"}, 0},
      {"rows past the end are ignored", entries_of(3, "c", 1), 2, 5, {"1: page", "2: page"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorPageList pages;
    pages.SetItems(c.entries);
    QListWidget list;
    FillSidePageList(list, pages);
    std::vector<QListWidgetItem*> before;
    for (int i = 0; i < list.count(); ++i) before.push_back(list.item(i));
    int inserted = 0, resets = 0;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    QObject::connect(list.model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    std::vector<std::string> left = c.entries;
    left.erase(left.begin() + c.first_row,
               left.begin() + std::min<int>(c.first_row + c.how_many, static_cast<int>(left.size())));
    pages.SetItems(left);
    RemoveSidePageListRows(list, c.first_row, c.how_many);
    RefreshSidePageList(list, pages);

    QListWidget filled;
    FillSidePageList(filled, pages);
    EXPECT_EQ(Rows(list), Rows(filled));
    EXPECT_EQ(Rows(list), c.rows_after);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(resets, 0);
    for (int i = 0; i < c.rows_kept; ++i) EXPECT_EQ(list.item(i), before[static_cast<std::size_t>(i)]) << i;
  }
}

}  // namespace
}  // namespace folivant
