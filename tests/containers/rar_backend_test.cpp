#include "containers/rar_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "containers/archive_calls.h"
#include "containers/archive_password.h"
#include "tests/containers/backend_test_support.h"
#include "tests/containers/rar_encrypted_fixtures.h"
#include "tests/containers/rar_fixtures.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::BuildEncryptedRar5;
using testing::EncryptedRar5Options;
using testing::Rar5Member;
using testing::Rar5WriteOptions;
using testing::ReadBytes;
using testing::RealRarFixtures;
using testing::RecordedMessages;
using testing::ScriptedPrompt;
using testing::Sha256;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteRar5Archive;

struct ManifestRow {
  std::string archive, member, size, sha256, note;
};

std::vector<ManifestRow> ReadManifest() {
  std::vector<ManifestRow> rows;
  std::ifstream in(RealRarFixtures() + "/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ManifestRow row;
    std::getline(fields, row.archive, '\t');
    std::getline(fields, row.member, '\t');
    std::getline(fields, row.size, '\t');
    std::getline(fields, row.sha256, '\t');
    std::getline(fields, row.note, '\t');
    if (!row.member.empty()) rows.push_back(row);
  }
  return rows;
}

class RarBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  RarBackendTest() { GetArchivePasswordState() = {}; }

  std::string MakeRar(const std::string& name, const std::vector<Rar5Member>& entries) {
    WriteBytes(dir_.File(name), WriteRar5Archive(entries, Rar5WriteOptions::Plain()));
    return dir_.File(name);
  }

  bool List(const std::string& archive, PageEntries& pages, PasswordPrompt* prompt = nullptr,
            bool report_errors = true, bool allow_prompt = true) {
    return ListRarPages(archive, pages, allow_prompt, report_errors, true, info, presentation, prompt);
  }

  static bool HaveRealArchives() { return std::filesystem::is_directory(RealRarFixtures()); }

  std::string info, presentation;
  TempDir dir_;
  TempDir out_;
  RecordedMessages boxes_;
};

#define REQUIRE_REAL_ARCHIVES()                                                        \
  if (!HaveRealArchives()) {                                                           \
    GTEST_SKIP() << "the real RAR archives are not there: " << RealRarFixtures();     \
  }

TEST_F(RarBackendTest, EveryPlainMemberOfTheRealArchivesExtractsByteIdentical) {
  REQUIRE_REAL_ARCHIVES();
  // The member of this archive carries an encryption record (with a
  // password check value) although the manifest names no password:
  // it must be told as encrypted and leave no file, never give wrong bytes.
  const std::string unpackable = "rar5.rar";
  int extracted = 0;
  for (const ManifestRow& row : ReadManifest()) {
    if (row.sha256 == "-" || row.note.find("encrypted,") != std::string::npos) continue;
    SCOPED_TRACE(row.archive + " " + row.member);
    const std::string archive = RealRarFixtures() + "/" + row.archive;
    const std::string dest = "page" + std::to_string(extracted) + ".bin";
    if (row.archive == unpackable) {
      boxes_.Clear();
      EXPECT_FALSE(ExtractRarEntry(archive, row.member, out_.path() + "/", dest, true));
      EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{unpackable + ":File header broken \u00BF\u00BFWrong Password??"});
      EXPECT_FALSE(testing::Exists(out_.File(dest)));
      boxes_.Clear();
      continue;
    }
    ASSERT_TRUE(ExtractRarEntry(archive, row.member, out_.path() + "/", dest, true));
    EXPECT_EQ(Sha256(ReadBytes(out_.File(dest))), row.sha256);
    ++extracted;
  }
  EXPECT_GE(extracted, 20);
  EXPECT_TRUE(boxes_.Texts().empty());
}

// The password of an encrypted member, from the manifest's note
// ("encrypted, password X"); empty for a plain one.
std::string ManifestPassword(const ManifestRow& row) {
  const std::string marker = "encrypted, password ";
  const std::size_t at = row.note.find(marker);
  return at == std::string::npos ? "" : row.note.substr(at + marker.size());
}

