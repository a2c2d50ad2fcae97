// How much of an entry reaches the disk: a reader that uses only the start
// of a member gets no more than that from every back-end, and a page that
// does not fit on the disk leaves nothing behind and says so.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "containers/ace_backend.h"
#include "containers/extract_failure.h"
#include "containers/rar_backend.h"
#include "containers/zip_backend.h"
#include "platform/free_space.h"
#include "platform/fs_fault.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/backend_test_support.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::AceTestMember;
using testing::Rar5Member;
using testing::Rar5WriteOptions;
using testing::ReadBytes;
using testing::RecordedMessages;
using testing::TempDir;
using testing::WriteBytes;

// Bytes that differ along the member, so a cut at the wrong place shows.
std::string BoundsTestBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

std::vector<std::string> BoundsTestNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

class EntrySizeBoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  EntrySizeBoundsTest() { GetArchivePasswordState() = {}; }

  TempDir dir;
  TempDir out;
  std::string folder = out.path() + "/";
};

// A description member longer than the cap comes out as its first bytes,
// one within it whole; the page after it still extracts as it should, the
// handle kept by the back-end going on from the cut.
TEST_F(EntrySizeBoundsTest, RarAndAceMembersAreWrittenOnlyUpToTheCap) {
  const std::string long_member = BoundsTestBytes(300'000);
  const std::string short_member = BoundsTestBytes(900);
  constexpr std::uint64_t kCap = 1000;
  struct Case {
    const char* name;
    std::function<std::string()> archive;
    std::function<std::unique_ptr<ContainerBackend>()> backend;
  };
  const auto rar = [&](bool compressed, bool solid) {
    Rar5WriteOptions options = Rar5WriteOptions::Plain();
    options.compressed = compressed;
    options.solid = solid;
    return testing::WriteRar5Archive({Rar5Member::File("FileInfo.txt", long_member),
                                      Rar5Member::File("short.txt", short_member),
                                      Rar5Member::File("p1.jpg", "page one")},
                                     options);
  };
  const auto ace = [&](bool solid) {
    return testing::BuildAce({AceTestMember("FileInfo.txt", long_member), AceTestMember("short.txt", short_member),
                              AceTestMember("p1.jpg", "page one")},
                             solid);
  };
  const Case cases[] = {
      {"stored RAR", [&] { return rar(false, false); }, [] { return std::make_unique<RarBackend>(); }},
      {"compressed RAR", [&] { return rar(true, false); }, [] { return std::make_unique<RarBackend>(); }},
      {"solid RAR", [&] { return rar(true, true); }, [] { return std::make_unique<RarBackend>(); }},
      {"ACE", [&] { return ace(false); }, [] { return std::make_unique<AceBackend>(); }},
      {"solid ACE", [&] { return ace(true); }, [] { return std::make_unique<AceBackend>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string archive = dir.File("comic.cbr");
    WriteBytes(archive, c.archive());
    std::unique_ptr<ContainerBackend> backend = c.backend();
    RecordedMessages boxes;
    ASSERT_TRUE(backend->ExtractStart(archive, "FileInfo.txt", folder, "info.txt", kCap));
    EXPECT_EQ(ReadBytes(folder + "info.txt").size(), kCap);
    EXPECT_TRUE(ReadBytes(folder + "info.txt") == long_member.substr(0, kCap));
    ASSERT_TRUE(backend->ExtractStart(archive, "short.txt", folder, "short.txt", kCap));
    EXPECT_TRUE(ReadBytes(folder + "short.txt") == short_member);
    ASSERT_TRUE(backend->Extract(archive, "p1.jpg", folder, "p1.jpg", true));
    EXPECT_EQ(ReadBytes(folder + "p1.jpg"), "page one");
    // Read again from the start, past the cut member.
    ASSERT_TRUE(backend->ExtractStart(archive, "FileInfo.txt", folder, "again.txt", kCap));
    EXPECT_TRUE(ReadBytes(folder + "again.txt") == long_member.substr(0, kCap));
    EXPECT_TRUE(boxes.Texts().empty());
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directory(out.path());
  }
}

// A RAR member whose header claims more than a page may hold is still read
// for its start: nothing past the cap is held, whatever it claims.
TEST_F(EntrySizeBoundsTest, ARarMemberClaimingAHugeSizeGivesItsStart) {
  const std::string content = BoundsTestBytes(4096);
  const std::string archive = dir.File("claims.cbr");
  WriteBytes(archive, testing::WriteRar5Archive(
                          {Rar5Member::File("FileInfo.txt", content).WithDeclaredSize(rar::kRarEntrySizeLimit + 1)},
                          Rar5WriteOptions::Plain()));
  RarBackend backend;
  RecordedMessages boxes;
  ASSERT_TRUE(backend.ExtractStart(archive, "FileInfo.txt", folder, "info.txt", 1000));
  EXPECT_EQ(ReadBytes(folder + "info.txt").size(), 1000u);
  EXPECT_TRUE(ReadBytes(folder + "info.txt") == content.substr(0, 1000));
  EXPECT_TRUE(boxes.Texts().empty());
}

// A page that does not fit on the disk: the write runs out of space after
// its first megabyte. Nothing of it stays in the folder, the failure is the
// work folder's (every page would fail alike), and the reader is told the
// space needed and free rather than a bare error.
TEST_F(EntrySizeBoundsTest, APageThatDoesNotFitLeavesNothingAndSaysWhy) {
  const std::string page = BoundsTestBytes((5u << 20) / 2);  // 2.5 MiB
  struct Case {
    const char* name;
    std::string archive_bytes;
    std::function<std::unique_ptr<ContainerBackend>()> backend;
    const char* other_error;  // the message of a write failure with room on the disk
  };
  const Case cases[] = {
      {"ZIP", testing::BuildZip({testing::StoredEntry("p1.jpg", page)}),
       [] { return std::make_unique<ZipBackend>(); }, "comic.cbz: Error"},
      {"RAR", testing::WriteRar5Archive({Rar5Member::File("p1.jpg", page)}, Rar5WriteOptions::Plain()),
       [] { return std::make_unique<RarBackend>(); }, "comic.cbz: File create error"},
      {"ACE", testing::BuildAce({AceTestMember("p1.jpg", page)}), [] { return std::make_unique<AceBackend>(); },
       nullptr},
  };
  const CLanguage& text = LanguageCatalogue();
  const std::string short_space = "comic.cbz\n" + text.GetString("MSGBOX_NOFREESPACE") + " " + folder + ": 67 " +
                                  text.GetString("MSGBOX_MBNEEDED") + ", 10 " + text.GetString("MSGBOX_MBFREE") + ".";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string archive = dir.File("comic.cbz");
    WriteBytes(archive, c.archive_bytes);
    for (const bool disk_full : {true, false}) {
      SCOPED_TRACE(disk_full);
      std::unique_ptr<ContainerBackend> backend = c.backend();
      PageEntries pages;
      ListRequest request;
      ASSERT_TRUE(backend->List(archive, pages, request));
      ASSERT_EQ(pages, PageEntries{"p1.jpg"});
      platform::ScopedFreeSpace space([&](const std::string&) -> std::optional<std::uint64_t> {
        return disk_full ? std::uint64_t{10} << 20 : std::uint64_t{100} << 30;
      });
      int writes = 0;
      platform::ScopedFsFault fault([&](platform::FsOp op, const std::string&) {
        return op == platform::FsOp::Write && ++writes > 1 ? (disk_full ? ENOSPC : EIO) : 0;
      });
      TakeExtractFailure();
      RecordedMessages boxes;
      EXPECT_FALSE(backend->Extract(archive, "p1.jpg", folder, "p1.jpg", true));
      EXPECT_EQ(writes, 2) << "the first megabyte was written";
      EXPECT_EQ(TakeExtractFailure(), ExtractFailure::kWorkFolder);
      EXPECT_TRUE(BoundsTestNames(folder).empty()) << "no file, whole or partial, stays";
      const std::vector<std::string> shown = boxes.Texts();
      ASSERT_EQ(shown.size(), 1u);
      if (disk_full) {
        EXPECT_EQ(shown[0], short_space);
      } else if (c.other_error != nullptr) {
        EXPECT_EQ(shown[0], c.other_error);
      } else {
        EXPECT_EQ(shown[0].find(text.GetString("MSGBOX_NOFREESPACE")), std::string::npos) << shown[0];
      }
    }
  }
}

}  // namespace
}  // namespace folivant
