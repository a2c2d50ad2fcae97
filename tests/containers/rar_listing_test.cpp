// Listing a RAR container from the walk of its headers: every listed page
// extracts by its listed name (old-layout Unicode names, hostile and odd
// names); a solid archive is listed without decoding its entries; a walk
// that meets damage keeps the pages before it with the same messages as
// before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/archive_password.h"
#include "containers/rar_backend.h"
#include "tests/containers/backend_test_support.h"
#include "tests/support/rar4_writer.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using testing::Rar4Member;
using testing::Rar4UnicodeName;
using testing::Rar5Member;
using testing::ReadBytes;
using testing::RecordedMessages;
using testing::TempDir;
using testing::WriteBytes;

class RarListingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  RarListingTest() { GetArchivePasswordState() = {}; }

  std::string Write(const std::string& name, const std::string& bytes) {
    WriteBytes(dir_.File(name), bytes);
    return dir_.File(name);
  }

  bool List(const std::string& archive, PageEntries& pages, bool report_errors = true) {
    std::string info, presentation;
    return ListRarPages(archive, pages, false, report_errors, true, info, presentation);
  }

  TempDir dir_;
  TempDir out_;
  RecordedMessages boxes_;
};

TEST_F(RarListingTest, EveryListedPageExtractsByItsListedName) {
  constexpr std::uint16_t kUnicode = 0x0200;
  struct Case {
    const char* what;
    std::string bytes;
    PageEntries pages;
    std::vector<std::string> contents;
  };
  const std::vector<Case> cases = {
      {"4.x Unicode and 8-bit names",
       testing::WriteRar4Archive({{Rar4UnicodeName("?.jpg", u"\u65E5\u672C\\\u30DA\u30FC\u30B8.jpg"), "A", kUnicode},
                                  {"dir\\p2.jpg", "B"},
                                  {"\xE9t\xE9.jpg", "C"},
                                  {"link.jpg", "p2.jpg", 0, 3, 0120777},
                                  {Rar4UnicodeName("x.png", u"\u0436\U0001F600.png"), "D", kUnicode}}),
       {"\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8.jpg", "dir/p2.jpg", "\xE9t\xE9.jpg",
        "\xD0\xB6\xF0\x9F\x98\x80.png"},
       {"A", "B", "C", "D"}},
      {"5.0 odd names, links and folders",
       testing::WriteRar5Archive({Rar5Member::Folder("c"), Rar5Member::File("c\\p1.jpg", "1"),
                                  Rar5Member::File(std::string("p2.jpg\0.txt", 11), "2"),
                                  Rar5Member::Symlink("c/p3.jpg", "/etc/passwd"),
                                  Rar5Member::HardLink("c/p4.jpg", "c\\p1.jpg"), Rar5Member::File("\xFF.jpg", "5")},
                                 {.compressed = true, .solid = true}),
       {"c\\p1.jpg", "p2.jpg", "\xFF.jpg"},
       {"1", "2", "5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = Write("names.cbr", c.bytes);
    PageEntries pages;
    ASSERT_TRUE(List(archive, pages));
    EXPECT_EQ(pages, c.pages);
    for (std::size_t i = 0; i < pages.size() && i < c.contents.size(); ++i) {
      SCOPED_TRACE(pages[i]);
      const std::string dest = "page" + std::to_string(i) + ".jpg";
      ASSERT_TRUE(ExtractRarEntry(archive, pages[i], out_.path() + "/", dest, true));
      EXPECT_EQ(ReadBytes(out_.File(dest)), c.contents[i]);
    }
  }
  EXPECT_TRUE(boxes_.Texts().empty());
}

// The header of the member of `member_name` and its data start where the
// name is found; its data follow the header.
std::size_t DataOf(const std::string& archive, const std::string& member_name) {
  return archive.find(member_name) + member_name.size();
}

TEST_F(RarListingTest, SolidArchiveIsListedWithoutDecodingItsEntries) {
  // The compressed data of the second page is broken: decoding it fails,
  // so a listing that decoded what it skips would stop there.
  std::vector<Rar5Member> members;
  for (int i = 1; i <= 4; ++i) {
    members.push_back(Rar5Member::File("p" + std::to_string(i) + ".jpg", std::string(3000, static_cast<char>('a' + i))));
  }
  std::string bytes = testing::WriteRar5Archive(members, {.compressed = true, .solid = true});
  const std::size_t block = DataOf(bytes, "p2.jpg");
  bytes[block] = static_cast<char>(bytes[block] ^ 0x80);  // the block flags lose their table
  const std::string archive = Write("solid.cbr", bytes);

  PageEntries pages;
  ASSERT_TRUE(List(archive, pages));
  EXPECT_EQ(pages, (PageEntries{"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}));
  EXPECT_TRUE(boxes_.Texts().empty());
  // The broken page itself is told when it is read.
  EXPECT_TRUE(ExtractRarEntry(archive, "p1.jpg", out_.path() + "/", "p1.jpg", false));
  EXPECT_FALSE(ExtractRarEntry(archive, "p2.jpg", out_.path() + "/", "p2.jpg", true));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"solid.cbr:File header broken"});
}

TEST_F(RarListingTest, DamageKeepsTheListingAndMessagesOfTheArchiveReader) {
  const std::string whole = testing::WriteRar5Archive(
      {Rar5Member::File("p1.jpg", "11111"), Rar5Member::File("p2.jpg", "22222"), Rar5Member::File("p3.jpg", "33333")},
      {.compressed = false});
  std::string bad_header = whole;
  bad_header[whole.find("p2.jpg")] = 'q';  // the header's checksum no longer matches
  struct Case {
    const char* what;
    std::string bytes;
    bool listed;
    PageEntries pages;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      // Cut inside the data of p2: the pages up to it are kept, silently.
      {"cut short", whole.substr(0, DataOf(whole, "p2.jpg") + 2), true, {"p1.jpg", "p2.jpg"}, {}},
      // A header that fails its checksum is broken data.
      {"bad header checksum", bad_header, false, {"earlier"}, {"damage.cbr:File header broken"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    const std::string archive = Write("damage.cbr", c.bytes);
    PageEntries pages{"earlier"};
    EXPECT_EQ(List(archive, pages), c.listed);
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(boxes_.Texts(), c.messages);
  }
}

}  // namespace
}  // namespace folivant
