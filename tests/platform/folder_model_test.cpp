// The file dialogs' folder model: folders read as bytes on worker threads,
// their rows in the reader's order, filters applied without reading again,
// folders followed for changes, a folder that fails or hangs.
#include "platform/file_dialog/folder_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QPersistentModelIndex>
#include <QTranslator>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_dialog/folder_reader.h"
#include "platform/shown_text.h"
#include "platform/fs_fault.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"

namespace folivant::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteBytes;

const QString kMark{QChar(QChar::ReplacementCharacter)};

std::string Bytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string NameOf(const QModelIndex& index) {
  const std::string path = Bytes(index.data(FolderModel::kPathBytesRole));
  return path.substr(path.rfind('/') + 1);
}

// The rows under `parent`: their names' bytes, a "/" after a folder's.
std::vector<std::string> Rows(const FolderModel& model, const QModelIndex& parent) {
  std::vector<std::string> rows;
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex index = model.index(r, 0, parent);
    const bool folder = index.data(FolderModel::kKindRole).toInt() == static_cast<int>(FolderModel::Kind::Folder);
    rows.push_back(NameOf(index) + (folder ? "/" : ""));
  }
  return rows;
}

QModelIndex RowNamed(const FolderModel& model, const QModelIndex& parent, const std::string& name) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    if (NameOf(model.index(r, 0, parent)) == name) return model.index(r, 0, parent);
  }
  return {};
}

// Counts FolderLoaded per path, so a test waits for a folder's rows.
class LoadedCount {
 public:
  explicit LoadedCount(FolderModel& model) {
    QObject::connect(&model, &FolderModel::FolderLoaded, &model,
                     [this](const QByteArray& path) { ++count_[path.toStdString()]; });
  }
  int operator()(const std::string& path) const {
    const auto found = count_.find(path);
    return found == count_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, int> count_;
};

bool WaitFor(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }

// Shows `path` and waits until its rows are all there.
QModelIndex ShowAndWait(FolderModel& model, LoadedCount& loaded, const std::string& path) {
  const int before = loaded(path);
  const QModelIndex root = model.SetRootPath(path);
  EXPECT_TRUE(WaitFor([&] { return loaded(path) > before; })) << path;
  return root;
}

void MakeFolder(const std::string& path) { ASSERT_TRUE(fs::create_directory(path)) << path; }

void SetModified(const std::string& path, int seconds) {
  const timespec times[2] = {{1'600'000'000 + seconds, 0}, {1'600'000'000 + seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Names that are not UTF-8 are listed once each, shown with U+FFFD and kept
// as their exact bytes, also beside a valid name that shows alike; folders
// through links are folders, broken links and hidden names are left out.
TEST(FolderModelTest, ListsNamesAsBytes) {
  TempDir dir;
  WriteBytes(dir.File("caf\xE9.jpg"), "12345");
  WriteBytes(dir.File("caf\xEF\xBF\xBD.jpg"), "1");
  WriteBytes(dir.File("\x83\x65\x83\x58.jpg"), "1");
  WriteBytes(dir.File(".hidden"), "1");
  MakeFolder(dir.File("sub\xE9"));
  fs::create_directory_symlink(dir.File("sub\xE9"), dir.File("link"));
  fs::create_symlink(dir.File("gone"), dir.File("broken"));

  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  // U+FFFD comes after letters in the collation.
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"link/", "sub\xE9/", "caf\xE9.jpg", "caf\xEF\xBF\xBD.jpg",
                                                         "\x83\x65\x83\x58.jpg"}));
  const QModelIndex latin1 = RowNamed(model, root, "caf\xE9.jpg");
  EXPECT_EQ(latin1.data().toString(), "caf" + kMark + ".jpg");
  EXPECT_EQ(Bytes(latin1.data(FolderModel::kPathBytesRole)), dir.File("caf\xE9.jpg"));
  EXPECT_EQ(model.Path(latin1), dir.File("caf\xE9.jpg"));
  EXPECT_EQ(model.index(latin1.row(), FolderModel::kSizeColumn, root).data().toString(),
            QLocale().formattedDataSize(5));
  EXPECT_EQ(RowNamed(model, root, "caf\xEF\xBF\xBD.jpg").data().toString(), "caf" + kMark + ".jpg");
  EXPECT_EQ(RowNamed(model, root, "sub\xE9").data().toString(), "sub" + kMark);
  EXPECT_TRUE(model.IsFolder(RowNamed(model, root, "link")));
  EXPECT_EQ(model.Index(dir.File("sub\xE9")), RowNamed(model, root, "sub\xE9"));
  EXPECT_EQ(model.ReadError(dir.path()), QString());
}

// Names that show alike have tooltips that differ, in the dialogs' file
// list and completion popup: a stray byte written out, U+FFFD as itself.
TEST(FolderModelTest, LookAlikeNamesHaveTooltipsThatDiffer) {
  TempDir dir;
  MakeFolder(dir.File("caf\xE9"));
  MakeFolder(dir.File("caf\xEF\xBF\xBD"));
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  const QModelIndex latin1 = RowNamed(model, root, "caf\xE9");
  const QModelIndex look_alike = RowNamed(model, root, "caf\xEF\xBF\xBD");
  ASSERT_TRUE(latin1.isValid() && look_alike.isValid());
  EXPECT_EQ(latin1.data().toString(), look_alike.data().toString());
  EXPECT_EQ(latin1.data(Qt::ToolTipRole).toString(), "caf\\xE9");
  EXPECT_EQ(look_alike.data(Qt::ToolTipRole).toString(), "caf" + kMark);
  EXPECT_FALSE(model.index(latin1.row(), FolderModel::kTypeColumn, root).data(Qt::ToolTipRole).isValid());
}

// Folders first, then names as the reader reads them: numbers by value,
// case aside; names that show alike in the order of their bytes.
TEST(FolderModelTest, OrdersFoldersFirstThenNaturallyThenByBytes) {
  TempDir dir;
  for (const char* name : {"p10.cbz", "p2.cbz", "P3.cbz", "caf\xEF\xBF\xBD", "caf\xE9", "Zeta", "alpha"}) {
    WriteBytes(dir.File(name), "x");
  }
  for (const char* name : {"vol 10", "Vol 9", "vol 1"}) MakeFolder(dir.File(name));
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"vol 1/", "Vol 9/", "vol 10/", "alpha", "caf\xE9",
                                                         "caf\xEF\xBF\xBD", "p2.cbz", "P3.cbz", "p10.cbz", "Zeta"}));
}

