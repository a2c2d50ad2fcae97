// The ZIP writer: what it writes must read back byte for byte through our
// own reader and through Debian's unzip and bsdtar, encrypted or not; a page
// that cannot be read leaves the archive as it was; a failing disk leaves no
// file behind.
#include "containers/zip/zip_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "platform/fs_fault.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant::zip {
namespace {

using folivant::testing::HaveProgram;
using folivant::testing::RandomBytes;
using folivant::testing::ReadBytes;
using folivant::testing::RunProgram;
using folivant::testing::SampleText;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using platform::FsOp;
using platform::ScopedFsFault;

// The standard output of a program run without a shell.
std::string Output(const std::string& program, const QStringList& arguments) {
  // QProcess hands the arguments over as a list, so blanks or parentheses in them need no quoting.
  // A program that does not start, runs past 60 seconds or exits non-zero gives "<failed>", which
  // no expected listing equals, so the comparison in the caller fails.
  QProcess process;
  process.start(QString::fromStdString(program), arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return "<failed>";
  return process.readAllStandardOutput().toStdString();
}

// Reads every entry back through CZip.
std::vector<std::pair<std::string, std::string>> ReadBack(const std::string& archive, const std::string& password,
                                                          const TempDir& out) {
  // A page read with the wrong password is told; the tests look at the result.
  ScopedZipMessageSink quiet([](const std::string&) {});
  // An entry that cannot be read keeps its slot as "<unreadable>", so the result stays in archive
  // order and callers can match it by index.
  std::vector<std::pair<std::string, std::string>> entries;
  CZip reader;
  reader.Get_Contents(archive);
  // The reader numbers its entries from 1, so the last valid number is FileCount() itself.
  for (int i = 1; i <= reader.FileCount(); ++i) {
    const std::string name = reader.FileName(i);
    // The output is named by position ("e1", "e2"), which keeps the entry's own name, with its
    // blanks or UTF-8, out of the path on disk.
    const std::string dest = "e" + std::to_string(i);
    if (reader.UnPackOneFile(archive, name, out.path() + "/", dest, password) != kZipDone) {
      entries.emplace_back(name, "<unreadable>");
    } else {
      entries.emplace_back(name, ReadBytes(out.File(dest)));
    }
  }
  return entries;
}

TEST(ZipWriterTest, EntriesReadBackIdenticalThroughOurReaderAndDebiansTools) {
  // Level 0 stores and any higher level deflates; an empty password means no encryption. The four
  // rows cover each pairing of the two.
  struct Case {
    const char* name;
    int level;
    std::string password;
  } cases[] = {
      {"stored", 0, ""},
      {"deflated", 6, ""},
      {"stored and encrypted", 0, "pw"},
      {"deflated and encrypted", 9, "s3cret!"},
  };
  // Sizes around the writer's 1 MiB buffer, an empty file, and names the
  // readers must keep (UTF-8, blanks, parentheses).
  const std::vector<std::pair<std::string, std::string>> files = {
      {"01 cover.jpg", RandomBytes(1 << 20, 3)},
      {"02_página.png", SampleText(3 * (1 << 20) + 17, 5)},
      {"empty.jpg", ""},
      {"scan(02).jpg", RandomBytes(4093, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder, because Create refuses a path that already exists.
    TempDir dir;
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < files.size(); ++i) {
      sources.push_back(dir.File("src" + std::to_string(i)));
      WriteBytes(sources.back(), files[i].second);
    }
    const std::string archive = dir.File("book.cbz");
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive));
    // The text entry goes in first, so page i comes back as back[i + 1] and has the reader's
    // number i + 2.
    ASSERT_EQ(writer.AddBytes("FileInfo.txt", "AUTHOR-> me\r\n", 1700000000, c.level), ZipAddResult::kAdded);
    for (std::size_t i = 0; i < files.size(); ++i) {
      ASSERT_EQ(writer.AddFile(sources[i], files[i].first, c.password, c.level), ZipAddResult::kAdded);
    }
    ASSERT_TRUE(writer.Finish());

    TempDir out;
    const auto back = ReadBack(archive, c.password, out);
    // This must stop the test on a mismatch, since the lines below index up to files.size().
    ASSERT_EQ(back.size(), files.size() + 1);
    EXPECT_EQ(back[0].first, "FileInfo.txt");
    EXPECT_EQ(back[0].second, "AUTHOR-> me\r\n");
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(back[i + 1].first, files[i].first);
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of page data; the
      // name tells which page differs.
      EXPECT_TRUE(back[i + 1].second == files[i].second) << files[i].first;
    }
    CZip reader;
    reader.Get_Contents(archive);
    EXPECT_FALSE(reader.Encrypted(1)) << "a member added as bytes is never encrypted";
    for (int i = 2; i <= reader.FileCount(); ++i) {
      EXPECT_EQ(reader.Encrypted(i), !c.password.empty());
      // Method 8 is deflate and 0 is stored. The empty page is held to this too: at a level above
      // 0 it is still marked 8.
      EXPECT_EQ(reader.Entry(i)->method, c.level > 0 ? 8 : 0);
    }
    if (!c.password.empty()) {
      // The wrong password reads nothing.
      ScopedZipMessageSink quiet([](const std::string&) {});
      EXPECT_NE(reader.UnPackOneFile(archive, files[0].first, out.path() + "/", "x", "wrong"), kZipDone);
    }

    // unzip -t unpacks each entry in memory and checks its CRC, so exit code 0 vouches for the
    // data as well as the structure. The password goes in with -P because unzip would otherwise
    // prompt for it.
    if (HaveProgram("unzip")) {
      std::vector<std::string> test = {"unzip", "-tq"};
      if (!c.password.empty()) test.insert(test.end(), {"-P", c.password});
      test.push_back(archive);
      EXPECT_EQ(RunProgram(test), 0);
    }
    if (HaveProgram("bsdtar")) {
      // Listing needs no password, since this kind of encryption covers the data and not the
      // names. The expected text also fixes the order of the entries.
      EXPECT_EQ(Output("bsdtar", {"-tf", QString::fromStdString(archive)}),
                "FileInfo.txt\n01 cover.jpg\n02_página.png\nempty.jpg\nscan(02).jpg\n");
    }
  }
}

