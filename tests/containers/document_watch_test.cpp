// The watch of the container on view in front of a back-end: a file
// changed since it was opened (another file renamed over it, cut short,
// rewritten in place) is not read at all, the change is told once, and no
// password is asked for again of it; the viewer's look before a page change
// finds the change the same way; a page that fails on the file as it was
// opened is reported by the back-end as before; a change left unhandled is
// told again by the next look.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "containers/document_watch.h"
#include "containers/extract_failure.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// A back-end whose every extraction fails (or succeeds), recording whether
// each was asked to report its errors, and counting its password questions.
class RecordingBackend final : public ContainerBackend {
 public:
  bool succeed = false;
  std::vector<bool> reported;
  int asked = 0;

  bool AskPasswordAgain(const std::string&) override {
    ++asked;
    return true;
  }

  bool List(const std::string&, PageEntries&, const ListRequest&) override { return true; }
  bool Extract(const std::string&, const std::string&, const std::string&, const std::string&,
               bool report_errors) override {
    reported.push_back(report_errors);
    return succeed;
  }
};

struct ChangeCase {
  const char* what;
  std::function<void(const std::string& path, const std::string& spare)> change;
  // What the viewer's look finds afterwards.
  DocumentLook look = DocumentLook::kChanged;
};

class DocumentWatchTest : public ::testing::TestWithParam<ChangeCase> {
 protected:
  void SetUp() override {
    testing::WriteBytes(comic, std::string(4096, 'a'));
    watch.Watch(comic, DocumentWatch::Identify(comic));
    watch.SetNotice([this] { ++notices; });
  }

  bool Extract(bool report_errors, const std::string& archive) {
    TakeExtractFailure();
    return watched.Extract(archive, "p1.png", dir.path() + "/", "out.png", report_errors);
  }

  testing::TempDir dir;
  std::string comic = dir.File("Comic.cbz");
  RecordingBackend backend;
  DocumentWatch watch;
  WatchedBackend watched{backend, watch};
  int notices = 0;
};

TEST_P(DocumentWatchTest, TheChangedFileIsNotReadAndTheChangeIsToldOnce) {
  GetParam().change(comic, dir.File("spare.cbz"));
  // Whatever the back-end would make of the new file, it is not asked.
  backend.succeed = true;

  EXPECT_FALSE(Extract(true, comic));
  EXPECT_EQ(TakeExtractFailure(), ExtractFailure::kDocumentChanged);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(watched.AskPasswordAgain(comic)) << "no password is asked of the changed file";

  // Every later page of the changed file fails at once, without another
  // notice.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(Extract(i % 2 == 0, comic));
    EXPECT_EQ(TakeExtractFailure(), ExtractFailure::kDocumentChanged);
    EXPECT_FALSE(watched.ExtractStart(comic, "p1.png", dir.path() + "/", "start.png", 100));
    EXPECT_EQ(TakeExtractFailure(), ExtractFailure::kDocumentChanged);
  }
  EXPECT_TRUE(backend.reported.empty()) << "the back-end read the changed file";
  EXPECT_EQ(backend.asked, 0);
  EXPECT_EQ(notices, 1);

  // Watching the file anew (it was opened again) reads it again.
  watch.Watch(comic, DocumentWatch::Identify(comic));
  EXPECT_TRUE(Extract(true, comic));
  EXPECT_EQ(notices, 1);
}

