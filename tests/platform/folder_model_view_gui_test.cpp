// The file dialogs' folder model under a real view, offscreen: every change
// the model reports while a folder arrives, is sorted, filtered and changes
// on disk agrees with what it then holds; the view's selection and scroll
// position stay through a change.
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_dialog/folder_model.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::TempDir;
using testing::WriteBytes;

std::string NameOf(const QModelIndex& index) {
  const QByteArray path = index.data(FolderModel::kPathBytesRole).toByteArray();
  return path.mid(path.lastIndexOf('/') + 1).toStdString();
}

// Checks each insert, removal and move the model reports against what it
// holds before and after. (Qt's own model tester walks every folder of a
// model from the root, which here would read the whole file system.)
class ChangeChecker {
 public:
  explicit ChangeChecker(FolderModel& model) : model_(model) {
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &model,
                     [this](const QModelIndex& parent, int first, int last) { Before(parent, first, last, true); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [this](const QModelIndex& parent, int first, int last) { After(parent, first, last, true); });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model,
                     [this](const QModelIndex& parent, int first, int last) { Before(parent, first, last, false); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                     [this](const QModelIndex& parent, int first, int last) { After(parent, first, last, false); });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model, [this] { CheckAll(QModelIndex(), 0); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
                       EXPECT_EQ(top_left.parent(), bottom_right.parent());
                       EXPECT_LE(top_left.row(), bottom_right.row());
                       EXPECT_LT(bottom_right.row(), model_.rowCount(bottom_right.parent()));
                     });
  }
  int changes() const { return changes_; }

  // Each row under `parent` (and under the folders below it that hold
  // rows) knows its row and its parent, and the folders come first.
  void CheckAll(const QModelIndex& parent, int depth) {
    bool files = false;
    for (int r = 0; r < model_.rowCount(parent); ++r) {
      const QModelIndex index = model_.index(r, 0, parent);
      ASSERT_TRUE(index.isValid());
      EXPECT_EQ(index.row(), r);
      EXPECT_EQ(model_.parent(index), parent);
      EXPECT_EQ(model_.index(r, FolderModel::kTypeColumn, parent).parent(), parent);
      const bool folder = model_.IsFolder(index);
      EXPECT_FALSE(folder && files) << "a folder after a file";
      // A folder knows its own row, which its rows' parent is made from,
      // and is found by its path.
      if (folder) {
        EXPECT_EQ(model_.Index(model_.Path(index)), index) << model_.Path(index);
      }
      files = files || !folder;
      if (depth < 8 && model_.rowCount(index) > 0) CheckAll(index, depth + 1);
    }
  }

 private:
  void Before(const QModelIndex& parent, int first, int last, bool inserting) {
    ASSERT_FALSE(pending_) << "a change inside a change";
    pending_ = true;
    EXPECT_LE(first, last);
    EXPECT_GE(first, 0);
    const int rows = model_.rowCount(parent);
    EXPECT_LE(inserting ? first : last, inserting ? rows : rows - 1);
    parent_ = parent;
    rows_ = rows;
  }
  void After(const QModelIndex& parent, int first, int last, bool inserting) {
    ASSERT_TRUE(pending_);
    pending_ = false;
    ++changes_;
    EXPECT_EQ(parent, parent_);
    const int count = last - first + 1;
    EXPECT_EQ(model_.rowCount(parent), rows_ + (inserting ? count : -count));
    CheckAll(parent, 6);
  }

  FolderModel& model_;
  bool pending_ = false;
  QPersistentModelIndex parent_;
  int rows_ = 0;
  int changes_ = 0;
};

bool WaitLoaded(FolderModel& model, const std::string& path) {
  bool loaded = false;
  const auto connection = QObject::connect(&model, &FolderModel::FolderLoaded, &model, [&](const QByteArray& which) {
    if (which.toStdString() == path) loaded = true;
  });
  const bool done = QTest::qWaitFor([&] { return loaded; }, 5000);
  QObject::disconnect(connection);
  return done;
}

// Every change the model makes, checked as it happens: a folder arriving
// in steps, a tree folder fetched, sorting, filtering, a new folder,
// entries made and removed on disk.
TEST(FolderModelViewTest, EveryChangeIsConsistent) {
  TempDir dir;
  for (int i = 0; i < 2500; ++i) WriteBytes(dir.File("page " + std::to_string(i) + (i % 3 ? ".jpg" : ".png")), "");
  WriteBytes(dir.File(".hidden"), "");
  std::filesystem::create_directory(dir.File("a"));
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_directory(dir.File("sub/inner"));
  FolderModel model;
  ChangeChecker checker(model);
  QTreeView view;
  view.setModel(&model);
  view.setSortingEnabled(true);
  view.resize(600, 400);
  view.show();

  const QModelIndex root = model.SetRootPath(dir.path());
  view.setRootIndex(root);
  ASSERT_TRUE(WaitLoaded(model, dir.path()));
  ASSERT_EQ(model.rowCount(root), 2502);
  const QPersistentModelIndex sub = model.Index(dir.File("sub"));
  view.expand(sub);
  ASSERT_TRUE(WaitLoaded(model, dir.File("sub")));
  EXPECT_EQ(model.rowCount(sub), 1);

  model.sort(FolderModel::kSizeColumn, Qt::DescendingOrder);
  model.sort(FolderModel::kTypeColumn, Qt::AscendingOrder);
  model.SetNameFilter("*.png");
  EXPECT_EQ(model.rowCount(root), 2 + 834);
  model.SetShowHidden(true);
  model.SetNameFilter("");
  // Rows shown again arrive in steps, as read ones do.
  EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount(root) == 2503; }, 2000));
  model.sort(FolderModel::kNameColumn, Qt::AscendingOrder);
  QString reason;
  EXPECT_TRUE(model.NewFolder(root, "made", &reason).isValid()) << reason.toStdString();
  WriteBytes(dir.File("page 1000.5.jpg"), "");
  std::filesystem::remove(dir.File("page 7.jpg"));
  std::filesystem::remove(dir.File("a"));
  std::filesystem::create_directory(dir.File("sub/later"));
  // The expanded folder is followed, as the folder shown is.
  EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount(sub) == 2 && model.rowCount(root) == 2503; }, 2000));
  EXPECT_EQ(NameOf(sub), "sub");
  checker.CheckAll(root, 0);
  EXPECT_GT(checker.changes(), 5);
}

// A file made above the selected row while it is shown moves the row down
// as an insert: the selection stays on it and the view keeps its place.
TEST(FolderModelViewTest, SelectionAndScrollStayThroughAChange) {
  TempDir dir;
  for (int i = 100; i < 400; ++i) WriteBytes(dir.File("page " + std::to_string(i)), "");
  FolderModel model;
  QTreeView view;
  view.setModel(&model);
  view.resize(600, 300);
  view.show();
  const QModelIndex root = model.SetRootPath(dir.path());
  view.setRootIndex(root);
  ASSERT_TRUE(WaitLoaded(model, dir.path()));
  const QModelIndex chosen = model.index(250, 0, root);
  view.setCurrentIndex(chosen);
  view.scrollTo(chosen, QAbstractItemView::PositionAtTop);
  const int scrolled = view.verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);

  WriteBytes(dir.File("page 1"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(root) == 301; }, 1000));
  ASSERT_EQ(view.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(NameOf(view.selectionModel()->selectedRows().front()), "page 350");
  EXPECT_EQ(NameOf(view.currentIndex()), "page 350");
  // The rows came and went in place: the view was not reset to the top.
  EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
}

}  // namespace
}  // namespace folivant::platform
