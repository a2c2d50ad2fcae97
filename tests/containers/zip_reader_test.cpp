#include "containers/zip/zip_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "containers/zip/inflate.h"
#include "containers/zip/traditional_encryption.h"
#include "containers/zip/zip_messages.h"
#include "platform/fs_fault.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant::zip {
namespace {

namespace fs = std::filesystem;
using folivant::testing::BuildZip;
using folivant::testing::CentralHeader;
using folivant::testing::EndRecord;
using folivant::testing::LocalHeader;
using folivant::testing::RawZipEntry;
using folivant::testing::ReadBytes;
using folivant::testing::RunProgram;
using folivant::testing::StoredEntry;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using folivant::testing::Zip64EndRecords;
using folivant::testing::Zip64Extra;

class ZipReaderTest : public ::testing::Test {
 protected:
  ZipReaderTest() : sink_([this](const std::string& m) { messages_.push_back(m); }) {}

  // Every regular file below `root`, relative name -> bytes.
  static std::map<std::string, std::string> FilesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadBytes(e.path().string());
    }
    return files;
  }

  // Unpacks every entry of `archive` under its own name into `out`.
  std::map<std::string, std::string> UnpackAll(const std::string& archive, const std::string& out,
                                               const std::string& password = "") {
    CZip zip;
    EXPECT_TRUE(zip.IsZipFile(archive));
    for (int i = 1; i <= zip.FileCount(); ++i) {
      const std::string name = zip.FileName(i);
      EXPECT_EQ(zip.UnPackOneFile(archive, name, out, name, password), kZipDone) << name;
    }
    return FilesBelow(out);
  }

  std::string MakeArchive(const std::string& name, const std::vector<RawZipEntry>& entries,
                          const std::string& comment = "") {
    WriteBytes(dir_.File(name), BuildZip(entries, comment));
    return dir_.File(name);
  }

  // A source folder of pages and text for the archivers.
  std::string MakeSourceFolder() {
    const std::string src = dir_.File("src");
    fs::create_directories(src + "/chapter 1");
    WriteBytes(src + "/text.txt", folivant::testing::SampleText(200000));
    WriteBytes(src + "/noise.jpg", folivant::testing::RandomBytes(60000));
    WriteBytes(src + "/empty.png", "");
    WriteBytes(src + "/chapter 1/page 01.jpg", folivant::testing::SampleText(30000, 5) + std::string(70000, '\0'));
    return src;
  }

  TempDir dir_;
  std::vector<std::string> messages_;
  ScopedZipMessageSink sink_;
};

TEST_F(ZipReaderTest, ArchivesOfDebianToolsUnpackLikeTheirOwnExtractors) {
  const std::string src = MakeSourceFolder();
  struct Tool {
    const char* name;
    std::vector<std::string> make;  // run in src; the archive is ../a.zip
    std::string password;
  } tools[] = {
      {"zip deflate", {"zip", "-r", "-q", "../a.zip", "."}, ""},
      {"zip stored", {"zip", "-r", "-q", "-0", "../a.zip", "."}, ""},
      {"zip -9 with password", {"zip", "-r", "-q", "-9", "-P", "pa55", "../a.zip", "."}, "pa55"},
      {"7zz Deflate64", {"7zz", "a", "-tzip", "-mm=Deflate64", "-mx=9", "../a.zip", "."}, ""},
      {"7zz Deflate ultra", {"7zz", "a", "-tzip", "-mm=Deflate", "-mx=9", "../a.zip", "."}, ""},
      {"7zz Deflate fast", {"7zz", "a", "-tzip", "-mm=Deflate", "-mx=1", "../a.zip", "."}, ""},
      {"7zz ZipCrypto", {"7zz", "a", "-tzip", "-mem=ZipCrypto", "-psecret", "../a.zip", "."}, "secret"},
      {"7zz Deflate64 ZipCrypto", {"7zz", "a", "-tzip", "-mm=Deflate64", "-mem=ZipCrypto", "-pk", "../a.zip", "."}, "k"},
  };
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    fs::remove(dir_.File("a.zip"));
    fs::remove_all(dir_.File("ours"));
    fs::remove_all(dir_.File("theirs"));
    ASSERT_EQ(RunProgram(tool.make, src), 0);
    std::vector<std::string> extract = {"7zz", "x", "-y", std::string("-o").append(dir_.File("theirs")), dir_.File("a.zip")};
    if (!tool.password.empty()) extract.push_back(std::string("-p").append(tool.password));
    ASSERT_EQ(RunProgram(extract), 0);
    const auto theirs = FilesBelow(dir_.File("theirs"));
    ASSERT_EQ(theirs.size(), 4u);
    EXPECT_TRUE(UnpackAll(dir_.File("a.zip"), dir_.File("ours"), tool.password) == theirs);
    EXPECT_TRUE(messages_.empty());
    // unzip reads everything but Deflate64 the same way.
    if (std::string(tool.name).find("Deflate64") == std::string::npos) {
      fs::remove_all(dir_.File("unzipped"));
      ASSERT_EQ(RunProgram({"unzip", "-q", "-P", tool.password, "-d", dir_.File("unzipped"), dir_.File("a.zip")}), 0);
      EXPECT_TRUE(FilesBelow(dir_.File("unzipped")) == theirs);
    }
  }
}

TEST_F(ZipReaderTest, WrongPasswordIsSuspectedAndWritesNothing) {
  const std::string src = MakeSourceFolder();
  ASSERT_EQ(RunProgram({"zip", "-r", "-q", "-P", "right", "../a.zip", "."}, src), 0);
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(dir_.File("a.zip")));
  int encrypted = 0;
  for (int i = 1; i <= zip.FileCount(); ++i) {
    // Folders are not encrypted, and an empty file passes its checks with
    // any password (it has nothing to get wrong).
    if (!zip.Encrypted(i) || zip.Entry(i)->uncompressed_size == 0) continue;
    ++encrypted;
    // Usually -2; when the wrong password happens to pass the check byte (1
    // time in 256) the garbage fails the stream or CRC check instead.
    const std::int16_t r = zip.UnPackOneFile("a.zip", zip.FileName(i), dir_.File("out"), "x", "wrong");
    EXPECT_TRUE(r == kZipPasswordSuspected || r == kZipNotFound) << r;
  }
  EXPECT_EQ(encrypted, 3);
  EXPECT_FALSE(fs::exists(dir_.File("out/x")));
}