TEST_F(RarBackendTest, EveryEncryptedMemberExtractsByteIdenticalWithItsPassword) {
  REQUIRE_REAL_ARCHIVES();
  int extracted = 0;
  for (const ManifestRow& row : ReadManifest()) {
    const std::string password = ManifestPassword(row);
    if (password.empty()) continue;
    SCOPED_TRACE(row.archive + " " + row.member);
    GetArchivePasswordState().ArchivePassword = password;
    const std::string dest = "secret" + std::to_string(extracted) + ".bin";
    ASSERT_TRUE(ExtractRarEntry(RealRarFixtures() + "/" + row.archive, row.member, out_.path() + "/", dest, true));
    EXPECT_EQ(Sha256(ReadBytes(out_.File(dest))), row.sha256);
    ++extracted;
  }
  EXPECT_EQ(extracted, 12);
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(RarBackendTest, WrongPasswordsGiveTheirMessageAndNoFile) {
  REQUIRE_REAL_ARCHIVES();
  struct Case {
    std::string archive, member, password;
  };
  const std::vector<Case> cases = {
      {"rar4-encrypted-data.rar", "b.txt", "wrong"},
      {"rar4-encrypted-data.rar", "d.txt", "password"},  // the other member's password
      {"rar5-encrypted-data.rar", "b.txt", "wrong"},
      {"rar5-encrypted-data.rar", "d.txt", "password"},
      {"rar5-encrypted-data.rar", "b.txt", ""},
      {"rar4-encrypted-headers.rar", "a.txt", "wrong"},
      {"rar5-encrypted-headers.rar", "c.txt", "wrong"},
      {"rar5-encrypted-headers.rar", "c.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive + " " + c.member + " '" + c.password + "'");
    boxes_.Clear();
    GetArchivePasswordState().ArchivePassword = c.password;
    EXPECT_FALSE(ExtractRarEntry(RealRarFixtures() + "/" + c.archive, c.member, out_.path() + "/", "x.txt", true));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{c.archive + ":File header broken \u00BF\u00BFWrong Password??"});
    EXPECT_FALSE(testing::Exists(out_.File("x.txt")));
  }
  // The plain members beside encrypted ones come out whatever the password.
  for (const char* name : {"rar4-encrypted-data.rar", "rar5-encrypted-data.rar"}) {
    EXPECT_TRUE(ExtractRarEntry(RealRarFixtures() + "/" + name, "c.txt", out_.path() + "/", "c.txt", false));
    EXPECT_EQ(Sha256(ReadBytes(out_.File("c.txt"))),
              "0b8a3f12dc4e493b99fb5e0699c96006b51b05c0461c2e048f25d86a50a58eb8");
  }
}

TEST_F(RarBackendTest, EncryptedHeadersListOnlyAfterThePassword) {
  REQUIRE_REAL_ARCHIVES();
  for (const char* name : {"rar4-encrypted-headers.rar", "rar5-encrypted-headers.rar"}) {
    SCOPED_TRACE(name);
    const std::string archive = RealRarFixtures() + "/" + name;
    PageEntries pages{"earlier"};
    ScriptedPrompt cancel("");
    boxes_.Clear();
    EXPECT_FALSE(List(archive, pages, &cancel));
    EXPECT_EQ(cancel.asked.size(), 1u);
    EXPECT_TRUE(boxes_.Texts().empty());
    EXPECT_EQ(pages, PageEntries{"earlier"});
    EXPECT_EQ(GetArchivePasswordState().PasswordArchivePath, archive);
    EXPECT_TRUE(info.empty());

    ScriptedPrompt wrong("wrong");
    EXPECT_FALSE(List(archive, pages, &wrong));
    EXPECT_EQ(wrong.asked.size(), 1u);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{std::string(name) + ":File header broken \u00BF\u00BFWrong Password??"});
    EXPECT_EQ(pages, PageEntries{"earlier"});
    EXPECT_TRUE(info.empty());

    // With the password the members are read: the first text member
    // becomes the description; there are no pictures.
    boxes_.Clear();
    ScriptedPrompt confirm("password");
    EXPECT_FALSE(List(archive, pages, &confirm));
    EXPECT_EQ(confirm.asked.size(), 1u);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{LanguageCatalogue().GetString("FRMMSGBOX_NOPAGESINCOMPRFILE")});
    EXPECT_EQ(info, "a.txt");
    info.clear();

    // The pre-extraction child neither asks nor reports: no pages.
    boxes_.Clear();
    GetArchivePasswordState() = {};
    EXPECT_TRUE(List(archive, pages, nullptr, false, false));
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(info.empty());
    EXPECT_FALSE(ExtractRarEntry(archive, "a.txt", out_.path() + "/", "a.txt", false));
    EXPECT_TRUE(boxes_.Texts().empty());
    EXPECT_FALSE(testing::Exists(out_.File("a.txt")));
  }
}

