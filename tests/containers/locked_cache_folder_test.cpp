// A pre-extraction cache folder whose top folder has lost its owner's
// permissions (0555: nothing can be added to or removed from it; 0000: it
// cannot even be read) still takes the viewer's and the child's markers and
// is deleted whole. File modes bind only a user that is not root, so each
// case runs as one (unprivileged_user.h), in a folder handed over to it.
#include "containers/background_extraction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "containers/pre_extraction.h"
#include "containers/zip_backend.h"
#include "tests/containers/pre_extraction_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/unprivileged_user.h"

namespace folivant {
namespace {

using testing::Exists;
using testing::TempDir;
using testing::WriteBytes;

// The owner's permission bits of `path`, or -1 when it cannot be read.
int ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A folder as a run leaves it: finished pages, a hidden and a read-only
// file, a subfolder of pages stored locked; then its top folder locked to
// `top_mode`. False when it could not be made.
bool MakeLockedTree(const std::string& folder, mode_t top_mode) {
  if (::mkdir(folder.c_str(), 0700) != 0 || ::mkdir((folder + "/vol 1").c_str(), 0700) != 0) return false;
  WriteBytes(folder + "/page 001.jpg", "picture");
  WriteBytes(folder + "/.page 002.jpg.part", "partial");
  WriteBytes(folder + "/page 003.jpg", "picture");
  WriteBytes(folder + "/vol 1/page 004.jpg", "picture");
  return ::chmod((folder + "/page 003.jpg").c_str(), 0444) == 0 &&
         ::chmod((folder + "/vol 1").c_str(), 0000) == 0 && ::chmod(folder.c_str(), top_mode) == 0;
}

class LockedCacheFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::LetEveryUserThrough(dir.path());
    std::filesystem::create_directory(base);
    testing::HandToUnprivilegedUser(base);
  }

  TempDir dir;
  // The unprivileged user's own folder, which stands for the cache root.
  std::string base = dir.File("base");
};

