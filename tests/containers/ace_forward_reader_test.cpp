// Extraction through the ACE back-end's kept reader: the members of the real
// solid archive come out byte-identical in every order; reading them in
// order decodes each member once; another file at the same path, another
// archive or a member already passed starts afresh; a failed member leaves
// nothing kept; the window given back between members stays bounded.
#include "containers/ace/ace_forward_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "containers/ace/ace_decoder.h"
#include "containers/ace/ace_lz77.h"
#include "containers/ace_backend.h"
#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/backend_test_support.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using ace::AceStatus;
using testing::AceTestMember;
using testing::BuildAce;
using testing::ReadBytes;
using testing::RealAceFixtures;
using testing::Sha256;
using testing::TempDir;
using testing::WriteBytes;

// Counts the reads at each offset of the file below it: the packed data of
// a member is read once for every time the member is decoded.
class CountingSource : public ace::AceSource {
 public:
  CountingSource(std::unique_ptr<ace::AceSource> file, std::map<std::uint64_t, int>& reads)
      : file_(std::move(file)), reads_(reads) {}
  std::uint64_t Size() const override { return file_->Size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override {
    ++reads_[offset];
    return file_->ReadAt(offset, out, size);
  }

 private:
  std::unique_ptr<ace::AceSource> file_;
  std::map<std::uint64_t, int>& reads_;
};

// A member of content: its name and where its packed data starts.
struct Listed {
  std::string name;
  std::uint64_t data_offset = 0;
};

class AceForwardReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }

  ace::AceSourceOpener CountingOpener() {
    return [this](const std::string& path) -> std::unique_ptr<ace::AceSource> {
      ++opens_;
      std::unique_ptr<ace::AceSource> file = ace::OpenAceFile(path);
      if (!file) return nullptr;
      return std::make_unique<CountingSource>(std::move(file), reads_);
    };
  }

  // The SHA-256 of `entry` extracted through `backend`, or "<failed>".
  std::string Extract(AceBackend& backend, const std::string& archive, const std::string& entry) {
    const std::string name = "out" + std::to_string(++extractions_) + ".bin";
    if (!backend.Extract(archive, entry, out_.path() + "/", name, true)) return "<failed>";
    return Sha256(ReadBytes(out_.File(name)));
  }

  // Writes `bytes` under `name` by a rename, as a program saving it would.
  std::string Replace(const std::string& name, const std::string& bytes) {
    WriteBytes(dir_.File(name + ".new"), bytes);
    fs::rename(dir_.File(name + ".new"), dir_.File(name));
    return dir_.File(name);
  }

  static std::string RealArchive() { return RealAceFixtures() + "/many-members-ace20.ace"; }

  // The members with content of the real solid archive, in archive order.
  static std::vector<Listed> RealMembers() {
    const ace::AceFileSource source(RealArchive());
    const ace::AceDirectory directory = ace::ReadAceDirectory(source);
    std::vector<Listed> members;
    for (const ace::AceMember& member : directory.members) {
      if (!member.folder() && member.original_size > 0) {
        members.push_back({ace::AceMemberName(member), member.data_offset});
      }
    }
    return members;
  }

  static std::map<std::string, std::string> ManifestSha() {
    std::map<std::string, std::string> sha;
    for (const testing::AceManifestRow& row : testing::ReadAceManifest()) {
      if (row.archive == "many-members-ace20.ace") sha[row.member] = row.sha256;
    }
    return sha;
  }

  TempDir dir_;
  TempDir out_;
  int opens_ = 0;
  std::map<std::uint64_t, int> reads_;
  platform::ScopedMessageBoxAnswerer boxes_;

 private:
  int extractions_ = 0;
};

#define REQUIRE_REAL_ARCHIVE()                                                     \
  if (!fs::is_directory(RealAceFixtures())) {                                      \
    GTEST_SKIP() << "the real ACE archives are not there: " << RealAceFixtures(); \
  }

