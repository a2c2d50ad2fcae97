// Names of extracted pages: the naming settings' table, and names that stay
// one plain file name whatever the entry or the stored prefix holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "authoring/page_extraction_naming.h"
#include "platform/utf8.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

ExtractNaming Container(const char* naming, bool different_folders, const std::string& prefix = "",
                        const std::string& comic = "Hero 01") {
  ExtractNaming n;
  n.document_kind = kDocumentContainer;
  n.naming = naming;
  n.prefix = prefix;
  n.list_tag = "/comics/" + comic + ".cbz";
  n.pages_from_different_folders = different_folders;
  return n;
}

// Naming "1" for loose pictures, and for the PDF `pdf_path`.
ExtractNaming LoosePictures() {
  ExtractNaming n;
  n.document_kind = kDocumentImages;
  n.naming = "1";
  return n;
}
ExtractNaming Pdf(const std::string& pdf_path) {
  ExtractNaming n;
  n.document_kind = kDocumentPdf;
  n.naming = "1";
  n.open_pdf_path = pdf_path;
  return n;
}

TEST(PageExtractionNamingTest, NamesFollowTheNamingSetting) {
  const ExtractNaming loose = LoosePictures();
  const ExtractNaming pdf = Pdf("/docs/Manual v2.pdf");
  struct Case {
    ExtractNaming naming;
    const char* entry;
    const char* expected;
  };
  const Case cases[] = {
      {Container("1", true), "Hero/ch1/p01.jpg", "Hero 01_ch1_p01.jpg"},
      {Container("1", true), "ch1/p01.jpg", "Hero 01_p01.jpg"},
      {Container("1", true), "Hero\\ch2\\p02.jpg", "Hero 01_ch2_p02.jpg"},
      // Pages of one folder: the folder is left out even when entries have one.
      {Container("1", false), "Hero/ch1/p01.jpg", "Hero 01_p01.jpg"},
      {Container("2", true, "Vol"), "ch1/p01.jpg", "Vol_p01.jpg"},
      {Container("2", false, ""), "p01.jpg", "_p01.jpg"},
      {Container("0", true), "Hero/ch1/p01.jpg", "p01.jpg"},
      {Container("7", true), "Hero/ch1/p01.jpg", "p01.jpg"},
      {loose, "/scans/Week2/p01.jpg", "Week2_p01.jpg"},
      {loose, "/p01.jpg", "p01.jpg"},
      {pdf, "/cache/FLPDF1/page-001.png", "Manual v2_page-001.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractedPageName(c.entry, c.naming), c.expected) << c.entry << " naming " << c.naming.naming;
  }
}

// No entry name, folder name or stored prefix leads out of the destination:
// the result is always one file name.
TEST(PageExtractionNamingTest, HostileNamesStayOneFileName) {
  struct Case {
    ExtractNaming naming;
    const char* entry;
    const char* expected;
  };
  const Case cases[] = {
      {Container("0", false), "../../evil.jpg", "evil.jpg"},
      {Container("0", false), "..\\..\\evil.jpg", "evil.jpg"},
      {Container("0", false), "a/..", "_"},
      {Container("0", false), "dir/", "_"},
      {Container("1", true), "x/../evil.jpg", "Hero 01_.._evil.jpg"},
      {Container("2", false, "../../etc"), "p.jpg", ".._.._etc_p.jpg"},
      {Container("2", false, "/abs/olute"), "p.jpg", "_abs_olute_p.jpg"},
  };
  for (const Case& c : cases) {
    const std::string name = ExtractedPageName(c.entry, c.naming);
    EXPECT_EQ(name, c.expected) << c.entry;
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_NE(name, "..");
  }
  EXPECT_EQ(SafeFileNameComponent(std::string("a\0b", 3)), "a_b");
  EXPECT_EQ(SafeFileNameComponent("."), "_");
}

using folivant::testing::Repeat;

const std::string kJa = "\xE6\x97\xA5";  // one Japanese character, three bytes

// Names at and around the limit: one that fits is exactly today's name;
// a longer one fits, is whole UTF-8, keeps its extension and keeps the part
// the naming keeps whole (the page's own name, or the typed prefix).
TEST(PageExtractionNamingTest, MadeNamesFitTheLimit) {
  const ExtractNaming loose = LoosePictures();
  const ExtractNaming pdf = Pdf("/docs/" + Repeat("m", 250) + ".pdf");
  const std::string a247 = Repeat("a", 247);
  const std::string typed = Repeat("v", kCustomPrefixMaxBytes);
  struct Case {
    const char* what;
    ExtractNaming naming;
    std::string entry;
    std::string exact;   // the name when it fits
    std::string starts;  // else: how the fitted name starts ...
    std::string ends;    // ... and ends
  };
  const Case cases[] = {
      {"comic name, 255 bytes in all", Container("1", false, "", a247), "p01.jpg", a247 + "_p01.jpg", "", ""},
      {"comic name, 256 bytes in all", Container("1", false, "", a247 + "b"), "p01.jpg", "", a247.substr(0, 200),
       "_p01.jpg"},
      {"Japanese comic name, 254 bytes", Container("1", false, "", Repeat(kJa, 82)), "p01.jpg",
       Repeat(kJa, 82) + "_p01.jpg", "", ""},
      {"Japanese comic name, 257 bytes", Container("1", false, "", Repeat(kJa, 83)), "p01.jpg", "",
       Repeat(kJa, 60), "_p01.jpg"},
      {"comic and folder", Container("1", true, "", Repeat("a", 246)), "x/ch1/p01.jpg", "", Repeat("a", 200),
       "_p01.jpg"},
      {"typed prefix at its longest", Container("2", false, typed), "p01.jpg", typed + "_p01.jpg", "", ""},
      {"typed prefix, long page name", Container("2", false, typed), Repeat("p", 250) + ".jpg", "",
       typed + "_ppp", ".jpg"},
      {"short prefix, 254-byte page name", Container("2", false, "Vol"), Repeat("p", 250) + ".jpg", "",
       "Vol_ppp", ".jpg"},
      {"stored prefix longer than a name", Container("2", false, Repeat("v", 300)), "p01.jpg", "",
       Repeat("v", 200), ".jpg"},
      {"page name of 255 bytes", Container("0", false), Repeat("p", 251) + ".jpg", Repeat("p", 251) + ".jpg", "",
       ""},
      {"page name of 769 bytes", Container("0", false), "d/" + Repeat(kJa, 255) + ".jpg", "", Repeat(kJa, 60),
       ".jpg"},
      {"picture folder, 252 bytes", loose, "/scans/" + Repeat(kJa, 84) + "/p01.jpg", "", Repeat(kJa, 60),
       "_p01.jpg"},
      {"PDF name, 250 bytes", pdf, "/cache/FLPDF1/page-001.png", "", Repeat("m", 200), "_page-001.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = ExtractedPageName(c.entry, c.naming);
    EXPECT_LE(name.size(), kFileNameMaxBytes);
    EXPECT_TRUE(platform::IsValidUtf8(name));
    EXPECT_EQ(name.find('/'), std::string::npos);
    if (!c.exact.empty()) {
      EXPECT_EQ(name, c.exact);
    } else {
      EXPECT_TRUE(name.starts_with(c.starts)) << name;
      EXPECT_TRUE(name.ends_with(c.ends)) << name;
    }
  }
}

// The pages of a long-named comic keep apart and in their order, also pages
// of one name in different folders, and the same entry always gets the
// same name.
TEST(PageExtractionNamingTest, FittedNamesStayApartAndInOrder) {
  for (const std::string& comic : {Repeat("c", 250), Repeat(kJa, 83)}) {
    const ExtractNaming naming = Container("1", true, "", comic);
    std::vector<std::string> names;
    for (const char* folder : {"ch1", "ch2"}) {
      for (int page = 1; page <= 12; ++page) {
        const std::string entry = std::string("Saga/") + folder + "/p" + std::to_string(100 + page) + ".jpg";
        names.push_back(ExtractedPageName(entry, naming));
        EXPECT_EQ(ExtractedPageName(entry, naming), names.back());
        EXPECT_LE(names.back().size(), kFileNameMaxBytes);
      }
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Within a folder the names sort as the pages do.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.begin() + 12));
    EXPECT_TRUE(std::is_sorted(names.begin() + 12, names.end()));
  }
}

TEST(PageExtractionNamingTest, LastFolderOfAnEntryNeedsTwoSeparators) {
  EXPECT_EQ(EntryLastFolderName("Hero/ch1/p01.jpg"), "ch1");
  EXPECT_EQ(EntryLastFolderName("a\\b/c.jpg"), "b");
  EXPECT_EQ(EntryLastFolderName("ch1/p01.jpg"), "");
  EXPECT_EQ(EntryLastFolderName("p01.jpg"), "");
}

}  // namespace
}  // namespace folivant
