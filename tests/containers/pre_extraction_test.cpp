#include "containers/pre_extraction.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Strings = std::vector<std::string>;

// The viewer's side over state of the test's own: the work folders go to a
// temporary folder, and the child starter records its calls.
class PreExtractionTest : public ::testing::Test {
 protected:
  PreExtractionEnvironment Environment() {
    PreExtractionEnvironment env;
    env.document_kind = [this] { return kind; };
    env.container_format = [this] { return format; };
    env.archive_password = [this] { return password; };
    env.make_work_folder = [this](const std::string& prefix) {
      if (!can_make_folder) return std::string();
      const std::string folder = dir.File(prefix + std::to_string(::getpid()));
      std::filesystem::create_directory(folder);
      return folder + "/";
    };
    env.program = "/opt/folivant/folivant";
    env.start_child = [this](const std::string& program, const Strings& arguments) {
      starts.push_back(program);
      starts.insert(starts.end(), arguments.begin(), arguments.end());
      return start_works;
    };
    return env;
  }

  std::string Folder(int n) const { return dir.File("FLCACHE_" + std::to_string(n) + "_" + std::to_string(::getpid())) + "/"; }

  TempDir dir;
  int kind = kDocumentContainer;
  ContainerFormat format = ContainerFormat::Zip;
  std::string password;
  bool can_make_folder = true;
  bool start_works = true;
  Strings starts;
};

TEST_F(PreExtractionTest, StartsAChildOnlyForAnOpenContainerWithoutPasswordThatIsNot7z) {
  struct Case {
    const char* what;
    int kind;
    ContainerFormat format;
    const char* password;
    bool starts;
  };
  const Case cases[] = {
      {"ZIP", kDocumentContainer, ContainerFormat::Zip, "", true},
      {"RAR", kDocumentContainer, ContainerFormat::Rar, "", true},
      {"ACE", kDocumentContainer, ContainerFormat::Ace, "", true},
      {"7z", kDocumentContainer, ContainerFormat::SevenZip, "", false},
      {"password in use", kDocumentContainer, ContainerFormat::Zip, "secret", false},
      {"loose pictures", kDocumentImages, ContainerFormat::Zip, "", false},
      {"PDF", kDocumentPdf, ContainerFormat::Zip, "", false},
      {"nothing open", kDocumentNone, ContainerFormat::Zip, "", false},
  };
  for (const Case& c : cases) {
    kind = c.kind;
    format = c.format;
    password = c.password;
    starts.clear();
    PreExtraction prex(Environment());
    prex.StartBackgroundExtraction(12, "/c/Saga 01.cbz");
    EXPECT_EQ(!starts.empty(), c.starts) << c.what;
    EXPECT_EQ(prex.PreExtractRunCount(), c.starts ? 1 : 0) << c.what;
    EXPECT_EQ(prex.PreExtractFolder().empty(), !c.starts) << c.what;
    // Without a run, nothing is ever found.
    std::string path;
    if (!c.starts) {
      EXPECT_FALSE(prex.FindCachedPage("page 01.jpg", path)) << c.what;
    }
  }
}

TEST_F(PreExtractionTest, EachRunHasAFolderOfItsOwnAndTheExactArguments) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(300, "/c/Saga 01 -fol x.cbz");
  prex.StartBackgroundExtraction(1, "/c/Saga 02.cbz");
  EXPECT_EQ(starts, (Strings{"/opt/folivant/folivant", "-ext", "/c/Saga 01 -fol x.cbz", "-fol", Folder(1), "-pag", "300",
                             "/opt/folivant/folivant", "-ext", "/c/Saga 02.cbz", "-fol", Folder(2), "-pag", "1"}));
  EXPECT_EQ(prex.PreExtractRunCount(), 2);
  EXPECT_EQ(prex.PreExtractFolder(), Folder(2));
  // The first child was asked to stop; it deletes its folder itself.
  EXPECT_TRUE(Exists(Folder(1) + "cancel"));
  EXPECT_FALSE(Exists(Folder(2) + "cancel"));
}

TEST_F(PreExtractionTest, ArchivePathIsHandedOverAbsolute) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(3, "docs/Saga 01.cbz");
  std::filesystem::current_path(previous);
  ASSERT_EQ(starts.size(), 7u);
  EXPECT_EQ(starts[2], dir.File("docs/Saga 01.cbz"));
}

