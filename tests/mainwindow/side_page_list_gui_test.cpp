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

}  // namespace
}  // namespace folivant