TEST_F(RarBackendTest, DamagedCiphertextIsBadDataOrWrongPasswordNeverAWrongFile) {
  REQUIRE_REAL_ARCHIVES();
  struct Case {
    std::string archive;
    std::size_t flip_at;  // a byte of the archive changed in the copy
    std::string member;
    int code;
    const char* what;
  };
  const std::vector<Case> cases = {
      // The check value proves the password: the data is damaged.
      {"rar5-encrypted-data.rar", 167, "b.txt", kRarBadData, "encrypted data, 5.0"},
      {"rar5-encrypted-headers.rar", 40, "a.txt", kRarBadData, "the check value of the encryption header"},
      {"rar5-encrypted-headers.rar", 65, "a.txt", kRarBadData, "the first encrypted header, 5.0"},
      // Without a check value the two cannot be told apart.
      {"rar4-encrypted-data.rar", 135, "b.txt", kRarWrongPassword, "encrypted data, 4.x"},
      {"rar4-encrypted-headers.rar", 30, "a.txt", kRarWrongPassword, "the first encrypted header, 4.x"},
      // A later header that does not open after earlier ones did is damage.
      {"rar4-encrypted-headers.rar", 140, "d.txt", kRarBadData, "a later encrypted header, 4.x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = ReadBytes(RealRarFixtures() + "/" + c.archive);
    ASSERT_LT(c.flip_at, bytes.size());
    bytes[c.flip_at] = static_cast<char>(bytes[c.flip_at] ^ 0x20);
    const std::string copy = dir_.File(c.archive);
    WriteBytes(copy, bytes);
    boxes_.Clear();
    GetArchivePasswordState().ArchivePassword = "password";
    EXPECT_FALSE(ExtractRarEntry(copy, c.member, out_.path() + "/", "x.txt", true));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{RarErrorText(c.archive, c.code)});
    EXPECT_FALSE(testing::Exists(out_.File("x.txt")));
  }
}

TEST_F(RarBackendTest, BuiltEncryptedArchivesOpenOnlyWithTheirPassword) {
  const std::string password = "s\xC3\xA9same";
  std::string big(200000, '\0');  // read in several pieces, each decrypted on its own
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"p1.jpg", big}, {"p2.png", "tiny"}, {"p3.jpg", std::string(16, 'x')}, {"p4.gif", ""}};
  struct Case {
    EncryptedRar5Options options;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{false, true, true, 4}, "encrypted data, check value, converted checksums"},
      {{false, false, false, 3}, "encrypted data, no check value, plain checksums"},
      {{true, true, true, 4}, "encrypted headers, check value"},
      {{true, false, true, 2}, "encrypted headers, no check value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    GetArchivePasswordState() = {};
    const testing::EncryptedRar5 built = BuildEncryptedRar5(entries, password, c.options);
    const std::string archive = dir_.File("built.cbr");
    WriteBytes(archive, built.bytes);

    ScriptedPrompt prompt(password);
    PageEntries pages;
    ASSERT_TRUE(List(archive, pages, &prompt));
    EXPECT_EQ(pages, (PageEntries{"p1.jpg", "p2.png", "p3.jpg", "p4.gif"}));
    EXPECT_EQ(prompt.asked.size(), 1u);
    for (const auto& [name, content] : entries) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(ExtractRarEntry(archive, name, out_.path() + "/", name, true));
      EXPECT_TRUE(ReadBytes(out_.File(name)) == content);
      std::filesystem::remove(out_.File(name));
    }
    EXPECT_TRUE(boxes_.Texts().empty());

    GetArchivePasswordState().ArchivePassword = "sesame";
    EXPECT_FALSE(ExtractRarEntry(archive, "p2.png", out_.path() + "/", "p2.png", true));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{RarErrorText("built.cbr", kRarWrongPassword)});
    EXPECT_FALSE(testing::Exists(out_.File("p2.png")));

    // Damaged data: bad data where the check value proved the password.
    boxes_.Clear();
    GetArchivePasswordState().ArchivePassword = password;
    std::string damaged = built.bytes;
    damaged[built.data_offsets[0] + 100000] ^= 0x01;
    WriteBytes(archive, damaged);
    EXPECT_FALSE(ExtractRarEntry(archive, "p1.jpg", out_.path() + "/", "p1.jpg", true));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{RarErrorText(
                              "built.cbr", c.options.check_value ? kRarBadData : kRarWrongPassword)});
    EXPECT_FALSE(testing::Exists(out_.File("p1.jpg")));
  }
}

