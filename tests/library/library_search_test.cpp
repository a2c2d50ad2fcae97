#include "library/library_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "containers/container_kind.h"
#include "platform/answering/mount_queue.h"
#include "platform/fs_fault.h"
#include "tests/library/library_fixtures.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

using testing::TempDir;

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

// Runs a search to its end; the hits' paths, sorted.
std::vector<SearchHit> RunToEnd(LibrarySearch& search, const SearchRequest& request) {
  EXPECT_TRUE(search.Start(request));
  std::vector<SearchHit> hits;
  std::string folder;
  EXPECT_TRUE(testing::WaitUntil([&] { return search.Poll(hits, folder); }));
  return hits;
}

std::vector<std::string> SortedPaths(const std::vector<SearchHit>& hits) {
  std::vector<std::string> paths;
  for (const SearchHit& h : hits) paths.push_back(h.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

VolumeSource NoVolumes() { return {[] { return std::vector<MountEntry>{}; }, [](unsigned, unsigned) { return false; }}; }

SearchRequest FolderRequest(const std::string& folder) {
  SearchRequest r;
  r.mode = kSearchModeFolder;
  r.folder = folder;
  return r;
}

// A tree with real containers, impostors, a link loop, a link out of the
// tree and names holding glob characters.
class SearchTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tree_.File("Comics");
    MakeFolder(root_ + "/Marvel/.hidden");
    MakeFolder(root_ + "/Empty");
    MakeFolder(outside_.File("elsewhere"));
    testing::WriteZipLike(root_ + "/a.cbz");
    testing::WriteRarLike(root_ + "/rar named.cbz");
    testing::WritePdfLike(root_ + "/pdf named.cbz");
    testing::WriteRarLike(root_ + "/Marvel/x*y.cbr");
    testing::WriteZipLike(root_ + "/Marvel/[1] Issue.CBZ");
    testing::WriteBytes(root_ + "/Marvel/.hidden/ace.cba", std::string(7, '\0') + "**ACE**" + std::string(20, 'a'));
    testing::WriteBytes(root_ + "/Marvel/seven.cb7", "7z\xbc\xaf\x27\x1c" + std::string(30, 's'));
    testing::WriteZipLike(root_ + "/Marvel/notes.zip");
    testing::WriteBytes(root_ + "/short.cbr", "R");
    testing::WriteZipLike(outside_.File("elsewhere/outside.cbz"));
    // Links: one back up the tree (a loop), one to a folder outside it, one
    // to a file (a file like any other), and one dangling.
    ::symlink("..", (root_ + "/Marvel/loop").c_str());
    ::symlink(outside_.File("elsewhere").c_str(), (root_ + "/out").c_str());
    ::symlink((root_ + "/a.cbz").c_str(), (root_ + "/Empty/link to a.cbz").c_str());
    ::symlink("/nowhere/x.cbz", (root_ + "/Empty/dangling.cbz").c_str());
  }

  std::vector<std::string> Expected() const {
    std::vector<std::string> paths = {
        root_ + "/a.cbz",
        root_ + "/rar named.cbz",
        root_ + "/Marvel/x*y.cbr",
        root_ + "/Marvel/[1] Issue.CBZ",
        root_ + "/Marvel/.hidden/ace.cba",
        root_ + "/Marvel/seven.cb7",
        root_ + "/Empty/link to a.cbz",
    };
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  TempDir tree_;
  TempDir outside_;
  std::string root_;
};

TEST_F(SearchTreeTest, FolderSearchFindsExactlyTheContainers) {
  LibrarySearch search(NoVolumes());
  const std::vector<SearchHit> hits = RunToEnd(search, FolderRequest(root_));
  EXPECT_EQ(SortedPaths(hits), Expected());
  for (const SearchHit& h : hits) {
    EXPECT_EQ(std::optional<double>(h.key), GetFileFingerprint(h.path)) << h.path;
  }
  // A trailing "/" on the folder gives the same paths.
  EXPECT_EQ(SortedPaths(RunToEnd(search, FolderRequest(root_ + "/"))), Expected());
}

TEST_F(SearchTreeTest, HitsOfOneFolderComeByExtensionThenSubfolders) {
  testing::WriteZipLike(root_ + "/Empty/z.cbz");
  testing::WriteRarLike(root_ + "/Empty/z.cbr");
  LibrarySearch search(NoVolumes());
  const std::vector<SearchHit> hits = RunToEnd(search, FolderRequest(root_ + "/Empty"));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].path, root_ + "/Empty/z.cbr");
  std::vector<std::string> rest = {hits[1].path, hits[2].path};
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{root_ + "/Empty/link to a.cbz", root_ + "/Empty/z.cbz"}));
}