TEST(ZipWriterTest, EncryptionHeadersDifferBetweenRuns) {
  // The header's first 11 bytes come from the random source: two archives
  // of the same page with the same password differ there.
  TempDir dir;
  WriteBytes(dir.File("p.jpg"), RandomBytes(500, 1));
  std::string first_data;
  for (int run = 0; run < 2; ++run) {
    const std::string archive = dir.File("a" + std::to_string(run) + ".cbz");
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive));
    ASSERT_EQ(writer.AddFile(dir.File("p.jpg"), "p.jpg", "pw", 0), ZipAddResult::kAdded);
    ASSERT_TRUE(writer.Finish());
    // The local header has 30 fixed bytes, then the 5 of "p.jpg", so the 12-byte encryption header
    // starts at offset 35. Another entry name or an extra field would move it.
    const std::string data = ReadBytes(archive).substr(30 + 5, 12);
    if (run == 0) first_data = data;
    else EXPECT_NE(data, first_data);
  }
}

TEST(ZipWriterTest, AnUnreadablePageLeavesTheArchiveAsBefore) {
  TempDir dir;
  WriteBytes(dir.File("a.jpg"), RandomBytes(3 << 20, 2));
  WriteBytes(dir.File("b.jpg"), RandomBytes(2 << 20, 4));
  struct Case {
    const char* name;
    std::string source;
    std::string password;
    bool fail_second_read;
  } cases[] = {
      {"missing file", dir.File("missing.jpg"), "", false},
      {"a folder", dir.path(), "", false},
      {"read fails half-way", dir.File("b.jpg"), "", true},
      {"read fails half-way, encrypted", dir.File("b.jpg"), "pw", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one folder and one archive name, so the previous archive has to go before
    // Create can succeed.
    const std::string archive = dir.File("book.cbz");
    ::unlink(archive.c_str());
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive));
    ASSERT_EQ(writer.AddFile(dir.File("a.jpg"), "a.jpg", c.password, 0), ZipAddResult::kAdded);
    {
      // The count rises only for reads of this case's source, because ++reads comes last in the
      // condition. The 2 MiB page does not fit one 1 MiB buffer, so the second read fails after
      // the first has delivered data. The first two cases inject nothing and fail by themselves.
      // The block ends the fault before the next page is added.
      int reads = 0;
      ScopedFsFault fault([&](FsOp op, const std::string& path) {
        return c.fail_second_read && op == FsOp::Read && path == c.source && ++reads == 2 ? EIO : 0;
      });
      EXPECT_EQ(writer.AddFile(c.source, "bad.jpg", c.password, 0), ZipAddResult::kSourceFailed);
    }
    // Adding another page after the failure shows that the writer is still usable and that nothing
    // of bad.jpg disturbs what follows.
    ASSERT_EQ(writer.AddFile(dir.File("a.jpg"), "c.jpg", c.password, 0), ZipAddResult::kAdded);
    ASSERT_TRUE(writer.Finish());
    TempDir out;
    const auto back = ReadBack(archive, c.password, out);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].first, "a.jpg");
    EXPECT_EQ(back[1].first, "c.jpg");
    EXPECT_TRUE(back[1].second == ReadBytes(dir.File("a.jpg")));
    if (HaveProgram("unzip")) {
      std::vector<std::string> test = {"unzip", "-tq"};
      if (!c.password.empty()) test.insert(test.end(), {"-P", c.password});
      test.push_back(archive);
      EXPECT_EQ(RunProgram(test), 0);
    }
  }
}

