#include "authoring/page_entry_names.h"

#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace folivant {
namespace {

TEST(PageEntryNamesTest, EntryNameRules) {
  struct Case {
    const char* name;
    std::string file_name;
    int index;
    int count;
    bool zip;
    bool prefix;
    std::string expected;
  } cases[] = {
      {"kept as it is", "page 01.jpg", 0, 5, true, false, "page 01.jpg"},
      {"brackets on the ZIP road", "scan[02].jpg", 0, 5, true, false, "scan(02).jpg"},
      {"brackets stay on the RAR road", "scan[02].jpg", 0, 5, false, false, "scan[02].jpg"},
      {"two digits below 100 pages", "page.jpg", 6, 99, true, true, "07_page.jpg"},
      {"three digits from 100 pages", "page.jpg", 6, 100, true, true, "007_page.jpg"},
      {"the 150th of 150", "z.png", 149, 150, false, true, "150_z.png"},
      {"four digits from 1000 pages", "page.jpg", 6, 1000, true, true, "0007_page.jpg"},
      {"prefix and brackets", "a[1].jpg", 0, 3, true, true, "01_a(1).jpg"},
      {"UTF-8 kept", "página.jpg", 0, 3, true, false, "página.jpg"},
      {"Windows-1252 bytes become UTF-8", "p\xE1gina.jpg", 0, 3, true, false, "página.jpg"},
      {"control characters and backslashes become _", "a\tb\\..\\c.jpg", 0, 3, true, false, "a_b_.._c.jpg"},
      {"dot-dot is no name", "..", 0, 3, true, false, "_"},
      {"empty is no name", "", 0, 3, false, true, "01__"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PageEntryName(c.file_name, c.index, c.count, c.zip, c.prefix), c.expected);
  }
}

// On the RAR road an entry name is the name of the file rar adds: with its
// prefix it is cut to fit a file name, its extension and prefix kept, never
// in the middle of a character; one that fits stays as it is. On the ZIP
// road the name stays whole, and only the page's copy in the work folder
// gets a name that fits, two long names kept apart.
TEST(PageEntryNamesTest, NamesFitAFileNameWithTheirPrefix) {
  const std::string ja = "\xE3\x81\xAE";
  const std::string at_limit = testing::Repeat("a", 251) + ".jpg";
  for (const bool zip : {true, false}) {
    EXPECT_EQ(PageEntryName(at_limit, 0, 5, zip, false), at_limit);
    EXPECT_EQ(PageEntryName(testing::Repeat("a", 248) + ".jpg", 6, 99, zip, true),
              "07_" + testing::Repeat("a", 248) + ".jpg");
  }
  struct Case {
    std::string file_name;
    int count;
    bool prefix;
  } cases[] = {
      {at_limit, 99, true},
      {at_limit, 1000, true},
      {testing::Repeat(ja, 100) + ".png", 5, false},
      {testing::Repeat(ja, 100) + ".png", 500, true},
      {testing::Repeat("b", 600), 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name.size());
    const std::size_t width = static_cast<std::size_t>(PrefixWidth(c.count));
    const std::string number = c.prefix ? std::string(width - 1, '0') + "1_" : std::string();
    EXPECT_EQ(PageEntryName(c.file_name, 0, c.count, true, c.prefix), number + c.file_name);
    const std::string rar_name = PageEntryName(c.file_name, 0, c.count, false, c.prefix);
    for (const std::string& name : {rar_name, PageCopyName(number + c.file_name)}) {
      EXPECT_LE(name.size(), 255u);
      EXPECT_TRUE(platform::IsValidUtf8(name));
      EXPECT_TRUE(name.starts_with(number)) << name;
      const std::size_t dot = c.file_name.rfind('.');
      if (dot != std::string::npos) {
        EXPECT_EQ(name.substr(name.size() - (c.file_name.size() - dot)), c.file_name.substr(dot));
      }
    }
    EXPECT_EQ(PageCopyName(rar_name), rar_name) << "the rar program adds the copy under the entry name";
  }
  EXPECT_NE(PageEntryName(at_limit + "1", 0, 5, false, true), PageEntryName(at_limit + "2", 0, 5, false, true));
  EXPECT_NE(PageCopyName("01_" + at_limit + "1"), PageCopyName("01_" + at_limit + "2"));
  // An entry name past what a ZIP entry can hold is cut to that.
  const std::string huge = testing::Repeat("h", kZipEntryNameMaxBytes) + ".jpg";
  const std::string zip_name = PageEntryName(huge, 0, 5, true, true);
  EXPECT_EQ(zip_name.size(), kZipEntryNameMaxBytes);
  EXPECT_TRUE(zip_name.starts_with("01_hhh")) << zip_name.substr(0, 10);
  EXPECT_TRUE(zip_name.ends_with(".jpg"));
}

TEST(PageEntryNamesTest, FileNamePartOfEntriesAndPaths) {
  EXPECT_EQ(PageFileNamePart("sub\\dir/p.jpg", false), "p.jpg");
  EXPECT_EQ(PageFileNamePart("sub/dir\\p.jpg", false), "p.jpg");
  EXPECT_EQ(PageFileNamePart("/home/me/a\\b.jpg", true), "a\\b.jpg");
}

TEST(PageEntryNamesTest, SortedOnlyInListOrderAndWithoutDuplicates) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    bool sorted;
  } cases[] = {
      {"sorted names", {"/a/p01.jpg", "/a/p02.jpg", "/a/p10.jpg"}, true},
      {"case does not count for the order", {"/a/a.jpg", "/a/B.jpg", "/a/c.jpg"}, true},
      {"custom order", {"/a/p02.jpg", "/a/p01.jpg"}, false},
      {"equal names from two folders", {"/a/p01.jpg", "/b/p01.jpg"}, false},
      {"names differing only in case are not equal", {"/a/p.jpg", "/a/P.jpg"}, true},
      {"one page", {"/a/x.jpg"}, true},
      {"no page", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFilesInListSorted(c.items, true), c.sorted);
  }
  // Entry names split at both separators.
  EXPECT_FALSE(IsFilesInListSorted({"one\\p.jpg", "two\\p.jpg"}, false));
  EXPECT_TRUE(IsFilesInListSorted({"one\\p.jpg", "two\\p.jpg"}, true));
}