TEST_F(PreExtractionTest, StopDeletesAFinishedRunAndCancelsARunningOne) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(5, "/c/a.cbz");
  WriteBytes(Folder(1) + "page 05.jpg", "picture");
  WriteBytes(Folder(1) + ".fltmp-1-2", "hidden leftover");
  WriteBytes(Folder(1) + "end", "");
  prex.StopBackgroundExtraction();
  EXPECT_FALSE(Exists(Folder(1))) << "a finished run's folder goes with all it holds";
  EXPECT_EQ(prex.PreExtractFolder(), "");

  prex.StartBackgroundExtraction(5, "/c/a.cbz");
  WriteBytes(Folder(2) + "page 05.jpg", "picture");
  prex.StopBackgroundExtraction();
  EXPECT_TRUE(Exists(Folder(2) + "cancel"));
  EXPECT_EQ(ReadBytes(Folder(2) + "page 05.jpg"), "picture") << "the running child's files are its own";
  EXPECT_EQ(prex.PreExtractFolder(), "");

  // A second stop, and a stop with a vanished folder, do nothing.
  std::filesystem::remove_all(Folder(2));
  prex.StopBackgroundExtraction();
  EXPECT_FALSE(Exists(Folder(2)));
}

// The program's end leaves no folder: a child whose read waits on a file
// system that does not answer never sees a cancel, so the folder of a run
// still going goes at once, with what the child put there; a finished
// run's goes as at a stop. The run is forgotten either way.
TEST_F(PreExtractionTest, EndDeletesTheFolderOfAFinishedRunAndOfARunStillGoing) {
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finished" : "still going");
    PreExtraction prex(Environment());
    prex.StartBackgroundExtraction(5, "/c/a.cbz");
    const std::string folder = prex.PreExtractFolder();
    ASSERT_FALSE(folder.empty());
    WriteBytes(folder + "page 05.jpg", "picture");
    WriteBytes(folder + ".fltmp-1-2", "half a page");
    if (finished) WriteBytes(folder + "end", "");
    prex.EndBackgroundExtraction();
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(prex.PreExtractFolder(), "");
    // Nothing to do a second time.
    prex.EndBackgroundExtraction();
    EXPECT_FALSE(Exists(folder));
  }
}

TEST_F(PreExtractionTest, CancelMarkerIsNeverWrittenThroughALink) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(5, "/c/a.cbz");
  const std::string target = dir.File("precious");
  WriteBytes(target, "keep");
  std::filesystem::create_symlink(target, Folder(1) + "cancel");
  prex.StopBackgroundExtraction();
  EXPECT_EQ(ReadBytes(target), "keep");
}

TEST_F(PreExtractionTest, NothingIsLeftWhenNoChildCanRun) {
  // No folder: nothing starts.
  can_make_folder = false;
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(5, "/c/a.cbz");
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(prex.PreExtractFolder(), "");
  // A child that cannot start leaves no folder behind.
  can_make_folder = true;
  start_works = false;
  prex.StartBackgroundExtraction(5, "/c/a.cbz");
  EXPECT_EQ(starts.size(), 7u);
  EXPECT_EQ(prex.PreExtractFolder(), "");
  EXPECT_FALSE(Exists(Folder(2)));
}

TEST_F(PreExtractionTest, FindsOnlyFinishedPagesUnderTheirCacheNames) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(5, "/c/a.cbz");
  const std::string folder = Folder(1);
  WriteBytes(folder + "page 01.jpg", "done");
  WriteBytes(folder + "page 02.fltmp.jpg", "half");
  std::filesystem::create_directories(folder + "Saga/ch 1");
  WriteBytes(folder + "Saga/ch 1/p01.jpg", "done");
  WriteBytes(folder + "ete.jpg", "done");
  WriteBytes(folder + "p.fltmp.jpg", "half");

  struct Case {
    const char* entry;
    bool found;
    std::string path;
  };
  const Case cases[] = {
      {"page 01.jpg", true, folder + "page 01.jpg"},
      {"page 02.jpg", false, folder + "page 02.jpg"},  // only its partial file exists
      {"Saga\\ch 1\\p01.jpg", true, folder + "Saga/ch 1/p01.jpg"},
      {"\x82t\x82.jpg", true, folder + "ete.jpg"},
      {"p.fltmp.jpg", false, ""},  // a partial file is never a page
      {"../a.cbz", false, ""},
      {"/etc/passwd", false, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(prex.FindCachedPage(c.entry, path), c.found) << c.entry;
    EXPECT_EQ(path, c.path) << c.entry;
  }

  // A 7z container is never looked up, even with a folder.
  format = ContainerFormat::SevenZip;
  std::string path;
  EXPECT_FALSE(prex.FindCachedPage("page 01.jpg", path));
}

