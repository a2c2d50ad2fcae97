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
    EXPECT_EQ(ExtractedPageName(c.entry, c.naming, 1, 1), c.expected) << c.entry << " naming " << c.naming.naming;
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
    const std::string name = ExtractedPageName(c.entry, c.naming, 1, 1);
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
// a longer one fits, is whole UTF-8, keeps its start (the typed prefix
// whole), the page's number and the end of the page's own name.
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
      {"comic name, 256 bytes in all", Container("1", false, "", a247 + "b"), "p01.jpg", "", a247.substr(0, 150),
       "_p01.jpg"},
      {"Japanese comic name, 254 bytes", Container("1", false, "", Repeat(kJa, 82)), "p01.jpg",
       Repeat(kJa, 82) + "_p01.jpg", "", ""},
      {"Japanese comic name, 257 bytes", Container("1", false, "", Repeat(kJa, 83)), "p01.jpg", "",
       Repeat(kJa, 50), "_p01.jpg"},
      {"comic and folder", Container("1", true, "", Repeat("a", 246)), "x/ch1/p01.jpg", "", Repeat("a", 150),
       "_p01.jpg"},
      {"typed prefix at its longest", Container("2", false, typed), "p01.jpg", typed + "_p01.jpg", "", ""},
      {"typed prefix, long page name", Container("2", false, typed), Repeat("p", 250) + ".jpg", "",
       typed + "_~7~", "ppp.jpg"},
      {"short prefix, 254-byte page name", Container("2", false, "Vol"), Repeat("p", 250) + ".jpg", "",
       "Vol_ppp", "ppp.jpg"},
      {"stored prefix longer than a name", Container("2", false, Repeat("v", 300)), "p01.jpg", "",
       Repeat("v", 150), "_p01.jpg"},
      {"page name of 255 bytes", Container("0", false), Repeat("p", 251) + ".jpg", Repeat("p", 251) + ".jpg", "",
       ""},
      {"page name of 769 bytes", Container("0", false), "d/" + Repeat(kJa, 255) + ".jpg", "", Repeat(kJa, 50),
       Repeat(kJa, 15) + ".jpg"},
      {"picture folder, 252 bytes", loose, "/scans/" + Repeat(kJa, 84) + "/p01.jpg", "", Repeat(kJa, 50),
       "_p01.jpg"},
      {"PDF name, 250 bytes", pdf, "/cache/FLPDF1/page-001.png", "", Repeat("m", 150), "_page-001.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = ExtractedPageName(c.entry, c.naming, 7, 9);
    EXPECT_LE(name.size(), kFileNameMaxBytes);
    EXPECT_TRUE(platform::IsValidUtf8(name));
    EXPECT_EQ(name.find('/'), std::string::npos);
    if (!c.exact.empty()) {
      EXPECT_EQ(name, c.exact);
    } else {
      EXPECT_TRUE(name.starts_with(c.starts)) << name;
      EXPECT_TRUE(name.ends_with(c.ends)) << name;
      EXPECT_NE(name.find("~7~"), std::string::npos) << name;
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
        const int number = static_cast<int>(names.size()) + 1;
        names.push_back(ExtractedPageName(entry, naming, number, 24));
        EXPECT_EQ(ExtractedPageName(entry, naming, number, 24), names.back());
        EXPECT_LE(names.back().size(), kFileNameMaxBytes);
      }
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // The names sort as the pages do, across the folders too.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  }
}

// One run of pages to name, each cut name checked for what tells its page
// apart, and the run for the order of its names.
struct CutRun {
  const char* what;
  ExtractNaming naming;
  std::vector<std::string> entries;
  // Bytes of each page's own name its name must end with.
  std::size_t end_bytes;
};

// The names of every page of a run whose made names pass the limit: each
// fits, holds its page number, ends as its page's own name does (the
// extension with it), is the same on every call; sorted, they give the
// page order. Names that are not UTF-8 are cut between characters too:
// with the bytes that start no character left out, they are valid UTF-8.
TEST(PageExtractionNamingTest, CutNamesKeepNumberEndAndPageOrder) {
  // A PDF named with 255 bytes, its pages as the converter names them
  // after a base name fitted to the converter's room.
  const std::string pdf_base = Repeat(kJa, 75) + "~0123456789ab";
  std::vector<std::string> pdf_pages;
  for (int page = 1; page <= 12; ++page) {
    pdf_pages.push_back("/cache/FLPDF/" + pdf_base + "-" + (page < 10 ? "0" : "") + std::to_string(page) + "_1.jpg");
  }
  // A comic named with 255 bytes, its pages with long names of different
  // lengths.
  std::vector<std::string> long_pages;
  for (int page = 1; page <= 10; ++page) {
    long_pages.push_back("Saga/" + Repeat(kJa, 10 + 7 * (page % 4)) + " page " + (page < 10 ? "0" : "") +
                         std::to_string(page) + (page % 2 ? ".jpg" : ".png"));
  }
  // Own names past the limit that differ only at their end.
  std::vector<std::string> over_limit;
  for (int page = 1; page <= 11; ++page) {
    over_limit.push_back(Repeat("t", 300) + " " + std::to_string(1000 + page) + ".webp");
  }
  // Latin-1 and Shift-JIS bytes among UTF-8 ones.
  std::vector<std::string> not_utf8;
  for (int page = 1; page <= 9; ++page) {
    not_utf8.push_back("p\xE1gina " + Repeat(kJa, 30) + " \x83y\x81[\x83W " + std::to_string(page) + ".jpg");
  }
  ExtractNaming latin1_comic = Container("1", false, "", "caf\xE9 " + Repeat(kJa, 83));
  ExtractNaming typed = Container("2", false, Repeat("v", kCustomPrefixMaxBytes));
  const CutRun runs[] = {
      {"PDF named with 255 bytes", Pdf("/docs/" + Repeat(kJa, 83) + "ab.pdf"), pdf_pages, 20},
      {"comic named with 255 bytes", Container("1", false, "", Repeat(kJa, 83) + "ab"), long_pages, 40},
      {"own names past the limit", Container("0", false), over_limit, 40},
      {"typed prefix at its longest", typed, over_limit, 10},
      {"names not UTF-8", latin1_comic, not_utf8, 30},
  };
  for (const CutRun& run : runs) {
    SCOPED_TRACE(run.what);
    const int count = static_cast<int>(run.entries.size());
    const std::string width_of = std::to_string(count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      const std::string& entry = run.entries[static_cast<std::size_t>(i)];
      const std::string name = ExtractedPageName(entry, run.naming, i + 1, count);
      SCOPED_TRACE(name);
      EXPECT_EQ(ExtractedPageName(entry, run.naming, i + 1, count), name);
      EXPECT_LE(name.size(), kFileNameMaxBytes);
      std::string number = std::to_string(i + 1);
      number.insert(0, width_of.size() - number.size(), '0');
      EXPECT_NE(name.find("~" + number + "~"), std::string::npos);
      const std::string own = entry.substr(entry.rfind('/') + 1);
      EXPECT_TRUE(name.ends_with(own.substr(own.size() - std::min(own.size(), run.end_bytes))));
      std::string without_strays = name;
      std::erase_if(without_strays, [](char c) { return c == '\xE1' || c == '\xE9' || c == '\x81' || c == '\x83'; });
      EXPECT_TRUE(platform::IsValidUtf8(without_strays));
      names.push_back(name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names) << "sorted, the names give the page order";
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
