#include "library/library_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "containers/container_kind.h"
#include "platform/answering/mount_queue.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "tests/library/library_fixtures.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"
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

// Where a share stops answering for a search of one of its folders: the
// look-up of the folder itself, its listing, or the look-up of a folder
// above it.
enum class HangAt { kRootLookUp, kContents, kFolderAbove };

struct HangCase {
  const char* name;
  HangAt at;
  // How the folder is written: its names below the mount's root, given as
  // a list, are joined by `between`, after the root and `lead`, with `end`
  // after them.
  const char* lead;
  const char* between;
  const char* end;
};

std::string Spelled(const std::string& root, const std::vector<std::string>& names, const HangCase& spelling) {
  std::string path = root + spelling.lead;
  for (std::size_t i = 0; i < names.size(); ++i) path += (i == 0 ? "" : spelling.between) + names[i];
  return path + spelling.end;
}

std::vector<std::string> InOneSpelling(const std::vector<SearchHit>& hits) {
  std::vector<std::string> paths;
  for (const SearchHit& h : hits) paths.push_back(platform::AbsolutePath(h.path, platform::DotNames::kResolved));
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Searches of one folder of a share that does not answer, started and
// stopped again and again, as the dialog's Search and Stop do: however the
// folder is written and wherever the share hangs, the first walk hangs
// there and every later one waits for it in the mount queue without a
// thread of its own, nor is any refused as the program's overdue questions
// pile up; once the share answers, a search left running finds the comics.
TEST(SearchOnHungMountTest, RepeatedSearchesOfAFolderThatHangsHoldOneThreadHoweverItIsWritten) {
  const HangCase cases[] = {
      {"root look-up, trailing /", HangAt::kRootLookUp, "/", "/", "/"},
      {"root look-up, doubled /", HangAt::kRootLookUp, "//", "//", "//"},
      {"root look-up, . names", HangAt::kRootLookUp, "/./", "/./", "/."},
      {"contents, trailing /", HangAt::kContents, "/", "/", "/"},
      {"contents, doubled /", HangAt::kContents, "//", "//", "//"},
      {"contents, . names", HangAt::kContents, "/./", "/./", "/."},
      {"folder above, trailing /", HangAt::kFolderAbove, "/", "/", "/"},
      {"folder above, doubled /", HangAt::kFolderAbove, "//", "//", "//"},
      {"folder above, . names", HangAt::kFolderAbove, "/./", "/./", "/./"},
  };
  constexpr int kCycles = 20;
  constexpr int kComics = 6;
  // No grace: a walk that hangs is overdue as soon as another question of
  // its mount comes, so that each cycle would make a thread of its own
  // unless it waits for the walk that hangs. The program's bound of
  // overdue questions as it is: with the mount's places, no more than the
  // cycles, so that a search refused at the bound shows too.
  const ScopedQueueLimits limits({std::chrono::milliseconds(0), platform::MountQueueLimits().overdue_ceiling});
  for (const HangCase& hang : cases) {
    SCOPED_TRACE(hang.name);
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    const std::vector<std::string> names =
        hang.at == HangAt::kFolderAbove ? std::vector<std::string>{"slow", "a", "lib"} : std::vector<std::string>{"slow"};
    const std::string relative = hang.at == HangAt::kFolderAbove ? "slow/a/lib" : "slow";
    std::vector<std::string> comics;
    for (int i = 0; i < kComics; ++i) {
      const std::string name = relative + "/comic " + std::to_string(i) + ".cbz";
      mount.AddFile(name, std::string("PK\x03\x04", 4) + std::string(64 + i, 'z'));
      comics.push_back(mount.Root() + "/" + name);
    }
    const std::string folder = Spelled(mount.Root(), names, hang);
    const int threads_before = testing::ThreadCount();
    if (hang.at == HangAt::kContents) {
      mount.HoldContents();
    } else {
      mount.Hold();
    }
    LibrarySearch search(NoVolumes());
    std::vector<SearchHit> hits;
    std::string shown;
    for (int i = 0; i < kCycles; ++i) {
      ASSERT_TRUE(search.Start(FolderRequest(folder)));
      if (i == 0) {
        ASSERT_TRUE(mount.WaitForWaiting(1)) << "the first walk did not reach the share";
      }
      search.RequestStop();
      ASSERT_TRUE(search.Poll(hits, shown)) << "Stop did not end the search at once";
    }
    EXPECT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() - threads_before <= 1; }))
        << testing::ThreadCount() - threads_before << " threads more after " << kCycles << " searches";

    ASSERT_TRUE(search.Start(FolderRequest(folder)));
    EXPECT_FALSE(search.Poll(hits, shown)) << "the search ended at once, its folder unread";
    // A path written with "." names is walked name by name from the root
    // first, on a thread that does not hang.
    EXPECT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() - threads_before <= 1; }));
    mount.Release();
    ASSERT_TRUE(testing::WaitUntil([&] { return search.Poll(hits, shown); }));
    EXPECT_EQ(InOneSpelling(hits), comics);
    EXPECT_EQ(search.Unread().error, 0);
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() <= threads_before; }))
        << testing::ThreadCount() - threads_before << " threads more once the share answers";
  }
}

