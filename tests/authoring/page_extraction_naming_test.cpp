// Names of extracted pages: the naming settings' table, and names that stay
// one plain file name whatever the entry or the stored prefix holds.
#include <gtest/gtest.h>

#include "app/document_state.h"
#include "authoring/page_extraction_naming.h"

namespace folivant {
namespace {

ExtractNaming Container(const char* naming, bool different_folders, const char* prefix = "") {
  ExtractNaming n;
  n.document_kind = kDocumentContainer;
  n.naming = naming;
  n.prefix = prefix;
  n.list_tag = "/comics/Hero 01.cbz";
  n.pages_from_different_folders = different_folders;
  return n;
}

TEST(PageExtractionNamingTest, NamesFollowTheNamingSetting) {
  ExtractNaming loose;
  loose.document_kind = kDocumentImages;
  loose.naming = "1";
  ExtractNaming pdf;
  pdf.document_kind = kDocumentPdf;
  pdf.naming = "1";
  pdf.open_pdf_path = "/docs/Manual v2.pdf";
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

TEST(PageExtractionNamingTest, LastFolderOfAnEntryNeedsTwoSeparators) {
  EXPECT_EQ(EntryLastFolderName("Hero/ch1/p01.jpg"), "ch1");
  EXPECT_EQ(EntryLastFolderName("a\\b/c.jpg"), "b");
  EXPECT_EQ(EntryLastFolderName("ch1/p01.jpg"), "");
  EXPECT_EQ(EntryLastFolderName("p01.jpg"), "");
}

}  // namespace
}  // namespace folivant