// Names that differ only in what the name rules change become one name:
// the pages then all get the index prefix, so that no two share a name in
// the new container or in the work folder. Names the rules keep apart, and
// every ordinary set of pages, keep the names they get alone.
TEST(PageEntryNamesTest, PagesWhoseNamesLookAlikeGetDistinctNamesInPageOrder) {
  const std::string cafe = "caf\xC3\xA9.jpg";
  // A name past a file name's limit, and beside it the name its work copy
  // gets: two entry names, one copy name.
  const std::string long_name = testing::Repeat("l", 300) + ".jpg";
  const std::string fitted = PageCopyName(long_name);
  struct Case {
    const char* name;
    std::vector<std::string> file_names;
    bool zip;
    bool in_order;
    std::vector<std::string> expected;
  } cases[] = {
      {"UTF-8 beside Windows-1252 on the ZIP road", {cafe, "caf\xE9.jpg", "page.jpg"}, true, true,
       {"01_" + cafe, "02_" + cafe, "03_page.jpg"}},
      {"UTF-8 beside Windows-1252 on the RAR road", {"caf\xE9.jpg", cafe, "page.jpg"}, false, true,
       {"01_" + cafe, "02_" + cafe, "03_page.jpg"}},
      {"the CP437 look-alike reads as another name", {cafe, "caf\x82.jpg"}, true, true,
       {cafe, "caf\xE2\x80\x9A.jpg"}},
      {"a byte-order mark keeps a name apart", {"\xEF\xBB\xBF" + cafe, cafe}, true, true,
       {"\xEF\xBB\xBF" + cafe, cafe}},
      {"names differing only in case stay as they are", {"Page.jpg", "page.jpg"}, false, true,
       {"Page.jpg", "page.jpg"}},
      {"brackets beside parentheses on the ZIP road", {"a(1).jpg", "a[1].jpg"}, true, true,
       {"01_a(1).jpg", "02_a(1).jpg"}},
      {"brackets beside parentheses on the RAR road", {"a(1).jpg", "a[1].jpg"}, false, true,
       {"a(1).jpg", "a[1].jpg"}},
      {"a control character beside _", {"a\x01.jpg", "a_.jpg"}, false, true, {"01_a_.jpg", "02_a_.jpg"}},
      {"a backslash beside _", {"a\\b.jpg", "a_b.jpg"}, true, true, {"01_a_b.jpg", "02_a_b.jpg"}},
      {"dot-dot beside _", {"..", "_"}, true, true, {"01__", "02__"}},
      {"one work copy for two entry names", {long_name, fitted}, true, true,
       {"01_" + long_name, "02_" + fitted}},
      {"out of order: prefixed as before", {"caf\xE9.jpg", cafe}, true, false, {"01_" + cafe, "02_" + cafe}},
      {"ordinary names stay as they are", {"p01.jpg", "p02.jpg", "scan[03].jpg"}, true, true,
       {"p01.jpg", "p02.jpg", "scan(03).jpg"}},
      {"ordinary names out of order", {"p02.jpg", "p01.jpg"}, false, false, {"01_p02.jpg", "02_p01.jpg"}},
      {"no page", {}, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> names = PageEntryNames(c.file_names, c.zip, c.in_order);
    EXPECT_EQ(names, c.expected);
    std::vector<std::string> copies;
    for (const std::string& name : names) copies.push_back(PageCopyName(name));
    std::sort(copies.begin(), copies.end());
    EXPECT_TRUE(std::adjacent_find(copies.begin(), copies.end()) == copies.end()) << "two pages share a work copy";
  }
}

TEST(PageEntryNamesTest, PrefixWidths) {
  EXPECT_EQ(PrefixWidth(1), 2);
  EXPECT_EQ(PrefixWidth(99), 2);
  EXPECT_EQ(PrefixWidth(100), 3);
  EXPECT_EQ(PrefixWidth(999), 3);
  EXPECT_EQ(PrefixWidth(1000), 4);
  EXPECT_EQ(PrefixWidth(20000), 4);
}

}  // namespace
}  // namespace folivant
