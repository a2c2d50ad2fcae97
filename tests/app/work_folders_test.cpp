#include "app/work_folders.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/folder_contents.h"
#include "platform/fs_fault.h"
#include "tests/support/child_test.h"
#include "tests/support/deep_tree.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

using platform::FsOp;
using platform::ScopedFsFault;
using testing::ChildTestRun;
using testing::DeepTreeFolder;
using testing::Exists;
using testing::LowerDescriptorLimit;
using testing::MakeDeepTree;
using testing::ReadBytes;
using testing::RemoveDeepTree;
using testing::RunTestInChild;
using testing::TempDir;
using testing::WriteBytes;

using EnvGuard = folivant::testing::ScopedEnv;

void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path; }

std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::string Pid() { return std::to_string(::getpid()); }

// The id of a process that has already ended.
std::string DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return std::to_string(child);
}

// A folder with content of every kind, and a link to a folder outside it
// whose content must survive whatever happens to the tree.
//   root/a.jpg  root/.hidden  root/ro.jpg (read-only)  root/outside_link -> outside/
//   root/sub/b.jpg  root/sub/deep/c.jpg  root/.hiddendir/d.jpg
struct Tree {
  explicit Tree(const TempDir& dir) : root(dir.File("tree")), outside(dir.File("outside")) {
    MakeDir(outside);
    WriteBytes(outside + "/keep.jpg", "keep");
    MakeDir(root);
    WriteBytes(root + "/a.jpg", "a");
    WriteBytes(root + "/.hidden", "h");
    WriteBytes(root + "/ro.jpg", "r");
    ::chmod((root + "/ro.jpg").c_str(), 0444);
    ::symlink(outside.c_str(), (root + "/outside_link").c_str());
    MakeDir(root + "/sub");
    WriteBytes(root + "/sub/b.jpg", "b");
    MakeDir(root + "/sub/deep");
    WriteBytes(root + "/sub/deep/c.jpg", "c");
    MakeDir(root + "/.hiddendir");
    WriteBytes(root + "/.hiddendir/d.jpg", "d");
  }
  std::string root, outside;
};

// ---- Temporary root and work folders ----

class WorkFolders : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir runtime_dir;
  EnvGuard runtime{"XDG_RUNTIME_DIR", runtime_dir.path().c_str()};
  EnvGuard cache{"XDG_CACHE_HOME", dir.path().c_str()};
  std::string root = dir.path() + "/folivant/";
};

TEST_F(WorkFolders, TempFolderIsThePrivateCacheRootWithASlash) {
  EXPECT_EQ(GetTempFolder(), root);
  ScopedFsFault no_folders([](FsOp op, const std::string&) { return op == FsOp::MakeDir ? EACCES : 0; });
  EnvGuard tmpdir("TMPDIR", dir.path().c_str());
  ::rmdir((dir.path() + "/folivant").c_str());
  EXPECT_EQ(GetTempFolder(), "");
  // No fallback outside the private root, whatever the caller allows.
  EXPECT_EQ(GetTempWorkFolder("FL7Z", false), "");
  EXPECT_EQ(GetTempWorkFolder("FL7Z", true), "");
}

TEST_F(WorkFolders, NamedByPrefixAndProcessId) {
  for (const std::string prefix : {"FL", "FL7Z", "FLPDF", "FLPDFb", "FLCACHE_1_"}) {
    const std::string folder = GetTempWorkFolder(prefix, prefix.starts_with("FLCACHE"));
    EXPECT_EQ(folder, root + prefix + Pid() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  }
  // The small RAM-backed runtime folder gets none of them.
  for (const auto& e : std::filesystem::recursive_directory_iterator(runtime_dir.path())) {
    EXPECT_FALSE(e.path().filename().string().starts_with("FL")) << e.path();
  }
}

TEST_F(WorkFolders, ALeftoverOfAnEarlierRunIsEmptiedOnFirstUseOnly) {
  Tree tree(dir);
  ASSERT_TRUE(!GetTempFolder().empty());
  const std::string stale = root + "FLPDF" + Pid();
  MakeDir(stale);
  WriteBytes(stale + "/page-001.jpg", "old");
  WriteBytes(stale + "/.hidden", "old");
  WriteBytes(stale + "/ro.jpg", "old");
  ::chmod((stale + "/ro.jpg").c_str(), 0444);
  MakeDir(stale + "/sub");
  WriteBytes(stale + "/sub/x.jpg", "old");
  ::symlink(tree.outside.c_str(), (stale + "/outside_link").c_str());

  EXPECT_EQ(GetTempWorkFolder("FLPDF", false), stale + "/");
  EXPECT_TRUE(NamesIn(stale).empty());
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");

  // Later calls in the same run keep what this run put there.
  WriteBytes(stale + "/page-002.jpg", "new");
  EXPECT_EQ(GetTempWorkFolder("FLPDF", false), stale + "/");
  EXPECT_EQ(NamesIn(stale), std::set<std::string>{"page-002.jpg"});
}

TEST_F(WorkFolders, RefusedWhenTheFolderCannotBeHad) {
  ASSERT_TRUE(!GetTempFolder().empty());
  EXPECT_EQ(GetTempWorkFolder("../FL", false), "");
  EXPECT_EQ(GetTempWorkFolder("a/b", false), "");
  EXPECT_FALSE(Exists(dir.path() + "/FL" + Pid()));

  // The name is taken by something that is not a folder.
  WriteBytes(root + "FLX" + Pid(), "file");
  EXPECT_EQ(GetTempWorkFolder("FLX", false), "");
  ::symlink(dir.path().c_str(), (root + "FLY" + Pid()).c_str());
  EXPECT_EQ(GetTempWorkFolder("FLY", false), "");

  // A leftover that cannot be emptied is not handed out with its contents,
  // and the next call tries again.
  const std::string stale = root + "FLZ" + Pid();
  MakeDir(stale);
  WriteBytes(stale + "/old.jpg", "old");
  {
    ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Remove ? EBUSY : 0; });
    EXPECT_EQ(GetTempWorkFolder("FLZ", false), "");
  }
  EXPECT_EQ(GetTempWorkFolder("FLZ", false), stale + "/");
  EXPECT_TRUE(NamesIn(stale).empty());
}