TEST_F(SearchTreeTest, FilterPatternsNarrowTheSearch) {
  LibrarySearch search(NoVolumes());
  SearchRequest request = FolderRequest(root_);
  request.patterns = BuildSearchPatterns(true, "[1]");
  EXPECT_EQ(SortedPaths(RunToEnd(search, request)), std::vector<std::string>{root_ + "/Marvel/[1] Issue.CBZ"});
  request.patterns = BuildSearchPatterns(true, "x*y.cbr");
  EXPECT_EQ(SortedPaths(RunToEnd(search, request)), std::vector<std::string>{root_ + "/Marvel/x*y.cbr"});
}

TEST_F(SearchTreeTest, UnreadableFoldersAndFilesAreSkipped) {
  // The folder Marvel cannot be opened, and a.cbz cannot be read: the walk
  // goes on past both.
  platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
    if (op == platform::FsOp::Open && path == root_ + "/Marvel") return EACCES;
    if (op == platform::FsOp::Read && path == root_ + "/a.cbz") return EIO;
    return 0;
  });
  LibrarySearch search(NoVolumes());
  // The link to a.cbz is read through its own path.
  EXPECT_EQ(SortedPaths(RunToEnd(search, FolderRequest(root_))),
            (std::vector<std::string>{root_ + "/Empty/link to a.cbz", root_ + "/rar named.cbz"}));
}

TEST_F(SearchTreeTest, AFolderThatCannotBeListedGivesNothing) {
  platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
    return op == platform::FsOp::Read && path == root_ ? EIO : 0;
  });
  LibrarySearch search(NoVolumes());
  EXPECT_TRUE(RunToEnd(search, FolderRequest(root_)).empty());
  // A missing folder likewise.
  EXPECT_TRUE(RunToEnd(search, FolderRequest(root_ + "/missing")).empty());
}

// Holds the walk at the opening of one folder until the test lets it go.
class FolderGate {
 public:
  explicit FolderGate(std::string folder) : folder_(std::move(folder)) {}
  int Check(platform::FsOp op, const std::string& path) {
    if (op != platform::FsOp::Open || path != folder_) return 0;
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    return 0;
  }
  void WaitReached() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reached_; });
  }
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::string folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // f0 .. f9, one container each; the walk takes them in directory order,
    // so the gate is put on the sixth folder the walk reaches.
    for (int i = 0; i < 10; ++i) {
      MakeFolder(dir_.File("f" + std::to_string(i)));
      testing::WriteZipLike(dir_.File("f" + std::to_string(i) + "/c.cbz"));
    }
  }
  TempDir dir_;
};

TEST_F(SearchRunTest, StopKeepsWhatWasFoundAndASecondSearchIsRefusedMeanwhile) {
  // Learn the walk order from a full run first.
  LibrarySearch search(NoVolumes());
  const std::vector<SearchHit> all = RunToEnd(search, FolderRequest(dir_.path()));
  ASSERT_EQ(all.size(), 10u);
  const std::string gated = all[5].path.substr(0, all[5].path.size() - 6);

  FolderGate gate(gated);
  platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) { return gate.Check(op, path); });
  ASSERT_TRUE(search.Start(FolderRequest(dir_.path())));
  gate.WaitReached();
  EXPECT_TRUE(search.Running());
  EXPECT_FALSE(search.Start(FolderRequest(dir_.path()))) << "a second search while one runs";
  search.RequestStop();
  gate.Open();
  std::vector<SearchHit> hits;
  std::string folder;
  ASSERT_TRUE(testing::WaitUntil([&] { return search.Poll(hits, folder); }));
  ASSERT_EQ(hits.size(), 5u);
  for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].path, all[i].path);
  EXPECT_EQ(folder, gated);
  EXPECT_FALSE(search.Running());
  // Collected: the next search may start.
  EXPECT_EQ(RunToEnd(search, FolderRequest(dir_.path())).size(), 10u);
}

// The mount queue's limits, lowered while it lives.
class ScopedQueueLimits {
 public:
  explicit ScopedQueueLimits(const platform::MountQueueLimits& limits) : old_(platform::SetMountQueueLimits(limits)) {}
  ~ScopedQueueLimits() { platform::SetMountQueueLimits(old_); }
  ScopedQueueLimits(const ScopedQueueLimits&) = delete;
  ScopedQueueLimits& operator=(const ScopedQueueLimits&) = delete;

 private:
  platform::MountQueueLimits old_;
};