TEST(ZipWriterTest, AFailingDiskLeavesNoFile) {
  TempDir dir;
  WriteBytes(dir.File("a.jpg"), RandomBytes(3 << 20, 2));
  const std::string archive = dir.File("book.cbz");
  for (FsOp op : {FsOp::Write, FsOp::Sync}) {
    SCOPED_TRACE(static_cast<int>(op));
    ZipWriter writer;
    ASSERT_TRUE(writer.Create(archive));
    // The fault starts after Create, so the file already exists when the disk fails. A Write fault
    // shows in AddFile, a Sync fault only in Finish.
    ScopedFsFault fault([&](FsOp o, const std::string& path) { return o == op && path == archive ? ENOSPC : 0; });
    const ZipAddResult added = writer.AddFile(dir.File("a.jpg"), "a.jpg", "", 0);
    if (op == FsOp::Write) {
      EXPECT_EQ(added, ZipAddResult::kArchiveFailed);
      // After a failed write the caller drops the archive with Abandon; a failed Finish removes
      // the file without it. The second round reuses the path, so its Create also depends on the
      // first round's file being gone.
      writer.Abandon();
    } else {
      EXPECT_EQ(added, ZipAddResult::kAdded);
      EXPECT_FALSE(writer.Finish());
    }
    EXPECT_FALSE(folivant::testing::Exists(archive));
  }
}

TEST(ZipWriterTest, CreateNeverReplacesOrFollowsWhatIsThere) {
  TempDir dir;
  WriteBytes(dir.File("old.cbz"), "old");
  // The link points to a file that does not exist, so a Create that followed it would make
  // "target" appear.
  ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("link.cbz").c_str()), 0);
  ZipWriter writer;
  EXPECT_FALSE(writer.Create(dir.File("old.cbz")));
  EXPECT_FALSE(writer.Create(dir.File("link.cbz")));
  EXPECT_EQ(ReadBytes(dir.File("old.cbz")), "old");
  EXPECT_FALSE(folivant::testing::Exists(dir.File("target")));
}

TEST(ZipWriterTest, DosDateTimeOfLocalTime) {
  // The conversion uses local time, so the zone is pinned to make the expected values hold on any
  // machine.
  const folivant::testing::ScopedTimeZone utc("UTC");
  std::uint16_t date = 0, time = 0;
  DosDateTime(1700000000, date, time);  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(date, ((2023 - 1980) << 9) | (11 << 5) | 14);
  // Seconds are kept in steps of two, so 20 becomes 10.
  EXPECT_EQ(time, (22 << 11) | (13 << 5) | 10);
  DosDateTime(0, date, time);  // 1970: before DOS dates
  // A time before 1980 becomes the earliest DOS date, 1 January 1980 at midnight: year 0, month 1,
  // day 1, which is 33.
  EXPECT_EQ(date, (1 << 5) | 1);
  EXPECT_EQ(time, 0);
}

}  // namespace
}  // namespace folivant::zip