// A large folder's rows arrive in several steps, each appended after the
// last, in their final order.
TEST(FolderModelTest, RowsOfALargeFolderArriveAppendedInOrder) {
  TempDir dir;
  constexpr int kFiles = 3000;
  for (int i = kFiles; i >= 1; --i) WriteBytes(dir.File("page " + std::to_string(i) + ".jpg"), "");
  FolderModel model;
  LoadedCount loaded(model);
  int steps = 0;
  bool appended = true;
  QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &model,
                   [&](const QModelIndex& parent, int first, int) {
                     if (!parent.isValid()) return;
                     ++steps;
                     appended = appended && first == model.rowCount(parent);
                   });
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  EXPECT_TRUE(appended);
  EXPECT_GT(steps, 1);
  ASSERT_EQ(model.rowCount(root), kFiles);
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_EQ(NameOf(model.index(i, 0, root)), "page " + std::to_string(i + 1) + ".jpg");
  }
}

// A folder asked for while its parent's rows are still arriving is shown at
// once, and the parent's rows still end up each once, in order. (A slow
// receiver of the inserts makes the rows arrive over several turns of the
// event loop, as a view would.)
TEST(FolderModelTest, AFolderReachedWhileItsParentFillsIn) {
  TempDir dir;
  // More than the first step of rows.
  constexpr int kFolders = 1200;
  for (int i = 0; i < kFolders; ++i) MakeFolder(dir.File("d " + std::to_string(i)));
  FolderModel model;
  LoadedCount loaded(model);
  const std::string last = dir.File("d " + std::to_string(kFolders - 1));
  QModelIndex reached;
  bool asked = false;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&](const QModelIndex& parent) {
    if (model.Path(parent) != dir.path()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    if (asked) return;
    asked = true;
    ASSERT_LT(model.rowCount(parent), kFolders) << "the rows arrive in one step";
    QMetaObject::invokeMethod(&model, [&] { reached = model.SetRootPath(last); }, Qt::QueuedConnection);
  });
  model.SetRootPath(dir.path());
  ASSERT_TRUE(WaitFor([&] { return loaded(dir.path()) > 0 && loaded(last) > 0; }));
  ASSERT_TRUE(reached.isValid());
  EXPECT_EQ(model.Path(reached), last);
  const QModelIndex parent = model.Index(dir.path());
  ASSERT_EQ(model.rowCount(parent), kFolders);
  for (int i = 0; i < kFolders; ++i) {
    ASSERT_EQ(NameOf(model.index(i, 0, parent)), "d " + std::to_string(i));
  }
}

