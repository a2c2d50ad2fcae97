// The container writer on the ZIP road: members first and unencrypted,
// pages in order and encrypted with a password, the name rules, the
// progress it reports, and the target replaced in one step only after a
// complete run.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/value_helpers.h"
#include "authoring/comic_archive_writer.h"
#include "authoring/create_archive_job.h"
#include "containers/container_description.h"
#include "containers/page_list_control.h"
#include "containers/slideshow_timings.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "containers/zip_backend.h"
#include "platform/fs_fault.h"
#include "settings/list_box.h"
#include "tests/authoring/authoring_fixtures.h"
#include "tests/containers/zip_fixtures.h"

namespace folivant {
namespace {

using platform::FsOp;
using platform::ScopedFsFault;
using testing::Exists;
using testing::HaveProgram;
using testing::IsRunTemporaryOf;
using testing::PageBytes;
using testing::PageNames;
using testing::Repeat;
using testing::ReadBytes;
using testing::RecordingProgressWindow;
using testing::RunTemporariesOf;
using testing::RunProgram;
using testing::TempDir;
using testing::TestEnvironment;
using testing::WriteBytes;
using testing::WritePages;

// Makes containers with CreateZipArchive, from loose pictures or from entries of an open
// container, and reads them back to check names, order, encryption and bytes. A TestEnvironment
// carries a run's choices and callbacks and collects skipped pages and failures, while a progress
// window records the steps and can cancel. ScopedFsFault makes chosen file operations fail, to
// show that the old target stays until a run is complete. Outside programs give a second reading
// of the result, and Output returns "<failed>" when one exits with an error or takes over 60
// seconds.
std::string Output(const std::string& program, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromStdString(program), arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return "<failed>";
  return process.readAllStandardOutput().toStdString();
}

// One member as ReadArchive found it, kept in the container's order.
struct Entry {
  std::string name;
  bool encrypted = false;
  std::string content;  // "<unreadable>" when it cannot be read with the password given
};

// Reads all members with one password. A member that cannot be unpacked does not end the loop, so
// a single call can show readable members beside pages that need another password.
std::vector<Entry> ReadArchive(const std::string& archive, const std::string& password) {
  // A page read with the wrong password is told; the tests look at the result.
  zip::ScopedZipMessageSink quiet([](const std::string&) {});
  TempDir out;
  zip::CZip reader;
  reader.Get_Contents(archive);
  std::vector<Entry> entries;
  // CZip counts its members from 1, so the loop includes FileCount itself.
  for (int i = 1; i <= reader.FileCount(); ++i) {
    Entry e;
    e.name = reader.FileName(i);
    e.encrypted = reader.Encrypted(i);
    // All members are unpacked to the same file x, so its bytes are read at once, before the next
    // member replaces them. The fixed name also keeps odd or overlong member names off the disk.
    e.content = reader.UnPackOneFile(archive, e.name, out.path() + "/", "x", password) == zip::kZipDone
                    ? ReadBytes(out.File("x"))
                    : "<unreadable>";
    entries.push_back(e);
  }
  return entries;
}

// With pages of an open container, the items are entry names and the tag is that container's path,
// which the run hands to extract_entry. Loose pictures need no tag.
VectorPageList ListOf(const std::vector<std::string>& items, const std::string& tag = "") {
  VectorPageList list;
  list.items = items;
  list.tag = tag;
  return list;
}

TEST(ZipRoadTest, TwentyFivePagesWithPasswordDescriptionAndSlideshow) {
  // The page times below are fractions that pass through text, so the decimal separator is fixed
  // for the length of the test.
  ScopedDecimalSeparator locale(".");
  TempDir pictures;
  const std::vector<std::string> names = PageNames(25);
  const VectorPageList list = ListOf(WritePages(pictures.path(), names));
  TestEnvironment t;
  t.choices.NewContainerProtection = kProtectionPassword;
  t.choices.NewContainerPassword = "pw";
  t.choices.NewContainerAuthor = "Ann";
  t.choices.NewContainerComment = "Two\nlines";
  t.choices.NewContainerAddBanner = true;
  t.env.with_slideshow = true;
  t.env.loop_pages = true;
  // Page 1 gets 0.5 and page 25 gets 12.5. Pages are counted from 1 here, so index 0 is left
  // alone.
  for (int i = 1; i <= 25; ++i) t.choices.EditedPageTimes[static_cast<std::size_t>(i)] = i * 0.5;
  TempDir out;
  const std::string target = out.File("book.cbz");
  RecordingProgressWindow window;

  ASSERT_EQ(CreateZipArchive(list, target, t.env, window), CreateArchiveResult::kCreated);

  // The counter: started with 25 and the first page, one step per later page.
  ASSERT_EQ(window.log.size(), 26u);
  // One start, 24 steps for pages 2 to 25 and one end make the 26 lines of the log.
  EXPECT_EQ(window.log.front(), "Iniciar " + target + " p01.jpg 25");
  EXPECT_EQ(window.log[1], "Aumentar p02.jpg");
  EXPECT_EQ(window.log[24], "Aumentar p25.jpg");
  EXPECT_EQ(window.log.back(), "Finalizar ok");
  EXPECT_TRUE(t.failures.empty());
  EXPECT_TRUE(t.skipped.empty());
  EXPECT_TRUE(t.WorkFolderEmpty());
  EXPECT_EQ(RunTemporariesOf(out.File("book.cbz")), std::vector<std::string>{});

  // Members first and readable without the password, pages in order,
  // encrypted, byte for byte.
  const std::vector<Entry> entries = ReadArchive(target, "");
  // Two text members and 25 pages make 27.
  ASSERT_EQ(entries.size(), 27u);
  EXPECT_EQ(entries[0].name, "ConfigPresentation.txt");
  EXPECT_EQ(entries[1].name, "FileInfo.txt");
  EXPECT_FALSE(entries[0].encrypted);
  EXPECT_FALSE(entries[1].encrypted);
  const std::optional<SlideshowTimings> timings = ParseSlideshowTimings(entries[0].content, 1);
  ASSERT_TRUE(timings.has_value());
  EXPECT_TRUE(timings->loop_pages);
  EXPECT_DOUBLE_EQ(timings->page_times[1], 0.5);
  EXPECT_DOUBLE_EQ(timings->page_times[25], 12.5);
  std::vector<std::string> lines;
  // Cuts the text at each CR LF and moves start past its two bytes. Text after the last CR LF
  // would not be collected, so the last line counts only if it is closed by one too.
  for (std::size_t start = 0, end; (end = entries[1].content.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(entries[1].content.substr(start, end - start));
  const ContainerDescription description = ParseContainerDescription(lines);
  EXPECT_EQ(description.fields, (ContainerInfo{"Ann", "", ""}));
  // The plain newline of the choice comes back as CR LF, and the last line is closed with one as
  // well.
  EXPECT_EQ(description.comment, "Two\r\nlines\r\n");
  const std::vector<Entry> pages = ReadArchive(target, "pw");
  for (int i = 0; i < 25; ++i) {
    // The two text members come first, so page i stands at i + 2.
    const Entry& page = pages[static_cast<std::size_t>(i) + 2];
    EXPECT_EQ(page.name, names[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(page.encrypted);
    EXPECT_TRUE(page.content == PageBytes(i)) << page.name;
    // This looks at the earlier reading with the empty password: the page's name and flag could be
    // read there, but its content could not.
    EXPECT_EQ(entries[static_cast<std::size_t>(i) + 2].content, "<unreadable>") << "no password, no page";
  }

  // A second program tests the container with the password. Where it is not installed the check is
  // left out and the test can still pass.
  if (HaveProgram("unzip")) {
    EXPECT_EQ(RunProgram({"unzip", "-tq", "-P", "pw", target}), 0);
  }
  if (HaveProgram("bsdtar")) {
    // Listing needs no password, because this encryption covers the content of the members and not
    // their names.
    std::string expected = "ConfigPresentation.txt\nFileInfo.txt\n";
    for (const std::string& name : names) expected += name + "\n";
    EXPECT_EQ(Output("bsdtar", {"-tf", QString::fromStdString(target)}), expected);
  }
}

TEST(ZipRoadTest, NamesGetPrefixesWhenTheirOrderIsNotTheListOrder) {
  TempDir pictures;
  std::vector<std::string> names = PageNames(25);
  // The list now runs from p25 down to p01, so sorting the names would turn the pages around.
  std::reverse(names.begin(), names.end());
  names.push_back("scan[02].jpg");
  const VectorPageList list = ListOf(WritePages(pictures.path(), names));
  TestEnvironment t;
  TempDir out;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(list, out.File("book.cbz"), t.env, window), CreateArchiveResult::kCreated);
  const std::vector<Entry> entries = ReadArchive(out.File("book.cbz"), "");
  ASSERT_EQ(entries.size(), 26u);
  // With 26 pages the prefix has two digits, so 01_ to 26_ sort by name in the order of the list.
  EXPECT_EQ(entries[0].name, "01_p25.jpg");
  EXPECT_EQ(entries[24].name, "25_p01.jpg");
  // The square brackets become round ones in addition to the prefix.
  EXPECT_EQ(entries[25].name, "26_scan(02).jpg");
  EXPECT_TRUE(entries[25].content == PageBytes(25));
  EXPECT_FALSE(entries[0].encrypted) << "no password";
  EXPECT_EQ(window.log.back(), "Finalizar ok");
}

TEST(ZipRoadTest, SortedNamesKeepTheirNamesWithTheBracketsReplaced) {
  TempDir pictures;
  // These names already sort in list order, so no prefix is expected and only the brackets change.
  const VectorPageList list = ListOf(WritePages(pictures.path(), {"a.jpg", "scan[02].jpg"}));
  TestEnvironment t;
  TempDir out;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(list, out.File("b.cbz"), t.env, window), CreateArchiveResult::kCreated);
  const std::vector<Entry> entries = ReadArchive(out.File("b.cbz"), "");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a.jpg");
  EXPECT_EQ(entries[1].name, "scan(02).jpg");
}

// A UTF-8 name and its Windows-1252 look-alike read as one name: the
// pages, loose pictures or entries of an open container extracted into the
// work folder, each reach the new container under a name of its own, with
// its own bytes.
TEST(ZipRoadTest, PagesWhoseNamesLookAlikeStayApart) {
  const std::vector<std::string> names = {"caf\xC3\xA9.jpg", "caf\xE9.jpg", "page.jpg"};
  // Both spellings of the first two names come out as the same UTF-8 text, and only the prefixes
  // 01_ and 02_ keep them apart. The third page gets a prefix too, although its name is unique.
  const std::vector<std::string> expected = {"01_caf\xC3\xA9.jpg", "02_caf\xC3\xA9.jpg", "03_page.jpg"};
  for (const bool from_container : {false, true}) {
    SCOPED_TRACE(from_container ? "entries of an open container" : "loose pictures");
    TempDir pictures;
    TestEnvironment t;
    VectorPageList list;
    if (from_container) {
      // No such container has to exist on the disk, because the callback below supplies the pages
      // in its place.
      list = ListOf(names, "/comics/open.cbz");
      t.env.document_kind = 2;
      t.env.extract_entry = [&](const std::string&, const std::string& entry, const std::string& folder,
                                const std::string& name) {
        // The picture is chosen by the exact bytes of the entry name, so mixing up the two
        // look-alikes would show as wrong content.
        for (std::size_t i = 0; i < names.size(); ++i)
          if (names[i] == entry) WriteBytes(folder + name, PageBytes(static_cast<int>(i)));
        return true;
      };
    } else {
      list = ListOf(WritePages(pictures.path(), names));
    }
    TempDir out;
    RecordingProgressWindow window;
    ASSERT_EQ(CreateZipArchive(list, out.File("b.cbz"), t.env, window), CreateArchiveResult::kCreated);
    const std::vector<Entry> entries = ReadArchive(out.File("b.cbz"), "");
    ASSERT_EQ(entries.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, expected[i]);
      EXPECT_TRUE(entries[i].content == PageBytes(static_cast<int>(i))) << "page " << i + 1;
    }
    EXPECT_TRUE(t.skipped.empty());
    EXPECT_TRUE(t.WorkFolderEmpty());
  }
}

// What the window is told as the run goes: at each step the pages before
// the one it names are in the container's file on the disk.
class WrittenPagesWatcher final : public CreateProgressWindow {
 public:
  explicit WrittenPagesWatcher(std::string target) : target_(std::move(target)) {}
  void IniciarProgreso(const std::string&, const std::string&, int) override {}
  // Runs inside the container run, each time it moves on to a later page. It reads the run's
  // temporary from the disk and counts how many pages, from the first on, are found in it. The
  // search is for a page's plain bytes, so it works only while pages are stored unencrypted and
  // uncompressed.
  void AumentarProgreso(const std::string&) override {
    ++steps;
    const std::vector<std::string> files = RunTemporariesOf(target_);
    // Exactly one temporary is expected. With none or several the step counts as 0 pages, which
    // makes the comparison in the test fail.
    const std::string written = files.size() == 1 ? ReadBytes(files[0]) : std::string();
    int pages = 0;
    while (pages < 100 && written.find(PageBytes(pages)) != std::string::npos) ++pages;
    written_at_step.push_back(pages);
  }
  void FinalizarProgreso(bool) override {}
  bool CreacionCancelada() const override { return false; }
  void UnloadForFailure() override {}

  // Counts the steps only. The start of the run names the first page and is not counted.
  int steps = 0;
  // The pages in the file, from the first on, at each step.
  std::vector<int> written_at_step;

 private:
  // The final path. The temporary beside it is looked up anew at each step, because its tag is not
  // known beforehand.
  std::string target_;
};

// The counter says what has been written: the window moves on to page n
// only once pages 1 to n-1 are in the file, not when they were taken into
// a batch still to be written (a slow share shows "10/20" with a page or
// two on it otherwise).
TEST(ZipRoadTest, TheCounterMovesOnAsThePagesAreWritten) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(23)));
  TestEnvironment t;
  TempDir out;
  const std::string target = out.File("book.cbz");
  WrittenPagesWatcher window(target);
  ASSERT_EQ(CreateZipArchive(list, target, t.env, window), CreateArchiveResult::kCreated);
  // The start names the first of the 23 pages, which leaves 22 steps.
  ASSERT_EQ(window.steps, 22);
  for (int step = 1; step <= 22; ++step) {
    // Step 1 names page 2 and needs page 1 in the file, and step 22 names page 23 and needs 22
    // pages. A larger number would mean that the window lags behind the file, a smaller one that
    // it runs ahead.
    EXPECT_EQ(window.written_at_step[static_cast<std::size_t>(step - 1)], step) << "at step " << step;
  }
}