TEST_F(RarBackendTest, LinkMembersAreNeverPagesNorWritten) {
  REQUIRE_REAL_ARCHIVES();
  for (const auto& [name, link] : std::vector<std::pair<std::string, std::string>>{
           {"rar5-symlink.rar", "symlink.txt"}, {"rar4-compressed.rar", "testlink"}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ExtractRarEntry(RealRarFixtures() + "/" + name, link, out_.path() + "/", "link", true));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out_.File("link"))));
  }
  const std::string archive = MakeRar("links.cbr", {Rar5Member::File("a.jpg", "A"), Rar5Member::Symlink("b.jpg", "/etc/passwd")});
  PageEntries pages;
  ASSERT_TRUE(List(archive, pages));
  EXPECT_EQ(pages, PageEntries{"a.jpg"});
  EXPECT_FALSE(ExtractRarEntry(archive, "b.jpg", out_.path() + "/", "b.jpg", true));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out_.File("b.jpg"))));
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(RarBackendTest, HostileNamesLandInsideTheTargetFolder) {
  const std::vector<std::string> names = {"../evil.jpg", "/tmp/evil.jpg", "C:\\evil.jpg", "a/../../evil.jpg",
                                          "..\\..\\evil.jpg"};
  std::vector<Rar5Member> entries;
  for (const std::string& n : names) entries.push_back(Rar5Member::File(n, "content of " + n));
  const std::string archive = MakeRar("hostile.cbr", entries);
  PageEntries pages;
  ASSERT_TRUE(List(archive, pages));
  EXPECT_EQ(pages, names);
  const std::filesystem::path target = std::filesystem::path(out_.path()) / "work";
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(ExtractRarEntry(archive, n, target.string() + "/", n, true));
  }
  // Nothing beside the target folder, and every file below it.
  std::vector<std::string> outside;
  for (const auto& e : std::filesystem::directory_iterator(out_.path())) outside.push_back(e.path().filename());
  EXPECT_EQ(outside, std::vector<std::string>{"work"});
  int inside = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(target)) inside += e.is_regular_file();
  EXPECT_GE(inside, 1);
  EXPECT_FALSE(std::filesystem::exists("/tmp/evil.jpg") &&
               ReadBytes("/tmp/evil.jpg") == "content of /tmp/evil.jpg");
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(RarBackendTest, ListingChoosesMembersAndAsksOnceAtTheFirstEncryptedPage) {
  const std::string archive = MakeRar("comic.cbr", {Rar5Member::File("__MACOSX/p0.jpg", "x"),
                                                     Rar5Member::File("readme.TXT", "r"),
                                                     Rar5Member::File("p1.jpg", "1"),
                                                     Rar5Member::File("p2.png", "2").WithEncryptionRecord(),
                                                     Rar5Member::File("FileInfo.txt", "f"),
                                                     Rar5Member::File("ConfigPresentation.txt", "c"),
                                                     Rar5Member::File("p3.gif", "3").WithEncryptionRecord(),
                                                     Rar5Member::File("inner.cbz", "z")});
  ScriptedPrompt prompt("secret");
  PageEntries pages;
  ASSERT_TRUE(List(archive, pages, &prompt));
  EXPECT_EQ(pages, (PageEntries{"p1.jpg", "p2.png", "p3.gif"}));
  EXPECT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(info, "FileInfo.txt");
  EXPECT_EQ(presentation, "ConfigPresentation.txt");

  // A cancelled prompt keeps the list as it was.
  ScriptedPrompt cancel("");
  PageEntries kept{"earlier"};
  EXPECT_FALSE(List(archive, kept, &cancel));
  EXPECT_EQ(kept, PageEntries{"earlier"});
  EXPECT_TRUE(boxes_.Texts().empty());

  // The plain page extracts; names compare case-sensitively.
  EXPECT_TRUE(ExtractRarEntry(archive, "p1.jpg", out_.path() + "/", "p1.jpg", true));
  EXPECT_EQ(ReadBytes(out_.File("p1.jpg")), "1");
  EXPECT_FALSE(ExtractRarEntry(archive, "P1.jpg", out_.path() + "/", "P1.jpg", true));
  EXPECT_FALSE(ExtractRarEntry(archive, "missing.jpg", out_.path() + "/", "m.jpg", true));
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(RarBackendTest, NoPagesMessagesAndQuietListing) {
  struct Case {
    std::vector<Rar5Member> entries;
    const char* message_key;
  };
  const std::vector<Case> cases = {
      {{Rar5Member::File("inner.cbz", "z"), Rar5Member::File("notes.txt", "n")},
       "FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED"},
      {{Rar5Member::File("notes.txt", "n")}, "FRMMSGBOX_NOPAGESINCOMPRFILE"},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    const std::string archive = MakeRar("nopages.cbr", c.entries);
    PageEntries pages{"earlier"};
    EXPECT_FALSE(List(archive, pages));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{LanguageCatalogue().GetString(c.message_key)});
    EXPECT_EQ(boxes_.LastTitle(), "nopages.cbr");
    EXPECT_EQ(pages, PageEntries{"earlier"});
    boxes_.Clear();
    EXPECT_TRUE(List(archive, pages, nullptr, false));
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(boxes_.Texts().empty());
  }
}