// Searches started and stopped again and again on a folder of a mount that
// does not answer: their walks wait in the mount's turn, so the threads
// asking the mount stay within what the mount queue lets one mount hold
// (its places, the overdue ones, the thread that watches them); once the
// mount answers, a new search walks it to the end.
TEST(SearchOnHungMountTest, StartAndStopAgainAndAgainHoldBoundedThreads) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/deep/late.cbz", std::string("PK\x03\x04", 4) + std::string(64, 'z'));
  constexpr int kCeiling = 2;
  const ScopedQueueLimits limits({std::chrono::milliseconds(30), kCeiling});
  constexpr int kBound = platform::kMountRunning + kCeiling + 1;
  const int threads_before = testing::ThreadCount();
  mount.Hold();
  {
    LibrarySearch search(NoVolumes());
    const auto start_and_stop = [&](int times) {
      for (int i = 0; i < times; ++i) {
        ASSERT_TRUE(search.Start(FolderRequest(mount.Slow())));
        search.RequestStop();
        std::vector<SearchHit> hits;
        std::string folder;
        ASSERT_TRUE(search.Poll(hits, folder)) << "Stop did not end the search at once";
        EXPECT_TRUE(hits.empty());
      }
    };
    start_and_stop(3 * kBound);
    // Walks that wait on the same name wait in the kernel, which asks the
    // mount once: the threads are counted, not the mount's requests.
    ASSERT_TRUE(mount.WaitForWaiting(1)) << "the walks did not reach the mount";
    // Again, once the first walks waited long enough to be overdue.
    start_and_stop(3 * kBound);
    EXPECT_LE(testing::ThreadCount() - threads_before, kBound);
    EXPECT_LE(mount.Waiting(), kBound);
    EXPECT_EQ(mount.FromInterfaceThread(), 0);

    mount.Release();
    ASSERT_TRUE(testing::WaitUntil([&] { return mount.Waiting() == 0; }));
    EXPECT_EQ(SortedPaths(RunToEnd(search, FolderRequest(mount.Slow()))),
              std::vector<std::string>{mount.Slow() + "/deep/late.cbz"});
  }
}

// Searches started and stopped again and again from the root of a share
// whose folder "slow" hangs: each walk comes to it. Only the walks that came
// before the first were overdue hang there; those after wait for them in
// the mount queue without a thread, so the threads stay bounded however
// many times it is done. A search left running meanwhile shows the folder
// that hangs, and once the share answers it walks it to the end.
TEST(SearchOnHungMountTest, SearchesComingToAFolderThatHangsWaitForTheWalksStuckThere) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  const std::string zip = std::string("PK\x03\x04", 4) + std::string(64, 'z');
  mount.AddFile("slow/deep/late.cbz", zip);
  mount.AddFile("quick/early.cbz", zip);
  // The program's bound of overdue questions: far above the threads a
  // search may hold, so that it is not what bounds them.
  const ScopedQueueLimits limits({std::chrono::milliseconds(30), platform::MountQueueLimits().overdue_ceiling});
  constexpr int kCycles = 20;
  // The walks that hang before the first is overdue, and the thread that
  // watches the grace times.
  constexpr int kBound = platform::kMountRunning + 1;
  const int threads_before = testing::ThreadCount();
  mount.HoldContents();
  LibrarySearch search(NoVolumes());
  std::vector<SearchHit> hits;
  std::string folder;
  for (int i = 0; i < kCycles; ++i) {
    ASSERT_TRUE(search.Start(FolderRequest(mount.Root())));
    ASSERT_TRUE(testing::WaitUntil([&] {
      search.Poll(hits, folder);
      return folder == mount.Slow();
    })) << "cycle " << i << ": the walk did not come to the folder that hangs";
    search.RequestStop();
    ASSERT_TRUE(search.Poll(hits, folder)) << "Stop did not end the search at once";
  }
  EXPECT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() - threads_before <= kBound; }))
      << testing::ThreadCount() - threads_before << " threads more after " << kCycles << " searches";
  EXPECT_EQ(mount.FromInterfaceThread(), 0);

  hits.clear();
  ASSERT_TRUE(search.Start(FolderRequest(mount.Root())));
  ASSERT_TRUE(testing::WaitUntil([&] {
    search.Poll(hits, folder);
    return folder == mount.Slow();
  }));
  EXPECT_FALSE(search.Poll(hits, folder));
  mount.Release();
  ASSERT_TRUE(testing::WaitUntil([&] { return search.Poll(hits, folder); }));
  EXPECT_EQ(SortedPaths(hits), (std::vector<std::string>{mount.Root() + "/quick/early.cbz", mount.Slow() + "/deep/late.cbz"}));
  EXPECT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() <= threads_before; }))
      << testing::ThreadCount() - threads_before << " threads more once the share answers";
}

