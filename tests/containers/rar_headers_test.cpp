#include "containers/rar/rar_headers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/containers/rar_fixtures.h"
#include "tests/support/rar5_writer.h"

namespace folivant::rar {
namespace {

using testing::Rar5Member;
using testing::Rar5WriteOptions;
using testing::WriteRar5Archive;
using testing::RealRarFixtures;

RarHeaderScan ScanString(const std::string& bytes) {
  return ScanRarHeaders(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::string> EncryptedNames(const RarHeaderScan& scan) {
  std::vector<std::string> names;
  for (const RarFileHeader& file : scan.files) {
    if (file.encrypted) names.push_back(file.name);
  }
  return names;
}

TEST(RarHeadersTest, RealArchivesTellEncryptedEntriesAndHeaders) {
  if (!std::filesystem::is_directory(RealRarFixtures())) {
    GTEST_SKIP() << "the real RAR archives are not there: " << RealRarFixtures();
  }
  struct Case {
    const char* archive;
    RarLayout layout;
    bool headers_encrypted;
    std::vector<std::string> encrypted;
  };
  const std::vector<Case> cases = {
      {"rar4-encrypted-data.rar", RarLayout::kRar4, false, {"b.txt", "d.txt"}},
      {"rar5-encrypted-data.rar", RarLayout::kRar5, false, {"b.txt", "d.txt"}},
      {"rar4-encrypted-headers.rar", RarLayout::kRar4, true, {}},
      {"rar5-encrypted-headers.rar", RarLayout::kRar5, true, {}},
      {"rar4-compressed.rar", RarLayout::kRar4, false, {}},
      {"rar4-binary-1mb.rar", RarLayout::kRar4, false, {}},
      {"rar5-solid.rar", RarLayout::kRar5, false, {}},
      {"rar5-symlink.rar", RarLayout::kRar5, false, {}},
      {"rar5.rar", RarLayout::kRar5, false, {"t/t.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const RarHeaderScan scan = ScanRarFile(RealRarFixtures() + "/" + c.archive);
    EXPECT_FALSE(scan.unreadable);
    EXPECT_FALSE(scan.damaged);
    EXPECT_EQ(scan.layout, c.layout);
    EXPECT_EQ(scan.headers_encrypted, c.headers_encrypted);
    EXPECT_EQ(EncryptedNames(scan), c.encrypted);
    if (!c.headers_encrypted) {
      EXPECT_FALSE(scan.files.empty());
    }
  }
  // Entries come in archive order, folders marked.
  const RarHeaderScan solid = ScanRarFile(RealRarFixtures() + "/rar5-solid.rar");
  ASSERT_EQ(solid.files.size(), 7u);
  EXPECT_EQ(solid.files[0].name, "test.bin");
  EXPECT_EQ(solid.files[6].name, "test6.bin");
}

TEST(RarHeadersTest, BuiltArchiveEncryptionRecordsAndFolders) {
  const RarHeaderScan scan = ScanString(WriteRar5Archive({Rar5Member::File("a.jpg", "A"),
                                                          Rar5Member::File("b.jpg", "B").WithEncryptionRecord(),
                                                          Rar5Member::Symlink("link.jpg", "a.jpg"),
                                                          Rar5Member::File("c.jpg", "C").WithEncryptionRecord()},
                                                         Rar5WriteOptions::Plain()));
  EXPECT_EQ(scan.layout, RarLayout::kRar5);
  EXPECT_FALSE(scan.damaged);
  ASSERT_EQ(scan.files.size(), 4u);
  EXPECT_EQ(EncryptedNames(scan), (std::vector<std::string>{"b.jpg", "c.jpg"}));
}

TEST(RarHeadersTest, NotRarUnreadableAndCutShort) {
  EXPECT_EQ(ScanString("PK\x03\x04 not a rar").layout, RarLayout::kNone);
  EXPECT_EQ(ScanString("").layout, RarLayout::kNone);
  EXPECT_TRUE(ScanRarFile("/nonexistent/folder/x.rar").unreadable);
  testing::TempDir dir;
  EXPECT_TRUE(ScanRarFile(dir.path()).unreadable);

  // Every prefix of an archive is walked without reading past its end; one
  // cut inside an entry's data is damage.
  const std::string whole = WriteRar5Archive(
      {Rar5Member::File("a.jpg", std::string(300, 'a')), Rar5Member::File("b.jpg", "B").WithEncryptionRecord()},
      Rar5WriteOptions::Plain());
  bool some_damaged = false;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const RarHeaderScan scan = ScanString(whole.substr(0, n));
    some_damaged = some_damaged || scan.damaged;
    EXPECT_LE(scan.files.size(), 2u);
  }
  EXPECT_TRUE(some_damaged);
  EXPECT_TRUE(ScanString(whole.substr(0, 100)).damaged);  // inside a.jpg's data
}

}  // namespace
}  // namespace folivant::rar
