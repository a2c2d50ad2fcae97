// The header walk names and types entries exactly as libarchive does: the
// listing is made from the walk while extraction finds entries by
// libarchive's names, so the two lists must be the same, byte for byte.
// Where the walk cannot be sure of libarchive's name it says so, and the
// listing asks libarchive.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "containers/rar/rar_headers.h"
#include "tests/containers/rar_fixtures.h"
#include "tests/support/rar4_writer.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant::rar {
namespace {

using testing::Rar4Member;
using testing::Rar4UnicodeName;
using testing::Rar5Member;

struct Listed {
  std::string name;
  bool plain_file;
  bool operator==(const Listed& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& e) {
  return out << '"' << e.name << '"' << (e.plain_file ? "" : " (not a plain file)");
}

// Every entry libarchive reads before its end or its first failure, named
// and typed the way the back-end reads them from it.
std::vector<Listed> LibarchiveEntries(const std::string& bytes) {
  std::vector<Listed> out;
  struct archive* a = archive_read_new();
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK) {
    struct archive_entry* entry = nullptr;
    for (;;) {
      const int code = archive_read_next_header(a, &entry);
      if (code != ARCHIVE_OK && code != ARCHIVE_WARN) break;
      const char* name = archive_entry_pathname_utf8(entry);
      if (name == nullptr) name = archive_entry_pathname(entry);
      out.push_back({name != nullptr ? name : "",
                     archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr});
      if (archive_read_data_skip(a) != ARCHIVE_OK) break;
    }
  }
  archive_read_free(a);
  return out;
}

std::vector<Listed> WalkEntries(const RarHeaderScan& scan) {
  std::vector<Listed> out;
  for (const RarFileHeader& file : scan.files) out.push_back({file.name, file.plain_file});
  return out;
}

RarHeaderScan Scan(const std::string& bytes) {
  return ScanRarHeaders(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

Rar4Member Rar4(std::string stored_name, std::uint16_t flags = 0, std::uint8_t host = 3,
                std::uint32_t attributes = 0100644, std::string content = "x") {
  return {std::move(stored_name), std::move(content), flags, host, attributes};
}

// A 5.0 archive of a Windows host: a file named with backslashes, a folder
// told only by its attribute, and a Windows symbolic link (redirection
// record type 2) carrying a plain file's attributes.
std::string Rar5WindowsHostArchive() {
  return testing::WriteRar5Archive({Rar5Member::File("dir\\p1.jpg", "x").OnWindows(0x20),
                                    Rar5Member::File("folder.jpg", "x").OnWindows(0x10),
                                    Rar5Member::File("wlink.jpg", "x").OnWindows(0x20).WithRedirection(2, "p1.jpg")},
                                   testing::Rar5WriteOptions::Plain());
}

struct Case {
  const char* what;
  std::string archive;
  // The walk names every entry itself; false: it leaves the listing to
  // libarchive, which names something its own way.
  bool walked;
};

std::vector<Case> BuiltArchives() {
  using testing::WriteRar4Archive;
  using testing::WriteRar5Archive;
  constexpr std::uint16_t kUnicode = 0x0200;
  std::vector<Case> cases = {
      {"5.0 hostile and odd names",
       WriteRar5Archive({Rar5Member::File("../evil.jpg", "a"), Rar5Member::File("/abs/p.jpg", "b"),
                         Rar5Member::File("C:\\evil.jpg", "c"), Rar5Member::File("dir\\sub\\p.jpg", "d"),
                         Rar5Member::File("caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.jpg", "e"),
                         Rar5Member::File("e\xCC\x81.jpg", "f"), Rar5Member::File("\xFF\xFE.jpg", "g"),
                         Rar5Member::File(std::string("cut\0here.jpg", 12), "h"),
                         Rar5Member::File(";touch x;\".jpg", "i"), Rar5Member::File(std::string(300, 'n') + ".jpg", "j")},
                        {.compressed = false}),
       true},
      {"5.0 links and folders, solid",
       WriteRar5Archive({Rar5Member::Folder("comic"), Rar5Member::File("comic/p1.jpg", "1"),
                         Rar5Member::Symlink("comic/p2.jpg", "/etc/passwd"), Rar5Member::HardLink("comic/p3.jpg", "comic/p1.jpg"),
                         Rar5Member::File("comic/p4.jpg", std::string(5000, 'q'))},
                        {.compressed = true, .solid = true}),
       true},
      {"5.0 of a Windows host", Rar5WindowsHostArchive(), true},
      {"4.x 8-bit, UTF-8 and backslashed names",
       WriteRar4Archive({Rar4("page1.jpg"), Rar4("dir\\sub\\p2.jpg"), Rar4("\xE9t\xE9.jpg"),
                         Rar4("caf\xC3\xA9.jpg"), Rar4("../up.jpg"), Rar4("/abs.jpg")}),
       true},
      {"4.x Unicode names",
       WriteRar4Archive({Rar4(Rar4UnicodeName("?.jpg", u"\u65E5\u672C\\\u30DA\u30FC\u30B8.jpg"), kUnicode),
                         Rar4(Rar4UnicodeName("cafe.jpg", u"caf\u00E9\u0436.jpg"), kUnicode),
                         Rar4(Rar4UnicodeName("a.jpg", u"\U0001F600.jpg"), kUnicode),
                         Rar4("caf\xC3\xA9-utf8.jpg", kUnicode)}),
       true},
      {"4.x links and folders of Unix and Windows hosts",
       WriteRar4Archive({Rar4("link.jpg", 0, 3, 0120777, "p.jpg"), Rar4("fifo.jpg", 0, 3, 0010644),
                         Rar4("folder.jpg", 0x00E0, 2, 0x10, ""), Rar4("win.jpg", 0, 2, 0x20),
                         Rar4("dos.jpg", 0, 0, 0x00), Rar4("unixdir", 0x00E0, 3, 040755, "")}),
       true},
      // Names libarchive normalises (NFC): a decomposed accent in the
      // Unicode form of an old name.
      {"4.x Unicode name in decomposed form",
       WriteRar4Archive({Rar4("p1.jpg"), Rar4(Rar4UnicodeName("e.jpg", u"e\u0301.jpg"), kUnicode)}), false},
      // libarchive refuses the entries of an old solid archive after its first.
      {"4.x solid", WriteRar4Archive({Rar4("p1.jpg"), Rar4("p2.jpg", 0x0010)}), false},
  };
  return cases;
}

void ExpectSameEntries(const Case& c) {
  SCOPED_TRACE(c.what);
  const RarHeaderScan scan = Scan(c.archive);
  EXPECT_FALSE(scan.damaged);
  EXPECT_EQ(!scan.reader_may_differ, c.walked);
  if (scan.headers_encrypted) return;  // nothing to compare: neither reads a name
  const std::vector<Listed> libarchive = LibarchiveEntries(c.archive);
  if (c.walked) {
    EXPECT_EQ(WalkEntries(scan), libarchive);
  } else {
    EXPECT_NE(WalkEntries(scan), libarchive);
  }
}

TEST(RarHeaderNamesTest, WalkNamesAndTypesEntriesAsLibarchiveDoes) {
  for (const Case& c : BuiltArchives()) ExpectSameEntries(c);
}

TEST(RarHeaderNamesTest, RealArchivesListTheSameEntries) {
  if (!std::filesystem::is_directory(testing::RealRarFixtures())) {
    GTEST_SKIP() << "the real RAR archives are not there: " << testing::RealRarFixtures();
  }
  int compared = 0;
  for (const auto& f : std::filesystem::directory_iterator(testing::RealRarFixtures())) {
    if (f.path().extension() != ".rar") continue;
    const std::string name = f.path().filename().string();
    ExpectSameEntries({name.c_str(), testing::ReadBytes(f.path().string()), true});
    ++compared;
  }
  EXPECT_GE(compared, 12);
}

}  // namespace
}  // namespace folivant::rar