TEST(ZipRoadTest, OnePageOnlyStartsAndEnds) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), {"only.jpg"}));
  TestEnvironment t;
  TempDir out;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(list, out.File("b.cbz"), t.env, window), CreateArchiveResult::kCreated);
  // The start already names the only page, so no step comes between start and end.
  EXPECT_EQ(window.log, (std::vector<std::string>{"Iniciar " + out.File("b.cbz") + " only.jpg 1", "Finalizar ok"}));
}

TEST(ZipRoadTest, RunsThatMustNotMakeAContainer) {
  TempDir pictures;
  const std::vector<std::string> paths = WritePages(pictures.path(), PageNames(3));
  TempDir out;
  const std::string target = out.File("book.cbz");
  {
    SCOPED_TRACE("the password dialog was cancelled: nothing is done or shown");
    TestEnvironment t;
    t.choices.NewContainerProtection = kProtectionCancelled;
    RecordingProgressWindow window;
    // This result is kept apart from kFailed, and the window gets no call at all, not even an end.
    EXPECT_EQ(CreateZipArchive(ListOf(paths), target, t.env, window), CreateArchiveResult::kNotRun);
    EXPECT_TRUE(window.log.empty());
  }
  {
    SCOPED_TRACE("an empty list is refused before the progress starts");
    TestEnvironment t;
    RecordingProgressWindow window;
    EXPECT_EQ(CreateZipArchive(ListOf({}), target, t.env, window), CreateArchiveResult::kFailed);
    EXPECT_EQ(window.log, std::vector<std::string>{"Finalizar error"});
  }
  {
    SCOPED_TRACE("no page could be added: members alone are no container");
    TestEnvironment t;
    // The author and the slideshow give the run two members it could write, so the failure can
    // come only from the absence of pages.
    t.choices.NewContainerAuthor = "Ann";
    t.env.with_slideshow = true;
    RecordingProgressWindow window;
    EXPECT_EQ(CreateZipArchive(ListOf({pictures.File("gone1.jpg"), pictures.File("gone2.jpg")}), target, t.env,
                               window),
              CreateArchiveResult::kFailed);
    EXPECT_EQ(window.log.back(), "Finalizar error");
  }
  // The three runs share one target, so this check covers them together: neither a container nor a
  // temporary may remain.
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(RunTemporariesOf(out.File("book.cbz")), std::vector<std::string>{});
}

