#include "library/result_cache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/manage_files.h"
#include "containers/container_kind.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "tests/library/library_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant {
using platform::GetTopFolder;

namespace {

using testing::TempDir;

class RecordingProgress : public ResultCacheProgress {
 public:
  void SetProgreso(double fraction) override {
    steps.push_back(fraction);
    if (stop_at_step && steps.size() == *stop_at_step) state->LibrarySearchStopped = true;
  }
  std::vector<double> steps;
  std::optional<std::size_t> stop_at_step;
  LibraryState* state = nullptr;
};

class ResultCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(data_.File("cfg"));
    std::filesystem::create_directories(comics_.File("Comics/Sub"));
    folder_ = comics_.File("Comics");
    progress_.state = &state_;
  }
  std::string CachePath() const { return data_.File("cfg/managcblist.cfg"); }
  void WriteCache(const std::string& text) { testing::WriteBytes(CachePath(), text); }
  bool Load(const std::string& last_container_folder = "") {
    return LoadResultCache(state_, data_.File("cfg"), last_container_folder,
                           [](double key) { return static_cast<std::int16_t>(key == 42 ? 5 : 0); }, progress_);
  }
  std::string Container(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    testing::WriteZipLike(path);
    return path;
  }

  TempDir data_;
  TempDir comics_;
  std::string folder_;
  LibraryState state_;
  RecordingProgress progress_;
  testing::ScopedEnv home_{"HOME", "/home/reader"};
};

TEST_F(ResultCacheTest, SavedResultsReadBackWithTheirKeys) {
  state_.LibrarySearchMode = kSearchModeFolder;
  state_.LibrarySearchFolder = folder_;
  // The stored key is used as it stands; a name may hold "*".
  state_.AppendResult(Container("a*b.cbz"), 42, 0);
  state_.AppendResult(Container("Sub/c.cbz"), 1234567890123.0, 0);
  ASSERT_TRUE(SaveResultCache(state_, data_.File("cfg")));
  EXPECT_EQ(testing::ReadBytes(CachePath()), "3\r\n" + folder_ + "\r\n" + folder_ + "/a*b.cbz*42\r\n" + folder_ +
                                                 "/Sub/c.cbz*1234567890123\r\n");

  LibraryState loaded;
  RecordingProgress progress;
  ASSERT_TRUE(LoadResultCache(loaded, data_.File("cfg"), "",
                              [](double key) { return static_cast<std::int16_t>(key == 42 ? 5 : 0); }, progress));
  EXPECT_EQ(loaded.LibrarySearchMode, kSearchModeFolder);
  EXPECT_EQ(loaded.LibrarySearchFolder, folder_);
  ASSERT_TRUE(loaded.LibraryResultsLoaded);
  ASSERT_EQ(loaded.LibraryResults.size(), 2u);
  EXPECT_EQ(loaded.LibraryResults[0].Path, folder_ + "/a*b.cbz");
  EXPECT_EQ(loaded.LibraryResults[0].FileName, "a*b.cbz");
  EXPECT_EQ(loaded.LibraryResults[0].Key, 42);
  EXPECT_EQ(loaded.LibraryResults[0].Rating, 5);
  EXPECT_FALSE(loaded.LibraryResults[0].DescriptionRead);
  EXPECT_EQ(loaded.LibraryResults[1].Key, 1234567890123.0);
  EXPECT_TRUE(loaded.ResultCacheRead);
}

TEST_F(ResultCacheTest, AnEmptySearchFolderKeepsBothHeaderLines) {
  state_.LibrarySearchMode = kSearchModeFolder;
  state_.LibrarySearchFolder = "";
  state_.AppendResult(Container("x.cbz"), 7, 0);
  ASSERT_TRUE(SaveResultCache(state_, data_.File("cfg")));
  EXPECT_EQ(testing::ReadBytes(CachePath()), "3\r\n\r\n" + folder_ + "/x.cbz*7\r\n");
  ASSERT_TRUE(Load());
  ASSERT_EQ(state_.LibraryResults.size(), 1u);
  EXPECT_EQ(state_.LibraryResults[0].Path, folder_ + "/x.cbz");
  EXPECT_EQ(state_.LibrarySearchFolder, "/home/reader");
}