TEST_F(PreExtractionTest, LinksInTheFolderAreNeverTakenForPages) {
  PreExtraction prex(Environment());
  prex.StartBackgroundExtraction(5, "/c/a.cbz");
  const std::string folder = Folder(1);
  std::filesystem::create_directory(dir.File("elsewhere"));
  WriteBytes(dir.File("elsewhere/p.jpg"), "not a page of ours");
  std::filesystem::create_symlink(dir.File("elsewhere/p.jpg"), folder + "p.jpg");
  std::filesystem::create_directory_symlink(dir.File("elsewhere"), folder + "sub");
  std::filesystem::create_directory(folder + "dir.jpg");
  std::string path;
  EXPECT_FALSE(prex.FindCachedPage("p.jpg", path));
  EXPECT_FALSE(prex.FindCachedPage("sub/p.jpg", path));
  EXPECT_FALSE(prex.FindCachedPage("dir.jpg", path));
}

// With a deferral the folder is made at once and the child starts only when
// the held start runs; a stop or a newer document before that makes the old
// start do nothing and leaves no folder behind.
TEST_F(PreExtractionTest, DeferredChildStartsLaterWithTheSameArgumentsOrNotAtAll) {
  std::vector<std::function<void()>> held;
  PreExtraction prex(Environment());
  prex.SetChildStartDeferral([&held](std::function<void()> start) { held.push_back(std::move(start)); });

  prex.StartBackgroundExtraction(300, "/c/Saga 01.cbz");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_TRUE(starts.empty()) << "the child waits for its start";
  EXPECT_TRUE(prex.ChildStartPending());
  EXPECT_EQ(prex.PreExtractFolder(), Folder(1));
  EXPECT_TRUE(Exists(Folder(1)));
  std::string path;
  EXPECT_FALSE(prex.FindCachedPage("page 01.jpg", path));
  held[0]();
  EXPECT_EQ(starts, (Strings{"/opt/folivant/folivant", "-ext", "/c/Saga 01.cbz", "-fol", Folder(1), "-pag", "300"}));
  EXPECT_FALSE(prex.ChildStartPending());
  held[0]();
  EXPECT_EQ(starts.size(), 7u) << "a start runs once";

  // A newer document before the start: only the newer child ever starts,
  // and the first one's folder goes (nobody else knows it).
  starts.clear();
  held.clear();
  prex.StartBackgroundExtraction(2, "/c/Saga 02.cbz");
  prex.StartBackgroundExtraction(7, "/c/Saga 03.cbz");
  ASSERT_EQ(held.size(), 2u);
  EXPECT_FALSE(Exists(Folder(2)));
  EXPECT_FALSE(Exists(Folder(2) + "cancel"));
  held[1]();
  held[0]();
  EXPECT_EQ(starts, (Strings{"/opt/folivant/folivant", "-ext", "/c/Saga 03.cbz", "-fol", Folder(3), "-pag", "7"}));
  EXPECT_EQ(prex.PreExtractFolder(), Folder(3));

  // A stop before the start: no child, no folder.
  starts.clear();
  held.clear();
  prex.StartBackgroundExtraction(1, "/c/Saga 04.cbz");
  prex.StopBackgroundExtraction();
  EXPECT_FALSE(prex.ChildStartPending());
  EXPECT_EQ(prex.PreExtractFolder(), "");
  EXPECT_FALSE(Exists(Folder(4)));
  held[0]();
  EXPECT_TRUE(starts.empty());

  // A deferred child that cannot start leaves no folder behind either.
  start_works = false;
  held.clear();
  prex.StartBackgroundExtraction(1, "/c/Saga 05.cbz");
  held[0]();
  EXPECT_EQ(starts.size(), 7u);
  EXPECT_EQ(prex.PreExtractFolder(), "");
  EXPECT_FALSE(Exists(Folder(5)));
}

}  // namespace
}  // namespace folivant