// Each column sorts both ways, folders always first; the rows move (a
// layout change), so an index kept on a row follows it. Sorting before the
// rows arrive gives the same.
TEST(FolderModelTest, SortsByEachColumnFoldersFirst) {
  TempDir dir;
  struct File {
    const char* name;
    std::size_t size;
    int modified;
  };
  for (const File& file : {File{"a.cbz", 300, 2}, File{"b.txt", 100, 3}, File{"c", 200, 1}, File{"d.CBR", 50, 0}}) {
    WriteBytes(dir.File(file.name), std::string(file.size, 'x'));
    SetModified(dir.File(file.name), file.modified);
  }
  MakeFolder(dir.File("y"));
  SetModified(dir.File("y"), 5);
  MakeFolder(dir.File("x"));
  SetModified(dir.File("x"), 4);

  struct Case {
    int column;
    Qt::SortOrder order;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {FolderModel::kNameColumn, Qt::DescendingOrder, {"y/", "x/", "d.CBR", "c", "b.txt", "a.cbz"}},
      {FolderModel::kSizeColumn, Qt::AscendingOrder, {"x/", "y/", "d.CBR", "b.txt", "c", "a.cbz"}},
      {FolderModel::kSizeColumn, Qt::DescendingOrder, {"y/", "x/", "a.cbz", "c", "b.txt", "d.CBR"}},
      {FolderModel::kModifiedColumn, Qt::AscendingOrder, {"x/", "y/", "d.CBR", "c", "a.cbz", "b.txt"}},
      {FolderModel::kModifiedColumn, Qt::DescendingOrder, {"y/", "x/", "b.txt", "a.cbz", "c", "d.CBR"}},
      // "CBR File", "cbz File", "File", "txt File"
      {FolderModel::kTypeColumn, Qt::AscendingOrder, {"x/", "y/", "d.CBR", "a.cbz", "c", "b.txt"}},
      {FolderModel::kTypeColumn, Qt::DescendingOrder, {"y/", "x/", "b.txt", "c", "a.cbz", "d.CBR"}},
      {FolderModel::kNameColumn, Qt::AscendingOrder, {"x/", "y/", "a.cbz", "b.txt", "c", "d.CBR"}},
  };
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  const QPersistentModelIndex kept = RowNamed(model, root, "c");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + (c.order == Qt::AscendingOrder ? " ascending" : " descending"));
    model.sort(c.column, c.order);
    EXPECT_EQ(Rows(model, root), c.rows);
    EXPECT_EQ(NameOf(kept), "c");

    FolderModel fresh;
    LoadedCount fresh_loaded(fresh);
    fresh.sort(c.column, c.order);
    EXPECT_EQ(Rows(fresh, ShowAndWait(fresh, fresh_loaded, dir.path())), c.rows);
  }
}

TEST(FolderModelTest, HeadersAndTypesAreQtsTexts) {
  TempDir dir;
  WriteBytes(dir.File("a.cbz"), "");
  WriteBytes(dir.File("README"), "");
  MakeFolder(dir.File("sub"));
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  const auto type_of = [&](const char* name) {
    return model.index(RowNamed(model, root, name).row(), FolderModel::kTypeColumn, root).data().toString();
  };
  const auto headers = [&] {
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c) texts << model.headerData(c, Qt::Horizontal).toString();
    return texts;
  };
  EXPECT_EQ(headers(), (QStringList{"Name", "Size", "Type", "Date Modified"}));
  EXPECT_EQ(type_of("sub"), "Folder");
  EXPECT_EQ(type_of("a.cbz"), "cbz File");
  EXPECT_EQ(type_of("README"), "File");

  QTranslator german;
  if (!german.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    GTEST_SKIP() << "Qt's German translation is not installed";
  }
  QCoreApplication::installTranslator(&german);
  EXPECT_EQ(headers(), (QStringList{"Name", QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"), "Typ",
                                    QString::fromUtf8("\xC3\x84nderungsdatum")}));
  EXPECT_EQ(type_of("sub"), "Verzeichnis");
  EXPECT_EQ(type_of("README"), "Datei");
  QCoreApplication::removeTranslator(&german);
}

