// The ACE back-end: listing with the shared member choice, the page cap and
// the password question; extraction of real and built archives, to names
// with folders and never outside the destination; every failure reported.
#include "containers/ace_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "containers/ace/ace_decoder.h"
#include "containers/archive_password.h"
#include "containers/background_extraction.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/containers/backend_test_support.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::AceTestMember;
using testing::BuildAce;
using testing::ReadBytes;
using testing::RealAceFixtures;
using testing::RecordedMessages;
using testing::ScriptedPrompt;
using testing::Sha256;
using testing::TempDir;
using testing::WriteBytes;

// Fixture for tests that call the back-end on archives on disk. An archive is built into one
// temporary folder and extracted into another, and boxes_ records the messages shown, so a test
// can check the result, the files written and the texts reported separately.
class AceBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  // The password state is reached through a global accessor and outlives a single test, so it is
  // reset here. Otherwise an archive path or password kept by one test could change whether the
  // next one is asked.
  AceBackendTest() { GetArchivePasswordState() = {}; }

  std::string MakeAce(const std::string& name, const std::vector<AceTestMember>& members, bool solid = false) {
    WriteBytes(dir_.File(name), BuildAce(members, solid));
    return dir_.File(name);
  }

  // The two flags change places on the way: this helper takes report_errors before allow_prompt,
  // while ListAcePages wants allow_prompt first. Both are bool, so the compiler would not notice a
  // swap. info and presentation belong to the fixture and are handed to every listing of the same
  // test.
  bool List(const std::string& archive, PageEntries& pages, PasswordPrompt* prompt = nullptr,
            bool report_errors = true, bool allow_prompt = true) {
    return ListAcePages(archive, pages, allow_prompt, report_errors, true, info, presentation, prompt);
  }

  static bool HaveRealArchives() { return std::filesystem::is_directory(RealAceFixtures()); }

  std::string info, presentation;
  // Archives go to dir_ and extracted files to out_. Keeping them apart lets a test prove that
  // nothing was written by checking that out_ is empty.
  TempDir dir_;
  TempDir out_;
  RecordedMessages boxes_;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in. Inside a
// helper it would leave only the helper, and the test body would run on.
#define REQUIRE_REAL_ARCHIVES()                                                    \
  if (!HaveRealArchives()) {                                                       \
    GTEST_SKIP() << "the real ACE archives are not there: " << RealAceFixtures(); \
  }

TEST_F(AceBackendTest, MembersOfTheRealArchivesExtractByteIdentical) {
  REQUIRE_REAL_ARCHIVES();
  // Every member of the small archives; of the large solid one the
  // compressed members, the members right after them, the deepest and the
  // last (each extraction decodes the members before it again).
  const std::vector<std::string> chosen = {
      "random_1m", "random_b", "random_a", "random_1k", "zeros_1m", "zeros_1k", "rnd_801",
      "aaa/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20/rnd_001",
      "aaa/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20/file with a LOT different "
      "$characters!@#$%^&()_+`~.=+"};
  int extracted = 0;
  for (const testing::AceManifestRow& row : testing::ReadAceManifest()) {
    // The manifest columns are compared as text. Rows that are not files and files of size 0 are
    // passed over and do not count as extracted.
    if (row.kind != "file" || row.size == "0") continue;
    if (row.archive == "many-members-ace20.ace" &&
        std::find(chosen.begin(), chosen.end(), row.member) == chosen.end()) {
      continue;
    }
    SCOPED_TRACE(row.archive + " " + row.member);
    // The running number names the output, so members of the same name in different archives
    // cannot overwrite one another: the first becomes page0.bin, the second page1.bin.
    const std::string dest = "page" + std::to_string(extracted) + ".bin";
    ASSERT_TRUE(ExtractAceEntry(RealAceFixtures() + "/" + row.archive, row.member, out_.path() + "/", dest, true));
    EXPECT_EQ(Sha256(ReadBytes(out_.File(dest))), row.sha256);
    ++extracted;
  }
  // Nine chosen members of the large archive plus four from the others make 13. Without this
  // count, a misspelled chosen name or an empty manifest would let the loop pass while checking
  // less or nothing.
  EXPECT_EQ(extracted, 4 + static_cast<int>(chosen.size()));
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(AceBackendTest, RealArchivesWithoutPagesGiveTheNoPagesMessageOrAnEmptyList) {
  REQUIRE_REAL_ARCHIVES();
  const std::string archive = RealAceFixtures() + "/nested2.ace";
  // The list is filled beforehand to show that a failed listing leaves the caller's pages as they
  // were.
  PageEntries pages{"earlier"};
  EXPECT_FALSE(List(archive, pages));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{LanguageCatalogue().GetString("FRMMSGBOX_NOPAGESINCOMPRFILE")});
  EXPECT_EQ(boxes_.LastTitle(), "nested2.ace");
  EXPECT_EQ(pages, PageEntries{"earlier"});
  // The text member below a folder is still a description candidate.
  EXPECT_EQ(info, "derp/b00/ace.txt");
  boxes_.Clear();
  // With reporting off, the same archive counts as a success: the result is true, the old entry is
  // cleared away and no message appears. Callers that list quietly must therefore test for an
  // empty list themselves.
  EXPECT_TRUE(List(archive, pages, nullptr, false));
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(AceBackendTest, ListingAppliesTheMemberChoiceInArchiveOrder) {
  // Of the eleven members three come out as pages. The extension matches in either case (.JPG),
  // while the picture below __MACOSX and the picture without content are dropped. Order is that of
  // the archive, so p02 stays before p01. readme.TXT comes earlier, yet FileInfo.txt is the
  // description expected.
  const std::string archive =
      MakeAce("comic.cba", {{"scans", "", 0, 0x10},
                            {"scans/p02.jpg", "2"},
                            {"scans/p01.JPG", "1"},
                            {"__MACOSX/scans/._p01.jpg", "m"},
                            {"empty.jpg", ""},
                            {"readme.TXT", "r"},
                            {"FileInfo.txt", "f"},
                            {"ConfigPresentation.txt", "c"},
                            {"ComicInfo.xml", "x"},
                            {"inner.cbz", "z"},
                            {"cover.png", "p"}});
  PageEntries pages;
  ASSERT_TRUE(List(archive, pages));
  EXPECT_EQ(pages, (PageEntries{"scans/p02.jpg", "scans/p01.JPG", "cover.png"}));
  EXPECT_EQ(info, "FileInfo.txt");
  EXPECT_EQ(presentation, "ConfigPresentation.txt");
  EXPECT_TRUE(boxes_.Texts().empty());

  // The nested container changes the no-pages message.
  boxes_.Clear();
  const std::string nested = MakeAce("nested.cba", {{"inner.cbz", "z"}, {"notes.txt", "n"}});
  EXPECT_FALSE(List(nested, pages));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{
                            LanguageCatalogue().GetString("FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED")});
}