// ---- User data folder ----

TEST(GetUserDataFolder, ConfigHomeThenHome) {
  TempDir dir;
  {
    EnvGuard config("XDG_CONFIG_HOME", (dir.path() + "/a/b/").c_str());
    EXPECT_EQ(GetUserDataFolder(), dir.path() + "/a/b/folivant");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/a/b/folivant"));
  }
  {
    EnvGuard config("XDG_CONFIG_HOME", "relative/config");
    EnvGuard home("HOME", dir.path().c_str());
    EXPECT_EQ(GetUserDataFolder(), dir.path() + "/.config/folivant");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/.config/folivant"));
  }
  {
    EnvGuard config("XDG_CONFIG_HOME", nullptr);
    EnvGuard home("HOME", nullptr);
    EXPECT_EQ(GetUserDataFolder(), "");
  }
  {
    EnvGuard config("XDG_CONFIG_HOME", (dir.path() + "/c").c_str());
    ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::MakeDir ? EACCES : 0; });
    EXPECT_EQ(GetUserDataFolder(), "");
  }
  {
    EnvGuard config("XDG_CONFIG_HOME", (dir.path() + "/d").c_str());
    WriteBytes(dir.path() + "/d", "a file in the way");
    EXPECT_EQ(GetUserDataFolder(), "");
  }
}

// ---- Tree walkers ----

TEST(ListFilesRecursive, VisibleFilesDepthFirstNeverThroughLinks) {
  TempDir dir;
  Tree tree(dir);
  std::vector<std::string> flat;
  ListFilesRecursive(tree.root, flat, false);
  std::sort(flat.begin(), flat.end());
  EXPECT_EQ(flat, (std::vector<std::string>{tree.root + "/a.jpg", tree.root + "/outside_link", tree.root + "/ro.jpg"}));

  std::vector<std::string> all;
  ListFilesRecursive(tree.root + "/", all, true);
  ASSERT_EQ(all.size(), 5u);
  // A folder's own files first, then each subfolder's, depth first.
  std::vector<std::string> top(all.begin(), all.begin() + 3);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, flat);
  EXPECT_EQ(all[3], tree.root + "/sub/b.jpg");
  EXPECT_EQ(all[4], tree.root + "/sub/deep/c.jpg");
}

TEST(ListFilesRecursive, FillsALoneEmptyElementThenAppends) {
  TempDir dir;
  WriteBytes(dir.File("p.jpg"), "x");
  std::vector<std::string> fresh{""};
  ListFilesRecursive(dir.path(), fresh, true);
  EXPECT_EQ(fresh, std::vector<std::string>{dir.File("p.jpg")});

  std::vector<std::string> held{"first"};
  ListFilesRecursive(dir.path(), held, true);
  EXPECT_EQ(held, (std::vector<std::string>{"first", dir.File("p.jpg")}));

  std::vector<std::string> untouched{""};
  ListFilesRecursive(dir.File("missing"), untouched, true);
  ListFilesRecursive("", untouched, true);
  EXPECT_EQ(untouched, std::vector<std::string>{""});
}