// The same for a file whose read hangs, in a folder that answers: a walk
// that comes to it while an earlier one hangs on it, overdue, does not open
// it as well; it waits for that one without a thread and goes on with it
// once the share answers.
TEST(SearchOnHungMountTest, ASearchComingToAFileThatHangsWaitsForTheWalkStuckOnIt) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/late.cbz", std::string("PK\x03\x04", 4) + std::string(64, 'z'));
  TempDir dir;
  testing::WriteRarLike(dir.File("early.cbr"));
  ASSERT_EQ(::symlink((mount.Slow() + "/late.cbz").c_str(), dir.File("link.cbz").c_str()), 0);
  constexpr std::chrono::milliseconds kGrace(30);
  const ScopedQueueLimits limits({kGrace, platform::MountQueueLimits().overdue_ceiling});
  const int threads_before = testing::ThreadCount();
  mount.HoldContents();
  std::vector<SearchHit> hits;
  std::string folder;
  {
    // Its walk hangs on the file, and is overdue once the grace time has
    // passed and another question of its mount comes.
    LibrarySearch stopped(NoVolumes());
    ASSERT_TRUE(stopped.Start(FolderRequest(dir.path())));
    ASSERT_TRUE(mount.WaitForWaiting(1));
    stopped.RequestStop();
    ASSERT_TRUE(stopped.Poll(hits, folder));
  }
  std::this_thread::sleep_for(2 * kGrace);
  ASSERT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() - threads_before == 1; }));

  hits.clear();
  LibrarySearch search(NoVolumes());
  ASSERT_TRUE(search.Start(FolderRequest(dir.path())));
  // The cbr names come first: the walk comes to the link right after.
  ASSERT_TRUE(testing::WaitUntil([&] {
    search.Poll(hits, folder);
    return !hits.empty();
  }));
  EXPECT_EQ(hits.front().path, dir.File("early.cbr"));
  EXPECT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() - threads_before <= 1; }))
      << testing::ThreadCount() - threads_before << " threads more";
  EXPECT_EQ(mount.Waiting(), 1);
  EXPECT_FALSE(search.Poll(hits, folder));
  EXPECT_EQ(folder, dir.path());

  mount.Release();
  ASSERT_TRUE(testing::WaitUntil([&] { return search.Poll(hits, folder); }));
  EXPECT_EQ(SortedPaths(hits), (std::vector<std::string>{dir.File("early.cbr"), dir.File("link.cbz")}));
}

// A mount table over folders of the test: the root volume is a fixed disk,
// a nested one is RAM-backed, a third is removable, a fourth a pseudo file
// system inside the root volume.
class SearchScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"fixed/ram", "fixed/proc", "stick", "net"}) MakeFolder(dir_.File(f));
    testing::WriteZipLike(dir_.File("fixed/on fixed.cbz"));
    testing::WriteZipLike(dir_.File("fixed/ram/on ram.cbz"));
    testing::WriteZipLike(dir_.File("fixed/proc/in proc.cbz"));
    testing::WriteZipLike(dir_.File("stick/on stick.cbz"));
    testing::WriteZipLike(dir_.File("net/on net.cbz"));
    table_ = {
        {dir_.File("fixed"), "ext4", "/dev/sda1", 8, 1},
        {dir_.File("fixed/ram"), "tmpfs", "tmpfs", 0, 40},
        {dir_.File("fixed/proc"), "proc", "proc", 0, 41},
        {dir_.File("stick"), "vfat", "/dev/sdb1", 8, 17},
        {dir_.File("net"), "nfs4", "server:/export", 0, 52},
    };
  }
  VolumeSource Volumes() const {
    return {[t = table_] { return t; }, [](unsigned major, unsigned minor) { return major == 8 && minor == 17; }};
  }
  SearchRequest Scope(std::int16_t mode) const {
    SearchRequest r;
    r.mode = mode;
    return r;
  }
  TempDir dir_;
  std::vector<MountEntry> table_;
};

TEST_F(SearchScopeTest, EachScopeWalksItsVolumesWithoutCrossingMounts) {
  LibrarySearch search(Volumes());
  EXPECT_EQ(SortedPaths(RunToEnd(search, Scope(kSearchModeLocalVolumes))),
            std::vector<std::string>{dir_.File("fixed/on fixed.cbz")});
  std::vector<std::string> global = {dir_.File("fixed/on fixed.cbz"), dir_.File("fixed/ram/on ram.cbz"),
                                     dir_.File("stick/on stick.cbz"), dir_.File("net/on net.cbz")};
  std::sort(global.begin(), global.end());
  const std::vector<SearchHit> hits = RunToEnd(search, Scope(kSearchModeAllVolumes));
  EXPECT_EQ(SortedPaths(hits), global);
  EXPECT_EQ(hits.size(), 4u) << "each volume walked once";
  // A folder search enters nested volumes but never a pseudo file system.
  std::vector<std::string> below = {dir_.File("fixed/on fixed.cbz"), dir_.File("fixed/ram/on ram.cbz")};
  std::sort(below.begin(), below.end());
  EXPECT_EQ(SortedPaths(RunToEnd(search, FolderRequest(dir_.File("fixed")))), below);
}

}  // namespace
}  // namespace folivant