// DeleteCacheFolder opens up a locked cache folder, as its owner may, and
// deletes it with all it holds; a folder of another name (one the child
// was pointed at on its command line) keeps the mode its owner gave it.
TEST_F(LockedCacheFolderTest, DeleteCacheFolderDeletesALockedCacheFolderWhole) {
  struct Case {
    const char* name;
    mode_t top_mode;
    bool deleted;
  };
  const Case cases[] = {
      {"FLCACHE_1_77", 0555, true},
      {"FLCACHE_2_77", 0500, true},
      {"FLCACHE_3_77", 0000, true},
      {"FLCACHE_4_77", 0700, true},
      {"Comics", 0555, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = base + "/" + c.name;
    // 2: the tree could not be made; else what DeleteCacheFolder gave.
    const int outcome = testing::RunAsUnprivilegedUser([&] {
      if (!MakeLockedTree(folder, c.top_mode)) return 2;
      return DeleteCacheFolder(folder + "/") ? 1 : 0;
    });
    ASSERT_NE(outcome, 2) << "the folder could not be made";
    EXPECT_EQ(outcome == 1, c.deleted);
    EXPECT_EQ(Exists(folder), !c.deleted);
    if (!c.deleted) {
      EXPECT_EQ(ModeOf(folder), static_cast<int>(c.top_mode)) << "a folder not of the program's was opened up";
    }
  }
}

// The markers through which the viewer and the child agree who deletes the
// folder are written into a locked folder too, so that it goes whatever the
// order of the two sides' ends.
TEST_F(LockedCacheFolderTest, MarkersAreWrittenIntoALockedFolderAndItGoesWhole) {
  const std::string archive = dir.File("Saga 01.cbz");
  ASSERT_TRUE(testing::WriteComicZip(archive, testing::NumberedPages(6)));
  ASSERT_EQ(::chmod(archive.c_str(), 0644), 0);

  enum class Order {
    // The viewer stops a running child: its "cancel" is written, and the
    // child's next pass finds it and deletes the folder.
    kViewerStopsARunningChild,
    // The child ends its run in the locked folder: its "end" is written,
    // and the viewer's stop deletes the folder.
    kChildEndsInTheLockedFolder,
    // The folder is locked after the child's end: the viewer's stop finds
    // the "end" (which a folder it may not search hides until opened up)
    // and deletes the folder.
    kLockedAfterTheChildsEnd,
  };
  struct Case {
    const char* what;
    Order order;
    mode_t top_mode;
  };
  const Case cases[] = {
      {"viewer stops a running child, 0555", Order::kViewerStopsARunningChild, 0555},
      {"viewer stops a running child, 0000", Order::kViewerStopsARunningChild, 0000},
      {"child ends in the locked folder, 0555", Order::kChildEndsInTheLockedFolder, 0555},
      {"child ends in the locked folder, 0000", Order::kChildEndsInTheLockedFolder, 0000},
      {"locked after the child's end, 0555", Order::kLockedAfterTheChildsEnd, 0555},
      {"locked after the child's end, 0000", Order::kLockedAfterTheChildsEnd, 0000},
  };
  // What a case's exit code means.
  const std::vector<std::string> outcomes = {
      "",
      "the run has no folder",
      "the viewer's stop wrote no cancel into the locked folder",
      "the child wrote no end into the locked folder",
      "the child did not end its run",
      "the folder is left",
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string runs = base + "/runs-" + std::to_string(++run);
    const int outcome = testing::RunAsUnprivilegedUser([&] {
      if (::mkdir(runs.c_str(), 0700) != 0) return 1;
      PreExtractionEnvironment viewer_env;
      viewer_env.document_kind = [] { return kDocumentContainer; };
      viewer_env.container_format = [] { return ContainerFormat::Zip; };
      viewer_env.archive_password = [] { return std::string(); };
      viewer_env.make_work_folder = [&](const std::string& prefix) {
        const std::string folder = runs + "/" + prefix + "77";
        return ::mkdir(folder.c_str(), 0700) == 0 ? folder + "/" : std::string();
      };
      viewer_env.program = "/opt/folivant/folivant";
      // The child is run below, by the test, at the moment it stands for.
      viewer_env.start_child = [](const std::string&, const std::vector<std::string>&) { return true; };
      PreExtraction viewer(viewer_env);
      viewer.StartBackgroundExtraction(1, archive);
      const std::string folder = viewer.PreExtractFolder();
      if (folder.empty()) return 1;

      ZipBackend zip{nullptr};
      BackgroundExtractionEnvironment child_env;
      child_env.backend = [&zip](ContainerFormat format) -> ContainerBackend* {
        return format == ContainerFormat::Zip ? &zip : nullptr;
      };
      child_env.pause = [](float) {};
      const auto run_child = [&] { RunBackgroundExtraction({archive, folder, "1"}, child_env); };
      // Looked for as root would: the folder may hide it from its owner.
      const auto holds = [&](const char* marker) {
        struct stat st;
        return ::lstat((folder + marker).c_str(), &st) == 0;
      };

      switch (c.order) {
        case Order::kViewerStopsARunningChild:
          ::chmod(folder.c_str(), c.top_mode);
          viewer.StopBackgroundExtraction();
          if (!holds(kCancelMarker)) return 2;
          run_child();
          break;
        case Order::kChildEndsInTheLockedFolder:
          ::chmod(folder.c_str(), c.top_mode);
          run_child();
          if (!holds(kEndMarker)) return 3;
          viewer.StopBackgroundExtraction();
          break;
        case Order::kLockedAfterTheChildsEnd:
          run_child();
          if (!holds(kEndMarker)) return 4;
          ::chmod(folder.c_str(), c.top_mode);
          viewer.StopBackgroundExtraction();
          break;
      }
      std::error_code error;
      return std::filesystem::is_empty(runs, error) && !error ? 0 : 5;
    });
    ASSERT_GE(outcome, 0) << "the case did not end";
    ASSERT_LT(static_cast<std::size_t>(outcome), outcomes.size()) << "exit code " << outcome;
    EXPECT_EQ(outcome, 0) << outcomes[static_cast<std::size_t>(outcome)];
  }
}

}  // namespace
}  // namespace folivant