TEST_F(AceBackendTest, ListingReadsEveryMemberAndStopsAtThePageCap) {
  std::vector<AceTestMember> members;
  // The only page comes after 40000 other members. A limit that counted members instead of pages
  // would lose it.
  for (int i = 0; i < 40000; ++i) members.emplace_back("data/" + std::to_string(i) + ".dat", "d");
  members.emplace_back("last.jpg", "j");
  PageEntries pages;
  ASSERT_TRUE(List(MakeAce("long.cba", members), pages));
  EXPECT_EQ(pages, PageEntries{"last.jpg"});

  members.clear();
  // Five pages more than the cap are offered. The first ones are kept, so the last name listed is
  // the cap minus one, as numbering starts at 0, and the listing still succeeds.
  for (int i = 0; i < kAceListedPageLimit + 5; ++i) members.emplace_back(std::to_string(i) + ".jpg", "j");
  ASSERT_TRUE(List(MakeAce("many.cba", members), pages));
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(kAceListedPageLimit));
  EXPECT_EQ(pages.back(), std::to_string(kAceListedPageLimit - 1) + ".jpg");
}

TEST_F(AceBackendTest, EncryptedPagesAskOnceAndCannotBeExtracted) {
  const std::string archive =
      MakeAce("locked.cba", {{"p1.jpg", "1"}, {"p2.jpg", "2", 0x4000}, {"p3.jpg", "3", 0x4000}}, true);
  PageEntries pages;
  ScriptedPrompt cancel("");
  // Two members are encrypted but the question comes once per listing. Cancelling it fails the
  // listing without a message box, and the state already holds the archive's path by then.
  EXPECT_FALSE(List(archive, pages, &cancel));
  EXPECT_EQ(cancel.asked.size(), 1u);
  EXPECT_TRUE(pages.empty());
  EXPECT_EQ(GetArchivePasswordState().PasswordArchivePath, archive);

  ScriptedPrompt confirm("secret");
  // The cancelled question has not settled the matter: the next listing asks again. Once
  // confirmed, the encrypted pages are listed beside the plain one.
  ASSERT_TRUE(List(archive, pages, &confirm));
  EXPECT_EQ(confirm.asked.size(), 1u);
  EXPECT_EQ(pages, (PageEntries{"p1.jpg", "p2.jpg", "p3.jpg"}));
  // No prompt allowed: the pages are listed without asking.
  ScriptedPrompt unused("x");
  ASSERT_TRUE(List(archive, pages, &unused, true, false));
  EXPECT_EQ(unused.asked.size(), 0u);
  EXPECT_TRUE(boxes_.Texts().empty());

  EXPECT_TRUE(ExtractAceEntry(archive, "p1.jpg", out_.path() + "/", "p1.jpg", true));
  // The confirmed password opens only the listing. Extraction refuses an encrypted member all the
  // same and leaves no file, while p1.jpg, which stands before the encrypted members of this solid
  // archive, still comes out.
  EXPECT_FALSE(ExtractAceEntry(archive, "p2.jpg", out_.path() + "/", "p2.jpg", true));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{archive + ": Error\nencrypted ACE members cannot be read"});
  EXPECT_FALSE(testing::Exists(out_.File("p2.jpg")));
}