TEST(ZipRoadTest, APageThatCannotBeReadIsLeftOutAndReported) {
  TempDir pictures;
  std::vector<std::string> paths = WritePages(pictures.path(), PageNames(3));
  // The missing file becomes the second page. Its name sorts between p01.jpg and p02.jpg, so the
  // list stays in name order and p02.jpg is expected without a prefix.
  paths.insert(paths.begin() + 1, pictures.File("p01b-missing.jpg"));
  TestEnvironment t;
  TempDir out;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(ListOf(paths), out.File("b.cbz"), t.env, window), CreateArchiveResult::kCreated);
  // The page is reported by its bare file name, and the run still counts as created.
  EXPECT_EQ(t.skipped, std::vector<std::string>{"p01b-missing.jpg"});
  const std::vector<Entry> entries = ReadArchive(out.File("b.cbz"), "");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].name, "p02.jpg");
  EXPECT_EQ(window.log.back(), "Finalizar ok");
}

TEST(ZipRoadTest, AnExistingTargetIsReplacedOnlyByACompleteRun) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(25)));
  TempDir out;
  const std::string target = out.File("book.cbz");
  const std::string old_bytes = "the old container";
  struct Case {
    const char* name;
    // Returns the error number an operation is to fail with, or 0 to let it go ahead.
    std::function<int(FsOp, const std::string&)> fault;
    // The step at which the window cancels, with 0 for no cancelling. Step 11 names page 12,
    // because the start names page 1.
    int cancel_at_step;
    CreateArchiveResult result;
    // A cancelled run closes its window with ok, as a complete one does. Only a failure closes it
    // with error.
    std::string last_log;
  } cases[] = {
      {"a write fails", [](FsOp op, const std::string& path) {
         // Only writes to a path with the temporary's mark fail, so the error hits the container
         // itself and not other files.
         return op == FsOp::Write && path.find(".fltmp-") != std::string::npos ? ENOSPC : 0;
       }, 0, CreateArchiveResult::kFailed, "Finalizar error"},
      {"the flush to disk fails", [](FsOp op, const std::string&) { return op == FsOp::Sync ? EIO : 0; }, 0,
       CreateArchiveResult::kFailed, "Finalizar error"},
      {"the rename fails", [](FsOp op, const std::string&) { return op == FsOp::Rename ? EXDEV : 0; }, 0,
       CreateArchiveResult::kFailed, "Finalizar error"},
      {"cancelled at page 12", nullptr, 11, CreateArchiveResult::kCancelled, "Finalizar ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old container is written again for each case, so that no case depends on what the one
    // before it left.
    WriteBytes(target, old_bytes);
    TestEnvironment t;
    RecordingProgressWindow window;
    window.cancel_at_step = c.cancel_at_step;
    CreateArchiveResult result;
    {
      // An empty std::function must not be called, so the cancel case gets one that fails nothing.
      // The fault ends with this block, before the checks below use the disk.
      ScopedFsFault fault(c.fault ? c.fault : [](FsOp, const std::string&) { return 0; });
      result = CreateZipArchive(list, target, t.env, window);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(window.log.back(), c.last_log);
    EXPECT_EQ(ReadBytes(target), old_bytes);
    EXPECT_EQ(RunTemporariesOf(out.File("book.cbz")), std::vector<std::string>{});
    EXPECT_TRUE(t.WorkFolderEmpty());
    if (c.cancel_at_step > 0) {
      EXPECT_EQ(t.pauses, 1);
      EXPECT_EQ(window.steps, 11) << "the run stops at the page it was cancelled at";
    }
  }
  // Cancelled while the finished container went to its disk (a slow
  // share): it never takes its place, and its temporary goes.
  {
    WriteBytes(target, old_bytes);
    TestEnvironment t;
    RecordingProgressWindow window;
    CreateArchiveResult result;
    {
      ScopedFsFault fault([&window](FsOp op, const std::string&) {
        // The cancel arrives during the flush, when the pages are already written. Returning 0
        // lets the flush succeed, so only the cancel can keep the container from taking its place.
        if (op == FsOp::Sync) window.cancelled = true;
        return 0;
      });
      result = CreateZipArchive(list, target, t.env, window);
    }
    EXPECT_EQ(result, CreateArchiveResult::kCancelled);
    EXPECT_EQ(ReadBytes(target), old_bytes);
    EXPECT_EQ(RunTemporariesOf(out.File("book.cbz")), std::vector<std::string>{});
    EXPECT_TRUE(t.WorkFolderEmpty());
  }
  // A complete run replaces it; a file where an earlier version wrote its
  // temporary is no obstacle, and is not the run's to touch.
  WriteBytes(out.File("book.fltmp.cbz"), "crashed run");
  TestEnvironment t;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(list, target, t.env, window), CreateArchiveResult::kCreated);
  EXPECT_EQ(ReadArchive(target, "").size(), 25u);
  EXPECT_EQ(RunTemporariesOf(out.File("book.cbz")), std::vector<std::string>{});
  // This name has no tag of letters and digits, so it does not have the form of a run's temporary
  // and is not cleared.
  EXPECT_EQ(ReadBytes(out.File("book.fltmp.cbz")), "crashed run");
}