TEST_F(RarBackendTest, UnreadableUnknownAndDamagedArchivesReportAndFail) {
  WriteBytes(dir_.File("zip.cbr"), "PK\x03\x04 this is no rar");
  const std::string damaged = MakeRar("damaged.cbr", {Rar5Member::File("a.jpg", "A"), Rar5Member::File("b.jpg", "BBBB").WithBadCrc()});
  struct Case {
    std::string archive, entry, message;
  };
  const std::vector<Case> cases = {
      {dir_.File("missing.cbr"), "a.jpg", "missing.cbr: Volume open error"},
      {dir_.File("zip.cbr"), "a.jpg", "zip.cbr: Unknown file format"},
      {damaged, "b.jpg", "damaged.cbr:File header broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    boxes_.Clear();
    EXPECT_FALSE(ExtractRarEntry(c.archive, c.entry, out_.path() + "/", "x.jpg", true));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(testing::Exists(out_.File("x.jpg")));
    boxes_.Clear();
    EXPECT_FALSE(ExtractRarEntry(c.archive, c.entry, out_.path() + "/", "x.jpg", false));
    EXPECT_TRUE(boxes_.Texts().empty());
  }
  boxes_.Clear();
  PageEntries pages;
  EXPECT_FALSE(List(dir_.File("zip.cbr"), pages));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"zip.cbr: Unknown file format"});
}

// libarchive comes from a module loaded at the first read: without it, an
// archive that needs the reader fails as one libarchive cannot open, with
// the usual message, and works again once the module can be loaded.
TEST_F(RarBackendTest, WithoutTheArchiveModuleReadingFailsAsAnUnknownFormat) {
  struct MissingModule {
    MissingModule() { SimulateMissingArchiveModule(true); }
    ~MissingModule() { SimulateMissingArchiveModule(false); }
  };
  const std::string plain = MakeRar("plain.cbr", {Rar5Member::File("a.jpg", "A"), Rar5Member::File("b.jpg", "BB")});
  const std::vector<std::pair<std::string, std::string>> entries = {{"p1.jpg", "one"}, {"p2.jpg", "two"}};
  const std::string encrypted = dir_.File("locked.cbr");
  WriteBytes(encrypted, BuildEncryptedRar5(entries, "pw", {true, true, true, 2}).bytes);
  {
    MissingModule missing;
    // A clean archive lists from its headers alone, without the reader.
    PageEntries pages;
    ASSERT_TRUE(List(plain, pages));
    EXPECT_EQ(pages, (PageEntries{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(boxes_.Texts().empty());

    // Reading the file as it is, and through the decrypted view.
    struct Case {
      std::string archive, entry, password;
    };
    for (const Case& c : {Case{plain, "b.jpg", ""}, Case{encrypted, "p2.jpg", "pw"}}) {
      SCOPED_TRACE(c.archive);
      GetArchivePasswordState().ArchivePassword = c.password;
      boxes_.Clear();
      EXPECT_FALSE(ExtractRarEntry(c.archive, c.entry, out_.path() + "/", "x.jpg", true));
      EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{
                                    RarErrorText(std::filesystem::path(c.archive).filename().string(), kRarUnknownFormat)});
      EXPECT_FALSE(testing::Exists(out_.File("x.jpg")));
      boxes_.Clear();
      EXPECT_FALSE(ExtractRarEntry(c.archive, c.entry, out_.path() + "/", "x.jpg", false));
      EXPECT_TRUE(boxes_.Texts().empty());
    }
    // Encrypted headers are listed by the reader.
    GetArchivePasswordState() = {};
    boxes_.Clear();
    ScriptedPrompt prompt("pw");
    EXPECT_FALSE(List(encrypted, pages, &prompt));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"locked.cbr: Unknown file format"});
  }
  boxes_.Clear();
  GetArchivePasswordState().ArchivePassword = "";
  ASSERT_TRUE(ExtractRarEntry(plain, "b.jpg", out_.path() + "/", "b.jpg", true));
  EXPECT_EQ(ReadBytes(out_.File("b.jpg")), "BB");
  GetArchivePasswordState().ArchivePassword = "pw";
  ASSERT_TRUE(ExtractRarEntry(encrypted, "p2.jpg", out_.path() + "/", "p2.jpg", true));
  EXPECT_EQ(ReadBytes(out_.File("p2.jpg")), "two");
  EXPECT_TRUE(boxes_.Texts().empty());
}

