#include "containers/background_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/document_state.h"
#include "containers/pre_extraction.h"
#include "containers/zip_backend.h"
#include "platform/free_space.h"
#include "tests/containers/pre_extraction_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::Exists;
using testing::NumberedPages;
using testing::PageContent;
using testing::ReadBytes;
using testing::RecordingBackend;
using testing::ScrambledOrder;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteComicZip;
using Strings = std::vector<std::string>;

// Everything below `folder`, as relative paths.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return files;
}

// The child run in this process, over the real ZIP back-end, on a
// container whose archive order is far from its reading order.
class BackgroundExtractionTest : public ::testing::Test {
 protected:
  void MakeComic(int pages) {
    names = NumberedPages(pages);
    ASSERT_TRUE(WriteComicZip(archive, ScrambledOrder(names)));
  }

  BackgroundExtractionEnvironment Environment() {
    BackgroundExtractionEnvironment env;
    env.backend = [this](ContainerFormat format) -> ContainerBackend* {
      formats.push_back(format);
      return format == ContainerFormat::Zip ? &recording : nullptr;
    };
    env.pause = [this](float seconds) {
      pauses.push_back(seconds);
      if (on_pause) on_pause();
    };
    env.ending = ending;
    return env;
  }

  int Run(int start_page) {
    return RunBackgroundExtraction({archive, folder, std::to_string(start_page)}, Environment());
  }

  // The names of pages first..last of the reading order.
  Strings Pages(int first, int last) const {
    return Strings(names.begin() + first - 1, names.begin() + last);
  }

  TempDir dir;
  std::string archive = dir.File("Saga 01.cbz");
  std::string folder = dir.File("FLCACHE_1_77/");
  Strings names;
  ZipBackend zip{nullptr};
  RecordingBackend recording{zip};
  std::vector<ContainerFormat> formats;
  std::vector<float> pauses;
  std::function<void()> on_pause;
  std::function<bool()> ending;

  void SetUp() override { std::filesystem::create_directory(folder); }
};

TEST_F(BackgroundExtractionTest, ExtractsAroundTheStartPageOfTheReadingOrder) {
  MakeComic(10);
  struct Case {
    int start;
    std::vector<int> order;
  };
  const Case cases[] = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {10, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {4, {4, 3, 5, 2, 6, 1, 7, 8, 9, 10}},
      {9, {9, 8, 10, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    recording.extracted.clear();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Run(c.start), 0);
    Strings expected;
    for (int page : c.order) expected.push_back(names[static_cast<std::size_t>(page) - 1]);
    EXPECT_EQ(recording.extracted, expected) << "start " << c.start;
    std::set<std::string> files(names.begin(), names.end());
    files.insert("end");
    EXPECT_EQ(FilesBelow(folder), files) << "start " << c.start;
  }
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(folder + name), PageContent(name)) << name;
  EXPECT_TRUE(pauses.empty());
  EXPECT_EQ(formats.front(), ContainerFormat::Zip);
}

TEST_F(BackgroundExtractionTest, WritesUnderThePartialNameWithPromptsAndReportsOff) {
  MakeComic(3);
  EXPECT_EQ(Run(2), 0);
  EXPECT_EQ(recording.dest_names, (Strings{"page 002.fltmp.jpg", "page 001.fltmp.jpg", "page 003.fltmp.jpg"}));
  ASSERT_EQ(recording.requests.size(), 1u);
  EXPECT_FALSE(recording.requests[0].allow_prompt);
  EXPECT_FALSE(recording.requests[0].report_errors);
  EXPECT_FALSE(recording.requests[0].want_info);
  EXPECT_FALSE(recording.errors_reported);
}

TEST_F(BackgroundExtractionTest, SixHundredPagesStopAfterFiveHundredOneOrTwoWithAPauseEveryThirty) {
  MakeComic(600);
  struct Case {
    int start;
    int first;
    int last;
  };
  for (const Case& c : {Case{300, 49, 550}, Case{1, 1, 501}, Case{600, 100, 600}}) {
    recording.extracted.clear();
    pauses.clear();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Run(c.start), 0);
    std::set<std::string> expected;
    for (const std::string& name : Pages(c.first, c.last)) expected.insert(name);
    const std::set<std::string> extracted(recording.extracted.begin(), recording.extracted.end());
    EXPECT_EQ(extracted, expected) << "start " << c.start;
    expected.insert("end");
    EXPECT_EQ(FilesBelow(folder), expected) << "start " << c.start;
    EXPECT_EQ(pauses, std::vector<float>(16, 0.5f)) << "start " << c.start;
  }
}

