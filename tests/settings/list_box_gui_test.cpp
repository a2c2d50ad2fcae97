// The hidden lists of the resource window: the page list's operations and
// tag, the sorted list's order (case, the blanks of the sort keys, equal
// keys), the file lists of a real folder, and the typed page list filled
// from the page list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "settings/list_box.h"
#include "settings/resources_window.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using Items = std::vector<std::string>;

TEST(HiddenList, PageListOperations) {
  ListBox list("ListFilesToLoad", false);
  list.SetTag("/comics/a.cbz");
  list.AddItem("p2.jpg");
  list.AddItem("p1.jpg");
  list.AddItem("p3.jpg");
  list.AddItem("cover.jpg", 0);
  list.AddItem("end.jpg", 4);  // at the end, by index
  EXPECT_EQ(list.Items(), (Items{"cover.jpg", "p2.jpg", "p1.jpg", "p3.jpg", "end.jpg"})) << "unsorted: as added";
  list.RemoveItem(1);
  EXPECT_EQ(list.ListCount(), 4);
  EXPECT_EQ(list.List(1), "p1.jpg");
  EXPECT_EQ(list.List(4), "") << "beyond the end: empty text";
  EXPECT_EQ(list.List(-1), "");
  EXPECT_THROW(list.RemoveItem(4), std::out_of_range);
  EXPECT_THROW(list.AddItem("x", 6), std::out_of_range);
  EXPECT_THROW(list.AddItem("x", -2), std::out_of_range);
  EXPECT_EQ(list.ListCount(), 4);
  list.Clear();
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(list.Tag(), "/comics/a.cbz") << "the tag belongs to the caller";

  list.SetItems({"b", "a", "b"});
  EXPECT_EQ(list.Items(), (Items{"b", "a", "b"}));
  list.AddItem("Página 1 – ü.jpg");
  EXPECT_EQ(list.List(3), "Página 1 – ü.jpg") << "UTF-8 in and out";
}

TEST(HiddenList, SortedListKeepsCaseInsensitiveOrder) {
  ListBox sorted("ListAuxOrdenada", true);
  // Sort keys as the page order builds them: folder, three blanks, name.
  for (const char* key : {"scan/   p1.jpg * scan/p1.jpg", "   p2.jpg * p2.jpg", "   Page10 * Page10", "   page2 * page2",
                          "   B * B", "   a * a"})
    sorted.AddItem(key);
  EXPECT_EQ(sorted.Items(), (Items{"   a * a", "   B * B", "   p2.jpg * p2.jpg", "   Page10 * Page10",
                                   "   page2 * page2", "scan/   p1.jpg * scan/p1.jpg"}));

  // Keys that compare equal keep the order they were added in.
  ListBox equal("equal", true);
  equal.AddItem("ABC");
  equal.AddItem("abc");
  equal.AddItem("Abc");
  EXPECT_EQ(equal.Items(), (Items{"ABC", "abc", "Abc"}));

  // Blanks sort before digits and letters; SetItems sorts too.
  ListBox blanks("blanks", true);
  blanks.SetItems({"x", "1", " ", "   z", "A"});
  EXPECT_EQ(blanks.Items(), (Items{" ", "   z", "1", "A", "x"}));
  EXPECT_LT(CompareListTexts("a", "B"), 0);
  EXPECT_EQ(CompareListTexts("abc", "ABC"), 0);
}

TEST(HiddenList, FileListReadsOneFolder) {
  testing::TempDir dir;
  for (const char* name : {"page10.jpg", "Page2.PNG", "page1.jpg", "notes.txt", ".hidden.jpg", "comic.cbz"})
    testing::WriteBytes(dir.File(name), "x");
  std::filesystem::create_directory(dir.File("folder.jpg"));
  std::filesystem::create_directory(dir.File("sub"));
  testing::WriteBytes(dir.File("sub/inner.jpg"), "x");
  std::filesystem::create_symlink(dir.File("page1.jpg"), dir.File("link.jpg"));
  std::filesystem::create_symlink(dir.File("missing.jpg"), dir.File("broken.jpg"));

  ConfigStore store;
  frmResources resources(store);
  FileListBox& pictures = resources.FileSourceFolderCommand();
  ASSERT_TRUE(pictures.SetPath(dir.path()));
  EXPECT_EQ(pictures.Items(), (Items{"link.jpg", "page1.jpg", "page10.jpg", "Page2.PNG"}))
      << "matching regular files of this folder only, sorted without regard to case";
  EXPECT_EQ(pictures.ListCount(), 4);
  EXPECT_EQ(pictures.List(3), "Page2.PNG");
  EXPECT_EQ(pictures.List(4), "");

  testing::WriteBytes(dir.File("page3.gif"), "x");
  EXPECT_EQ(pictures.ListCount(), 4) << "the list is what was read";
  ASSERT_TRUE(pictures.Refresh());
  EXPECT_EQ(pictures.ListCount(), 5);

  FileListBox& containers = resources.FileCbFilesInFolder();
  ASSERT_TRUE(containers.SetPath(dir.path() + "/"));
  EXPECT_EQ(containers.Items(), (Items{"comic.cbz"}));

  EXPECT_FALSE(pictures.SetPath(dir.File("no-such-folder")));
  EXPECT_EQ(pictures.ListCount(), 0);
  EXPECT_FALSE(pictures.SetPath(dir.File("notes.txt")));
  EXPECT_FALSE(pictures.SetPath(""));
  EXPECT_EQ(pictures.ListCount(), 0);
}