TEST_F(AceBackendTest, ExtractionWritesOnlyBelowTheDestinationAndMakesItsFolders) {
  const std::string archive = MakeAce("names.cba", {{"scans\\p01.jpg", "one"},
                                                    {"../../evil.jpg", "evil"},
                                                    {"/abs.jpg", "abs"},
                                                    {"Page.jpg", "page"}});
  PageEntries pages;
  ASSERT_TRUE(List(archive, pages));
  // Listing turns the backslash into a slash but leaves the dots and the leading slash in place.
  // These names serve to find the member again; where the data land is decided by the destination
  // name given to the extraction.
  EXPECT_EQ(pages, (PageEntries{"scans/p01.jpg", "../../evil.jpg", "/abs.jpg", "Page.jpg"}));
  // The destination is a folder inside out_, so a file that climbed one level up would land in
  // out_ itself, where the test can look for it.
  const std::string dest = out_.File("inner") + "/";
  std::filesystem::create_directory(dest);

  // A page of a sub-folder, under a name that asks for folders not there yet.
  ASSERT_TRUE(ExtractAceEntry(archive, "scans/p01.jpg", dest, "scans/deeper/p01.fltmp.jpg", true));
  EXPECT_EQ(ReadBytes(dest + "scans/deeper/p01.fltmp.jpg"), "one");
  ASSERT_TRUE(ExtractAceEntry(archive, "scans/p01.jpg", dest, "p01.jpg", true));
  EXPECT_EQ(ReadBytes(dest + "p01.jpg"), "one");
  // Hostile entry and destination names stay inside the folder.
  ASSERT_TRUE(ExtractAceEntry(archive, "../../evil.jpg", dest, "../evil.jpg", true));
  EXPECT_FALSE(testing::Exists(out_.File("evil.jpg")));
  EXPECT_EQ(ReadBytes(dest + "evil.jpg"), "evil");
  ASSERT_TRUE(ExtractAceEntry(archive, "/abs.jpg", dest, "abs.jpg", true));
  EXPECT_EQ(ReadBytes(dest + "abs.jpg"), "abs");
  EXPECT_TRUE(boxes_.Texts().empty());

  // Names compare case-sensitively; a missing entry is reported.
  EXPECT_FALSE(ExtractAceEntry(archive, "page.jpg", dest, "x.jpg", true));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{archive + ": Error\nthe archive holds no member of that name"});
  EXPECT_FALSE(testing::Exists(dest + "x.jpg"));
}

TEST_F(AceBackendTest, DamagedArchivesAreReportedAndWriteNothing) {
  std::vector<AceTestMember> members = {{"a.jpg", "A"}, {"b.jpg", "BBBB"}};
  members[1].bad_crc = true;
  const std::string bad_crc = MakeAce("crc.cba", members);
  std::string bytes = BuildAce({{"a.jpg", "A"}, {"b.jpg", "BBBB"}});
  // The last two bytes are cut off, which hits b.jpg at the end. The case below asks for a.jpg,
  // which comes first, and still expects a failure: a truncated archive is refused as a whole.
  WriteBytes(dir_.File("cut.cba"), bytes.substr(0, bytes.size() - 2));
  WriteBytes(dir_.File("other.cba"), "PK\x03\x04 no ace here");
  struct Case {
    std::string archive, entry, message;
  };
  const std::vector<Case> cases = {
      {bad_crc, "b.jpg", bad_crc + ": Error\nthe member is damaged (CRC)"},
      {dir_.File("cut.cba"), "a.jpg", dir_.File("cut.cba") + ": Error\nthe archive is cut short"},
      {dir_.File("other.cba"), "a.jpg", dir_.File("other.cba") + ": Error\nnot an ACE archive"},
      {dir_.File("missing.cba"), "a.jpg", dir_.File("missing.cba") + ": Error\nthe file cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    boxes_.Clear();
    EXPECT_FALSE(ExtractAceEntry(c.archive, c.entry, out_.path() + "/", "x.jpg", true));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{c.message});
    // This also covers the CRC case, where the damage concerns the member's content: no partial
    // output may remain. All cases share out_, so a leftover would fail the later ones too.
    EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
    // Quietly for the callers that report nothing.
    boxes_.Clear();
    EXPECT_FALSE(ExtractAceEntry(c.archive, c.entry, out_.path() + "/", "x.jpg", false));
    EXPECT_TRUE(boxes_.Texts().empty());
  }
  // The listing of an unreadable archive fails with the same message.
  boxes_.Clear();
  PageEntries pages{"earlier"};
  EXPECT_FALSE(List(dir_.File("cut.cba"), pages));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{dir_.File("cut.cba") + ": Error\nthe archive is cut short"});
  EXPECT_EQ(pages, PageEntries{"earlier"});
}