TEST_F(BackgroundExtractionTest, CancelStopsTheRunAndTheChildDeletesItsFolder) {
  MakeComic(100);
  // Asked before the child began: nothing is listed or extracted.
  WriteBytes(folder + "cancel", "");
  EXPECT_EQ(Run(50), 0);
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(recording.requests.empty());

  // Asked during the first pause: the next pass does not start.
  std::filesystem::create_directory(folder);
  on_pause = [this] { WriteBytes(folder + "cancel", ""); };
  EXPECT_EQ(Run(50), 0);
  EXPECT_EQ(recording.extracted.size(), 30u);
  EXPECT_FALSE(Exists(folder));
}

// An ending signal to the child stops its run as the viewer's cancel does:
// before it lists anything when it came first, else before the next page;
// the folder goes either way, with no marker left for anyone.
TEST_F(BackgroundExtractionTest, EndingSignalStopsTheRunAndTheChildDeletesItsFolder) {
  MakeComic(100);
  struct Case {
    std::size_t pages_before;
  };
  for (const Case& c : {Case{0}, Case{5}}) {
    SCOPED_TRACE(c.pages_before);
    recording.extracted.clear();
    recording.requests.clear();
    std::filesystem::create_directory(folder);
    ending = [this, c] { return recording.extracted.size() >= c.pages_before; };
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(recording.extracted.size(), c.pages_before);
    EXPECT_EQ(recording.requests.empty(), c.pages_before == 0);
    EXPECT_FALSE(Exists(folder));
  }
}

// The child stops when the free space of the cache's disk falls under the
// floor; what it had written stays usable and the run ends as usual.
TEST_F(BackgroundExtractionTest, StopsWhenFreeSpaceFallsUnderTheFloor) {
  MakeComic(10);
  struct Case {
    const char* name;
    std::size_t pages_with_room;  // pages in the folder while there is room
    std::size_t extracted;
  };
  for (const Case& c : {Case{"short from the start", 0, 0}, Case{"short after four pages", 4, 4},
                        Case{"room for all", 100, 10}}) {
    SCOPED_TRACE(c.name);
    recording.extracted.clear();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    platform::ScopedFreeSpace space([&](const std::string& path) -> std::optional<std::uint64_t> {
      EXPECT_EQ(path, folder);
      return FilesBelow(folder).size() < c.pages_with_room ? platform::kFreeSpaceFloorBytes
                                                          : platform::kFreeSpaceFloorBytes - 1;
    });
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(recording.extracted, Pages(1, static_cast<int>(c.extracted)));
    std::set<std::string> expected(recording.extracted.begin(), recording.extracted.end());
    expected.insert("end");
    EXPECT_EQ(FilesBelow(folder), expected);
  }
}

TEST_F(BackgroundExtractionTest, VanishedFolderEndsTheRunWithNoMarkerAndIsNotMadeAgain) {
  MakeComic(100);
  on_pause = [this] { std::filesystem::remove_all(folder); };
  EXPECT_EQ(Run(50), 0);
  EXPECT_EQ(recording.extracted.size(), 30u);
  EXPECT_FALSE(Exists(folder));
}

// Takes the cache folder `folder` away as the read of the `at`-th page
// begins, as the viewer's end does while that read waits on the
// container's file system. With `made_anew`, another run given the same
// name then makes a folder of that name and puts its pages there, one of
// them under the name of the page under way.
class FolderTakenAwayBackend final : public ContainerBackend {
 public:
  FolderTakenAwayBackend(ContainerBackend& inner, std::string folder, std::size_t at, bool made_anew)
      : inner_(inner), folder_(std::move(folder)), at_(at), made_anew_(made_anew) {}
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override {
    return inner_.List(archive, pages, request);
  }
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override {
    if (++extracted == at_) {
      std::filesystem::remove_all(folder_);
      if (made_anew_) {
        std::filesystem::create_directory(folder_);
        for (const std::string& name : {entry, std::string("page 999.jpg")}) {
          WriteBytes(folder_ + name, "another run's " + name);
        }
      }
    }
    return inner_.Extract(archive, entry, dest_folder, dest_name, report_errors);
  }
  std::size_t extracted = 0;

 private:
  ContainerBackend& inner_;
  const std::string folder_;
  const std::size_t at_;
  const bool made_anew_;
};

