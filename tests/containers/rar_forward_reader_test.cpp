// Extraction through the RAR back-end's kept reading handle: every order of
// pages gives the right bytes, in solid archives made here and in the real
// solid archive kept beside the project; reading in order opens the
// archive once; another file, path or password starts anew; hostile names
// and links never lead outside the target folder.
#include "containers/rar/rar_forward_reader.h"

#include <archive.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "containers/archive_password.h"
#include "containers/rar_backend.h"
#include "platform/message_box.h"
#include "tests/containers/backend_test_support.h"
#include "tests/containers/rar_fixtures.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using testing::Rar5Member;
using testing::Rar5WriteOptions;
using testing::ReadBytes;
using testing::Sha256;
using testing::TempDir;
using testing::WriteBytes;

// Bytes that differ from page to page and from block to block.
std::string PageContent(int page, std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(page));
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string PageName(int page) {
  std::string number = std::to_string(page);
  return "pages/p" + std::string(3 - std::min<std::size_t>(3, number.size()), '0') + number + ".jpg";
}

// The content of page `page` among `members`.
std::string PageOf(const std::vector<Rar5Member>& members, int page) {
  for (const Rar5Member& m : members) {
    if (m.name == PageName(page)) return m.content;
  }
  return "<no such page>";
}

class RarForwardReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  RarForwardReaderTest() { GetArchivePasswordState() = {}; }

  // Writes an archive of `members` under `name` (replacing the file there
  // by a rename, as a program saving it would).
  std::string MakeArchive(const std::string& name, const std::vector<Rar5Member>& members,
                          const Rar5WriteOptions& options) {
    WriteBytes(dir_.File(name + ".new"), testing::WriteRar5Archive(members, options));
    fs::rename(dir_.File(name + ".new"), dir_.File(name));
    return dir_.File(name);
  }

  // `count` pages of sizes from 1 byte to about 150 KiB, so that pages span
  // one or several compressed blocks; a folder and a link stand between
  // the pages.
  static std::vector<Rar5Member> Pages(int count, std::size_t size = 0) {
    std::vector<Rar5Member> members = {Rar5Member::Folder("pages")};
    for (int page = 1; page <= count; ++page) {
      const std::size_t bytes = size != 0 ? size : 1 + static_cast<std::size_t>(page * 37'813) % 150'000;
      members.push_back(Rar5Member::File(PageName(page), PageContent(page, bytes)));
      if (page == count / 2) members.push_back(Rar5Member::Symlink("pages/cover.jpg", "p001.jpg"));
    }
    return members;
  }

  // The SHA-256 of `entry` extracted through `backend`, or "<failed>".
  std::string Extract(RarBackend& backend, const std::string& archive, const std::string& entry) {
    const std::string name = "out" + std::to_string(++extractions_) + ".jpg";
    if (!backend.Extract(archive, entry, out_.path() + "/", name, true)) return "<failed>";
    return Sha256(ReadBytes(out_.File(name)));
  }

  // Counts the handles opened and remembers the password of the last one.
  rar::RarHandleOpener CountingOpener() {
    return [this](const std::string& path, const std::string* password,
                  std::unique_ptr<rar::RarArchiveHandle>& handle) {
      ++opens_;
      last_password_ = password != nullptr ? *password : "<none>";
      return rar::OpenRarHandle(path, password, handle);
    };
  }

  TempDir dir_;
  TempDir out_;
  int opens_ = 0;
  std::string last_password_;
  platform::ScopedMessageBoxAnswerer boxes_;

 private:
  int extractions_ = 0;
};

TEST_F(RarForwardReaderTest, PagesComeOutByteIdenticalInEveryOrder) {
  constexpr int kPages = 24;
  const std::vector<Rar5Member> members = Pages(kPages);
  struct Layout {
    const char* name;
    Rar5WriteOptions options;
  };
  const Layout layouts[] = {
      {"solid", {true, true, 16 * 1024}},
      {"compressed", {true, false, 16 * 1024}},
      {"stored", {false, false, 0}},
  };
  std::vector<int> in_order(kPages);
  for (int i = 0; i < kPages; ++i) in_order[static_cast<std::size_t>(i)] = i + 1;
  std::vector<int> backwards(in_order.rbegin(), in_order.rend());
  std::vector<int> shuffled = in_order;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(17));
  // The same page twice, and a jump back to the first.
  shuffled.insert(shuffled.begin() + 5, shuffled[4]);
  shuffled.push_back(1);

  for (const Layout& layout : layouts) {
    const std::string archive = MakeArchive(std::string(layout.name) + ".cbr", members, layout.options);
    for (const auto& order : {in_order, backwards, shuffled}) {
      SCOPED_TRACE(layout.name + std::string(order == in_order ? " in order" : order == backwards ? " backwards" : " shuffled"));
      RarBackend backend;
      for (int page : order) {
        ASSERT_EQ(Extract(backend, archive, PageName(page)), Sha256(PageOf(members, page)))
            << "page " << page;
      }
    }
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

// The rows of the real archives' manifest for `archive`: member and SHA-256.
std::vector<std::pair<std::string, std::string>> ManifestRows(const std::string& archive) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::ifstream in(testing::RealRarFixtures() + "/MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, member, size, sha256;
    std::getline(fields, name, '\t');
    std::getline(fields, member, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, sha256, '\t');
    if (name == archive) rows.emplace_back(member, sha256);
  }
  return rows;
}