TEST(DeleteFolderTree, DeletesWhatItMayAndNeverFollowsALink) {
  TempDir dir;
  Tree tree(dir);
  DeleteFolderTree(tree.root, true);
  // The hidden entries and the read-only file stay, so the folder stays; the
  // link itself is gone and the folder it pointed to is untouched.
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{".hidden", ".hiddendir", "ro.jpg"}));
  EXPECT_EQ(NamesIn(tree.root + "/.hiddendir"), std::set<std::string>{"d.jpg"});
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");

  ::unlink((tree.root + "/.hidden").c_str());
  ::unlink((tree.root + "/.hiddendir/d.jpg").c_str());
  ::rmdir((tree.root + "/.hiddendir").c_str());
  ::chmod((tree.root + "/ro.jpg").c_str(), 0644);
  DeleteFolderTree(tree.root + "/", true);
  EXPECT_FALSE(Exists(tree.root));
}

TEST(DeleteFolderTree, WithoutRecursionSubfoldersStay) {
  TempDir dir;
  const std::string folder = dir.File("FLPDF1");
  MakeDir(folder);
  WriteBytes(folder + "/p1.png", "1");
  MakeDir(folder + "/sub");
  WriteBytes(folder + "/sub/p2.png", "2");
  DeleteFolderTree(folder, false);
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{"sub"});
  EXPECT_EQ(NamesIn(folder + "/sub"), std::set<std::string>{"p2.png"});

  DeleteFolderTree(folder, true);
  EXPECT_FALSE(Exists(folder));
  DeleteFolderTree(folder, true);  // missing: nothing happens
  DeleteFolderTree("", true);
}

TEST(DeleteFolderTree, ALinkToAFolderIsNotEntered) {
  TempDir dir;
  Tree tree(dir);
  const std::string link = dir.File("FL7Z1");
  ASSERT_EQ(::symlink(tree.outside.c_str(), link.c_str()), 0);
  DeleteFolderTree(link, true);
  DeleteFolderTree(link + "/", true);
  DeleteFilesInFolder(link + "/");
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");
}

TEST(DeleteFolderTree, InjectedFailuresAreSkipped) {
  TempDir dir;
  const std::string folder = dir.File("FL7Z1");
  MakeDir(folder);
  WriteBytes(folder + "/busy.jpg", "x");
  WriteBytes(folder + "/free.jpg", "y");
  ScopedFsFault fault([](FsOp op, const std::string& path) {
    return op == FsOp::Remove && path.ends_with("busy.jpg") ? EBUSY : 0;
  });
  DeleteFolderTree(folder, true);
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{"busy.jpg"});
}

// The walk goes back up through "..": a folder moved out of the tree while
// the walk is inside it leads elsewhere, and the walk stops there rather
// than delete in the folder it was moved to.
TEST(DeleteFolderTree, AFolderMovedOutDuringTheWalkStopsIt) {
  TempDir dir;
  const std::string top = dir.File("FLGONE_1_1");
  const std::string outside = dir.File("outside");
  MakeDir(outside);
  WriteBytes(outside + "/keep.jpg", "keep");
  MakeDir(top);
  MakeDir(top + "/a");
  MakeDir(top + "/a/b");
  WriteBytes(top + "/a/b/page.jpg", "x");
  bool moved = false;
  ScopedFsFault move([&](FsOp op, const std::string& path) {
    if (op == FsOp::Remove && path.ends_with("/a/b/page.jpg") && !moved) {
      moved = ::rename((top + "/a").c_str(), (outside + "/a").c_str()) == 0;
    }
    return 0;
  });
  DeleteFolderTree(top, true);
  ASSERT_TRUE(moved);
  EXPECT_EQ(NamesIn(outside), (std::set<std::string>{"a", "keep.jpg"}));
  EXPECT_EQ(ReadBytes(outside + "/keep.jpg"), "keep");
}

TEST(DeleteFilesInFolder, FilesGoFoldersStay) {
  TempDir dir;
  Tree tree(dir);
  DeleteFilesInFolder(tree.root + "/");
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{".hidden", ".hiddendir", "ro.jpg", "sub"}));
  EXPECT_EQ(NamesIn(tree.root + "/sub"), (std::set<std::string>{"b.jpg", "deep"}));
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");
}

// In the program's own folders the hidden and read-only files go too.
TEST(DeleteFilesInWorkFolder, EveryFileGoesFoldersStay) {
  TempDir dir;
  Tree tree(dir);
  DeleteFilesInWorkFolder(tree.root + "/");
  EXPECT_EQ(NamesIn(tree.root), (std::set<std::string>{".hiddendir", "sub"}));
  EXPECT_EQ(NamesIn(tree.root + "/sub"), (std::set<std::string>{"b.jpg", "deep"}));
  EXPECT_EQ(NamesIn(tree.root + "/.hiddendir"), std::set<std::string>{"d.jpg"});
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");
}