TEST(ZipRoadTest, ADiskThatFillsUpInTheSecondBatchEndsTheRun) {
  // Pages of 600 KiB: the writer's buffer goes to the disk at every page.
  TempDir pictures;
  std::vector<std::string> paths;
  for (int i = 0; i < 14; ++i) {
    // Numbering from 10 gives names of equal length, p10 to p23, whose order by name is the list
    // order.
    paths.push_back(pictures.File("p" + std::to_string(10 + i) + ".jpg"));
    // Each page gets its own seed, so its bytes differ from those of the others.
    WriteBytes(paths.back(), testing::RandomBytes(600 * 1024, 50 + static_cast<std::uint32_t>(i)));
  }
  TempDir out;
  const std::string target = out.File("book.cbz");
  WriteBytes(target, "old");
  TestEnvironment t;
  RecordingProgressWindow window;
  // The disk is full from the 12th page on.
  bool full = false;
  ScopedFsFault fault([&](FsOp op, const std::string& path) {
    // Opening the 12th page, at index 11, switches the fault on. From then on writes fail with
    // ENOSPC while opening and reading still work, as on a disk that is full.
    if (op == FsOp::Open && path == paths[11]) full = true;
    return full && op == FsOp::Write ? ENOSPC : 0;
  });
  EXPECT_EQ(CreateZipArchive(ListOf(paths), target, t.env, window), CreateArchiveResult::kFailed);
  // The start names page 1, so the eleventh step names page 12, and no later page is reached.
  EXPECT_EQ(window.steps, 11) << "the pages written before the disk filled";
  EXPECT_EQ(window.log.back(), "Finalizar error");
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(RunTemporariesOf(out.File("book.cbz")), std::vector<std::string>{});
}