// A copy of a reader is a reader of its own over the same directory: it
// unpacks the archive it was copied from, encrypted entries too, without
// reading its directory again, whatever the reader it came from reads
// next, and both unpack side by side on two threads.
TEST_F(ZipReaderTest, ACopyReadsTheSameArchiveOnItsOwn) {
  const std::string src = MakeSourceFolder();
  ASSERT_EQ(RunProgram({"zip", "-r", "-q", "-P", "right", "../a.zip", "."}, src), 0);
  const std::string other = MakeArchive("other.zip", {StoredEntry("other.txt", "another archive")});
  CZip original;
  ASSERT_TRUE(original.IsZipFile(dir_.File("a.zip")));
  const CZip copy(original);
  EXPECT_EQ(copy.FileCount(), original.FileCount());
  EXPECT_EQ(copy.ArchivePath(), original.ArchivePath());
  ASSERT_TRUE(original.IsZipFile(other));
  ASSERT_EQ(original.FileCount(), 1);

  const std::map<std::string, std::string> expected = FilesBelow(src);
  std::map<std::string, std::string> unpacked;
  CZip reader(copy);
  std::thread side([&] {
    for (int round = 0; round < 20; ++round)
      EXPECT_EQ(original.UnPackOneFile(other, "other.txt", dir_.File("side"), "other.txt", ""), kZipDone);
  });
  for (const auto& [name, bytes] : expected) {
    EXPECT_NE(reader.FindEntry(name), 0) << name;
    EXPECT_EQ(reader.UnPackOneFile("a.zip", name, dir_.File("copy"), name, "right"), kZipDone) << name;
  }
  side.join();
  EXPECT_EQ(FilesBelow(dir_.File("copy")), expected);
  EXPECT_EQ(ReadBytes(dir_.File("side/other.txt")), "another archive");
}

TEST_F(ZipReaderTest, NonAsciiPasswordOfZip) {
  // zip keys the password's UTF-8 bytes and checks with the time's byte.
  const std::string src = MakeSourceFolder();
  ASSERT_EQ(RunProgram({"zip", "-r", "-q", "-P", "\xC3\xA9t\xC3\xA9", "../a.zip", "."}, src), 0);
  const auto ours = UnpackAll(dir_.File("a.zip"), dir_.File("ours"), "\xC3\xA9t\xC3\xA9");
  EXPECT_TRUE(ours == FilesBelow(src));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipReaderTest, UnsupportedMethodsAreRefused) {
  const std::string src = MakeSourceFolder();
  struct Tool {
    const char* name;
    std::vector<std::string> make;
  } tools[] = {
      {"bzip2", {"zip", "-r", "-q", "-Z", "bzip2", "../a.zip", "."}},
      {"LZMA", {"7zz", "a", "-tzip", "-mm=LZMA", "../a.zip", "."}},
      {"AES", {"7zz", "a", "-tzip", "-mem=AES256", "-psecret", "../a.zip", "."}},
  };
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    fs::remove(dir_.File("a.zip"));
    ASSERT_EQ(RunProgram(tool.make, src), 0);
    CZip zip;
    ASSERT_TRUE(zip.IsZipFile(dir_.File("a.zip")));
    EXPECT_EQ(zip.UnPackOneFile("", "text.txt", dir_.File("out"), "t", "secret"), kZipMethodNotSupported);
  }
  for (std::uint16_t method : {1, 6, 7, 10, 12, 14, 99, 0xFFFF}) {
    RawZipEntry e = StoredEntry("p.jpg", "data");
    e.method = method;
    CZip zip;
    ASSERT_TRUE(zip.IsZipFile(MakeArchive("m.zip", {e})));
    EXPECT_EQ(zip.UnPackOneFile("", "p.jpg", dir_.File("out"), "p.jpg", ""), kZipMethodNotSupported) << method;
  }
  EXPECT_FALSE(fs::exists(dir_.File("out")));
}

TEST_F(ZipReaderTest, ReducedEntriesUnpack) {
  std::string data = folivant::testing::SampleText(20000, 8) + std::string(300, '\x90') + "end";
  std::vector<RawZipEntry> entries;
  for (int method = 2; method <= 5; ++method) {
    RawZipEntry e = StoredEntry(std::to_string(method) + ".txt", data);
    e.stored = folivant::testing::ReduceEncode(data, method);
    e.method = static_cast<std::uint16_t>(method);
    entries.push_back(e);
  }
  const std::string archive = MakeArchive("reduced.zip", entries);
  const auto ours = UnpackAll(archive, dir_.File("ours"));
  ASSERT_EQ(ours.size(), 4u);
  for (const auto& [name, bytes] : ours) EXPECT_TRUE(bytes == data) << name;
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipReaderTest, CommentedArchiveListsTheSameEntries) {
  const std::string src = MakeSourceFolder();
  ASSERT_EQ(RunProgram({"zip", "-r", "-q", "../plain.zip", "."}, src), 0);
  fs::copy_file(dir_.File("plain.zip"), dir_.File("commented.zip"));
  WriteBytes(dir_.File("comment.txt"), "A comment PK\x05\x06 with a fake record inside\n");
  ASSERT_EQ(RunProgram({"sh", "-c", "zip -q -z commented.zip < comment.txt"}, dir_.path()), 0);
  CZip plain, commented;
  ASSERT_TRUE(plain.IsZipFile(dir_.File("plain.zip")));
  ASSERT_TRUE(commented.IsZipFile(dir_.File("commented.zip")));
  ASSERT_EQ(plain.FileCount(), commented.FileCount());
  for (int i = 1; i <= plain.FileCount(); ++i) EXPECT_EQ(plain.FileName(i), commented.FileName(i));
  EXPECT_EQ(commented.Comment().rfind("A comment PK", 0), 0u);
  EXPECT_EQ(UnpackAll(dir_.File("commented.zip"), dir_.File("out")).size(), 4u);
}

TEST_F(ZipReaderTest, DirectoryWithoutEndRecordIsFoundByTheLocalHeaderWalk) {
  const std::string full = BuildZip({StoredEntry("a.jpg", "AAAA"), StoredEntry("b/c.jpg", std::string(5000, 'c'))});
  // Cut off the end record: the walk crosses the two entries and meets the
  // central directory.
  WriteBytes(dir_.File("noend.zip"), full.substr(0, full.size() - 22));
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(dir_.File("noend.zip")));
  ASSERT_EQ(zip.FileCount(), 2);
  EXPECT_EQ(zip.FileName(2), "b/c.jpg");
  EXPECT_EQ(zip.UnPackOneFile("", "b/c.jpg", dir_.File("out"), "c.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/c.jpg")), std::string(5000, 'c'));

  // Only local headers and no directory: not read, and the walk ends.
  WriteBytes(dir_.File("nodir.zip"), full.substr(0, full.find("PK\x01\x02")));
  EXPECT_FALSE(zip.IsZipFile(dir_.File("nodir.zip")));
  EXPECT_EQ(zip.FileCount(), 0);
}