// Hidden entries, a name filter and files left out change the rows of what
// was read, without reading it again.
TEST(FolderModelTest, FiltersApplyWithoutReadingAgain) {
  TempDir dir;
  for (const char* name : {"a.cbz", "b.CBR", "c.txt", ".hidden.cbz"}) WriteBytes(dir.File(name), "");
  MakeFolder(dir.File("sub"));
  MakeFolder(dir.File(".config"));
  testing::HeldFolderReads hook;
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"sub/", "a.cbz", "b.CBR", "c.txt"}));

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> rows;
  };
  const Step steps[] = {
      {"hidden on", [&] { model.SetShowHidden(true); },
       {".config/", "sub/", ".hidden.cbz", "a.cbz", "b.CBR", "c.txt"}},
      {"filter", [&] { model.SetNameFilter("*.cbz; *.cbr"); }, {".config/", "sub/", ".hidden.cbz", "a.cbz", "b.CBR"}},
      {"hidden off", [&] { model.SetShowHidden(false); }, {"sub/", "a.cbz", "b.CBR"}},
      {"every file", [&] { model.SetNameFilter("*.*"); }, {"sub/", "a.cbz", "b.CBR", "c.txt"}},
      {"folders only", [&] { model.SetShowFiles(false); }, {"sub/"}},
      {"files again, no filter", [&] {
         model.SetShowFiles(true);
         model.SetNameFilter("");
       },
       {"sub/", "a.cbz", "b.CBR", "c.txt"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(WaitFor([&] { return Rows(model, root) == step.rows; })) << ::testing::PrintToString(Rows(model, root));
    EXPECT_FALSE(model.IsLoading(dir.path())) << "read again";
  }
  EXPECT_EQ(hook.Reads(dir.path()), 1);
}

// A folder read before shows its rows at once on re-entry, then is read
// again: what changed while it was not shown arrives.
TEST(FolderModelTest, ReentryShowsAtOnceThenRefreshes) {
  TempDir dir;
  MakeFolder(dir.File("one"));
  MakeFolder(dir.File("two"));
  for (int i = 0; i < 50; ++i) WriteBytes(dir.File("one/" + std::to_string(i)), "");
  testing::HeldFolderReads hook;
  FolderModel model;
  LoadedCount loaded(model);
  ShowAndWait(model, loaded, dir.File("one"));
  ShowAndWait(model, loaded, dir.File("two"));
  WriteBytes(dir.File("one/new"), "");

  const QModelIndex again = model.SetRootPath(dir.File("one"));
  EXPECT_EQ(model.rowCount(again), 50) << "the rows read before, at once";
  ASSERT_TRUE(WaitFor([&] { return RowNamed(model, again, "new").isValid(); }));
  EXPECT_EQ(model.rowCount(again), 51);
  EXPECT_EQ(hook.Reads(dir.File("one")), 2);
}

// The folder shown is followed: a file made or removed comes or goes within
// a second, as an insert or a removal, so an index kept on another row stays
// on it and nothing is reset.
TEST(FolderModelTest, FollowsTheFolderShown) {
  TempDir dir;
  for (const char* name : {"b", "d", "f"}) WriteBytes(dir.File(name), "");
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
  const QPersistentModelIndex kept = RowNamed(model, root, "d");

  WriteBytes(dir.File("c\xE9"), "");
  ASSERT_TRUE(WaitFor([&] { return RowNamed(model, root, "c\xE9").isValid(); }, 1000));
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"b", "c\xE9", "d", "f"}));
  EXPECT_EQ(NameOf(kept), "d");

  ASSERT_EQ(::unlink(dir.File("b").c_str()), 0);
  ASSERT_TRUE(WaitFor([&] { return !RowNamed(model, root, "b").isValid(); }, 1000));
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"c\xE9", "d", "f"}));
  EXPECT_EQ(NameOf(kept), "d");
  EXPECT_EQ(resets, 0);
}

// In a tree, a folder is read when fetched and followed from then on; the
// pickers show folders only.
TEST(FolderModelTest, FetchesAndFollowsTreeFolders) {
  TempDir dir;
  MakeFolder(dir.File("a"));
  MakeFolder(dir.File("a/inner"));
  WriteBytes(dir.File("a/file"), "");
  MakeFolder(dir.File("empty"));
  FolderModel model;
  model.SetShowFiles(false);
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  const QModelIndex a = RowNamed(model, root, "a");
  const QModelIndex empty = RowNamed(model, root, "empty");
  EXPECT_TRUE(model.hasChildren(a)) << "may hold folders until read";
  ASSERT_TRUE(model.canFetchMore(a));
  model.fetchMore(a);
  model.fetchMore(empty);
  ASSERT_TRUE(WaitFor([&] { return loaded(dir.File("a")) > 0 && loaded(dir.File("empty")) > 0; }));
  EXPECT_EQ(Rows(model, a), (std::vector<std::string>{"inner/"}));
  EXPECT_EQ(model.parent(model.index(0, 0, a)), a);
  EXPECT_FALSE(model.hasChildren(empty));
  EXPECT_FALSE(model.canFetchMore(a)) << "read and followed";

  MakeFolder(dir.File("a/later"));
  ASSERT_TRUE(WaitFor([&] { return RowNamed(model, a, "later").isValid(); }, 1000));
  EXPECT_EQ(Rows(model, a), (std::vector<std::string>{"inner/", "later/"}));

  model.StopFollowing(a);
  EXPECT_TRUE(model.canFetchMore(a)) << "fetched again, it is read again";
}