// An entry is read whole into memory: one whose header declares more than
// the cap is refused with the back-end's message before its data are read,
// stored or compressed.
TEST_F(RarBackendTest, EntriesDeclaringMoreThanTheSizeCapAreRefused) {
  struct Case {
    const char* archive;
    std::uint64_t declared;
    bool compressed;
  } cases[] = {
      {"stored.cbr", rar::kRarEntrySizeLimit + 1, false},
      {"compressed.cbr", rar::kRarEntrySizeLimit + 1, true},
      {"terabyte.cbr", std::uint64_t{1} << 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    Rar5WriteOptions options = Rar5WriteOptions::Plain();
    options.compressed = c.compressed;
    const std::string archive = dir_.File(c.archive);
    WriteBytes(archive, WriteRar5Archive({Rar5Member::File("a.jpg", "A"),
                                          Rar5Member::File("big.jpg", std::string(4096, 'B')).WithDeclaredSize(c.declared)},
                                         options));
    boxes_.Clear();
    EXPECT_FALSE(ExtractRarEntry(archive, "big.jpg", out_.path() + "/", "x.jpg", true));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{std::string(c.archive) + ": Error"});
    EXPECT_FALSE(testing::Exists(out_.File("x.jpg")));
    // The entry before it is read as ever.
    EXPECT_TRUE(ExtractRarEntry(archive, "a.jpg", out_.path() + "/", "a.jpg", true));
    EXPECT_EQ(ReadBytes(out_.File("a.jpg")), "A");
  }
}

TEST_F(RarBackendTest, ListingStopsAtTheLastCountedPage) {
  std::vector<Rar5Member> entries;
  for (int i = 0; i < kRarListedPageLimit + 2; ++i) {
    entries.push_back(Rar5Member::File("p" + std::to_string(i) + ".jpg", "x"));
  }
  entries.push_back(Rar5Member::File("FileInfo.txt", "late"));
  PageEntries pages;
  ASSERT_TRUE(List(MakeRar("big.cbr", entries), pages));
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(kRarListedPageLimit));
  EXPECT_EQ(pages.back(), "p9998.jpg");
  EXPECT_TRUE(info.empty());  // entries after the last page are not read
}

TEST(RarErrorTextTest, CodesGiveTheirTexts) {
  LanguageCatalogue().SetLanguageSelected(0);
  const std::vector<std::pair<int, std::string>> cases = {
      {12, "a.cbr:File header broken"}, {13, "a.cbr: Bad volume"},    {14, "a.cbr: Unknown file format"},
      {15, "a.cbr: Volume open error"}, {16, "a.cbr: File create error"}, {17, "a.cbr: File close error"},
      {18, "a.cbr: Read error"},        {19, "a.cbr: Write error"},   {3, "a.cbr: Error"},
      {kRarNoMemory, "a.cbr: Error"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(RarErrorText("a.cbr", code), text) << code;
}

}  // namespace
}  // namespace folivant