TEST_F(ZipReaderTest, EntryRules) {
  RawZipEntry folder = StoredEntry("pages/", "");
  RawZipEntry backslash = StoredEntry("pages\\", "");
  RawZipEntry empty = StoredEntry("empty.jpg", "");
  RawZipEntry first = StoredEntry("dup.jpg", "first");
  RawZipEntry second = StoredEntry("dup.jpg", "second");
  folder.version_made_by = 0x0B17;
  const std::string archive = MakeArchive("rules.zip", {folder, backslash, empty, first, second});
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  EXPECT_EQ(zip.GetFirstFileVersion(), 0x0B17);
  EXPECT_EQ(zip.FileCount(), 5);
  EXPECT_TRUE(zip.IsDir(1));
  EXPECT_FALSE(zip.IsDir(2));  // a name ending with "\" is no folder
  EXPECT_FALSE(zip.IsDir(3));
  EXPECT_EQ(zip.Method(1), "No Compression");
  for (int bad : {0, -1, 6}) {
    EXPECT_EQ(zip.FileName(bad), "");
    EXPECT_EQ(zip.Method(bad), "");
    EXPECT_FALSE(zip.IsDir(bad));
    EXPECT_EQ(zip.CRC32(bad), 0u);
    EXPECT_EQ(zip.Entry(bad), nullptr);
  }
  EXPECT_EQ(zip.CRC32(4), first.crc);

  EXPECT_EQ(zip.UnPackOneFile("", "pages/", dir_.File("out"), "folder", ""), kZipDone);
  EXPECT_FALSE(fs::exists(dir_.File("out/folder")));
  EXPECT_EQ(zip.UnPackOneFile("", "empty.jpg", dir_.File("out"), "empty.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/empty.jpg")), "");
  EXPECT_EQ(zip.UnPackOneFile("", "dup.jpg", dir_.File("out"), "dup.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/dup.jpg")), "first");
  EXPECT_EQ(zip.UnPackOneFile("", "DUP.jpg", dir_.File("out"), "x", ""), kZipNotFound);
  EXPECT_TRUE(messages_.empty());
}