// Members that declare more than the cap, in original or packed bytes, are
// refused with the back-end's message before their data are read. Packed
// data that are zeros are holes of a sparse file.
TEST_F(AceBackendTest, MembersBeyondTheSizeCapAreRefusedWithTheBackEndsMessage) {
  struct Case {
    const char* name;
    std::uint8_t method;
    std::uint64_t original, packed;
    bool random_data;  // else holes
  } cases[] = {
      {"lz77.cba", 1, ace::kAceMemberSizeLimit + 1, 600 * 1024, true},
      {"blocked.cba", 2, 0xFFFFFFFFu, 3 << 20, true},
      {"stored.cba", 0, ace::kAceMemberSizeLimit + 1, ace::kAceMemberSizeLimit + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header of a member with one byte of content, then its sizes set.
    std::string bytes = testing::AceMainHeader(false);
    const std::size_t header_at = bytes.size();
    bytes += testing::AceFileHeader(AceTestMember("page.jpg", "x"), c.method, c.packed);
    // Overwrites the four bytes at offset 11 of the header with the original size, lowest byte
    // first. With the 1 GiB named in the message, the cap plus one is 0x40000001 and is written as
    // 01 00 00 40.
    for (int i = 0; i < 4; ++i) bytes[header_at + 11 + i] = static_cast<char>((c.original >> (8 * i)) & 0xFF);
    // The header was sealed with the old size, so it has to be sealed again after the change. The
    // listing below needs a header that is accepted.
    testing::ResealAceHeader(bytes, {header_at, bytes.size() - header_at});
    const std::string archive = dir_.File(c.name);
    WriteBytes(archive, c.random_data ? bytes + testing::RandomBytes(static_cast<std::size_t>(c.packed)) : bytes);
    // Growing the file gives it the full declared length without writing the data. The refusal is
    // thus due to the size and not to a file that ends too early.
    if (!c.random_data) std::filesystem::resize_file(archive, bytes.size() + c.packed);

    PageEntries pages;
    // An oversized member is still listed as a page; the cap takes effect only on extraction.
    ASSERT_TRUE(List(archive, pages));
    ASSERT_EQ(pages, PageEntries{"page.jpg"});
    boxes_.Clear();
    EXPECT_FALSE(ExtractAceEntry(archive, "page.jpg", out_.path() + "/", "x.jpg", true));
    EXPECT_EQ(boxes_.Texts(),
              std::vector<std::string>{archive + ": Error\nthe member is larger than this reader unpacks (1 GiB)"});
    EXPECT_TRUE(std::filesystem::is_empty(out_.path()));
  }
}

// The pre-extraction child writes a page of a sub-folder under its partial
// name in that sub-folder, then renames it: the folder must be there first.
TEST_F(AceBackendTest, PreExtractionOfAPageInASubFolder) {
  const std::string archive = MakeAce("child.cba", {{"scans/p01.jpg", "one"}, {"p02.jpg", "two"}}, true);
  AceBackend backend;
  PageEntries pages;
  ListRequest request;
  request.allow_prompt = false;
  request.report_errors = false;
  ASSERT_TRUE(backend.List(archive, pages, request));
  const std::string cache = out_.path() + "/";
  // Page numbers start at 1 here, so 1 means pages[0], scans/p01.jpg. The cache folder has no
  // scans folder yet when the call is made.
  EXPECT_TRUE(PreExtractPage(1, pages, archive, cache, backend, ContainerFormat::Ace));
  EXPECT_EQ(ReadBytes(out_.File("scans/p01.jpg")), "one");
  EXPECT_TRUE(PreExtractPage(2, pages, archive, cache, backend, ContainerFormat::Ace));
  EXPECT_EQ(ReadBytes(out_.File("p02.jpg")), "two");
  // The child has this back-end for ACE containers.
  EXPECT_NE(ProgramBackgroundExtractionEnvironment().backend(ContainerFormat::Ace), nullptr);
}

}  // namespace
}  // namespace folivant