TEST_F(ResultCacheTest, AMissingFileIsCreatedEmptyAndGivesTheFolderScope) {
  ASSERT_TRUE(Load(folder_ + "/Sub"));
  EXPECT_TRUE(testing::Exists(CachePath()));
  EXPECT_EQ(testing::ReadBytes(CachePath()), "");
  EXPECT_EQ(state_.LibrarySearchMode, kSearchModeFolder);
  EXPECT_EQ(state_.LibrarySearchFolder, GetTopFolder(folder_ + "/Sub"));
  EXPECT_FALSE(state_.LibraryResultsLoaded);
  EXPECT_EQ(progress_.steps, std::vector<double>{0.2});
}

// Without a data folder (no configuration file may be used) nothing is
// read or written: the bare file name would land in the working folder.
TEST_F(ResultCacheTest, WithoutADataFolderNothingIsWrittenInTheWorkingFolder) {
  const std::filesystem::path was = std::filesystem::current_path();
  TempDir working;
  std::filesystem::current_path(working.path());
  state_.LibrarySearchMode = kSearchModeFolder;
  state_.LibrarySearchFolder = folder_;
  state_.AppendResult(Container("a.cbz"), 42, 0);
  const bool saved = SaveResultCache(state_, "");
  LibraryState loaded;
  RecordingProgress progress;
  const bool read = LoadResultCache(loaded, "", "", {}, progress);
  std::filesystem::current_path(was);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(read);
  EXPECT_FALSE(loaded.LibraryResultsLoaded);
  EXPECT_TRUE(std::filesystem::is_empty(working.path()));
}

TEST_F(ResultCacheTest, FallbacksOfTheHeaderLines) {
  const std::string a = Container("a.cbz");
  struct Case {
    std::string text;
    std::string last_container_folder;
    std::int16_t mode;
    std::string folder;
  };
  const Case cases[] = {
      // A foreign file: folder scope, default folder.
      {"hello\r\n" + folder_ + "\r\n" + a + "*1\r\n", "", kSearchModeFolder, "/home/reader"},
      // Local scope restored with a missing folder: the default folder.
      {"2\r\n/no/such/folder\r\n" + a + "*1\r\n", "", kSearchModeLocalVolumes, "/home/reader"},
      // The last container folder's top folder when it exists.
      {"2\r\n/no/such/folder\r\n" + a + "*1\r\n", folder_ + "/Sub", kSearchModeLocalVolumes, GetTopFolder(folder_)},
      // ... and the home folder when it does not.
      {"1\r\n/no/such\r\n" + a + "*1\r\n", "/no/such/x/y", kSearchModeAllVolumes, "/home/reader"},
      // Two lines only: the folder is not taken.
      {"3\r\n" + folder_ + "\r\n", "", kSearchModeFolder, "/home/reader"},
      {"3\r\n" + folder_ + "\r\n" + a + "*1\r\n", "", kSearchModeFolder, folder_},
  };
  for (const Case& c : cases) {
    WriteCache(c.text);
    LibraryState state;
    ASSERT_TRUE(LoadResultCache(state, data_.File("cfg"), c.last_container_folder, {}, progress_));
    EXPECT_EQ(state.LibrarySearchMode, c.mode) << c.text;
    EXPECT_EQ(state.LibrarySearchFolder, c.folder) << c.text;
  }
}

// The home folder as the other folders of the program take it: without
// trailing separators, and "/" without an absolute one.
TEST(DefaultSearchFolder, IsTheHomeFolderWithoutTrailingSeparators) {
  const struct {
    const char* home;
    std::string folder;
  } cases[] = {{"/home/reader//", "/home/reader"}, {"/", "/"}, {"relative", "/"}, {nullptr, "/"}};
  for (const auto& c : cases) {
    const testing::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultSearchFolder(""), c.folder) << (c.home ? c.home : "(unset)");
  }
}