// Makes the folder `path` anew, holding `file`: made aside, then moved in
// whole, so the model never reads it half made.
void MakeAnew(const std::string& path, const std::string& file) {
  const std::string aside = path + ".new";
  MakeFolder(aside);
  WriteBytes(aside + "/" + file, "");
  fs::rename(aside, path);
}

// The folder shown, moved away or removed and made anew at its path, is
// followed on: the new folder shows, and so do its changes. Made anew at
// once, before the model reads the path again, or only after the model
// found nothing there.
TEST(FolderModelTest, FollowsAFolderMadeAnewAtItsPath) {
  struct Case {
    const char* what;
    bool moved;
    bool seen_gone;
  };
  const Case cases[] = {
      {"moved away, made anew at once", true, false},
      {"moved away, made anew once seen gone", true, true},
      {"removed, made anew at once", false, false},
      {"removed, made anew once seen gone", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string shown = dir.File("shown");
    MakeFolder(shown);
    WriteBytes(shown + "/old", "");
    FolderModel model;
    LoadedCount loaded(model);
    ShowAndWait(model, loaded, shown);
    const auto rows = [&] { return Rows(model, model.Index(shown)); };
    ASSERT_EQ(rows(), (std::vector<std::string>{"old"}));

    if (c.moved) {
      fs::rename(shown, dir.File("away"));
    } else {
      fs::remove_all(shown);
    }
    if (c.seen_gone) {
      ASSERT_TRUE(WaitFor([&] { return !model.ReadError(shown).isEmpty(); }));
    }
    MakeAnew(shown, "first");
    ASSERT_TRUE(WaitFor([&] { return rows() == std::vector<std::string>{"first"}; }, 8000))
        << ::testing::PrintToString(rows());
    WriteBytes(shown + "/second", "");
    ASSERT_TRUE(WaitFor([&] { return rows() == std::vector<std::string>{"first", "second"}; }, 8000))
        << ::testing::PrintToString(rows());
  }
}

// The kernel's queue of events overflows: more changes are made in the
// folder shown than the queue holds (its limit as the system has it), while
// the model's thread takes none. What changed meanwhile shows, though its
// events were lost, and so do later changes, also when the folder was made
// anew at its path meanwhile.
TEST(FolderModelTest, FollowsOnAfterTheEventQueueOverflows) {
  long limit = 0;
  if (FILE* file = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (std::fscanf(file, "%ld", &limit) != 1) limit = 0;
    std::fclose(file);
  }
  if (limit <= 0 || limit > 1'000'000) {
    GTEST_SKIP() << "no event queue limit to reach soon: " << limit;
  }
  struct Case {
    const char* what;
    bool made_anew;
  };
  const Case cases[] = {{"the same folder", false}, {"a folder made anew", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string shown = dir.File("shown");
    MakeFolder(shown);
    WriteBytes(shown + "/a", "");
    WriteBytes(shown + "/b", "");
    FolderModel model;
    LoadedCount loaded(model);
    ShowAndWait(model, loaded, shown);
    const auto rows = [&] { return Rows(model, model.Index(shown)); };

    // Two files changed by turns, as the kernel merges only an event like
    // the one before it.
    for (long i = 0; i <= limit + 16; ++i) SetModified(shown + (i % 2 == 0 ? "/a" : "/b"), static_cast<int>(i % 100));
    if (c.made_anew) {
      fs::remove_all(shown);
      MakeAnew(shown, "a");
      WriteBytes(shown + "/b", "");
    }
    WriteBytes(shown + "/during", "");
    ASSERT_TRUE(WaitFor([&] { return rows() == std::vector<std::string>{"a", "b", "during"}; }))
        << ::testing::PrintToString(rows());
    WriteBytes(shown + "/after", "");
    ASSERT_TRUE(WaitFor([&] { return rows() == std::vector<std::string>{"a", "after", "b", "during"}; }))
        << ::testing::PrintToString(rows());
  }
}

// Where the folder shown can get no watch (the user's number of watches is
// used up) or nothing can be followed at all, it is read again from time to
// time: a change still shows.
TEST(FolderModelTest, AFolderWithoutAWatchIsReadAgainFromTimeToTime) {
  struct Case {
    const char* what;
    bool none_at_all;
  };
  const Case cases[] = {{"no watch left", false}, {"no means to follow", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir.File("a"), "");
    const ScopedFsFault no_watch([&](FsOp op, const std::string& path) {
      if (op != FsOp::Watch) return 0;
      if (c.none_at_all) return path.empty() ? EMFILE : 0;
      return path == dir.path() ? ENOSPC : 0;
    });
    FolderModel model;
    LoadedCount loaded(model);
    const QModelIndex root = ShowAndWait(model, loaded, dir.path());
    WriteBytes(dir.File("b"), "");
    ASSERT_TRUE(WaitFor([&] { return Rows(model, root) == std::vector<std::string>{"a", "b"}; }, 8000))
        << ::testing::PrintToString(Rows(model, root));
  }
}

// A folder without a watch is looked at, not read, while it stays as it
// was: each look is one stat of the folder off the interface thread, and
// its entries are read again only once it changed.
TEST(FolderModelTest, AFolderWithoutAWatchIsReadAgainOnlyWhenItChanged) {
  TempDir dir;
  WriteBytes(dir.File("a"), "");
  // Older than any file system's tick: a change now shows in its times.
  SetModified(dir.path(), 0);
  std::mutex mutex;
  std::map<FsOp, int> asked;
  const ScopedFsFault no_watch([&](FsOp op, const std::string& path) {
    if (path != dir.path()) return 0;
    if (op == FsOp::Watch) return ENOSPC;
    const std::lock_guard<std::mutex> lock(mutex);
    ++asked[op];
    return 0;
  });
  const auto count = [&](FsOp op) {
    const std::lock_guard<std::mutex> lock(mutex);
    return asked[op];
  };
  FolderModel model;
  model.SetPollInterval(std::chrono::milliseconds(1));
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  ASSERT_EQ(count(FsOp::Open), 1);

  ASSERT_TRUE(WaitFor([&] { return count(FsOp::Stat) >= 20 || count(FsOp::Open) >= 5; }));
  EXPECT_EQ(count(FsOp::Open), 1) << "read again though unchanged";

  WriteBytes(dir.File("b"), "");
  EXPECT_TRUE(WaitFor([&] { return Rows(model, root) == std::vector<std::string>{"a", "b"}; }))
      << ::testing::PrintToString(Rows(model, root));
  EXPECT_GE(count(FsOp::Open), 2);
}

// The folders on the way to the folder shown are shown even when hidden,
// and only while they are on the way.
TEST(FolderModelTest, HiddenFolderOnTheWayShowsWhileOnIt) {
  TempDir dir;
  MakeFolder(dir.File(".config"));
  MakeFolder(dir.File("visible"));
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex top = ShowAndWait(model, loaded, dir.path());
  EXPECT_EQ(Rows(model, top), (std::vector<std::string>{"visible/"}));
  ShowAndWait(model, loaded, dir.File(".config"));
  EXPECT_EQ(Rows(model, model.Index(dir.path())), (std::vector<std::string>{".config/", "visible/"}));
  ShowAndWait(model, loaded, dir.File("visible"));
  EXPECT_EQ(Rows(model, model.Index(dir.path())), (std::vector<std::string>{"visible/"}));
}

// A path asked for is taken by its text: "." and ".." (also after a name
// that is not there), doubled and trailing "/" and the root as written any
// way; a relative path names no folder.
TEST(FolderModelTest, PathsAreTakenByTheirText) {
  TempDir dir;
  MakeFolder(dir.File("a"));
  MakeFolder(dir.File("a/b\xE9"));
  struct Case {
    std::string asked;
    std::string shown;  // empty: no folder
  };
  const Case cases[] = {
      {dir.File("a/b\xE9"), dir.File("a/b\xE9")},
      {dir.File("a/./b\xE9/"), dir.File("a/b\xE9")},
      {dir.path() + "//a///b\xE9//", dir.File("a/b\xE9")},
      {dir.File("a/b\xE9/.."), dir.File("a")},
      {dir.File("missing/../a"), dir.File("a")},
      {"/", "/"},
      {"//", "/"},
      {"/..", "/"},
      {"/./../.", "/"},
      {"a/b", ""},
      {".", ""},
      {"", ""},
  };
  FolderModel model;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const QModelIndex root = model.SetRootPath(c.asked);
    if (c.shown.empty()) {
      EXPECT_FALSE(root.isValid());
      EXPECT_FALSE(model.Index(c.asked).isValid());
      continue;
    }
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(model.Path(root), c.shown);
    EXPECT_EQ(model.Index(c.asked), root);
    EXPECT_EQ(model.Index(c.shown), root);
  }
}

// A folder that cannot be read has no rows (those read before go) and says
// why, as the system words it.
TEST(FolderModelTest, SaysWhyAFolderCannotBeRead) {
  TempDir dir;
  WriteBytes(dir.File("file"), "");
  MakeFolder(dir.File("locked"));
  WriteBytes(dir.File("locked/inside"), "");
  testing::HeldFolderReads hook;
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {dir.File("missing"), ENOENT},
      {dir.File("file"), ENOTDIR},
      {dir.File("locked"), EACCES},
  };
  FolderModel model;
  LoadedCount loaded(model);
  EXPECT_EQ(model.rowCount(ShowAndWait(model, loaded, dir.File("locked"))), 1);
  EXPECT_EQ(model.ReadError(dir.File("locked")), QString());
  hook.Fail(dir.File("locked"), EACCES);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QModelIndex root = ShowAndWait(model, loaded, c.path);
    EXPECT_EQ(model.rowCount(root), 0);
    EXPECT_EQ(model.ReadError(c.path), QString::fromLocal8Bit(std::strerror(c.error)));
  }
}

