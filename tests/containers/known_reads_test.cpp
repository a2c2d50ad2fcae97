// What a question read of a file ahead of its open: the open's first reads
// (the signature, the ZIP listing, the content key) take it from there and
// ask the file's mount nothing, even on the interface thread while the
// mount hangs every read; a directory larger than what is read ahead is
// read from the file as before.
#include "containers/known_reads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "containers/container_kind.h"
#include "containers/zip/zip_reader.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// A ZIP made by Python's zipfile: a stored member of `lead` random bytes
// first (so that the head read ahead does not reach the directory), then
// `count` small members with names `name_length` characters long.
std::string MakeZipBytes(const testing::TempDir& dir, int lead, int count, int name_length) {
  const std::string archive = dir.path() + "/made.zip";
  const int code = testing::RunProgram(
      {"python3", "-c",
       "import sys, os, zipfile\n"
       "lead, count, length = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
       "  if lead: z.writestr('lead.bin', os.urandom(lead))\n"
       "  for i in range(count):\n"
       "    z.writestr(('%05d-' % i).ljust(length, 'x') + '.jpg', b'page %d' % i)\n",
       archive, std::to_string(lead), std::to_string(count), std::to_string(name_length)});
  EXPECT_EQ(code, 0);
  std::string bytes = testing::ReadBytes(archive);
  std::remove(archive.c_str());
  return bytes;
}

std::vector<std::string> Names(zip::CZip& zip) {
  std::vector<std::string> names;
  for (int i = 1; i <= zip.FileCount(); ++i) names.push_back(zip.FileName(i));
  return names;
}

class KnownReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  }
  testing::TempDir dir;
  testing::HungMount mount;
};

TEST_F(KnownReadsTest, AnOpenListsAZipFromWhatItsQuestionReadWhileTheMountHangsItsReads) {
  struct Case {
    const char* name;
    int lead;
    int count;
    int name_length;
  };
  // The directory within the plain tail, beyond it (read ahead up to the
  // cap), and a small file that the head holds whole.
  for (const Case& c : {Case{"small directory", 300 * 1024, 3, 10}, Case{"large directory", 300 * 1024, 1000, 150},
                        Case{"small file", 0, 4, 10}}) {
    SCOPED_TRACE(c.name);
    const std::string relative = std::string("slow/") + c.name + ".cbz";
    mount.AddFile(relative, MakeZipBytes(dir, c.lead, c.count, c.name_length));
    const std::string path = mount.Root() + "/" + relative;
    // Read as the open reads it without anything known.
    zip::CZip plain;
    plain.Get_Contents(path);
    ASSERT_TRUE(plain.Loaded());
    ASSERT_EQ(plain.FileCount(), c.count + (c.lead > 0 ? 1 : 0));
    const std::optional<double> key = GetFileFingerprint(path);

    const std::shared_ptr<const PreRead> read = PreReadFile(path);
    ASSERT_NE(read, nullptr);
    EXPECT_LE(read->head.size() + read->tail.size(), kPreReadHead + kPreReadTailCap + 128 * 1024);
    const int asked_here = mount.FromInterfaceThread();
    mount.HoldContents();
    {
      const KnownReadScope known(read);
      EXPECT_TRUE(HasZipSignature(path));
      EXPECT_FALSE(HasRarSignature(path));
      EXPECT_EQ(GetFileFingerprint(path), key);
      zip::CZip listed;
      listed.Get_Contents(path);
      EXPECT_TRUE(listed.Loaded());
      EXPECT_EQ(Names(listed), Names(plain));
    }
    EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the open asked the mount again";
    // Once the open is over, nothing of it is known: the file is read.
    EXPECT_FALSE(HasZipSignature(path));
    EXPECT_GT(mount.FromInterfaceThread(), asked_here);
    mount.Release();
  }
}

TEST_F(KnownReadsTest, ADirectoryBeyondWhatWasReadAheadIsReadFromTheFile) {
  // Long names: a directory past the cap.
  const int count = 9000;
  const std::string bytes = MakeZipBytes(dir, 0, count, 500);
  ASSERT_GT(bytes.size(), kPreReadTailCap + kPreReadHead);
  const std::string path = dir.path() + "/huge.cbz";
  testing::WriteBytes(path, bytes);
  const std::shared_ptr<const PreRead> read = PreReadFile(path);
  ASSERT_NE(read, nullptr);
  EXPECT_LE(read->tail.size(), kPreReadTailCap);
  const KnownReadScope known(read);
  zip::CZip listed;
  listed.Get_Contents(path);
  EXPECT_TRUE(listed.Loaded());
  EXPECT_EQ(listed.FileCount(), count);
  EXPECT_EQ(listed.FileName(count), (std::string("08999-") + std::string(494, 'x') + ".jpg"));
}

TEST_F(KnownReadsTest, WhatIsKnownIsOnlyTheOpenedPathsAndOnlyOnItsThread) {
  const std::string path = dir.path() + "/a.cbz";
  const std::string other = dir.path() + "/b.cbz";
  testing::WriteBytes(path, "PK\3\4 not a real archive");
  testing::WriteBytes(other, "Rar! another");
  const std::shared_ptr<const PreRead> read = PreReadFile(path);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(PreReadFile(dir.path()), nullptr) << "a folder is no file to read ahead";
  const KnownReadScope known(read);
  EXPECT_EQ(KnownRead(path), read.get());
  EXPECT_EQ(KnownRead(other), nullptr);
  EXPECT_TRUE(HasRarSignature(other));
  const PreRead* seen_there = read.get();
  std::thread([&] { seen_there = KnownRead(path); }).join();
  EXPECT_EQ(seen_there, nullptr);
}

TEST_F(KnownReadsTest, AReadHandedOnIsTakenOnceAndOnlyForTheSameFile) {
  const std::string path = dir.path() + "/a.cbz";
  const std::string other = dir.path() + "/b.cbz";
  testing::WriteBytes(path, "PK\3\4 first");
  testing::WriteBytes(other, "PK\3\4 other");
  const auto handed_on = [&] {
    std::shared_ptr<const PreRead> read = PreReadFile(path);
    KeepPreRead(read);
    return read;
  };
  // The same file: taken, not read again; once only.
  std::shared_ptr<const PreRead> kept = handed_on();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(PreReadFile(path), kept);
  EXPECT_NE(PreReadFile(path), kept);
  // A read ahead of another path lets it go.
  kept = handed_on();
  EXPECT_NE(PreReadFile(other), kept);
  EXPECT_NE(PreReadFile(path), kept);
  // The file changed since: read anew.
  kept = handed_on();
  testing::WriteBytes(path, "PK\3\4 changed since it was read");
  const std::shared_ptr<const PreRead> again = PreReadFile(path);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, kept);
  EXPECT_EQ(again->head, "PK\3\4 changed since it was read");
  // Gone since: nothing.
  handed_on();
  std::remove(path.c_str());
  EXPECT_EQ(PreReadFile(path), nullptr);
}

}  // namespace
}  // namespace folivant