TEST_F(RarForwardReaderTest, RealSolidArchiveMatchesItsManifestInEveryOrder) {
  if (!fs::is_directory(testing::RealRarFixtures())) {
    GTEST_SKIP() << "the real RAR archives are not there: " << testing::RealRarFixtures();
  }
  const std::string archive = testing::RealRarFixtures() + "/rar5-solid.rar";
  std::vector<std::pair<std::string, std::string>> rows = ManifestRows("rar5-solid.rar");
  ASSERT_EQ(rows.size(), 7u);
  std::vector<std::pair<std::string, std::string>> backwards(rows.rbegin(), rows.rend());
  std::vector<std::pair<std::string, std::string>> shuffled = rows;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  for (const auto& order : {rows, backwards, shuffled}) {
    RarBackend backend(nullptr, CountingOpener());
    for (const auto& [member, sha256] : order) {
      SCOPED_TRACE(member);
      EXPECT_EQ(Extract(backend, archive, member), sha256);
    }
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

// Members of one archive encrypted with different passwords: the kept
// handle reads through the view of one password, so another password must
// start a fresh one even for an entry still ahead.
TEST_F(RarForwardReaderTest, AnotherPasswordReadsAnewThroughItsOwnView) {
  if (!fs::is_directory(testing::RealRarFixtures())) {
    GTEST_SKIP() << "the real RAR archives are not there: " << testing::RealRarFixtures();
  }
  for (const std::string name : {"rar5-encrypted-data.rar", "rar4-encrypted-data.rar"}) {
    SCOPED_TRACE(name);
    const std::string archive = testing::RealRarFixtures() + "/" + name;
    std::map<std::string, std::string> sha;
    for (const auto& [member, sha256] : ManifestRows(name)) sha[member] = sha256;
    RarBackend backend(nullptr, CountingOpener());
    opens_ = 0;
    GetArchivePasswordState().ArchivePassword = "password";
    EXPECT_EQ(Extract(backend, archive, "b.txt"), sha["b.txt"]);
    EXPECT_EQ(last_password_, "password");
    GetArchivePasswordState().ArchivePassword = "password2";
    EXPECT_EQ(Extract(backend, archive, "d.txt"), sha["d.txt"]);
    EXPECT_EQ(opens_, 2);
    EXPECT_EQ(last_password_, "password2");
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(RarForwardReaderTest, PagesInOrderOpenTheArchiveOnceAndOnlyWhatWasPassedReopens) {
  constexpr int kPages = 300;
  const std::vector<Rar5Member> members = Pages(kPages, 2000);
  const std::string archive = MakeArchive("long.cbr", members, {true, true, 64 * 1024});
  RarBackend backend(nullptr, CountingOpener());
  for (int page = 1; page <= kPages; ++page) {
    ASSERT_EQ(Extract(backend, archive, PageName(page)), Sha256(PageOf(members, page)));
  }
  EXPECT_EQ(opens_, 1);

  struct Step {
    std::string entry;
    int page;  // whose content is expected; 0: the extraction fails
    int opens;
  };
  const std::vector<Step> steps = {
      {PageName(150), 150, 2},     // passed: from the start again
      {PageName(151), 151, 2},     // ahead: onwards
      {PageName(151), 151, 3},     // the same page again
      {PageName(160), 160, 3},
      {"pages/missing.jpg", 0, 3},  // walks to the end ...
      {PageName(161), 161, 4},     // ... after which it starts anew
      {"pages/cover.jpg", 0, 5},   // a link (passed): never written
      {PageName(152), 152, 5},     // the next entry after the link
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.entry);
    EXPECT_EQ(Extract(backend, archive, step.entry),
              step.page == 0 ? "<failed>" : Sha256(PageOf(members, step.page)));
    EXPECT_EQ(opens_, step.opens);
  }

  // Nothing is encrypted: a password typed meanwhile changes nothing, the
  // file is still read as it is.
  GetArchivePasswordState().ArchivePassword = "secret";
  EXPECT_EQ(Extract(backend, archive, PageName(200)), Sha256(PageOf(members, 200)));
  EXPECT_EQ(opens_, 5);
  EXPECT_EQ(last_password_, "<none>");

  // Another archive, then back to the first: each starts anew.
  const std::string other = MakeArchive("other.cbr", Pages(3), {true, true, 64 * 1024});
  EXPECT_EQ(Extract(backend, other, PageName(3)), Sha256(PageOf(Pages(3), 3)));
  EXPECT_EQ(opens_, 6);
  EXPECT_EQ(Extract(backend, archive, PageName(202)), Sha256(PageOf(members, 202)));
  EXPECT_EQ(opens_, 7);

  // The same path holding another archive: its pages, not the old ones.
  std::vector<Rar5Member> replaced = members;
  int seed = 1000;
  for (Rar5Member& m : replaced) {
    if (m.kind == Rar5Member::Kind::kFile) m.content = PageContent(++seed, 2000);
  }
  MakeArchive("long.cbr", replaced, {true, true, 64 * 1024});
  EXPECT_EQ(Extract(backend, archive, PageName(203)), Sha256(PageOf(replaced, 203)));
  EXPECT_EQ(opens_, 8);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(RarForwardReaderTest, ExtractionsFromSeveralThreadsShareTheReaderSafely) {
  constexpr int kPages = 40;
  const std::vector<Rar5Member> members = Pages(kPages, 3000);
  const std::string archive = MakeArchive("shared.cbr", members, {true, true, 64 * 1024});
  RarBackend backend;
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        const int page = 1 + (t * 13 + i * 7) % kPages;
        const std::string name = "t" + std::to_string(t) + ".jpg";
        if (!backend.Extract(archive, PageName(page), out_.path() + "/", name, false) ||
            ReadBytes(out_.File(name)) != PageOf(members, page)) {
          ++wrong[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(RarForwardReaderTest, HostileNamesAndLinksCreateNothingOutsideTheTarget) {
  const fs::path target = fs::path(out_.path()) / "work";
  const std::string absolute = out_.File("absolute.jpg");
  const std::vector<Rar5Member> members = {
      Rar5Member::File("page.jpg", "a page"),
      Rar5Member::File("../up.jpg", "up"),
      Rar5Member::File("a/../../up2.jpg", "up2"),
      Rar5Member::File("..\\..\\up3.jpg", "up3"),
      Rar5Member::File(absolute, "absolute"),
      Rar5Member::File("C:\\drive.jpg", "drive"),
      Rar5Member::Symlink("up", ".."),
      Rar5Member::File("up/through.jpg", "through a link"),
      Rar5Member::HardLink("hard.jpg", "../up.jpg"),
  };
  for (const bool solid : {true, false}) {
    SCOPED_TRACE(solid ? "solid" : "stored");
    const std::string archive = MakeArchive("hostile.cbr", members, {solid, solid, 0});
    fs::remove_all(target);
    RarBackend backend;
    // Links are never pages.
    PageEntries pages;
    ASSERT_TRUE(backend.List(archive, pages, ListRequest{}));
    EXPECT_EQ(pages, (PageEntries{"page.jpg", "../up.jpg", "a/../../up2.jpg", "..\\..\\up3.jpg", absolute,
                                  "C:\\drive.jpg", "up/through.jpg"}));
    for (const Rar5Member& m : members) {
      SCOPED_TRACE(m.name);
      const bool is_file = m.kind == Rar5Member::Kind::kFile;
      // The name as given, through the back-end and through the stateless
      // call, as the pre-extraction child and the engine name their files.
      EXPECT_EQ(backend.Extract(archive, m.name, target.string() + "/", m.name, true), is_file);
      EXPECT_EQ(ExtractRarEntry(archive, m.name, target.string() + "/", m.name, true), is_file);
    }
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(out_.path())) beside.push_back(e.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"work"});
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(target)) {
      EXPECT_FALSE(e.is_symlink()) << e.path();
      files += e.is_regular_file();
    }
    EXPECT_GE(files, 1);
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

}  // namespace
}  // namespace folivant