TEST(CreateFolderPath, MakesEveryMissingLevel) {
  TempDir dir;
  MakeDir(dir.File("a"));
  CreateFolderPath(dir.File("a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/c")));
  CreateFolderPath(dir.File("x/y/z/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("x/y/z")));
  CreateFolderPath(dir.File("a/b/c"));  // exists: nothing to do
  CreateFolderPath("");
  {
    ScopedFsFault fault([](FsOp op, const std::string& path) {
      return op == FsOp::MakeDir && path.ends_with("/q") ? EACCES : 0;
    });
    CreateFolderPath(dir.File("p/q/r"));
  }
  EXPECT_TRUE(Exists(dir.File("p")));
  EXPECT_FALSE(Exists(dir.File("p/q")));
}

// ---- Discarding a folder ----

// The names in `dir` that a discarded folder gets.
std::vector<std::string> DiscardedIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : NamesIn(dir)) {
    if (name.starts_with("FLGONE_") && name.ends_with("_" + Pid())) names.push_back(name);
  }
  return names;
}

// The folder's name is free when the call returns; its tree is deleted by
// the background work afterwards, links inside it deleted as links.
TEST(DiscardFolderTree, TakesTheFolderAwayAtOnceAndDeletesItInTheBackground) {
  TempDir dir;
  Tree tree(dir);
  std::vector<std::function<void()>> held;
  ScopedBackgroundRemoval hold([&](std::function<void()> work) { held.push_back(std::move(work)); });

  DiscardFolderTree(tree.root + "/");
  EXPECT_FALSE(Exists(tree.root));
  const std::vector<std::string> discarded = DiscardedIn(dir.path());
  ASSERT_EQ(discarded.size(), 1u);
  const std::string moved = dir.File(discarded.front());
  // Nothing is deleted before the background work runs.
  EXPECT_EQ(ReadBytes(moved + "/sub/deep/c.jpg"), "c");
  // A new folder of the same name can be had at once.
  MakeDir(tree.root);

  ASSERT_EQ(held.size(), 1u);
  held.front()();
  // The program's own folder goes whole, hidden entries and the read-only
  // file with it.
  EXPECT_FALSE(Exists(moved));
  EXPECT_EQ(NamesIn(tree.outside), std::set<std::string>{"keep.jpg"});
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");
  EXPECT_TRUE(std::filesystem::is_empty(tree.root));
}

TEST(DiscardFolderTree, WithoutAnInstalledRunnerTheTreeGoesOnAThreadOfItsOwn) {
  TempDir dir;
  const std::string folder = dir.File("FLPDF1");
  MakeDir(folder);
  for (int i = 0; i < 200; ++i) WriteBytes(folder + "/page" + std::to_string(i) + ".png", "x");
  const std::string outside = dir.File("outside");
  MakeDir(outside);
  WriteBytes(outside + "/keep.jpg", "keep");
  ASSERT_EQ(::symlink(outside.c_str(), (folder + "/link").c_str()), 0);

  DiscardFolderTree(folder);
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(testing::WaitUntil([&] { return NamesIn(dir.path()) == std::set<std::string>{"outside"}; }));
  EXPECT_EQ(ReadBytes(outside + "/keep.jpg"), "keep");
}

TEST(DiscardFolderTree, WhatIsNotARealFolderIsLeftAndAFailedRenameDeletesInPlace) {
  TempDir dir;
  Tree tree(dir);
  std::vector<std::function<void()>> held;
  ScopedBackgroundRemoval hold([&](std::function<void()> work) { held.push_back(std::move(work)); });

  // A link under the name: neither it nor its target is touched.
  const std::string link = dir.File("FL7Z1");
  ASSERT_EQ(::symlink(tree.outside.c_str(), link.c_str()), 0);
  DiscardFolderTree(link);
  DiscardFolderTree(dir.File("missing"));
  DiscardFolderTree("");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");
  EXPECT_TRUE(DiscardedIn(dir.path()).empty());
  EXPECT_TRUE(held.empty());

  // A folder that cannot be renamed is deleted before the call returns.
  const std::string folder = dir.File("FLPDF1");
  MakeDir(folder);
  WriteBytes(folder + "/p1.png", "1");
  {
    ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Rename ? EXDEV : 0; });
    DiscardFolderTree(folder);
  }
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(DiscardedIn(dir.path()).empty());
  EXPECT_TRUE(held.empty());
}