// The page under way when the folder was taken away goes nowhere, the run
// stops there and leaves nothing of its own; a folder another run made
// under the same name meanwhile keeps its pages as they were.
TEST_F(BackgroundExtractionTest, AFolderTakenAwayEndsTheRunAndOneMadeAnewIsLeftAlone) {
  MakeComic(100);
  for (const bool made_anew : {false, true}) {
    SCOPED_TRACE(made_anew ? "made anew by another run" : "taken away");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    // The 6th page ends the third pass (pages 50, 49, 51, 48, 52, 47).
    FolderTakenAwayBackend taken_away(zip, folder, 6, made_anew);
    BackgroundExtractionEnvironment env = Environment();
    env.backend = [&taken_away](ContainerFormat) -> ContainerBackend* { return &taken_away; };
    EXPECT_EQ(RunBackgroundExtraction({archive, folder, "50"}, env), 0);
    EXPECT_EQ(taken_away.extracted, 6u);
    if (!made_anew) {
      EXPECT_FALSE(Exists(folder));
      EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"Saga 01.cbz"});
      continue;
    }
    ASSERT_TRUE(Exists(folder)) << "another run's folder was deleted";
    EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"page 047.jpg", "page 999.jpg"}));
    for (const char* name : {"page 047.jpg", "page 999.jpg"}) {
      EXPECT_EQ(ReadBytes(folder + name), std::string("another run's ") + name) << name;
    }
    EXPECT_EQ(FilesBelow(dir.path()).size(), 3u);
  }
}

TEST_F(BackgroundExtractionTest, EndsWithNoMarkerWhenThereIsNothingToExtract) {
  struct Case {
    const char* what;
    std::string content;  // of the container
    bool backend_asked;
  };
  const Case cases[] = {
      {"7z container", "7z\xbc\xaf\x27\x1c rest", false},
      {"RAR without a back-end", "Rar!\x1a\x07 rest", true},
      {"ZIP that does not list", "PK\x03\x04 broken", true},
  };
  for (const Case& c : cases) {
    formats.clear();
    WriteBytes(archive, c.content);
    EXPECT_EQ(Run(1), 0) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.what;
    EXPECT_EQ(!formats.empty(), c.backend_asked) << c.what;
  }
  // A ZIP without a page lists nothing.
  ASSERT_TRUE(WriteComicZip(archive, {"notes.txt"}));
  EXPECT_EQ(Run(1), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // A missing folder is not made.
  MakeComic(3);
  const std::string missing = dir.File("FLCACHE_9_77/");
  EXPECT_EQ(RunBackgroundExtraction({archive, missing, "1"}, Environment()), 0);
  EXPECT_FALSE(Exists(missing));
  // A page that is not a 16-bit number ends the child with an error, and
  // nothing done.
  for (const char* page : {"", "x", "12a", "40000", "1 "}) {
    EXPECT_EQ(RunBackgroundExtraction({archive, folder, page}, Environment()), 1) << page;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(BackgroundExtractionTest, LinksPlantedInTheFolderRedirectNoWrite) {
  names = {"a.jpg", "b.jpg", "sub/c.jpg"};
  ASSERT_TRUE(WriteComicZip(archive, names));
  const std::string outside = dir.File("outside");
  std::filesystem::create_directory(outside);
  WriteBytes(outside + "/target", "keep");
  // At a final name, at a partial name and in place of a subfolder.
  std::filesystem::create_symlink(outside + "/target", folder + "a.jpg");
  std::filesystem::create_symlink(outside + "/target", folder + "b.fltmp.jpg");
  std::filesystem::create_directory_symlink(outside, folder + "sub");

  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(ReadBytes(outside + "/target"), "keep");
  EXPECT_EQ(FilesBelow(outside), std::set<std::string>{"target"});
  for (const char* name : {"a.jpg", "b.jpg"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + name))) << name;
    EXPECT_EQ(ReadBytes(folder + name), PageContent(name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "sub")) << "the link stays, nothing went through it";
  EXPECT_TRUE(Exists(folder + "end"));
}

TEST_F(BackgroundExtractionTest, EntriesThatWouldLeaveTheFolderAreSkipped) {
  // Python keeps the names as given; our reader lists them as they are.
  names = {"../escape.jpg", "x/../../escape2.jpg", "ok.jpg"};
  ASSERT_TRUE(WriteComicZip(archive, names));
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"FLCACHE_1_77/end", "FLCACHE_1_77/ok.jpg", "Saga 01.cbz"}));
}

// A back-end that writes part of the page under the name it is given and
// then fails, as an interrupted extraction would.
class FailingBackend final : public ContainerBackend {
 public:
  bool List(const std::string&, PageEntries& pages, const ListRequest&) override {
    pages = {"p1.jpg", "p2.jpg"};
    return true;
  }
  bool Extract(const std::string&, const std::string& entry, const std::string& folder, const std::string& name,
               bool) override {
    WriteBytes(folder + name, "half a page");
    return entry == "p1.jpg";
  }
};