TEST_P(DocumentWatchTest, TheLookBeforeAPageChangeFindsTheChange) {
  EXPECT_EQ(watch.Look(comic), DocumentLook::kSame);
  EXPECT_EQ(notices, 0);
  GetParam().change(comic, dir.File("spare.cbz"));

  const DocumentLook look = GetParam().look;
  EXPECT_EQ(watch.Look(comic), look);
  EXPECT_EQ(watch.Look(comic), look);
  // A file gone is the viewer's to report as missing; a changed one is
  // told once, and its pages are not read after it.
  EXPECT_EQ(notices, look == DocumentLook::kChanged ? 1 : 0);
  if (look == DocumentLook::kChanged) {
    EXPECT_FALSE(Extract(true, comic));
    EXPECT_TRUE(backend.reported.empty());
    EXPECT_EQ(notices, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DocumentWatchTest,
    ::testing::Values(
        ChangeCase{"Replaced",
                   [](const std::string& path, const std::string& spare) {
                     // Same size and time, another file.
                     struct stat before {};
                     ASSERT_EQ(::stat(path.c_str(), &before), 0);
                     testing::WriteBytes(spare, std::string(4096, 'b'));
                     const struct timespec times[2] = {before.st_mtim, before.st_mtim};
                     ASSERT_EQ(::utimensat(AT_FDCWD, spare.c_str(), times, 0), 0);
                     ASSERT_EQ(std::rename(spare.c_str(), path.c_str()), 0);
                   }},
        ChangeCase{"Truncated",
                   [](const std::string& path, const std::string&) {
                     ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
                   }},
        ChangeCase{"Emptied", [](const std::string& path,
                                 const std::string&) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }},
        ChangeCase{"RewrittenInPlace",
                   [](const std::string& path, const std::string&) {
                     // Same file and size, a later time.
                     struct stat before {};
                     ASSERT_EQ(::stat(path.c_str(), &before), 0);
                     testing::WriteBytes(path, std::string(4096, 'c'));
                     const struct timespec later[2] = {{before.st_mtim.tv_sec + 5, 0}, {before.st_mtim.tv_sec + 5, 0}};
                     ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
                   }},
        ChangeCase{"Removed",
                   [](const std::string& path, const std::string&) { ASSERT_EQ(std::remove(path.c_str()), 0); },
                   DocumentLook::kGone}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.what; });

TEST(DocumentWatch, AFailureOfTheUnchangedFileIsReportedByTheBackEnd) {
  testing::TempDir dir;
  const std::string comic = dir.File("Comic.cbz");
  const std::string other = dir.File("Other.cbz");
  testing::WriteBytes(comic, "zip");
  testing::WriteBytes(other, "zip");
  RecordingBackend backend;
  DocumentWatch watch;
  int notices = 0;
  watch.SetNotice([&] { ++notices; });
  watch.Watch(comic, DocumentWatch::Identify(comic));
  WatchedBackend watched{backend, watch};

  // Reported: tried quietly, then once more with the back-end's messages.
  EXPECT_FALSE(watched.Extract(comic, "p1.png", dir.path() + "/", "out.png", true));
  EXPECT_EQ(backend.reported, (std::vector<bool>{false, true}));
  // Not reported: tried once.
  backend.reported.clear();
  EXPECT_FALSE(watched.Extract(comic, "p1.png", dir.path() + "/", "out.png", false));
  EXPECT_EQ(backend.reported, std::vector<bool>{false});
  // Another container than the one watched is never taken for it, changed
  // or not.
  ASSERT_EQ(::truncate(other.c_str(), 0), 0);
  backend.reported.clear();
  EXPECT_FALSE(watched.Extract(other, "p1.png", dir.path() + "/", "out.png", true));
  EXPECT_EQ(backend.reported, (std::vector<bool>{false, true}));
  EXPECT_EQ(notices, 0);
  // The password is asked for again of the unchanged file, through the
  // back-end.
  EXPECT_TRUE(watched.AskPasswordAgain(comic));
  EXPECT_EQ(backend.asked, 1);
  // Another container is looked at as it is: there or gone.
  EXPECT_EQ(watch.Look(other), DocumentLook::kSame);
  EXPECT_EQ(watch.Look(dir.File("gone.cbz")), DocumentLook::kGone);
  EXPECT_EQ(notices, 0);
}

// A change whose reopen was given up is told once more, by the next look
// before a page change only: the extractions of the old file keep failing
// quietly, and a file watched anew has nothing to tell.
TEST(DocumentWatch, AChangeLeftUnhandledIsToldAgainByTheNextLook) {
  testing::TempDir dir;
  const std::string comic = dir.File("Comic.cbz");
  testing::WriteBytes(comic, std::string(4096, 'a'));
  RecordingBackend backend;
  DocumentWatch watch;
  int notices = 0;
  watch.SetNotice([&] { ++notices; });
  watch.Watch(comic, DocumentWatch::Identify(comic));
  WatchedBackend watched{backend, watch};

  // Nothing to tell again before a change is known.
  watch.TellAgain(comic);
  EXPECT_EQ(watch.Look(comic), DocumentLook::kSame);
  EXPECT_EQ(notices, 0);
  ASSERT_EQ(::truncate(comic.c_str(), 1000), 0);
  EXPECT_EQ(watch.Look(comic), DocumentLook::kChanged);
  EXPECT_EQ(notices, 1);

  // Another file than the one watched tells nothing again.
  watch.TellAgain(dir.File("Other.cbz"));
  EXPECT_EQ(watch.Look(comic), DocumentLook::kChanged);
  EXPECT_EQ(notices, 1);

  for (int round = 2; round <= 3; ++round) {
    watch.TellAgain(comic);
    EXPECT_FALSE(watched.Extract(comic, "p1.png", dir.path() + "/", "out.png", true));
    EXPECT_FALSE(watched.ExtractStart(comic, "p1.png", dir.path() + "/", "start.png", 100));
    EXPECT_EQ(notices, round - 1) << "an extraction told the change again";
    EXPECT_EQ(watch.Look(comic), DocumentLook::kChanged);
    EXPECT_EQ(notices, round);
    EXPECT_EQ(watch.Look(comic), DocumentLook::kChanged);
    EXPECT_EQ(notices, round) << "told again more than once";
  }
  EXPECT_TRUE(backend.reported.empty()) << "the back-end read the changed file";

  // Opened again meanwhile: the file watched anew has not changed.
  watch.TellAgain(comic);
  watch.Watch(comic, DocumentWatch::Identify(comic));
  EXPECT_EQ(watch.Look(comic), DocumentLook::kSame);
  EXPECT_EQ(notices, 3);
}

}  // namespace
}  // namespace folivant