// The reader meets a folder its user may not read as that user: run as a
// user that is not root (CI runs as root, whom modes do not stop).
TEST(FolderModelTest, ReaderGetsPermissionDeniedAsAnOrdinaryUser) {
  TempDir dir;
  testing::LetEveryUserThrough(dir.path());
  const std::string locked = dir.File("locked");
  MakeFolder(locked);
  WriteBytes(locked + "/inside", "");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  if (!testing::RunningAsRoot()) testing::HandToUnprivilegedUser(locked);
  const int outcome = testing::RunAsUnprivilegedUser(
      [&] {
        FolderReadRequest request;
        request.path = locked;
        const FolderRead read = ReadFolder(request);
        return read.error == EACCES && read.entries.empty() ? 0 : 1;
      },
      30);
  EXPECT_EQ(outcome, 0);
}

// A read that never returns holds only itself: the model answers at once,
// another folder arrives, asking for the stuck one again reads nothing
// more, and the model goes without waiting for the read.
TEST(FolderModelTest, AFolderThatHangsLeavesTheModelUsable) {
  TempDir dir;
  MakeFolder(dir.File("stuck"));
  MakeFolder(dir.File("other"));
  WriteBytes(dir.File("other/page.jpg"), "");
  testing::HeldFolderReads hook;
  hook.Hold(dir.File("stuck"));
  auto model = std::make_unique<FolderModel>();
  LoadedCount loaded(*model);

  QElapsedTimer clock;
  clock.start();
  model->SetRootPath(dir.File("stuck"));
  EXPECT_LT(clock.elapsed(), 1000);
  ASSERT_TRUE(WaitFor([&] { return hook.Holding() == 1; }));
  const QModelIndex other = ShowAndWait(*model, loaded, dir.File("other"));
  EXPECT_EQ(Rows(*model, other), (std::vector<std::string>{"page.jpg"}));
  model->SetRootPath(dir.File("stuck"));
  model->SetRootPath(dir.File("other"));
  EXPECT_EQ(hook.Reads(dir.File("stuck")), 1);

  // Were the destruction to wait for the read, it would end only when this
  // releases the read.
  std::promise<void> gone;
  std::thread late_release([&hook, going = gone.get_future()] {
    if (going.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) hook.Release();
  });
  clock.restart();
  model.reset();
  EXPECT_LT(clock.elapsed(), 4000);
  gone.set_value();
  late_release.join();
  hook.Release();
  EXPECT_TRUE(WaitFor([&] { return hook.Holding() == 0; }));
  EXPECT_EQ(loaded(dir.File("stuck")), 0);
}