TEST(ZipRoadTest, TheArchiveThatCannotBeStartedIsShownInABox) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(2)));
  TestEnvironment t;
  RecordingProgressWindow window;
  // The folder of the target does not exist, so the temporary cannot be created and the run fails
  // before its first page.
  ASSERT_EQ(CreateZipArchive(list, pictures.File("no-such-folder/book.cbz"), t.env, window),
            CreateArchiveResult::kFailed);
  // The window is unloaded without a start or an end, and the message goes to the failures
  // instead.
  EXPECT_EQ(window.log, std::vector<std::string>{"Unload"});
  ASSERT_EQ(t.failures.size(), 1u);
  // The message names the temporary and not the target. Its tag changes from run to run, so only
  // the part before it is compared.
  EXPECT_NE(t.failures[0].find("book.fltmp-"), std::string::npos) << t.failures[0];
}

// Pages of an open container: cached pages are read from the cache, the
// others extracted into the work folder; a cached page that vanished is
// extracted instead.
TEST(ZipRoadTest, ContainerPagesFromTheCacheOrExtracted) {
  TempDir cache;
  // One entry has a folder with a slash and one with a backslash. Both are expected in the new
  // container without the folder.
  const std::vector<std::string> entries = {"scans/p01.jpg", "scans\\p02.jpg", "p03.jpg", "p04.jpg"};
  // Only p01.jpg is written to the cache. The map also promises p03.jpg, but that file does not
  // exist, and the other two entries are not in the map.
  std::map<std::string, std::string> cached = {{"scans/p01.jpg", cache.File("p01.jpg")},
                                               {"p03.jpg", cache.File("p03-vanished.jpg")}};
  WriteBytes(cache.File("p01.jpg"), PageBytes(0));
  TestEnvironment t;
  t.env.document_kind = 2;
  std::vector<std::string> extracted;
  // For p03.jpg this returns true and a path to nothing, so the run has to find out by itself that
  // the cached page is gone.
  t.env.find_cached_page = [&](const std::string& entry, std::string& path) {
    const auto it = cached.find(entry);
    if (it == cached.end()) return false;
    path = it->second;
    return true;
  };
  t.env.extract_entry = [&](const std::string& archive, const std::string& entry, const std::string& folder,
                            const std::string& name) {
    EXPECT_EQ(archive, "/comics/open.cbz");
    // rfind with position 0 tests for a prefix: pages may be extracted only inside the run's own
    // work folder.
    EXPECT_EQ(folder.rfind(t.work.path() + "/", 0), 0u) << folder;
    extracted.push_back(entry + " -> " + name);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == entry) WriteBytes(folder + name, PageBytes(static_cast<int>(i)));
    return true;
  };
  TempDir out;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(ListOf(entries, "/comics/open.cbz"), out.File("new.cbz"), t.env, window),
            CreateArchiveResult::kCreated);
  // p01.jpg is missing here because it was read from the cache. The vanished p03.jpg comes after
  // the two that were never cached, although it stands before p04.jpg in the list.
  EXPECT_EQ(extracted, (std::vector<std::string>{"scans\\p02.jpg -> p02.jpg", "p04.jpg -> p04.jpg",
                                                 "p03.jpg -> p03.jpg"}));
  const std::vector<Entry> read = ReadArchive(out.File("new.cbz"), "");
  ASSERT_EQ(read.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(read[static_cast<std::size_t>(i)].name, "p0" + std::to_string(i + 1) + ".jpg");
    EXPECT_TRUE(read[static_cast<std::size_t>(i)].content == PageBytes(i)) << i;
  }
  EXPECT_TRUE(t.WorkFolderEmpty()) << "the extracted copies are deleted";
  EXPECT_TRUE(Exists(cache.File("p01.jpg"))) << "the cache's own file stays";
}

