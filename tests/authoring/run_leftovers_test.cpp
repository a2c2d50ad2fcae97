// What a killed or crashed run to a target left beside it goes when a later
// process starts a run to the same target, and nothing else does: not a
// temporary written since this process started (a run of another instance
// writing now), not a link, not a file of another target or of another form.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/file_name_fit.h"
#include "authoring/comic_archive_writer.h"
#include "containers/page_list_control.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "platform/process_start_time.h"
#include "tests/authoring/authoring_fixtures.h"

namespace folivant {
namespace {

using testing::Exists;
using testing::PageBytes;
using testing::PageNames;
using testing::ReadBytes;
using testing::RecordingProgressWindow;
using testing::TempDir;
using testing::TestEnvironment;
using testing::WriteBytes;
using testing::WritePages;

// Sets the modification time of `path` itself (no link followed) to
// `seconds` from the start of this process.
void SetModifiedFromStart(const std::string& path, long seconds) {
  const timespec started = platform::ProcessStartTime();
  const timespec times[2] = {{started.tv_sec + seconds, started.tv_nsec}, {started.tv_sec + seconds, started.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A file written an hour before this process started: a crashed run's.
void WriteOld(const std::string& path, const std::string& bytes = "left over") {
  WriteBytes(path, bytes);
  SetModifiedFromStart(path, -3600);
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

VectorPageList ListOf(const std::vector<std::string>& items) {
  VectorPageList list;
  list.items = items;
  return list;
}

// The entry names of a ZIP container, in order.
std::vector<std::string> EntryNames(const std::string& archive) {
  zip::CZip reader;
  reader.Get_Contents(archive);
  std::vector<std::string> names;
  for (int i = 1; i <= reader.FileCount(); ++i) names.push_back(reader.FileName(i));
  return names;
}

// The bytes of one entry of a ZIP container without a password.
std::string EntryBytes(const std::string& archive, const std::string& entry) {
  zip::ScopedZipMessageSink quiet([](const std::string&) {});
  TempDir out;
  zip::CZip reader;
  reader.Get_Contents(archive);
  if (reader.UnPackOneFile(archive, entry, out.path() + "/", "x", "") != zip::kZipDone) return "<unreadable>";
  return ReadBytes(out.File("x"));
}

TEST(RunLeftoversTest, OnlyOldRegularFilesOfTheTargetsOwnFormGo) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(3)));
  TempDir out;
  const std::string target = out.File("book.cbz");

  // Left by crashed runs to this target: they go.
  WriteOld(out.File("book.fltmp-Ab12Cd.cbz"));
  WriteOld(out.File("book.fltmp-zz0099.cbz"));
  // A run of another instance writing now: written since this process
  // started.
  WriteBytes(out.File("book.fltmp-Fresh1.cbz"), "being written");
  SetModifiedFromStart(out.File("book.fltmp-Fresh1.cbz"), 5);
  // A link of the form, old itself and to an old file: neither goes.
  WriteOld(out.File("linked-to"));
  ASSERT_EQ(::symlink(out.File("linked-to").c_str(), out.File("book.fltmp-Linked.cbz").c_str()), 0);
  SetModifiedFromStart(out.File("book.fltmp-Linked.cbz"), -3600);
  // A folder of the form.
  ASSERT_EQ(::mkdir(out.File("book.fltmp-Folder.cbz").c_str(), 0700), 0);
  SetModifiedFromStart(out.File("book.fltmp-Folder.cbz"), -3600);
  // Old, but not this target's form.
  const std::vector<std::string> others = {
      "other.fltmp-Ab12Cd.cbz",    // another target's stem
      "bookx.fltmp-Ab12Cd.cbz",    // a stem that begins with this one
      "xbook.fltmp-Ab12Cd.cbz",    // a stem that ends with this one
      "book.fltmp-Ab12Cd.cbr",     // another target's extension
      "book.fltmp-Ab12C.cbz",      // a tag of five
      "book.fltmp-Ab12Cde.cbz",    // a tag of seven
      "book.fltmp-Ab_2Cd.cbz",     // a tag not all letters and digits
      "book.fltmp-Ab12Cd.cbz.cbz", // more after the extension
      "book.fltmp.cbz",            // no tag
      "book.fltmp-Ab12Cd",         // no extension
      "book.cbz.fltmp-Ab12Cd",     // a stored file's temporary beside it
  };
  for (const std::string& name : others) WriteOld(out.File(name));
  std::set<std::string> kept = Names(out.path());
  kept.erase("book.fltmp-Ab12Cd.cbz");
  kept.erase("book.fltmp-zz0099.cbz");
  kept.insert("book.cbz");

  TestEnvironment t;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(list, target, t.env, window), CreateArchiveResult::kCreated);

  EXPECT_EQ(Names(out.path()), kept);
  EXPECT_EQ(ReadBytes(out.File("linked-to")), "left over");
  EXPECT_EQ(ReadBytes(out.File("book.fltmp-Fresh1.cbz")), "being written");
  // The run's own result.
  EXPECT_EQ(EntryNames(target), PageNames(3));
  EXPECT_EQ(EntryBytes(target, "p01.jpg"), PageBytes(0));
  EXPECT_EQ(window.log.back(), "Finalizar ok");
  EXPECT_TRUE(t.failures.empty());
  EXPECT_TRUE(t.WorkFolderEmpty());
}

// The form follows the target's name wherever the run puts its tag: before
// the extension, at the end of a name without one or with one too long to
// keep, and in a name fitted to the file-name limit.
TEST(RunLeftoversTest, EachFormOfTheTargetsNameIsCleared) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(2)));
  const std::string long_name = std::string(kFileNameMaxBytes - 4, 'n') + ".cbz";
  struct Case {
    const char* what;
    std::string target_name;
    std::string leftover;  // empty: the one RunTemporaryPath gives
  } cases[] = {
      {"an extension", "book.cbz", "book.fltmp-Q9w8E7.cbz"},
      {"two dots", "my.book.cbz", "my.book.fltmp-Q9w8E7.cbz"},
      {"no extension", "book", "book.fltmp-Q9w8E7"},
      {"an extension too long to keep", "book.abcdefghijklmnopq", "book.abcdefghijklmnopq.fltmp-Q9w8E7"},
      {"a name as long as a name can be", long_name, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir out;
    const std::string target = out.File(c.target_name);
    const std::string leftover = c.leftover.empty() ? RunTemporaryPath(target, "Q9w8E7") : out.File(c.leftover);
    ASSERT_EQ(leftover, RunTemporaryPath(target, "Q9w8E7"));
    WriteOld(leftover);

    TestEnvironment t;
    RecordingProgressWindow window;
    ASSERT_EQ(CreateZipArchive(list, target, t.env, window), CreateArchiveResult::kCreated);
    EXPECT_FALSE(Exists(leftover));
    EXPECT_EQ(Names(out.path()), std::set<std::string>{c.target_name});
    EXPECT_EQ(EntryNames(target), PageNames(2));
  }
}

// A folder reached through a link is the folder the run writes in: its
// leftovers go as well.
TEST(RunLeftoversTest, AFolderReachedThroughALinkIsCleared) {
  TempDir pictures;
  const VectorPageList list = ListOf(WritePages(pictures.path(), PageNames(2)));
  TempDir out;
  ASSERT_EQ(::mkdir(out.File("real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(out.File("real").c_str(), out.File("linked").c_str()), 0);
  WriteOld(out.File("real/book.fltmp-Ab12Cd.cbz"));

  TestEnvironment t;
  RecordingProgressWindow window;
  ASSERT_EQ(CreateZipArchive(list, out.File("linked/book.cbz"), t.env, window), CreateArchiveResult::kCreated);
  EXPECT_EQ(Names(out.File("real")), std::set<std::string>{"book.cbz"});
}

}  // namespace
}  // namespace folivant