// A process that discards a large folder and ends at once, either through
// the end of main (and exit()) or killed.
TEST(DiscardFolderTreeChild, DISABLED_DiscardsAndEnds) {
  const char* folder = std::getenv("FOLIVANT_TEST_DISCARD_FOLDER");
  const char* end = std::getenv("FOLIVANT_TEST_DISCARD_END");
  ASSERT_NE(folder, nullptr);
  ASSERT_NE(end, nullptr);
  DiscardFolderTree(folder);
  ASSERT_FALSE(Exists(folder));
  if (std::string(end) == "killed") ::kill(::getpid(), SIGKILL);
}

// A process that ends normally has deleted what it discarded, however large
// the tree, with no sweep; what a killed one left goes with the start-up
// sweep of a later run. Links inside are deleted as links either way.
TEST(DiscardFolderTree, ANormalEndFinishesTheDeletionAKilledProcessLeavesItToTheSweep) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ends normally");
    TempDir dir;
    const std::string folder = dir.File("FLPDF1");
    MakeDir(folder);
    MakeDir(folder + "/sub");
    for (int i = 0; i < 20000; ++i) WriteBytes(folder + "/page" + std::to_string(i) + ".png", "x");
    const std::string outside = dir.File("outside");
    MakeDir(outside);
    WriteBytes(outside + "/keep.jpg", "keep");
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/sub/link").c_str()), 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FOLIVANT_TEST_DISCARD_FOLDER", QString::fromStdString(folder));
    environment.insert("FOLIVANT_TEST_DISCARD_END", killed ? "killed" : "normal");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DiscardFolderTreeChild.DISABLED_DiscardsAndEnds"});
    ASSERT_TRUE(child.waitForFinished(60000));
    if (killed) {
      EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    } else {
      EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
      EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"outside"}) << "left after the process ended";
    }
    EXPECT_FALSE(Exists(folder));

    SweepStaleWorkFolders(dir.path());
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"outside"});
    EXPECT_EQ(ReadBytes(outside + "/keep.jpg"), "keep");
  }
}

// ---- Deep trees ----

// How many "d" folders are chained below `top`; -1 when `top` is missing.
int DepthBelow(const std::string& top) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int depth = 0;
  for (int next; (next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) >= 0; ++depth) {
    ::close(fd);
    fd = next;
  }
  ::close(fd);
  return depth;
}

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
long StatusKib(const std::string& key) {
  const std::string status = ReadBytes("/proc/self/status");
  const std::size_t at = status.find("\n" + key + ":");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + key.size() + 2);
}

// Runs with at most 256 descriptors, so that a walk holding one per level
// fails on these trees. Every walker goes through a tree deeper than that;
// then the start-up sweep deletes a discarded folder 100,000 levels deep, its
// peak memory measured from the resident memory before it.
TEST(DeepTreesChild, DISABLED_WalkedWithFewDescriptors) {
  const char* where = std::getenv("FOLIVANT_TEST_DEEP_ROOT");
  ASSERT_NE(where, nullptr);
  const std::string root = where;
  ASSERT_TRUE(LowerDescriptorLimit(256));

  constexpr int kLevels = 3000;
  std::string bottom;
  for (int level = 0; level < kLevels; ++level) bottom += "/d";
  {
    SCOPED_TRACE("ListFilesRecursive");
    const std::string top = root + "/list";
    ASSERT_TRUE(MakeDeepTree(top, kLevels, "page.jpg"));
    WriteBytes(top + "/d/first.jpg", "x");
    WriteBytes(top + "/d/.hidden", "x");
    std::vector<std::string> files;
    ListFilesRecursive(top, files, true);
    EXPECT_EQ(files, (std::vector<std::string>{top + "/d/first.jpg", top + bottom + "/page.jpg"}));
    RemoveDeepTree(top);
  }
  {
    SCOPED_TRACE("DeleteFolderTree");
    const std::string top = root + "/tree";
    ASSERT_TRUE(MakeDeepTree(top, kLevels, "page.jpg"));
    DeleteFolderTree(top, true);
    EXPECT_EQ(DepthBelow(top), -1);
    // A hidden file at the bottom keeps every level above it.
    ASSERT_TRUE(MakeDeepTree(top, kLevels, ".hidden"));
    WriteBytes(top + "/d/first.jpg", "x");
    DeleteFolderTree(top, true);
    EXPECT_EQ(DepthBelow(top), kLevels);
    EXPECT_FALSE(Exists(top + "/d/first.jpg"));
    RemoveDeepTree(top);
  }
  {
    SCOPED_TRACE("RemoveFolderContents");
    const std::string top = root + "/contents";
    ASSERT_TRUE(MakeDeepTree(top, kLevels, ".hidden"));
    const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::RemoveFolderContents(fd, top + "/"));
    ::close(fd);
    EXPECT_EQ(DepthBelow(top), 0);
  }
  {
    SCOPED_TRACE("SweepStaleWorkFolders");
    const std::string cache = root + "/cache";
    MakeDir(cache);
    const std::string planted = cache + "/FLGONE_7_" + DeadPid();
    ASSERT_TRUE(MakeDeepTree(planted, 100000, "page.jpg"));
    // The peak resident memory starts again from the present.
    WriteBytes("/proc/self/clear_refs", "5");
    const long before = StatusKib("VmRSS");
    SweepStaleWorkFolders(cache);
    const long peak = StatusKib("VmHWM");
    EXPECT_EQ(DepthBelow(planted), -1);
    ASSERT_GT(before, 0);
    EXPECT_LE(peak - before, 64 * 1024) << "KiB above the resident memory before the sweep";
    std::printf("FOLIVANT_DEEP_SWEEP rss_before_kib=%ld peak_kib=%ld\n", before, peak);
  }
}