TEST_F(BackgroundExtractionTest, APageThatFailedLeavesOnlyItsPartialFileWhichIsNeverFound) {
  WriteBytes(archive, "PK\x03\x04");
  FailingBackend failing;
  BackgroundExtractionEnvironment env;
  env.backend = [&](ContainerFormat) { return &failing; };
  EXPECT_EQ(RunBackgroundExtraction({archive, folder, "1"}, env), 0);
  EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"p1.jpg", "p2.fltmp.jpg", "end"}));

  PreExtractionEnvironment parent;
  parent.document_kind = [] { return kDocumentContainer; };
  parent.container_format = [] { return ContainerFormat::Zip; };
  parent.archive_password = [] { return std::string(); };
  parent.make_work_folder = [&](const std::string&) { return folder; };
  parent.start_child = [](const std::string&, const Strings&) { return true; };
  PreExtraction prex(parent);
  prex.StartBackgroundExtraction(1, archive);
  std::string path;
  EXPECT_TRUE(prex.FindCachedPage("p1.jpg", path));
  EXPECT_FALSE(prex.FindCachedPage("p2.jpg", path));
}

// A back-end that answers success having left a link under the partial name
// (one pointing out of the folder).
class LinkingBackend final : public ContainerBackend {
 public:
  explicit LinkingBackend(std::string target) : target_(std::move(target)) {}
  bool List(const std::string&, PageEntries& pages, const ListRequest&) override {
    pages = {"p1.jpg"};
    return true;
  }
  bool Extract(const std::string&, const std::string&, const std::string& folder, const std::string& name,
               bool) override {
    std::filesystem::create_symlink(target_, folder + name);
    return true;
  }

 private:
  std::string target_;
};

TEST_F(BackgroundExtractionTest, OnlyARegularFileGetsItsFinalName) {
  WriteBytes(archive, "PK\x03\x04");
  WriteBytes(dir.File("secret"), "not a page");
  LinkingBackend linking(dir.File("secret"));
  BackgroundExtractionEnvironment env;
  env.backend = [&](ContainerFormat) { return &linking; };
  EXPECT_EQ(RunBackgroundExtraction({archive, folder, "1"}, env), 0);
  EXPECT_FALSE(Exists(folder + "p1.jpg"));
}

// The pages written stop at the run's byte budget: the page that reaches it
// is kept whole, nothing is extracted after it, and the run ends as usual.
TEST_F(BackgroundExtractionTest, StopsOnceThePagesWrittenReachTheByteBudget) {
  MakeComic(10);
  const std::uint64_t page = PageContent(names[0]).size();  // every page has this size
  struct Case {
    std::uint64_t budget;
    std::vector<int> extracted;
  };
  const Case cases[] = {
      {0, {}},
      {1, {5}},
      {page, {5}},
      {page + 1, {5, 4}},
      {3 * page, {5, 4, 6}},
      {3 * page + 1, {5, 4, 6, 3}},
      {100 * page, {5, 4, 6, 3, 7, 2, 8, 1, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    recording.extracted.clear();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    BackgroundExtractionEnvironment env = Environment();
    env.byte_budget = c.budget;
    EXPECT_EQ(RunBackgroundExtraction({archive, folder, "5"}, env), 0);
    Strings expected;
    for (int p : c.extracted) expected.push_back(names[static_cast<std::size_t>(p) - 1]);
    EXPECT_EQ(recording.extracted, expected);
    std::set<std::string> files(expected.begin(), expected.end());
    files.insert("end");
    EXPECT_EQ(FilesBelow(folder), files);
  }

  // What a failed page left under its partial name counts too.
  WriteBytes(archive, "PK\x03\x04");
  FailingBackend failing;
  BackgroundExtractionEnvironment env;
  env.backend = [&](ContainerFormat) { return &failing; };
  env.byte_budget = 5;  // less than "half a page"
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  EXPECT_EQ(RunBackgroundExtraction({archive, folder, "2"}, env), 0);
  EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"p2.fltmp.jpg", "end"}));
}

// By default the budget is 2 GiB, or a tenth of the free space when less.
TEST(PreExtractByteBudget, TwoGibibytesOrATenthOfTheFreeSpace) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  EXPECT_EQ(kPreExtractByteCap, 2 * kGiB);
  EXPECT_EQ(PreExtractByteBudget(std::nullopt), 2 * kGiB);
  EXPECT_EQ(PreExtractByteBudget(500 * kGiB), 2 * kGiB);
  EXPECT_EQ(PreExtractByteBudget(20 * kGiB), 2 * kGiB);
  EXPECT_EQ(PreExtractByteBudget(4 * kGiB), 4 * kGiB / 10);
  EXPECT_EQ(PreExtractByteBudget(1000), 100u);
  EXPECT_EQ(PreExtractByteBudget(0), 0u);
}

}  // namespace
}  // namespace folivant