TEST_F(AceForwardReaderTest, RealSolidArchiveInOrderDecodesEveryMemberOnce) {
  REQUIRE_REAL_ARCHIVE();
  const std::vector<Listed> members = RealMembers();
  ASSERT_EQ(members.size(), 1008u);
  const std::map<std::string, std::string> sha = ManifestSha();
  AceBackend backend(nullptr, CountingOpener());
  for (const Listed& member : members) {
    ASSERT_EQ(Extract(backend, RealArchive(), member.name), sha.at(member.name)) << member.name;
  }
  EXPECT_EQ(opens_, 1);
  int decoded_more_than_once = 0;
  for (const Listed& member : members) decoded_more_than_once += reads_[member.data_offset] != 1;
  EXPECT_EQ(decoded_more_than_once, 0) << "the first member's data was read " << reads_[members[0].data_offset]
                                       << " times";
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(AceForwardReaderTest, RealSolidArchiveMatchesItsManifestBackwardsAndShuffled) {
  REQUIRE_REAL_ARCHIVE();
  const std::vector<Listed> members = RealMembers();
  const std::map<std::string, std::string> sha = ManifestSha();
  // Every 50th member, the large and the compressed ones at the start and
  // the end: every later read decodes the 2 MiB in front again.
  std::vector<std::string> chosen;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i % 50 == 0 || i < 4 || i + 3 >= members.size()) chosen.push_back(members[i].name);
  }
  const std::vector<std::string> backwards(chosen.rbegin(), chosen.rend());
  std::vector<std::string> shuffled = chosen;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  // The same member twice, and a jump back to the first.
  shuffled.insert(shuffled.begin() + 3, shuffled[2]);
  shuffled.push_back(chosen.front());
  for (const auto& order : {backwards, shuffled}) {
    SCOPED_TRACE(order == backwards ? "backwards" : "shuffled");
    AceBackend backend;
    for (const std::string& name : order) EXPECT_EQ(Extract(backend, RealArchive(), name), sha.at(name)) << name;
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(AceForwardReaderTest, AnotherFileAtTheSamePathOrAnotherArchiveStartsAfresh) {
  REQUIRE_REAL_ARCHIVE();
  const std::vector<Listed> members = RealMembers();
  const std::map<std::string, std::string> sha = ManifestSha();
  const std::string real = ReadBytes(RealArchive());
  const std::string book = Replace("book.cba", real);
  AceBackend backend(nullptr, CountingOpener());
  EXPECT_EQ(Extract(backend, book, members[10].name), sha.at(members[10].name));
  EXPECT_EQ(Extract(backend, book, members[20].name), sha.at(members[20].name));
  EXPECT_EQ(opens_, 1);

  // Another solid archive under the same path, with members of the same
  // names ahead of where the reader stands.
  const std::vector<AceTestMember> replaced = {{members[30].name, "thirty"}, {members[40].name, "forty"}};
  Replace("book.cba", BuildAce(replaced, true));
  EXPECT_EQ(Extract(backend, book, members[40].name), Sha256("forty"));
  EXPECT_EQ(opens_, 2);
  EXPECT_EQ(Extract(backend, book, members[50].name), "<failed>");
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, book + ": Error\nthe archive holds no member of that name");

  // Another archive, then back: each starts afresh with its own content.
  EXPECT_EQ(Extract(backend, RealArchive(), members[60].name), sha.at(members[60].name));
  EXPECT_EQ(Extract(backend, book, members[30].name), Sha256("thirty"));
  EXPECT_EQ(opens_, 4);
  Replace("book.cba", real);
  EXPECT_EQ(Extract(backend, book, members[70].name), sha.at(members[70].name));
  EXPECT_EQ(opens_, 5);
}

TEST_F(AceForwardReaderTest, AFailedMemberLeavesNothingKept) {
  std::vector<AceTestMember> members = {{"a.jpg", "A"}, {"b.jpg", "BB"}, {"c.jpg", "CCC"}, {"d.jpg", "DDDD"}};
  members[2].bad_crc = true;
  const std::string bytes = BuildAce(members, true);
  const ace::AceMemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const ace::AceDirectory directory = ace::ReadAceDirectory(source);
  ASSERT_EQ(directory.status, AceStatus::Ok);
  ace::AceMemberReader reader(source, directory);
  std::vector<std::uint8_t> out;
  struct Step {
    std::size_t index;
    AceStatus status;
    std::string content;
    std::size_t starts;  // how often decoding began at the first member so far
  };
  const std::vector<Step> steps = {
      {0, AceStatus::Ok, "A", 1},     {1, AceStatus::Ok, "BB", 1},  // onwards
      {2, AceStatus::BadCrc, "", 1},                                // fails ...
      {1, AceStatus::Ok, "BB", 2},                                  // ... so anything starts afresh
      {3, AceStatus::BadCrc, "", 2},  // a solid member after a damaged one cannot be read
      {3, AceStatus::BadCrc, "", 3},  {0, AceStatus::Ok, "A", 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.index);
    EXPECT_EQ(reader.Read(step.index, out), step.status);
    EXPECT_EQ(std::string(out.begin(), out.end()), step.content);
    EXPECT_EQ(reader.starts(), step.starts);
  }
  EXPECT_EQ(reader.decoded(), 10u);
}

TEST_F(AceForwardReaderTest, TheWindowKeepsNoMoreThanTwiceTheDictionary) {
  ace::AceLz77 lz;
  lz.Reset();
  std::vector<std::uint8_t> long_member(ace::kAceMaxDictionary * 5 + 123);
  for (std::size_t i = 0; i < long_member.size(); ++i) long_member[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  lz.Append(long_member.data(), long_member.size());
  ASSERT_GT(lz.reserved(), long_member.size());
  lz.ReleaseSpare();
  EXPECT_LE(lz.reserved(), 2 * ace::kAceMaxDictionary);
  // The history a later member can reach is still there.
  ASSERT_EQ(lz.size(), ace::kAceMaxDictionary);
  EXPECT_TRUE(std::equal(lz.data(), lz.data() + lz.size(), long_member.end() - ace::kAceMaxDictionary));
}

TEST_F(AceForwardReaderTest, ExtractionsFromSeveralThreadsShareTheReaderSafely) {
  std::vector<AceTestMember> members;
  for (int page = 0; page < 40; ++page) {
    members.emplace_back("p" + std::to_string(page) + ".jpg",
                         std::string(static_cast<std::size_t>(1000 + page), static_cast<char>('a' + page % 26)));
  }
  const std::string archive = Replace("shared.cba", BuildAce(members, true));
  AceBackend backend;
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        const std::size_t page = static_cast<std::size_t>(t * 13 + i * 7) % members.size();
        const std::string name = "t" + std::to_string(t) + ".jpg";
        if (!backend.Extract(archive, members[page].name, out_.path() + "/", name, false) ||
            ReadBytes(out_.File(name)) != members[page].content) {
          ++wrong[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace folivant