// A name finds an entry only when it equals the entry's name as text, byte
// for byte: case, "/" against "\", folder parts, decoded characters and
// embedded NULs all count, and of two entries with one name the first in
// directory order wins.
TEST_F(ZipReaderTest, NamesAreLookedUpExactly) {
  const std::string archive = MakeArchive(
      "names.zip", {StoredEntry("dup.jpg", "first"), StoredEntry("dup.jpg", "second"), StoredEntry("DUP.jpg", "upper"),
                    StoredEntry("a/b.jpg", "slash"), StoredEntry("a\\b.jpg", "backslash"),
                    StoredEntry("caf\xE9.jpg", "cp1252"), StoredEntry(std::string("nul\0.jpg", 8), "nul"),
                    StoredEntry("", "nameless"), StoredEntry("pages/", ""), StoredEntry("dup.jpg", "third")});
  const struct {
    std::string lookup;
    const char* content;  // nullptr: not found
  } lookups[] = {
      {"dup.jpg", "first"},    {"DUP.jpg", "upper"},       {"Dup.jpg", nullptr},    {"dup.jpg ", nullptr},
      {"a/b.jpg", "slash"},    {"a\\b.jpg", "backslash"},  {"a/B.jpg", nullptr},    {"b.jpg", nullptr},
      {"/a/b.jpg", nullptr},   {"a//b.jpg", nullptr},      {"caf\xC3\xA9.jpg", "cp1252"},
      {"caf\xE9.jpg", nullptr},  // the stored bytes are not the name
      {std::string("nul\0.jpg", 8), "nul"}, {"nul", nullptr}, {"", "nameless"}, {"pages", nullptr},
  };
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  for (const auto& l : lookups) {
    SCOPED_TRACE(l.lookup);
    fs::remove_all(dir_.File("out"));
    EXPECT_EQ(zip.UnPackOneFile("", l.lookup, dir_.File("out"), "got", ""), l.content ? kZipDone : kZipNotFound);
    EXPECT_EQ(ReadBytes(dir_.File("out/got")), l.content ? l.content : "");
  }
  EXPECT_EQ(zip.UnPackOneFile("", "pages/", dir_.File("out"), "got", ""), kZipDone);

  // Reading another directory replaces the names.
  ASSERT_TRUE(zip.IsZipFile(MakeArchive("other.zip", {StoredEntry("other.jpg", "other"), StoredEntry("dup.jpg", "new")})));
  fs::remove_all(dir_.File("out"));
  EXPECT_EQ(zip.UnPackOneFile("", "a/b.jpg", dir_.File("out"), "got", ""), kZipNotFound);
  EXPECT_EQ(zip.UnPackOneFile("", "dup.jpg", dir_.File("out"), "got", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/got")), "new");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipReaderTest, MethodNames) {
  const std::pair<int, const char*> names[] = {
      {0, "No Compression"},  {1, "Shrunk"},    {2, "Reduce Factor 1"}, {5, "Reduce Factor 4"},
      {6, "Imploded"},        {7, "Tokenized"}, {8, "Deflated"},        {9, "Enhanced Deflating"},
      {10, "PKWARE Imploding"}, {11, "Reserved"}, {12, "BZip2"},        {13, "Unknown"},
      {99, "Unknown"},        {-1, "Unknown"}};
  for (const auto& [method, name] : names) EXPECT_EQ(CZip::MethodName(method), name);
}

TEST_F(ZipReaderTest, EmptyDirectory) {
  const std::string archive = MakeArchive("empty.zip", {});
  CZip zip;
  EXPECT_TRUE(zip.IsZipFile(archive));
  EXPECT_EQ(zip.FileCount(), 0);
  EXPECT_EQ(zip.GetFirstFileVersion(), 0);
  EXPECT_EQ(zip.UnPackOneFile("", "x", dir_.File("out"), "x", ""), kZipNotFound);
  EXPECT_FALSE(zip.IsZipFile(""));
  EXPECT_FALSE(zip.IsZipFile(dir_.File("missing.zip")));
  WriteBytes(dir_.File("notzip.zip"), "Rar!\x1a\x07");
  EXPECT_FALSE(zip.IsZipFile(dir_.File("notzip.zip")));
  WriteBytes(dir_.File("short.zip"), "PK");
  EXPECT_FALSE(zip.IsZipFile(dir_.File("short.zip")));
}

TEST_F(ZipReaderTest, FailedChecksAreErrorsAndWriteNothing) {
  RawZipEntry bad_crc = StoredEntry("crc.jpg", "content");
  bad_crc.crc ^= 1;
  RawZipEntry bad_size = StoredEntry("size.jpg", "content");
  bad_size.size = 6;
  RawZipEntry bad_stream = StoredEntry("stream.jpg", "content");
  bad_stream.method = 8;
  bad_stream.stored = "\x07garbage";  // block type 3
  RawZipEntry bad_stream_locked = bad_stream;
  bad_stream_locked.name = "locked.jpg";
  bad_stream_locked.password = "right";
  const std::string archive = MakeArchive("bad.zip", {bad_crc, bad_size, bad_stream, bad_stream_locked});
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  EXPECT_EQ(zip.UnPackOneFile("", "crc.jpg", dir_.File("out"), "crc.jpg", ""), kZipNotFound);
  EXPECT_EQ(zip.UnPackOneFile("", "size.jpg", dir_.File("out"), "size.jpg", ""), kZipNotFound);
  EXPECT_EQ(zip.UnPackOneFile("", "stream.jpg", dir_.File("out"), "stream.jpg", ""), kZipNotFound);
  EXPECT_EQ(messages_, (std::vector<std::string>{"crc.jpg: CRC error", "size.jpg: Error in decompressed size",
                                                  "Error in zip file"}));
  // With a suspected password the stream error is still reported, the
  // result is -2.
  messages_.clear();
  EXPECT_EQ(zip.UnPackOneFile("", "locked.jpg", dir_.File("out"), "locked.jpg", "wrong-password-1"),
            kZipPasswordSuspected);
  EXPECT_EQ(zip.UnPackOneFile("", "locked.jpg", dir_.File("out"), "locked.jpg", "right"), kZipNotFound);
  EXPECT_FALSE(fs::exists(dir_.File("out")));
}

TEST_F(ZipReaderTest, ForgedSizesAndOffsetsAreCheckedAgainstTheFile) {
  RawZipEntry huge = StoredEntry("huge.jpg", "x");
  huge.method = 8;
  huge.stored = std::string("\xAB\x00\x00", 3);  // deflated "x"
  huge.size = 0xFFFFFFF0u;                      // claims almost 4 GiB
  RawZipEntry ok = StoredEntry("ok.jpg", "fine");
  std::string bytes = BuildZip({huge, ok});
  WriteBytes(dir_.File("forged.zip"), bytes);
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(dir_.File("forged.zip")));
  // Decoded into the few bytes the stream can produce: a size error, no
  // 4 GiB buffer.
  EXPECT_EQ(zip.UnPackOneFile("", "huge.jpg", dir_.File("out"), "huge.jpg", ""), kZipNotFound);
  EXPECT_EQ(messages_, std::vector<std::string>{"huge.jpg: Error in decompressed size"});

  // A local header offset past the end, and a compressed size past the end:
  // the directory is not read.
  std::string moved = bytes;
  const std::size_t central = moved.find("PK\x01\x02");
  moved[central + 42] = '\x7F';
  moved[central + 45] = '\x7F';
  std::string longer = bytes;
  const std::size_t central2 = longer.rfind("PK\x01\x02");
  longer[central2 + 23] = '\x40';
  WriteBytes(dir_.File("moved.zip"), moved);
  WriteBytes(dir_.File("longer.zip"), longer);
  EXPECT_FALSE(zip.IsZipFile(dir_.File("moved.zip")));
  EXPECT_EQ(zip.UnPackOneFile("", "huge.jpg", dir_.File("out"), "h", ""), kZipNotFound);
  EXPECT_FALSE(zip.IsZipFile(dir_.File("longer.zip")));
  EXPECT_EQ(zip.FileCount(), 0);
  EXPECT_EQ(zip.UnPackOneFile("", "ok.jpg", dir_.File("out"), "ok.jpg", ""), kZipNotFound);

  // An end record announcing 60000 entries in a file that holds two.
  std::string inflated = bytes;
  inflated[inflated.size() - 22 + 8] = '\x60';
  inflated[inflated.size() - 22 + 9] = '\xEA';
  WriteBytes(dir_.File("count.zip"), inflated);
  ASSERT_TRUE(zip.IsZipFile(dir_.File("count.zip")));
  EXPECT_EQ(zip.FileCount(), 2);
}

// An entry is decoded whole in memory: one that declares more than the cap,
// decoded or compressed, is refused from its directory record alone, so
// the archive is not even opened for it. The data are holes of a sparse
// file: zeros on reading, no disk space.
TEST_F(ZipReaderTest, EntriesBeyondTheSizeCapAreRefusedBeforeAnythingIsRead) {
  struct Case {
    const char* name;
    std::uint64_t size;        // declared uncompressed size
    std::uint64_t compressed;  // bytes of data in the file
    bool refused;
  } cases[] = {
      {"declared.jpg", kZipEntrySizeLimit + 1, 2 << 20, true},
      {"declared4g.jpg", 0xFFFFFFFEu, 4 << 20, true},
      {"packed.jpg", 100, kZipEntrySizeLimit + 1, true},
      {"at_cap.jpg", kZipEntrySizeLimit, 2 << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawZipEntry e;
    e.name = c.name;
    e.method = 8;
    e.size = static_cast<std::uint32_t>(c.size);
    const std::string archive = dir_.File(std::string(c.name) + ".zip");
    WriteBytes(archive, LocalHeader(e, c.compressed, e.name));
    const std::uint64_t data_end = fs::file_size(archive) + c.compressed;
    fs::resize_file(archive, data_end);
    const std::string central = CentralHeader(e, c.compressed, 0);
    std::ofstream(archive, std::ios::binary | std::ios::app) << central << EndRecord(1, central.size(), data_end);

    CZip zip;
    ASSERT_TRUE(zip.IsZipFile(archive));
    ASSERT_EQ(zip.FileCount(), 1);
    messages_.clear();
    int archive_operations = 0;
    {
      platform::ScopedFsFault count([&](platform::FsOp, const std::string& path) {
        if (path == archive) ++archive_operations;
        return 0;
      });
      EXPECT_EQ(zip.UnPackOneFile("", c.name, dir_.File("out"), c.name, ""), kZipNotFound);
    }
    EXPECT_EQ(archive_operations == 0, c.refused);
    if (c.refused) {
      EXPECT_EQ(messages_, std::vector<std::string>{std::string(c.name) + ": Error in decompressed size"});
    }
  }
  EXPECT_FALSE(fs::exists(dir_.File("out")));
}

// Python's zipfile writes ZIP64 records for entries it is told to
// (force_zip64: local headers with both sizes deferred to the extra
// field). Its archives of more than 65,535 entries: see
// ManyEntriesAndHostileNamesFromPython.
TEST_F(ZipReaderTest, Zip64EntriesOfPythonUnpack) {
  const std::string script =
      "import sys,zipfile\n"
      "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
      "  for i in range(3):\n"
      "    with z.open('p%d.jpg'%i,'w',force_zip64=True) as f: f.write(b'page %d ' % i * 1000)\n";
  ASSERT_EQ(RunProgram({folivant::testing::kPython, "-c", script, dir_.File("forced.zip")}), 0);
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(dir_.File("forced.zip")));
  ASSERT_EQ(zip.FileCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    ASSERT_EQ(zip.UnPackOneFile("", name, dir_.File("out"), name, ""), kZipDone) << name;
    std::string expected;
    for (int k = 0; k < 1000; ++k) expected += "page " + std::to_string(i) + " ";
    EXPECT_EQ(ReadBytes(dir_.File("out/" + name)), expected);
  }
  // Without its end record the directory is found by the walk over the
  // local headers, whose sizes are in their ZIP64 blocks.
  std::string cut = ReadBytes(dir_.File("forced.zip"));
  cut.resize(cut.size() - 22);
  WriteBytes(dir_.File("cut.zip"), cut);
  ASSERT_TRUE(zip.IsZipFile(dir_.File("cut.zip")));
  ASSERT_EQ(zip.FileCount(), 3);
  ASSERT_EQ(zip.UnPackOneFile("", "p2.jpg", dir_.File("cut"), "p2.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("cut/p2.jpg")), ReadBytes(dir_.File("out/p2.jpg")));
  EXPECT_TRUE(messages_.empty());
}

// An archive past 4 GiB, written byte for byte into a sparse file: a 5 GiB
// stored entry of zeros (a hole), then a page whose local header lies past
// 4 GiB, then the directory, whose offset only the ZIP64 end record holds.
TEST_F(ZipReaderTest, ArchivesPast4GiBListAndUnpackThroughZip64Fields) {
  constexpr std::uint64_t kHole = std::uint64_t{5} << 30;
  RawZipEntry hole;
  hole.name = "hole.bin";
  hole.size = 0xFFFFFFFFu;
  const RawZipEntry page = StoredEntry("page.jpg", "the late page");
  const std::string archive = dir_.File("big.zip");
  const std::string first = LocalHeader(hole, 0xFFFFFFFFu, hole.name, Zip64Extra({kHole, kHole}));
  WriteBytes(archive, first);
  fs::resize_file(archive, first.size() + kHole);
  const std::uint64_t page_offset = first.size() + kHole;
  const std::string second = LocalHeader(page, page.stored.size(), page.name) + page.stored;
  const std::uint64_t directory_offset = page_offset + second.size();
  const std::string central = CentralHeader(hole, 0xFFFFFFFFu, 0, Zip64Extra({kHole, kHole})) +
                              CentralHeader(page, page.stored.size(), 0xFFFFFFFFu, Zip64Extra({page_offset}));
  const std::uint64_t record_offset = directory_offset + central.size();
  std::ofstream(archive, std::ios::binary | std::ios::app)
      << second << central << Zip64EndRecords(2, central.size(), directory_offset, record_offset)
      << EndRecord(2, central.size(), 0xFFFFFFFFu);
  ASSERT_GT(fs::file_size(archive), std::uint64_t{1} << 32);

  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  ASSERT_EQ(zip.FileCount(), 2);
  EXPECT_EQ(zip.Entry(1)->uncompressed_size, kHole);
  EXPECT_EQ(zip.Entry(1)->compressed_size, kHole);
  EXPECT_EQ(zip.Entry(2)->local_header_offset, page_offset);
  ASSERT_EQ(zip.UnPackOneFile("", "page.jpg", dir_.File("out"), "page.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/page.jpg")), "the late page");
  // The 5 GiB entry is listed, and refused by the entry cap.
  EXPECT_EQ(zip.UnPackOneFile("", "hole.bin", dir_.File("out"), "hole.bin", ""), kZipNotFound);
  EXPECT_EQ(messages_, std::vector<std::string>{"hole.bin: Error in decompressed size"});
}

// ZIP64 records that do not hold together make a damaged archive: its
// directory is not read. The base archive (one page whose central header
// defers its offset to the extra field) reads.
TEST_F(ZipReaderTest, Zip64RecordsThatDoNotHoldTogetherAreRefused) {
  const RawZipEntry page = StoredEntry("page.jpg", "content");
  struct Layout {
    std::string local, central, records, end;
  };
  // The parts of the archive: the directory `central` (else the base's),
  // the records made for it, then `edit` changing the parts.
  const auto build = [&](const std::optional<std::string>& central, const std::function<void(Layout&)>& edit) {
    Layout l;
    l.local = LocalHeader(page, page.stored.size(), page.name) + page.stored;
    l.central = central.value_or(CentralHeader(page, page.stored.size(), 0xFFFFFFFFu, Zip64Extra({0})));
    const std::uint64_t record_offset = l.local.size() + l.central.size();
    l.records = Zip64EndRecords(1, l.central.size(), l.local.size(), record_offset);
    l.end = EndRecord(0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu);
    if (edit) edit(l);
    return l.local + l.central + l.records + l.end;
  };
  // Offsets into the records: the ZIP64 end record, then its locator at 56.
  const auto put64 = [](std::string& s, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  RawZipEntry wide = page;
  wide.size = 0xFFFFFFFFu;
  const auto central_with = [&](const std::string& extra) {
    return CentralHeader(page, page.stored.size(), 0xFFFFFFFFu, extra);
  };
  struct Case {
    const char* name;
    std::optional<std::string> central;
    std::function<void(Layout&)> edit;
  } cases[] = {
      {"locator points past the end of the file", {}, [&](Layout& l) { put64(l.records, 56 + 8, 1u << 20); }},
      {"locator points into the directory", {}, [&](Layout& l) { put64(l.records, 56 + 8, l.local.size()); }},
      {"locator points at itself", {},
       [&](Layout& l) { put64(l.records, 56 + 8, l.local.size() + l.central.size() + 56); }},
      {"archive on two disks", {}, [&](Layout& l) { put32(l.records, 56 + 16, 2); }},
      {"record's rest longer than the file", {}, [&](Layout& l) { put64(l.records, 4, 1u << 20); }},
      {"counts of the record disagree", {}, [&](Layout& l) { put64(l.records, 32, 2); }},
      {"record counts more entries than its directory holds", {},
       [&](Layout& l) {
         put64(l.records, 24, 3);
         put64(l.records, 32, 3);
       }},
      {"end record's count disagrees", {}, [&](Layout& l) { l.end = EndRecord(2, 0xFFFFFFFFu, 0xFFFFFFFFu); }},
      {"end record's offset disagrees", {}, [&](Layout& l) { l.end = EndRecord(0xFFFF, 0xFFFFFFFFu, 7); }},
      {"directory runs into the record", {}, [&](Layout& l) { put64(l.records, 40, l.central.size() + 1); }},
      {"directory offset past the record", {},
       [&](Layout& l) { put64(l.records, 48, l.local.size() + l.central.size() + 1); }},
      {"extra field too short for the offset", central_with(std::string("\x01\x00\x04\x00\x00\x00\x00\x00", 8)), {}},
      {"no ZIP64 block for a deferred offset", central_with(std::string("\x0A\x00\x00\x00", 4)), {}},
      {"extra block runs past the extra field",
       central_with(std::string("\x01\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12)), {}},
      {"deferred offset past the end of the file", central_with(Zip64Extra({~std::uint64_t{0} - 8})), {}},
      {"deferred size past the end of the file",
       CentralHeader(wide, 0xFFFFFFFFu, 0, Zip64Extra({7, ~std::uint64_t{0} - 40})), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string archive = dir_.File("hostile.zip");
    WriteBytes(archive, build(c.central, c.edit));
    CZip zip;
    EXPECT_FALSE(zip.IsZipFile(archive));
    EXPECT_EQ(zip.FileCount(), 0);
    EXPECT_EQ(zip.UnPackOneFile("", "page.jpg", dir_.File("out"), "page.jpg", ""), kZipNotFound);
  }
  const std::string archive = dir_.File("base.zip");
  WriteBytes(archive, build(std::nullopt, nullptr));
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  ASSERT_EQ(zip.UnPackOneFile("", "page.jpg", dir_.File("out"), "page.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/page.jpg")), "content");
  EXPECT_TRUE(messages_.empty());
}

// Directories that make entries share bytes: the same data listed under
// many names (a few KB of archive then unpack to any size), an entry inside
// another's data, data running into the next entry or into the directory.
// What the central directory tells is refused when it is read; what only
// the local header tells (its name, its extra field) when the entry is
// unpacked, as a bad local header.
TEST_F(ZipReaderTest, OverlappingEntriesAreRefused) {
  using folivant::testing::CentralHeader;
  using folivant::testing::EndRecord;
  using folivant::testing::LocalHeader;
  const auto with_directory = [](const std::string& body, const std::vector<std::string>& headers) {
    std::string central;
    for (const std::string& h : headers) central += h;
    return body + central + EndRecord(headers.size(), central.size(), body.size());
  };
  const RawZipEntry page = StoredEntry("page.jpg", std::string(4000, 'p'));
  const std::size_t page_size = page.stored.size();
  const std::string page_record = LocalHeader(page, page_size, page.name) + page.stored;
  const RawZipEntry next = StoredEntry("next.jpg", "the next page");
  const std::string next_record = LocalHeader(next, next.stored.size(), next.name) + next.stored;
  const std::string next_header = CentralHeader(next, next.stored.size(), static_cast<std::uint32_t>(page_record.size()));

  enum class Refused { WhenRead, WhenUnpacked };
  struct Case {
    std::string name;
    std::string bytes;
    Refused refused;
  };
  std::vector<Case> cases;
  {
    std::vector<std::string> copies;
    for (int i = 0; i < 200; ++i) {
      RawZipEntry copy = page;
      copy.name = "copy" + std::to_string(i) + ".jpg";
      copies.push_back(CentralHeader(copy, page_size, 0));
    }
    cases.push_back({"one record under 200 names", with_directory(page_record, copies), Refused::WhenRead});
    cases.push_back({"one record 200 times under its own name",
                     with_directory(page_record, std::vector<std::string>(200, CentralHeader(page, page_size, 0))),
                     Refused::WhenRead});
  }
  {
    const RawZipEntry outer = StoredEntry("page.jpg", "head" + next_record + "tail");
    const std::string body = LocalHeader(outer, outer.stored.size(), outer.name) + outer.stored;
    const auto inner_offset = static_cast<std::uint32_t>(30 + outer.name.size() + 4);
    cases.push_back({"an entry inside another entry's data",
                     with_directory(body, {CentralHeader(outer, outer.stored.size(), 0),
                                           CentralHeader(next, next.stored.size(), inner_offset)}),
                     Refused::WhenRead});
  }
  {
    // The CRC is that of the bytes read, so that the entry would unpack.
    const std::string body = page_record + next_record;
    const RawZipEntry longer = StoredEntry("page.jpg", body.substr(30 + page.name.size(), page_size + 20));
    cases.push_back({"data running into the next local header",
                     with_directory(body, {CentralHeader(longer, longer.stored.size(), 0), next_header}),
                     Refused::WhenRead});
  }
  cases.push_back({"data running into the central directory",
                   with_directory(page_record, {CentralHeader(page, page_size + 10, 0)}), Refused::WhenRead});
  {
    RawZipEntry described = page;
    described.flags = 0x0008;  // but no data descriptor before the next header
    const std::string body = LocalHeader(described, page_size, page.name) + page.stored + next_record;
    cases.push_back({"data descriptor overlapping the next local header",
                     with_directory(body, {CentralHeader(described, page_size, 0), next_header}), Refused::WhenRead});
  }
  // A local name shorter than the central one already makes the record
  // overlap the next as the directory tells it.
  for (const auto& [local_name, refused] : {std::pair<std::string, Refused>{"evil.exe", Refused::WhenUnpacked},
                                            {"page.jpg.exe", Refused::WhenUnpacked},
                                            {"", Refused::WhenRead}}) {
    cases.push_back({"local header named \"" + local_name + "\"",
                     with_directory(LocalHeader(page, page_size, local_name) + page.stored + next_record,
                                    {CentralHeader(page, page_size, 0),
                                     CentralHeader(next, next.stored.size(),
                                                   static_cast<std::uint32_t>(30 + local_name.size() + page_size))}),
                     refused});
  }
  {
    // Taken without its extra field the record ends where the next begins;
    // with it, the data read are the last bytes of the record and the first
    // 8 of the next header. The CRC is theirs, so that the entry would unpack.
    const std::string extra(8, 'x');
    const std::string body = LocalHeader(page, page_size, page.name, extra) + page.stored.substr(8) + next_record;
    const RawZipEntry shifted = StoredEntry("page.jpg", body.substr(30 + page.name.size() + extra.size(), page_size));
    cases.push_back(
        {"local extra field pushing the data into the next header",
         with_directory(body, {CentralHeader(shifted, page_size, 0),
                               CentralHeader(next, next.stored.size(), static_cast<std::uint32_t>(30 + page.name.size() + page_size))}),
         Refused::WhenUnpacked});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir_.File("hostile.zip"), c.bytes);
    CZip zip;
    if (c.refused == Refused::WhenRead) {
      EXPECT_FALSE(zip.IsZipFile(dir_.File("hostile.zip")));
      EXPECT_EQ(zip.FileCount(), 0);
      EXPECT_EQ(zip.UnPackOneFile("", "page.jpg", dir_.File("out"), "page.jpg", ""), kZipNotFound);
    } else {
      // The entry is refused; its neighbour is sound and unpacks.
      ASSERT_TRUE(zip.IsZipFile(dir_.File("hostile.zip")));
      EXPECT_EQ(zip.UnPackOneFile("", "page.jpg", dir_.File("out"), "page.jpg", ""), kZipNotFound);
      EXPECT_EQ(zip.UnPackOneFile("", "next.jpg", dir_.File("out"), "next.jpg", ""), kZipDone);
      EXPECT_EQ(ReadBytes(dir_.File("out/next.jpg")), "the next page");
    }
    EXPECT_FALSE(fs::exists(dir_.File("out/page.jpg")));
    fs::remove_all(dir_.File("out"));
  }
  EXPECT_TRUE(messages_.empty());
}

// Every normal way of laying out records still opens and unpacks: data
// descriptors with and without encryption, zip64 fields in local headers,
// extra fields longer in the local header than in the directory, an archive
// comment, empty files and folders.
TEST_F(ZipReaderTest, NormalLayoutsAreNotTakenForOverlaps) {
  const std::string src = MakeSourceFolder();
  const std::string script =
      "import io,os,sys,zipfile\n"
      "class Unseekable(io.RawIOBase):\n"
      "  def __init__(self, f): self.f = f\n"
      "  def writable(self): return True\n"
      "  def write(self, b): return self.f.write(b)\n"
      "out = open(sys.argv[1], 'wb')\n"
      "z = zipfile.ZipFile(Unseekable(out) if sys.argv[2] == 'stream' else out, 'w', zipfile.ZIP_DEFLATED)\n"
      "z.comment = b'made by a test'\n"
      "for root, dirs, files in sorted(os.walk('.')):\n"
      "  for d in dirs: z.write(os.path.join(root, d))\n"
      "  for f in files:\n"
      "    path = os.path.join(root, f)\n"
      "    with open(path, 'rb') as i, z.open(os.path.normpath(path), 'w', force_zip64=sys.argv[2] == 'zip64') as o:\n"
      "      o.write(i.read())\n"
      "z.close()\n";
  struct Maker {
    const char* name;
    std::vector<std::string> make;  // run in src; the archive is ../a.zip
    std::string password;
  } makers[] = {
      {"zip to a pipe: data descriptors", {"sh", "-c", "zip -q -r - . | cat > ../a.zip"}, ""},
      {"zip -P: encrypted, data descriptors", {"zip", "-q", "-r", "-P", "pw", "../a.zip", "."}, "pw"},
      {"Python to a stream: data descriptors, folders, comment", {folivant::testing::kPython, "-c", script, "../a.zip", "stream"}, ""},
      {"Python: zip64 local headers", {folivant::testing::kPython, "-c", script, "../a.zip", "zip64"}, ""},
  };
  const auto source = FilesBelow(src);
  ASSERT_EQ(source.size(), 4u);
  for (const Maker& maker : makers) {
    SCOPED_TRACE(maker.name);
    fs::remove(dir_.File("a.zip"));
    fs::remove_all(dir_.File("ours"));
    ASSERT_EQ(RunProgram(maker.make, src), 0);
    EXPECT_TRUE(UnpackAll(dir_.File("a.zip"), dir_.File("ours"), maker.password) == source);
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ZipReaderTest, EveryTruncationOfAnArchiveIsSafe) {
  RawZipEntry deflated = StoredEntry("d.txt", folivant::testing::SampleText(3000));
  const std::string src = dir_.File("d.txt");
  WriteBytes(src, deflated.stored);
  ASSERT_EQ(RunProgram({"zip", "-q", "-j", dir_.File("t.zip"), src}), 0);
  const std::string full = ReadBytes(dir_.File("t.zip"));
  for (std::size_t cut = 0; cut < full.size(); cut += 7) {
    WriteBytes(dir_.File("cut.zip"), full.substr(0, cut));
    CZip zip;
    zip.IsZipFile(dir_.File("cut.zip"));
    for (int i = 1; i <= zip.FileCount(); ++i) {
      const std::int16_t r = zip.UnPackOneFile("", zip.FileName(i), dir_.File("out"), "x", "");
      if (r == kZipDone) {
        EXPECT_EQ(ReadBytes(dir_.File("out/x")), deflated.stored);
      }
      fs::remove(dir_.File("out/x"));
    }
  }
}

TEST_F(ZipReaderTest, ManyEntriesAndHostileNamesFromPython) {
  const std::string script =
      "import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "for i in range(70000): z.writestr('p/%05d.jpg'%i, b'x%d'%i)\n"
      "z.close()\n"
      "z=zipfile.ZipFile(sys.argv[2],'w')\n"
      "for n in ['../../evil1.jpg','/abs/evil2.jpg','C:\\\\win\\\\evil3.jpg','a/../../evil4.jpg','ok.jpg']:\n"
      "  z.writestr(zipfile.ZipInfo(n), n.encode())\n"
      "z.close()\n";
  ASSERT_EQ(RunProgram({folivant::testing::kPython, "-c", script, dir_.File("many.zip"), dir_.File("hostile.zip")}), 0);
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(dir_.File("many.zip")));
  // More than 65,535 entries: the count is in Python's ZIP64 end record.
  ASSERT_EQ(zip.FileCount(), 70000);
  EXPECT_EQ(zip.FileName(70000), "p/69999.jpg");
  EXPECT_EQ(zip.UnPackOneFile("", "p/69999.jpg", dir_.File("out"), "last.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/last.jpg")), "x69999");

  const std::string target = dir_.File("target");
  fs::create_directories(target);
  UnpackAll(dir_.File("hostile.zip"), target);
  std::set<std::string> outside;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
    const std::string p = e.path().string();
    if (e.is_regular_file() && p.find("evil") != std::string::npos && p.rfind(target + "/", 0) != 0) outside.insert(p);
  }
  EXPECT_TRUE(outside.empty());
  EXPECT_EQ(FilesBelow(target).size(), 5u);
}

TEST_F(ZipReaderTest, NamesDecodeByTheirFlag) {
  RawZipEntry ansi = StoredEntry("caf\xE9.jpg", "1");
  RawZipEntry utf8 = StoredEntry("caf\xC3\xA9-u.jpg", "2");
  utf8.flags = 0x0800;
  RawZipEntry broken = StoredEntry("bad\xE9\xFF.jpg", "3");
  broken.flags = 0x0800;  // flagged but not UTF-8: read as Windows-1252
  const std::string archive = MakeArchive("names.zip", {ansi, utf8, broken});
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  EXPECT_EQ(zip.FileName(1), "caf\xC3\xA9.jpg");
  EXPECT_EQ(zip.Entry(1)->raw_name, "caf\xE9.jpg");
  EXPECT_EQ(zip.FileName(2), "caf\xC3\xA9-u.jpg");
  EXPECT_EQ(zip.FileName(3), "bad\xC3\xA9\xC3\xBF.jpg");
  EXPECT_EQ(zip.UnPackOneFile("", "caf\xC3\xA9.jpg", dir_.File("out"), "caf\xC3\xA9.jpg", ""), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/caf\xC3\xA9.jpg")), "1");
}

TEST_F(ZipReaderTest, DisplayNamesFollowTheCodePageRule) {
  RawZipEntry oem = StoredEntry("caf\x82.jpg", "1");  // 0x82 is "é" in code page 850, "‚" in 1252
  RawZipEntry utf8 = StoredEntry("\xC3\xA9.jpg", "2");
  utf8.flags = 0x0800;
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(MakeArchive("oem.zip", {oem, utf8})));
  EXPECT_FALSE(ZipNamesAreAnsi(zip));
  EXPECT_EQ(ZipEntryDisplayName(zip, 1), "caf\xC3\xA9.jpg");
  EXPECT_EQ(ZipEntryDisplayName(zip, 2), "\xC3\xA9.jpg");
  EXPECT_EQ(ZipEntryDisplayName(zip, 3), "");

  oem.version_made_by = 0x0B17;
  ASSERT_TRUE(zip.IsZipFile(MakeArchive("ansi.zip", {oem, utf8})));
  EXPECT_TRUE(ZipNamesAreAnsi(zip));
  EXPECT_EQ(ZipEntryDisplayName(zip, 1), "caf\xE2\x80\x9A.jpg");  // the 1252 reading, kept
  ASSERT_TRUE(zip.IsZipFile(MakeArchive("none.zip", {})));
  EXPECT_FALSE(ZipNamesAreAnsi(zip));
}

TEST_F(ZipReaderTest, PasswordInWindows1252AndInUtf8) {
  RawZipEntry ansi = StoredEntry("a.jpg", "ansi-keyed");
  ansi.password = "\xE9t\xE9";  // Windows-1252 bytes of "été"
  RawZipEntry utf8 = StoredEntry("u.jpg", "utf8-keyed");
  utf8.password = "\xC3\xA9t\xC3\xA9";
  const std::string archive = MakeArchive("pw.zip", {ansi, utf8});
  CZip zip;
  ASSERT_TRUE(zip.IsZipFile(archive));
  EXPECT_EQ(zip.UnPackOneFile("", "a.jpg", dir_.File("out"), "a.jpg", "\xC3\xA9t\xC3\xA9"), kZipDone);
  EXPECT_EQ(zip.UnPackOneFile("", "u.jpg", dir_.File("out"), "u.jpg", "\xC3\xA9t\xC3\xA9"), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/a.jpg")), "ansi-keyed");
  EXPECT_EQ(ReadBytes(dir_.File("out/u.jpg")), "utf8-keyed");

  // With a data descriptor the check byte is the time's: the entry stays
  // suspected, yet the time byte picks the UTF-8 form and the CRC passes.
  RawZipEntry timed = StoredEntry("t.jpg", "time-checked");
  timed.password = "\xC3\xA9t\xC3\xA9";
  timed.flags = 0x0008;
  timed.time_check_byte = true;
  timed.dos_time = 0xA123;
  ASSERT_TRUE(zip.IsZipFile(MakeArchive("timed.zip", {timed})));
  EXPECT_EQ(zip.UnPackOneFile("", "t.jpg", dir_.File("out"), "t.jpg", "\xC3\xA9t\xC3\xA9"), kZipDone);
  EXPECT_EQ(ReadBytes(dir_.File("out/t.jpg")), "time-checked");
  EXPECT_EQ(zip.UnPackOneFile("", "t.jpg", dir_.File("out"), "w.jpg", "wrong"), kZipPasswordSuspected);
  EXPECT_TRUE(messages_.empty());
}

// One wrong byte form of a password in 256 passes the one-byte check by
// chance. The reader must then go on to the other form rather than report a
// CRC error for the right password.
TEST_F(ZipReaderTest, AWrongPasswordFormThatPassesTheCheckByteGivesWayToTheRightOne) {
  const std::string utf8_password = "\xC3\xA9t\xC3\xA9";
  const std::string ansi_password = "\xE9t\xE9";
  // Find content whose encryption header, keyed with the UTF-8 form, also
  // passes the check when read with the Windows-1252 form.
  for (int seed = 0; seed < 20000; ++seed) {
    RawZipEntry e = StoredEntry("p.jpg", "page " + std::to_string(seed));
    e.password = utf8_password;
    std::string header = folivant::testing::RandomBytes(11, e.crc ^ 0x5A5A);
    header += static_cast<char>(e.crc >> 24);
    CEncrypt writer;
    writer.InitKeys(utf8_password);
    writer.ZipEncryptArray(reinterpret_cast<std::uint8_t*>(header.data()), header.size());
    CEncrypt reader;
    reader.ZipPrepareKey(reinterpret_cast<std::uint8_t*>(header.data()), header.size(), ansi_password);
    if (static_cast<std::uint8_t>(header[11]) != static_cast<std::uint8_t>(e.crc >> 24)) continue;

    const std::string archive = MakeArchive("collide.zip", {e});
    CZip zip;
    ASSERT_TRUE(zip.IsZipFile(archive));
    EXPECT_EQ(zip.UnPackOneFile("", "p.jpg", dir_.File("out"), "p.jpg", utf8_password), kZipDone);
    EXPECT_EQ(ReadBytes(dir_.File("out/p.jpg")), "page " + std::to_string(seed));
    EXPECT_TRUE(messages_.empty());
    return;
  }
  FAIL() << "no colliding header found";
}

// Archivers that write a data descriptor check the password with the DOS
// time's high byte. A wrong byte form can pass the CRC byte or the time byte
// by chance, ahead of the right form; its garbage then fails to inflate. The
// reader must go on to the right form rather than give up on a damaged
// stream. The archive is found by a deterministic search over contents.
TEST_F(ZipReaderTest, AWrongPasswordFormThatPassesACheckAndFailsToInflateGivesWayToTheRightOne) {
  const std::string utf8_password = "\xC3\xA9t\xC3\xA9";
  const std::string ansi_password = "\xE9t\xE9";
  const auto deflate_literally = [](const std::string& text) {
    folivant::testing::BitWriter w;
    folivant::testing::DeflateBlockWriter block(w);
    block.BeginFixed(true);
    for (const char c : text) block.Literal(static_cast<unsigned char>(c));
    block.EndOfBlock();
    return w.Finish();
  };
  enum class WrongFormPasses { CrcByte, TimeByte };
  for (const WrongFormPasses passes : {WrongFormPasses::CrcByte, WrongFormPasses::TimeByte}) {
    SCOPED_TRACE(passes == WrongFormPasses::CrcByte ? "wrong form passes the CRC byte" : "wrong form passes the time byte");
    bool found = false;
    for (int seed = 0; seed < 100000 && !found; ++seed) {
      const std::string content = "page " + std::to_string(seed) + " of the comic";
      RawZipEntry e = StoredEntry("p.jpg", content);
      e.stored = deflate_literally(content);
      e.method = 8;
      e.flags = 0x0008;
      e.time_check_byte = true;
      e.password = utf8_password;
      const auto crc_byte = static_cast<std::uint8_t>(e.crc >> 24);
      const auto time_byte = static_cast<std::uint8_t>(e.dos_time >> 8);
      if (crc_byte == time_byte) continue;  // the right form must pass the time byte only
      // The entry's data as the Windows-1252 form reads it.
      std::string data = folivant::testing::EntryData(e);
      auto* bytes = reinterpret_cast<std::uint8_t*>(data.data());
      CEncrypt wrong;
      wrong.ZipPrepareKey(bytes, 12, ansi_password);
      if (bytes[11] != (passes == WrongFormPasses::CrcByte ? crc_byte : time_byte)) continue;
      wrong.ZipDecryptArray(bytes + 12, data.size() - 12);
      std::vector<std::uint8_t> garbage(content.size());
      if (InflateSucceeded(Inflate(bytes + 12, data.size() - 12, garbage.data(), garbage.size(), false).status)) continue;
      found = true;

      messages_.clear();
      CZip zip;
      ASSERT_TRUE(zip.IsZipFile(MakeArchive("collide.zip", {e})));
      EXPECT_EQ(zip.UnPackOneFile("", "p.jpg", dir_.File("out"), "p.jpg", utf8_password), kZipDone);
      EXPECT_EQ(ReadBytes(dir_.File("out/p.jpg")), content);
      EXPECT_TRUE(messages_.empty());
      // No form is right: suspected as before, and nothing written.
      EXPECT_EQ(zip.UnPackOneFile("", "p.jpg", dir_.File("out"), "w.jpg", "wrong-password-1"), kZipPasswordSuspected);
      EXPECT_FALSE(fs::exists(dir_.File("out/w.jpg")));
    }
    EXPECT_TRUE(found) << "no archive found";
  }
}

}  // namespace
}  // namespace folivant::zip