TEST(DeepTrees, WalkedWithFewDescriptorsAndRemovedToTheBottom) {
  const DeepTreeFolder dir;
  const ChildTestRun child = RunTestInChild("DeepTreesChild.DISABLED_WalkedWithFewDescriptors",
                                            {{"FOLIVANT_TEST_DEEP_ROOT", dir.Path()}}, 900000);
  ASSERT_TRUE(child.finished) << child.output;
  EXPECT_TRUE(child.passed) << child.output;
  // The child's figures, for the record.
  const std::size_t figures = child.output.find("FOLIVANT_DEEP_SWEEP");
  ASSERT_NE(figures, std::string::npos) << child.output;
  std::printf("%s\n", child.output.substr(figures, child.output.find('\n', figures) - figures).c_str());
}

// ---- Stale sweep ----

// A socket file with nobody behind it, as a killed viewer leaves one.
void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(fd);
}

TEST(SweepStaleWorkFolders, OnlyWhatEndedProcessesLeft) {
  TempDir dir;
  Tree tree(dir);
  const std::string root = dir.File("root");
  MakeDir(root);
  const std::string alive = Pid();
  // Several ended processes, so that one name can be tried with each kind.
  const std::string dead = DeadPid(), dead2 = DeadPid(), dead3 = DeadPid(), dead4 = DeadPid();

  enum class Made { kFolder, kSocket, kFile, kLink };
  struct Case {
    std::string name;
    Made made;
    bool swept;
  };
  const std::vector<Case> cases = {
      // Work folders and hand-off sockets of ended processes.
      {"FLPDF" + dead, Made::kFolder, true},
      {"FLPDFb" + dead, Made::kFolder, true},
      {"FL7Z" + dead, Made::kFolder, true},
      {"FLCACHE_1_" + dead, Made::kFolder, true},
      {"FLCACHE_12_" + dead, Made::kFolder, true},
      {"FLGONE_0_" + dead, Made::kFolder, true},
      {"FLGONE_41_" + dead, Made::kFolder, true},
      {"FL" + dead, Made::kFolder, true},
      {"FL2147483647", Made::kFolder, true},  // the largest pid_t, no such process
      {"handoff-" + dead, Made::kSocket, true},
      // Links under such names go as links; their targets stay.
      {"FL" + dead2, Made::kLink, true},
      {"FL7Z" + dead2, Made::kLink, true},
      {"handoff-" + dead2, Made::kLink, true},
      // Live processes: this one, and pid 1, which is always there.
      {"FLPDF" + alive, Made::kFolder, false},
      {"FLCACHE_3_" + alive, Made::kFolder, false},
      {"FLGONE_3_" + alive, Made::kFolder, false},
      {"FL" + alive, Made::kFolder, false},
      {"FL7Z1", Made::kFolder, false},
      {"handoff-" + alive, Made::kSocket, false},
      {"handoff-1", Made::kSocket, false},
      {"FL1", Made::kLink, false},
      // Names the program never writes.
      {"FLPDF0" + dead, Made::kFolder, false},
      {"FL0" + dead, Made::kFolder, false},
      {"FL+" + dead, Made::kFolder, false},
      {"FL-" + dead, Made::kFolder, false},
      {"FL" + dead + "x", Made::kFolder, false},
      {"FL2147483648", Made::kFolder, false},  // beyond pid_t
      {"FL7Z99999999999", Made::kFolder, false},
      {"FL", Made::kFolder, false},
      {"FLCACHE_x", Made::kFolder, false},
      {"FLGONE_1_0" + dead, Made::kFolder, false},
      {"FL7Zabc", Made::kFolder, false},
      {"OTHER" + dead, Made::kFolder, false},
      {"handoff-0" + dead, Made::kSocket, false},
      {"handoff-+" + dead, Made::kSocket, false},
      {"handoff- " + dead, Made::kSocket, false},
      {"handoff-" + dead + ".1", Made::kSocket, false},
      {"handoff-", Made::kSocket, false},
      {"handoff-99999999999", Made::kSocket, false},
      // The right name on the wrong kind of entry.
      {"FL" + dead3, Made::kFile, false},
      {"FLPDF" + dead3, Made::kFile, false},
      {"handoff-" + dead3, Made::kFile, false},
      {"handoff-" + dead4, Made::kFolder, false},
  };
  for (const Case& c : cases) {
    const std::string path = root + "/" + c.name;
    switch (c.made) {
      case Made::kFolder:
        MakeDir(path);
        WriteBytes(path + "/page.jpg", "x");
        MakeDir(path + "/sub");
        WriteBytes(path + "/sub/page.jpg", "x");
        break;
      case Made::kSocket:
        MakeSocket(path);
        break;
      case Made::kFile:
        WriteBytes(path, "x");
        break;
      case Made::kLink:
        // To a folder for work-folder names, to a file for socket names.
        ASSERT_EQ(::symlink((c.name.starts_with("FL") ? tree.outside : tree.outside + "/keep.jpg").c_str(),
                            path.c_str()),
                  0);
        break;
    }
  }
  // A stale folder that cannot be emptied is tried once and left; the sweep ends.
  const std::string stuck = "FL7Z" + DeadPid();
  MakeDir(root + "/" + stuck);
  WriteBytes(root + "/" + stuck + "/busy.jpg", "x");
  int stuck_tries = 0;
  ScopedFsFault busy([&](FsOp op, const std::string& path) {
    if (op != FsOp::Remove || path.find("/" + stuck) == std::string::npos) return 0;
    ++stuck_tries;
    return EBUSY;
  });

  SweepStaleWorkFolders(root);
  EXPECT_EQ(stuck_tries, 2) << "its one file and the folder, once each";

  std::set<std::string> expected{stuck};
  for (const Case& c : cases) {
    if (!c.swept) expected.insert(c.name);
  }
  EXPECT_EQ(NamesIn(root), expected);
  for (const Case& c : cases) {
    if (c.swept) continue;
    const std::string path = root + "/" + c.name;
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << c.name;
    switch (c.made) {
      case Made::kFolder:
        EXPECT_TRUE(Exists(path + "/sub/page.jpg")) << c.name;
        break;
      case Made::kSocket:
        EXPECT_TRUE(S_ISSOCK(st.st_mode)) << c.name;
        break;
      case Made::kFile:
        EXPECT_EQ(ReadBytes(path), "x") << c.name;
        break;
      case Made::kLink:
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
        break;
    }
  }
  EXPECT_EQ(NamesIn(tree.outside), std::set<std::string>{"keep.jpg"});
  EXPECT_EQ(ReadBytes(tree.outside + "/keep.jpg"), "keep");

  SweepStaleWorkFolders(dir.File("missing"));
  SweepStaleWorkFolders("");
}