// Pages of an open container whose names are at the file-name limit, or
// past what this system allows, are each extracted into the work folder
// under a name that fits there, and reach the new container under their
// whole entry name, prefix included: none is left out.
TEST(ZipRoadTest, ContainerPagesNamedAtOrPastTheLimitAreAllAdded) {
  const std::string ja = "\xE3\x81\xAE";
  // The first name is 1 + 251 + 4 = 256 bytes long and the second 1 + 100 * 3 + 4 = 305. The
  // initials z, y and x run against the order of the list.
  const std::vector<std::string> entries = {"z" + Repeat("a", 251) + ".jpg", "y" + Repeat(ja, 100) + ".jpg",
                                            "x.jpg"};
  TestEnvironment t;
  t.env.document_kind = 2;
  t.env.find_cached_page = [](const std::string&, std::string&) { return false; };
  std::vector<std::string> copy_names;
  t.env.extract_entry = [&](const std::string&, const std::string& entry, const std::string& folder,
                            const std::string& name) {
    copy_names.push_back(name);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == entry) {
        // Creating the file under the name the run chose is the real test: for a name over the
        // limit open fails, and the page counts as not extracted.
        const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;  // a name the file system cannot hold
        const std::string bytes = PageBytes(static_cast<int>(i));
        // A write that stores fewer bytes than asked counts as a failure, so half a page is not
        // reported as extracted.
        const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        return written;
      }
    return false;
  };
  TempDir out;
  RecordingProgressWindow window;
  // Out of order: every name gets an index prefix.
  ASSERT_EQ(CreateZipArchive(ListOf(entries, "/comics/open.cbz"), out.File("new.cbz"), t.env, window),
            CreateArchiveResult::kCreated);
  EXPECT_TRUE(t.skipped.empty()) << t.skipped.front();
  ASSERT_EQ(copy_names.size(), 3u);
  for (const std::string& name : copy_names) {
    // The name of the copy is shortened to fit but keeps its extension.
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(".jpg")) << name;
  }
  const std::vector<Entry> read = ReadArchive(out.File("new.cbz"), "");
  ASSERT_EQ(read.size(), 3u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    // The prefix has two digits even with three pages. A member name is not bound by the file-name
    // limit: with its prefix the second one is 3 + 305 = 308 bytes long.
    EXPECT_EQ(read[i].name, "0" + std::to_string(i + 1) + "_" + entries[i]);
    EXPECT_TRUE(read[i].content == PageBytes(static_cast<int>(i))) << i;
  }
  EXPECT_TRUE(t.WorkFolderEmpty());
}