// A folder whose read hangs is read once at a time, however often it is
// asked for: entered again, changed while it is followed, asked for by a
// second model (another dialog). One read waits; once it ends, the folder
// is read once more, for all that was asked meanwhile, and both models show
// what it holds.
TEST(FolderModelTest, AHangingFolderIsReadOnceAtATime) {
  TempDir dir;
  const std::string stuck = dir.File("stuck");
  MakeFolder(stuck);
  MakeFolder(dir.File("other"));
  testing::HeldFolderReads hook;
  hook.Hold(stuck);
  FolderModel first;
  LoadedCount first_loaded(first);
  first.SetRootPath(stuck);
  ASSERT_TRUE(WaitFor([&] { return hook.Holding() == 1; }));
  // The folder above is followed too, and changed after the stuck one: once
  // its change shows, the stuck folder's change was taken as well.
  const QModelIndex above = first.Index(dir.path());
  first.fetchMore(above);
  ASSERT_TRUE(WaitFor([&] { return first_loaded(dir.path()) > 0; }));
  WriteBytes(stuck + "/later", "");
  WriteBytes(dir.File("signal"), "");
  ASSERT_TRUE(WaitFor([&] { return RowNamed(first, first.Index(dir.path()), "signal").isValid(); }));
  first.SetRootPath(dir.File("other"));
  first.SetRootPath(stuck);
  FolderModel second;
  LoadedCount second_loaded(second);
  second.SetRootPath(stuck);
  second.SetRootPath(dir.File("other"));
  second.SetRootPath(stuck);
  EXPECT_EQ(hook.Holding(), 1);
  EXPECT_EQ(hook.Reads(stuck), 1);

  hook.Release();
  for (FolderModel* model : {&first, &second}) {
    EXPECT_TRUE(WaitFor([&] { return RowNamed(*model, model->Index(stuck), "later").isValid(); }));
    EXPECT_TRUE(WaitFor([&] { return !model->IsLoading(stuck); }));
  }
  EXPECT_EQ(hook.Reads(stuck), 2);
}