// A search that could not read the folder it was given tells which and
// why, whether the folder is refused at once or its share answers late;
// one that read it, found nothing or was stopped tells nothing of the kind.
TEST(UnreadSearchFolderTest, ASearchThatCouldNotReadItsFolderSaysWhy) {
  TempDir dir;
  MakeFolder(dir.File("denied/inside"));
  testing::WriteZipLike(dir.File("denied/inside/c.cbz"));
  MakeFolder(dir.File("empty"));
  MakeFolder(dir.File("unlisted"));

  // A folder whose mode lets its owner nothing, searched by a user that is
  // not root (root reads it whatever its mode). First, while no search
  // has run here: the child forked is to find no lock of the mount queue
  // held.
  ASSERT_EQ(::chmod(dir.File("denied").c_str(), 0), 0);
  testing::LetEveryUserThrough(dir.path());
  const int outcome = testing::RunAsUnprivilegedUser(
      [&] {
        LibrarySearch as_user(NoVolumes());
        if (!as_user.Start(FolderRequest(dir.File("denied/")))) return 2;
        std::vector<SearchHit> hits;
        std::string shown;
        if (!testing::WaitUntil([&] { return as_user.Poll(hits, shown); })) return 3;
        const LibrarySearch::UnreadFolder read = as_user.Unread();
        return hits.empty() && read.error == EACCES && read.folder == dir.File("denied/") ? 0 : 1;
      },
      30);
  ::chmod(dir.File("denied").c_str(), 0700);
  EXPECT_EQ(outcome, 0) << "as the unprivileged user: 1 a wrong result, 125 the user not changed";

  LibrarySearch search(NoVolumes());
  const auto unread = [&](const std::string& folder) {
    std::vector<SearchHit> hits = RunToEnd(search, FolderRequest(folder));
    EXPECT_TRUE(hits.empty()) << folder;
    const LibrarySearch::UnreadFolder unread = search.Unread();
    EXPECT_TRUE(unread.error == 0 || unread.folder == folder) << unread.folder << " for " << folder;
    return unread.error;
  };
  EXPECT_EQ(unread(dir.File("missing/")), ENOENT);
  EXPECT_EQ(unread(dir.File("empty/")), 0) << "a folder that was read, holding nothing";
  {
    const platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
      if (path == dir.File("denied/inside/c.cbz")) return EACCES;
      return op == platform::FsOp::Read && path == dir.File("unlisted") ? EIO : 0;
    });
    EXPECT_EQ(unread(dir.File("unlisted/")), EIO) << "a folder opened whose listing fails";
    EXPECT_EQ(unread(dir.path() + "/"), 0) << "only a folder below could not be listed";
  }

  // A share that does not answer, then answers that the folder is gone.
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/here");
  const int threads_before = testing::ThreadCount();
  const auto answer_all = [&] {
    mount.Release();
    ASSERT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() <= threads_before; }));
  };
  mount.Hold();
  ASSERT_TRUE(search.Start(FolderRequest(mount.Slow() + "/gone/")));
  ASSERT_TRUE(mount.WaitForWaiting(1));
  std::vector<SearchHit> hits;
  std::string shown;
  EXPECT_FALSE(search.Poll(hits, shown));
  EXPECT_EQ(search.Unread().error, 0) << "told while the search still runs";
  mount.Release();
  ASSERT_TRUE(testing::WaitUntil([&] { return search.Poll(hits, shown); }));
  EXPECT_EQ(search.Unread().error, ENOENT);
  EXPECT_EQ(search.Unread().folder, mount.Slow() + "/gone/");

  // Stopped while it waits on the share: it did not end by itself.
  mount.Hold();
  ASSERT_TRUE(search.Start(FolderRequest(mount.Slow() + "/here/")));
  ASSERT_TRUE(mount.WaitForWaiting(1));
  search.RequestStop();
  ASSERT_TRUE(search.Poll(hits, shown));
  EXPECT_EQ(search.Unread().error, 0) << "a stopped search";
  answer_all();

  // Refused by the mount queue: the share holds as many questions overdue
  // as the program may (one here), and every place of its mount is held by
  // a question that hangs, each the search of another folder.
  {
    const ScopedQueueLimits limits({std::chrono::milliseconds(0), 1});
    mount.Hold();
    std::vector<std::unique_ptr<LibrarySearch>> hanging;
    for (int i = 0; i < platform::kMountRunning + 1; ++i) {
      hanging.push_back(std::make_unique<LibrarySearch>(NoVolumes()));
      ASSERT_TRUE(hanging.back()->Start(FolderRequest(mount.Slow() + "/f" + std::to_string(i) + "/")));
      hanging.back()->RequestStop();
    }
    ASSERT_TRUE(search.Start(FolderRequest(mount.Slow() + "/here/")));
    ASSERT_TRUE(search.Poll(hits, shown)) << "not refused";
    EXPECT_EQ(search.Unread().error, ETIMEDOUT);
    EXPECT_EQ(search.Unread().folder, mount.Slow() + "/here/");
    answer_all();
  }
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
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