// A new comic made from an open one whose pages 7 and 8 have names past a
// file name's limit that differ only at their end: the new container holds
// every name whole, and reopened through the viewer's ZIP back-end and its
// sorted page list, it gives the pages in their order, each its picture.
TEST(ZipRoadTest, LongPageNamesStayWholeAndTheNewComicReopensInOrder) {
  const std::string ja = "\xE3\x81\xAE";
  std::vector<std::string> names;
  for (int page = 1; page <= 10; ++page) {
    const std::string number = (page < 10 ? "0" : "") + std::to_string(page);
    if (page == 7 || page == 8) {
      // These names are 1 + 300 + 1 + 2 + 4 = 308 bytes long and differ only in the digit before
      // .jpg, so cutting both to 255 bytes would make them the same.
      names.push_back("b" + Repeat(ja, 100) + " " + number + ".jpg");
    } else {
      // The letters put the pages in order by name: a01 to a06, then the two long names with b,
      // then c09 and c10.
      names.push_back((page < 7 ? "a" : "c") + number + ".jpg");
    }
  }
  // Makes sure that page 7 really is past the limit, since the test would show little otherwise.
  ASSERT_GT(names[6].size(), 255u);
  TempDir dir;
  std::vector<testing::RawZipEntry> members;
  for (std::size_t i = 0; i < names.size(); ++i) {
    testing::RawZipEntry member = testing::StoredEntry(names[i], PageBytes(static_cast<int>(i)));
    member.flags |= 0x0800;  // UTF-8 names
    members.push_back(member);
  }
  const std::string source = dir.File("open.cbz");
  WriteBytes(source, testing::BuildZip(members));

  ZipBackend zip;
  ListRequest quiet;
  quiet.allow_prompt = false;
  quiet.report_errors = false;
  VectorPageList list;
  list.tag = source;
  ASSERT_TRUE(zip.List(source, list.items, quiet));
  // The back-end has to give the names whole before the run starts, as they are the entries the
  // run asks for.
  ASSERT_EQ(list.items, names);
  TestEnvironment t;
  t.env.document_kind = 2;
  t.env.find_cached_page = [](const std::string&, std::string&) { return false; };
  // The pages come through the real ZIP back-end, so each long entry name also has to be found
  // again in the source.
  t.env.extract_entry = [&](const std::string& archive, const std::string& entry, const std::string& folder,
                            const std::string& name) { return zip.Extract(archive, entry, folder, name, false); };
  RecordingProgressWindow window;
  const std::string made = dir.File("new.cbz");
  ASSERT_EQ(CreateZipArchive(list, made, t.env, window), CreateArchiveResult::kCreated);
  EXPECT_TRUE(t.skipped.empty()) << t.skipped.front();
  EXPECT_TRUE(t.WorkFolderEmpty());

  std::vector<std::string> reopened;
  ASSERT_TRUE(zip.List(made, reopened, quiet));
  EXPECT_EQ(reopened, names) << "every entry name whole, in page order";
  // The stored order was already right, so the sort must change nothing. It shows that the list's
  // own comparison, and not just the position in the container, gives the page order.
  std::stable_sort(reopened.begin(), reopened.end(),
                   [](const std::string& a, const std::string& b) { return CompareListTexts(a, b) < 0; });
  ASSERT_EQ(reopened, names) << "the sorted page list gives the page order";
  for (std::size_t i = 0; i < reopened.size(); ++i) {
    // Each page is extracted to the same short name and read before the next round replaces it.
    ASSERT_TRUE(zip.Extract(made, reopened[i], dir.path() + "/", "page", false)) << i;
    EXPECT_TRUE(ReadBytes(dir.File("page")) == PageBytes(static_cast<int>(i))) << "page " << i + 1;
  }
}