TEST(FolderModelTest, NewFolderMakesItWithItsBytes) {
  TempDir dir;
  WriteBytes(dir.File("a.cbz"), "");
  MakeFolder(dir.File("zeta"));
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  QString reason = "unset";
  const QModelIndex made = model.NewFolder(root, "caf\xE9", &reason);
  ASSERT_TRUE(made.isValid());
  EXPECT_EQ(reason, QString());
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("caf\xE9").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(Bytes(made.data(FolderModel::kPathBytesRole)), dir.File("caf\xE9"));
  EXPECT_EQ(made.data().toString(), "caf" + kMark);
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"caf\xE9/", "zeta/", "a.cbz"}));
  // The change it makes is read as the folder is followed, and finds the
  // row already there.
  WriteBytes(dir.File("b.cbz"), "");
  ASSERT_TRUE(WaitFor([&] { return RowNamed(model, root, "b.cbz").isValid(); }, 1000));
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"caf\xE9/", "zeta/", "a.cbz", "b.cbz"}));
}

// A folder made while a read of its folder is on its way, a read that
// listed the folder before the making: its row, and an index kept to it,
// stay through that read's listing, and the read asked for after the
// making finds it.
TEST(FolderModelTest, AFolderMadeWhileItsFolderIsReadKeepsItsRow) {
  TempDir dir;
  MakeFolder(dir.File("zeta"));
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false;
  bool held = true;
  int reads = 0;
  // The next read waits; the one after it begins once the folder is made.
  const ScopedFsFault hook([&](FsOp op, const std::string& path) {
    if (op != FsOp::Open || path != dir.path()) return 0;
    std::unique_lock<std::mutex> lock(mutex);
    ++reads;
    if (reads == 2) {
      holding = true;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return !held; });
    } else if (reads == 3) {
      ::mkdir(dir.File("made").c_str(), 0777);
    }
    return 0;
  });
  FolderModel model;
  LoadedCount loaded(model);
  ShowAndWait(model, loaded, dir.path());
  const QModelIndex root = model.SetRootPath(dir.path());  // read again
  ASSERT_TRUE(WaitFor([&] {
    const std::lock_guard<std::mutex> lock(mutex);
    return holding;
  }));
  const QPersistentModelIndex made = model.AddMadeFolder(root, "made", FolderModel::MadeFolder{});
  ASSERT_TRUE(made.isValid());
  {
    const std::lock_guard<std::mutex> lock(mutex);
    held = false;
    changed.notify_all();
  }
  EXPECT_TRUE(WaitFor([&] {
    const std::lock_guard<std::mutex> lock(mutex);
    return reads >= 3 && !model.IsLoading(dir.path());
  }));
  EXPECT_TRUE(made.isValid()) << "its row went with the earlier listing";
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"made/", "zeta/"}));
}

TEST(FolderModelTest, NewFolderGivesTheSystemsReason) {
  TempDir dir;
  MakeFolder(dir.File("taken"));
  WriteBytes(dir.File("file"), "");
  FolderModel model;
  LoadedCount loaded(model);
  const QModelIndex root = ShowAndWait(model, loaded, dir.path());
  const ScopedFsFault refused([&](FsOp op, const std::string& path) {
    return op == FsOp::MakeDir && path == dir.File("refused") ? EACCES : 0;
  });
  struct Case {
    QModelIndex parent;
    std::string name;
    int error;
  };
  const Case cases[] = {
      {root, "taken", EEXIST},
      {root, "refused", EACCES},
      {root, "a/b", EINVAL},
      {root, "..", EINVAL},
      {RowNamed(model, root, "file"), "inner", ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString reason;
    EXPECT_FALSE(model.NewFolder(c.parent, c.name, &reason).isValid());
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(c.error)));
  }
  EXPECT_EQ(Rows(model, root), (std::vector<std::string>{"taken/", "file"}));
}

}  // namespace
}  // namespace folivant::platform