// ---- The program's own folders, removed whole ----

// Writes a small file; false when it cannot.
bool MadeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, "x", 1) == 1;
  return ::close(fd) == 0 && written;
}

// What an unpacked comic can leave in a work folder, made below the new
// folder `top` by the user that then removes it, and with links to
// `outside` that must never be followed:
//   p001.jpg  p002.jpg (0444)  .DS_Store  __MACOSX/._p001.jpg  .hdir/x
//   ro/ (0555): p.jpg, to_outside -> outside/keep.jpg, inner/ (0555): p.jpg
//   locked/ (0000): p.jpg, inner/ (0000): p.jpg
//   unreadable/ (0300): p.jpg    unenterable/ (0600): p.jpg
//   outside_link -> outside/
// The modes are set from the bottom up, as an unpacker sets them last.
// False when it could not be made. Only plain calls: it runs in a child.
bool MakeUnpackedTree(const std::string& top, const std::string& outside) {
  bool made = ::mkdir(top.c_str(), 0700) == 0;
  for (const char* folder : {"/__MACOSX", "/.hdir", "/ro", "/ro/inner", "/locked", "/locked/inner", "/unreadable",
                             "/unenterable"}) {
    made = made && ::mkdir((top + folder).c_str(), 0700) == 0;
  }
  for (const char* file : {"/p001.jpg", "/p002.jpg", "/.DS_Store", "/__MACOSX/._p001.jpg", "/.hdir/x", "/ro/p.jpg",
                           "/ro/inner/p.jpg", "/locked/p.jpg", "/locked/inner/p.jpg", "/unreadable/p.jpg",
                           "/unenterable/p.jpg"}) {
    made = made && MadeFile(top + file);
  }
  made = made && ::symlink((outside + "/keep.jpg").c_str(), (top + "/ro/to_outside").c_str()) == 0 &&
         ::symlink(outside.c_str(), (top + "/outside_link").c_str()) == 0;
  const std::pair<const char*, mode_t> modes[] = {{"/p002.jpg", 0444},    {"/ro/inner", 0555},    {"/ro", 0555},
                                                  {"/locked/inner", 0000}, {"/locked", 0000},      {"/unreadable", 0300},
                                                  {"/unenterable", 0600}};
  for (const auto& [path, mode] : modes) made = made && ::chmod((top + path).c_str(), mode) == 0;
  return made;
}