// Rows keep the file system's bytes: names that are not UTF-8 come back as
// they went in, and two names that show alike ("caf\xE9" and a name spelled
// with U+FFFD itself) stay two rows, each with its own bytes.
TEST(HiddenList, RowsKeepNamesThatAreNotUtf8) {
  const std::string latin1 = "caf\xE9.jpg";
  const std::string decoy = "caf\xEF\xBF\xBD.jpg";  // shows as the Latin-1 name does
  const Items names{latin1, "\x93\xFA\x96\x7B.jpg", "lone\x80.jpg", "over\xC0\xAF.jpg", decoy};

  ListBox unsorted("ListFilesToLoad", false);
  for (const std::string& name : names) unsorted.AddItem(name);
  EXPECT_EQ(unsorted.Items(), names);
  EXPECT_EQ(unsorted.List(0), latin1);
  EXPECT_EQ(unsorted.item(0)->text(), unsorted.item(4)->text()) << "both show U+FFFD";
  unsorted.SetItems(names);
  EXPECT_EQ(unsorted.Items(), names);
  unsorted.AddItem("a.jpg", 1);
  EXPECT_EQ(unsorted.List(1), "a.jpg");
  EXPECT_EQ(unsorted.List(2), names[1]);

  ListBox sorted("ListAuxOrdenada", true);
  for (const std::string& key : Items{"   z * " + decoy, "   a * " + latin1, "   m * m.jpg"}) sorted.AddItem(key);
  EXPECT_EQ(sorted.Items(), (Items{"   a * " + latin1, "   m * m.jpg", "   z * " + decoy}));

  testing::TempDir dir;
  for (const std::string& name : {std::string("a.jpg"), latin1, decoy, std::string("z.jpg")})
    testing::WriteBytes(dir.File(name), "x");
  ConfigStore store;
  frmResources resources(store);
  FileListBox& pictures = resources.FileSourceFolderCommand();
  ASSERT_TRUE(pictures.SetPath(dir.path()));
  // Names that show alike follow the order of their bytes, every time.
  EXPECT_EQ(pictures.Items(), (Items{"a.jpg", latin1, decoy, "z.jpg"}));
  EXPECT_EQ(pictures.List(1), latin1);
  EXPECT_EQ(pictures.List(2), decoy);
}

// A valid name whose text would not give it back (a leading byte-order
// mark, which Qt's own decoding drops) keeps its bytes too: "vol2.cbz" and
// "\xEF\xBB\xBFvol2.cbz" stay two names in every list.
TEST(HiddenList, RowsKeepNamesWhoseTextWouldChangeThem) {
  const std::string marked = "\xEF\xBB\xBFvol2.cbz";
  const Items names{"vol1.cbz", "vol2.cbz", marked, "\xEF\xBB\xBF\xEF\xBB\xBF.jpg", "\xEF\xBB\xBF" "caf\xE9.jpg"};

  ListBox unsorted("ListFilesToLoad", false);
  for (const std::string& name : names) unsorted.AddItem(name);
  EXPECT_EQ(unsorted.Items(), names);
  unsorted.SetItems(names);
  EXPECT_EQ(unsorted.Items(), names);
  EXPECT_EQ(unsorted.List(2), marked);

  ListBox sorted("ListAuxOrdenada", true);
  sorted.SetItems(names);
  Items kept = sorted.Items();
  std::sort(kept.begin(), kept.end());
  Items expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected) << "each name once, as it went in";

  testing::TempDir dir;
  for (const std::string& name : {std::string("vol1.cbz"), std::string("vol2.cbz"), marked})
    testing::WriteBytes(dir.File(name), "x");
  ConfigStore store;
  frmResources resources(store);
  FileListBox& containers = resources.FileCbFilesInFolder();
  ASSERT_TRUE(containers.SetPath(dir.path()));
  kept = containers.Items();
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (Items{"vol1.cbz", "vol2.cbz", marked}));
}

TEST(HiddenList, TypedPageListComesFromThePageList) {
  ConfigStore store;
  frmResources resources(store);
  ListBox& pages = resources.ListFilesToLoad();
  pages.SetTag("/comics/b.cbz");
  pages.SetItems({"01.jpg", "02.jpg", "03.jpg", "04.jpg", "05.jpg"});
  resources.CustomFileSource().SetTag("old");
  resources.CustomFileSource().AddItem("stale.jpg");

  resources.FillPageRangeList("4,1-2,9,3-1,,x,2");
  EXPECT_EQ(resources.CustomFileSource().Items(), (Items{"04.jpg", "01.jpg", "02.jpg", "02.jpg"}));
  EXPECT_EQ(resources.CustomFileSource().Tag(), "/comics/b.cbz");

  resources.FillPageRangeList("7-9");
  EXPECT_EQ(resources.CustomFileSource().ListCount(), 0) << "nothing valid typed: the caller sees it empty";
  EXPECT_EQ(pages.ListCount(), 5) << "the page list is left as it was";
}

}  // namespace
}  // namespace folivant