TEST(ZipRoadTest, TheJobReplacesTheFinalPathAndWipesThePassword) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(3)));
  TempDir out;
  WriteBytes(out.File("book.cbz"), "old");
  TestEnvironment t;
  t.choices.NewContainerProtection = kProtectionPassword;
  t.choices.NewContainerPassword = "secret";
  StoreCreateArchiveJob(list, out.File("book.fltmp.cbz"), out.File("book.cbz"), true, "");
  // The job is given two paths, and its target is the final one, not book.fltmp.cbz.
  EXPECT_EQ(CreateJobTarget(PendingCreateArchiveJob()), out.File("book.cbz"));
  RecordingProgressWindow window;
  // The run takes its list and target from the stored job, so the job has to be stored before this
  // call.
  ASSERT_EQ(RunCreateArchiveJob(window, t.env), CreateArchiveResult::kCreated);
  // The run empties the password in the choices when it ends. The pages are still encrypted with
  // it, which is why the reading below spells it out.
  EXPECT_TRUE(t.choices.NewContainerPassword.empty());
  // The window is told the final path and not that of the temporary being written.
  EXPECT_EQ(window.log.front(), "Iniciar " + out.File("book.cbz") + " p01.jpg 3");
  const std::vector<Entry> read = ReadArchive(out.File("book.cbz"), "secret");
  ASSERT_EQ(read.size(), 3u);
  EXPECT_TRUE(read[2].encrypted);
  EXPECT_TRUE(read[2].content == PageBytes(2));
  EXPECT_EQ(RunTemporariesOf(out.File("book.cbz")), std::vector<std::string>{});
}

}  // namespace
}  // namespace folivant