TEST_F(ResultCacheTest, RecordLinesFallBackToTheFingerprintOrAreDropped) {
  const std::string a = Container("a.cbz");
  const std::string b = Container("b.cbz");
  const std::string c = Container("c.cbz");
  const std::string gone = Container("gone.cbz");
  std::filesystem::remove(gone);
  WriteCache("3\r\n" + folder_ + "\r\n" + a + "*abc\r\n" + b + "\r\n\r\n" + gone + "*5\r\n" + folder_ +
             "/Sub*9\r\n" + folder_ + "/Sub\r\n" + c + "*77*x\r\n");
  ASSERT_TRUE(Load());
  ASSERT_EQ(state_.LibraryResults.size(), 3u);
  EXPECT_EQ(state_.LibraryResults[0].Path, a);
  EXPECT_EQ(state_.LibraryResults[0].Key, *GetFileFingerprint(a));
  EXPECT_EQ(state_.LibraryResults[1].Path, b);
  EXPECT_EQ(state_.LibraryResults[1].Key, *GetFileFingerprint(b));
  // A folder is no document, with a key or without one: dropped.
  // "c.cbz*77" is no file: the line splits at its first "*" instead.
  std::vector<std::string> paths;
  for (const LibraryResult& r : state_.LibraryResults) paths.push_back(r.Path);
  EXPECT_EQ(paths, (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(state_.LibraryResults[2].Key, 77);
  // The file is not rewritten by a load.
  EXPECT_NE(testing::ReadBytes(CachePath()).find(gone), std::string::npos);
}

// Only absolute paths of regular files are results: anything else in the
// file (edited by hand or left by another program) is dropped at the load,
// with a key or without one.
TEST_F(ResultCacheTest, OnlyAbsolutePathsOfRegularFilesAreListed) {
  const std::string good = Container("good.cbz");
  const std::string gone = Container("gone.cbz");
  std::filesystem::remove(gone);
  // A relative path that does exist from the working folder of the test.
  const std::string relative = std::filesystem::relative(good).string();
  ASSERT_TRUE(PathExists(relative)) << relative;
  ASSERT_NE(relative.front(), '/');
  const std::string linked = folder_ + "/linked.cbz";
  std::filesystem::create_symlink(good, linked);
  for (const std::string& key : {std::string("*5"), std::string()}) {
    SCOPED_TRACE(key.empty() ? "without keys" : "with keys");
    WriteCache("3\r\n" + folder_ + "\r\n" + relative + key + "\r\n/dev/null" + key + "\r\n" + folder_ + "/Sub" + key +
               "\r\n" + gone + key + "\r\n" + good + key + "\r\n" + linked + key + "\r\n");
    state_ = LibraryState{};
    ASSERT_TRUE(Load());
    std::vector<std::string> paths;
    for (const LibraryResult& r : state_.LibraryResults) paths.push_back(r.Path);
    EXPECT_EQ(paths, (std::vector<std::string>{good, linked})) << "a link to a regular file is one";
  }
}

// A result whose path holds a line break would become two lines, the second
// half read back as a result of its own (resolved against the working
// folder): such results are left out, and such a search folder is written
// empty. The lines around them stay as a plain path leaves them.
TEST_F(ResultCacheTest, PathsWithALineBreakAreNotWritten) {
  const std::string before = Container("before.cbz");
  const std::string after = Container("after.cbz");
  std::vector<std::string> evil;
  for (const char* name : {"evil\rname.cbz", "evil\nname.cbz"}) evil.push_back(Container(name));
  state_.LibrarySearchMode = kSearchModeFolder;
  state_.LibrarySearchFolder = folder_;
  state_.AppendResult(before, 1, 0);
  for (const std::string& path : evil) state_.AppendResult(path, 2, 0);
  state_.AppendResult(after, 3, 0);
  ASSERT_TRUE(SaveResultCache(state_, data_.File("cfg")));
  EXPECT_EQ(testing::ReadBytes(CachePath()),
            "3\r\n" + folder_ + "\r\n" + before + "*1\r\n" + after + "*3\r\n");

  std::filesystem::create_directories(comics_.File("odd\nfolder"));
  state_.LibrarySearchFolder = comics_.File("odd\nfolder");
  ASSERT_TRUE(SaveResultCache(state_, data_.File("cfg")));
  EXPECT_EQ(testing::ReadBytes(CachePath()), "3\r\n\r\n" + before + "*1\r\n" + after + "*3\r\n");
}

TEST_F(ResultCacheTest, ProgressMovesOnceAndAStopThereKeepsWhatWasRead) {
  const std::string a = Container("a.cbz");
  auto cache_with = [&](int records) {
    std::string text = "3\r\n" + folder_ + "\r\n";
    for (int i = 0; i < records; ++i) text += a + "*" + std::to_string(i + 1) + "\r\n";
    WriteCache(text);
  };
  // 27 record lines: last index 28, 28 / 14 = 2, the first record line.
  cache_with(27);
  ASSERT_TRUE(Load());
  EXPECT_EQ(progress_.steps, (std::vector<double>{0.2, 0.25}));
  EXPECT_EQ(state_.LibraryResults.size(), 27u);
  // 19 record lines: last index 20, 20 / 14 rounds to 1, never reached.
  progress_.steps.clear();
  cache_with(19);
  ASSERT_TRUE(Load());
  EXPECT_EQ(progress_.steps, std::vector<double>{0.2});
  // 40 record lines: last index 41, the update at index 3; a stop there
  // keeps the one record read before and asks for a new read next time.
  progress_.steps.clear();
  progress_.stop_at_step = 2;
  cache_with(40);
  ASSERT_TRUE(Load());
  ASSERT_EQ(progress_.steps.size(), 2u);
  EXPECT_DOUBLE_EQ(progress_.steps[1], 0.2 + 0.7 * 3 / 41);
  ASSERT_EQ(state_.LibraryResults.size(), 1u);
  EXPECT_EQ(state_.LibraryResults[0].Key, 1);
  EXPECT_FALSE(state_.ResultCacheRead);
}

TEST_F(ResultCacheTest, AFailedRewriteLeavesTheOldCacheWhole) {
  WriteCache("3\r\n/old\r\n/old/x.cbz*1\r\n");
  state_.LibrarySearchMode = kSearchModeLocalVolumes;
  state_.LibrarySearchFolder = folder_;
  state_.AppendResult(Container("a.cbz"), 3, 0);
  for (platform::FsOp failing : {platform::FsOp::Write, platform::FsOp::Sync, platform::FsOp::Rename}) {
    platform::ScopedFsFault fault([&](platform::FsOp op, const std::string&) { return op == failing ? EIO : 0; });
    EXPECT_FALSE(SaveResultCache(state_, data_.File("cfg")));
    EXPECT_EQ(testing::ReadBytes(CachePath()), "3\r\n/old\r\n/old/x.cbz*1\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_.File("cfg")), {}), 1) << "no temporary left";
  }
  EXPECT_TRUE(SaveResultCache(state_, data_.File("cfg")));
  EXPECT_EQ(testing::ReadBytes(CachePath()), "2\r\n" + folder_ + "\r\n" + folder_ + "/a.cbz*3\r\n");
}

TEST_F(ResultCacheTest, AnUnreadableCacheGivesTheFallbacks) {
  WriteCache("1\r\n" + folder_ + "\r\n" + Container("a.cbz") + "*1\r\n");
  platform::ScopedFsFault fault([](platform::FsOp op, const std::string& path) {
    return op == platform::FsOp::Read && path.ends_with("managcblist.cfg") ? EIO : 0;
  });
  EXPECT_FALSE(Load());
  EXPECT_EQ(state_.LibrarySearchMode, kSearchModeFolder);
  EXPECT_EQ(state_.LibrarySearchFolder, "/home/reader");
  EXPECT_FALSE(state_.LibraryResultsLoaded);
}

}  // namespace
}  // namespace folivant
