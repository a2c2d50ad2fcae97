// Unpacking only the start of a ZIP entry: an entry larger than the byte
// cap is decoded only as far as the cap and written cut there; an entry
// within it is unpacked and checked as always.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "containers/zip/zip_writer.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant::zip {
namespace {

namespace fs = std::filesystem;
using folivant::testing::ReadBytes;
using folivant::testing::SampleText;
using folivant::testing::TempDir;

// 1 MiB, or 1,048,576 bytes.
constexpr std::uint64_t kCap = 1u << 20;

class ZipEntryStartTest : public ::testing::Test {
 protected:
  ZipEntryStartTest() : sink_([this](const std::string& m) { messages_.push_back(m); }) {}

  // An archive of `entries` (name, content, deflate level; 0 stores).
  struct Entry {
    std::string name;
    std::string content;
    int level;
  };
  std::string WriteArchive(const std::vector<Entry>& entries) {
    const std::string path = dir_.File("members.cbz");
    ZipWriter writer;
    EXPECT_TRUE(writer.Create(path));
    for (const Entry& e : entries) EXPECT_EQ(writer.AddBytes(e.name, e.content, 1700000000, e.level), ZipAddResult::kAdded);
    EXPECT_TRUE(writer.Finish());
    return path;
  }

  // Unpacks `name` with the cap; the result code and the file's bytes.
  std::pair<std::int16_t, std::string> Unpack(CZip& zip, const std::string& archive, const std::string& name,
                                              std::uint64_t cap) {
    fs::remove(dir_.File("out/x"));
    const std::int16_t code = zip.UnPackOneFile(archive, name, dir_.File("out"), "x", "", cap);
    return {code, fs::exists(dir_.File("out/x")) ? ReadBytes(dir_.File("out/x")) : std::string("<none>")};
  }

  TempDir dir_;
  std::vector<std::string> messages_;
  // Declared last because its callback appends to messages_. It is destroyed first, while the
  // vector still exists.
  ScopedZipMessageSink sink_;
};

TEST_F(ZipEntryStartTest, LargeEntriesAreCutAtTheCapAndSmallOnesUnpackWhole) {
  const std::string crs(48u << 20, '\r');  // deflates to a few dozen KB
  const std::string text = SampleText(3u << 20);
  const std::string small = SampleText(5000, 3);
  // 1,048,876 bytes, just 300 over the cap. A decoder that checks the cap only between steps could
  // run past it here, so the result must still be cut to exactly the cap.
  const std::string edge = SampleText(kCap + 300, 4);  // within one decoder step of the cap
  // Levels 9 and 6 deflate and level 0 stores, so the cap is tried on both ways of holding data.
  // Only small.txt is below it and must come out whole.
  const std::string archive = WriteArchive({{"FileInfo.txt", crs, 9},
                                            {"text.txt", text, 6},
                                            {"stored.txt", text, 0},
                                            {"small.txt", small, 9},
                                            {"edge.txt", edge, 9}});
  ASSERT_LT(fs::file_size(archive), 12u << 20) << "the CR member stays small when packed";
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"FileInfo.txt", crs.substr(0, kCap)},
      {"text.txt", text.substr(0, kCap)},
      {"stored.txt", text.substr(0, kCap)},
      {"small.txt", small},
      {"edge.txt", edge.substr(0, kCap)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [code, bytes] = Unpack(zip, archive, c.name, kCap);
    EXPECT_EQ(code, kZipDone);
    // Compared separately so that a wrong cut shows up as two numbers. The contents go through
    // EXPECT_TRUE because EXPECT_EQ would print megabytes on a mismatch.
    EXPECT_EQ(bytes.size(), c.expected.size());
    EXPECT_TRUE(bytes == c.expected);
  }
  // Without a cap the same entries unpack whole, as before.
  EXPECT_EQ(zip.UnPackOneFile(archive, "text.txt", dir_.File("whole"), "t", ""), kZipDone);
  EXPECT_TRUE(ReadBytes(dir_.File("whole/t")) == text);
  // A cut entry can't be held against the checksum of its whole content, so cutting must not
  // produce a CRC message.
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipEntryStartTest, Deflate64AndReduceEntriesAreCutToo) {
  const std::string text = SampleText(150000, 9);
  constexpr std::uint64_t kSmallCap = 50000;
  std::vector<folivant::testing::RawZipEntry> entries;
  for (int method = 2; method <= 5; ++method) {
    // StoredEntry takes the checksum and size from the plain text, 150000 bytes. Only then are the
    // data and method replaced, so the headers still describe the unpacked content, as they must
    // for a compressed entry.
    folivant::testing::RawZipEntry e = folivant::testing::StoredEntry(std::to_string(method) + ".txt", text);
    e.stored = folivant::testing::ReduceEncode(text, method);
    e.method = static_cast<std::uint16_t>(method);
    entries.push_back(e);
  }
  const std::string reduced = dir_.File("reduced.zip");
  folivant::testing::WriteBytes(reduced, folivant::testing::BuildZip(entries));
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(reduced));
  for (int method = 2; method <= 5; ++method) {
    SCOPED_TRACE(method);
    const auto [code, bytes] = Unpack(zip, reduced, std::to_string(method) + ".txt", kSmallCap);
    EXPECT_EQ(code, kZipDone);
    EXPECT_TRUE(bytes == text.substr(0, kSmallCap));
  }

  // Skipping returns from the test at this point. The Reduce half above has already run, but the
  // check for messages at the end is then not reached.
  if (!folivant::testing::HaveProgram("7zz")) GTEST_SKIP() << "7zz (package 7zip) is not installed";
  fs::create_directories(dir_.File("src"));
  folivant::testing::WriteBytes(dir_.File("src/long.txt"), SampleText(400000, 11));
  // Run inside src with "." as input, so the entry is named long.txt without a folder. The archive
  // is written to the parent directory, which keeps it out of its own input.
  ASSERT_EQ(folivant::testing::RunProgram({"7zz", "a", "-tzip", "-mm=Deflate64", "-mx=9", "../d64.zip", "."},
                                          dir_.File("src")),
            0);
  ASSERT_TRUE(zip.IsZipFile(dir_.File("d64.zip")));
  const auto [code, bytes] = Unpack(zip, dir_.File("d64.zip"), "long.txt", kSmallCap);
  EXPECT_EQ(code, kZipDone);
  EXPECT_TRUE(bytes == SampleText(400000, 11).substr(0, kSmallCap));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipEntryStartTest, AnEntryWithinTheCapIsStillChecked) {
  folivant::testing::RawZipEntry bad = folivant::testing::StoredEntry("FileInfo.txt", "AUTHOR-> Ann\r\n");
  // One flipped bit makes the checksum wrong. Both headers are written from this field, so they
  // agree with each other and only the comparison with the unpacked data can find the error.
  bad.crc ^= 1;
  const std::string archive = dir_.File("bad.zip");
  folivant::testing::WriteBytes(archive, folivant::testing::BuildZip({bad}));
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  const auto [code, bytes] = Unpack(zip, archive, "FileInfo.txt", kCap);
  // At 14 bytes the entry is far below the cap, so it is unpacked whole and its checksum can be
  // compared. The mismatch must give a failure code, leave no file behind and be reported once.
  EXPECT_EQ(code, kZipNotFound);
  EXPECT_EQ(bytes, "<none>");
  EXPECT_EQ(messages_, std::vector<std::string>{"FileInfo.txt: CRC error"});
}

}  // namespace
}  // namespace folivant::zip