// Every routine that deletes in the program's own work folders removes all
// an unpack left there, whatever its names and modes, as a user that is
// not root (when the test runs as root, the removal runs in a child that
// has dropped to an unprivileged user, in folders of its own), and never
// follows a link out of them.
TEST(OwnWorkFolders, EverythingAnUnpackLeftGoesAsAUserThatIsNotRoot) {
  struct Case {
    const char* name;
    // Makes the tree below `base` (the child's own folder) and removes it;
    // false when a step failed.
    std::function<bool(const std::string& base, const std::string& outside)> run;
    // What stays of `base` afterwards, a name's closing number written as "<n>".
    std::set<std::string> left;
  };
  const std::string dead = DeadPid();
  const std::vector<Case> cases = {
      {"DeleteWorkFolderTree",
       [](const std::string& base, const std::string& outside) {
         return MakeUnpackedTree(base + "/FL7Z", outside) && DeleteWorkFolderTree(base + "/FL7Z/");
       },
       {}},
      {"DeleteWorkFolderTree of a folder that is itself locked",
       [](const std::string& base, const std::string& outside) {
         return MakeUnpackedTree(base + "/FL7Zb", outside) && ::chmod((base + "/FL7Zb").c_str(), 0000) == 0 &&
                DeleteWorkFolderTree(base + "/FL7Zb");
       },
       {}},
      {"DiscardFolderTree, on a thread that the end of the process waits for",
       [](const std::string& base, const std::string& outside) {
         if (!MakeUnpackedTree(base + "/FLPDF1", outside)) return false;
         DiscardFolderTree(base + "/FLPDF1");
         WaitForBackgroundRemovals();
         return true;
       },
       {}},
      {"the start-up sweep of what a dead process discarded",
       [dead](const std::string& base, const std::string& outside) {
         // Hidden, read-only and locked entries, the folder itself stored 0555.
         const std::string gone = base + "/FLGONE_3_" + dead;
         const bool made = ::mkdir(gone.c_str(), 0700) == 0 && ::mkdir((gone + "/a").c_str(), 0700) == 0 &&
                           MadeFile(gone + "/a/.hidden") && ::mkdir((gone + "/a/.hdir").c_str(), 0700) == 0 &&
                           MadeFile(gone + "/a/.hdir/x") && MadeFile(gone + "/a/ro") &&
                           ::chmod((gone + "/a/ro").c_str(), 0444) == 0 && MakeUnpackedTree(gone + "/a/unpacked", outside) &&
                           ::chmod(gone.c_str(), 0555) == 0;
         if (!made) return false;
         SweepStaleWorkFolders(base);
         return true;
       },
       {}},
      {"GetTempWorkFolder emptying the leftover of an earlier run",
       [](const std::string& base, const std::string& outside) {
         const std::string cache = base + "/cache";
         const std::string leftover = cache + "/folivant/FL7Z" + std::to_string(::getpid());
         if (::mkdir(cache.c_str(), 0700) != 0 || ::mkdir((cache + "/folivant").c_str(), 0700) != 0 ||
             !MakeUnpackedTree(leftover, outside) || ::setenv("XDG_CACHE_HOME", cache.c_str(), 1) != 0) {
           return false;
         }
         return GetTempWorkFolder("FL7Z", true) == leftover + "/";
       },
       {"cache", "cache/folivant", "cache/folivant/FL7Z<n>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::LetEveryUserThrough(dir.path());
    const std::string base = dir.File("base");
    const std::string outside = dir.File("outside");
    MakeDir(base);
    MakeDir(outside);
    WriteBytes(outside + "/keep.jpg", "keep");
    // The links' targets are the child's too: a link followed would delete them.
    testing::HandToUnprivilegedUser(base);
    testing::HandToUnprivilegedUser(outside);

    EXPECT_EQ(testing::RunAsUnprivilegedUser([&] { return c.run(base, outside) ? 0 : 1; }), 0);

    std::set<std::string> left;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
      left.insert(std::regex_replace(it->path().string().substr(base.size() + 1), std::regex("[0-9]+$"), "<n>"));
    }
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(NamesIn(outside), std::set<std::string>{"keep.jpg"});
    EXPECT_EQ(ReadBytes(outside + "/keep.jpg"), "keep");
  }
}

}  // namespace
}  // namespace folivant
