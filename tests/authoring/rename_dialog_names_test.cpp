// Names of the rename dialog and the all-pages run over real files.
#include "authoring/rename_dialog_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/manage_files.h"
#include "containers/page_list_control.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Checks the names that a rename of all pages builds and the run that applies them. The first
// tests feed the name functions with inputs and expected outputs. The AllPagesRun tests write real
// files into a temporary folder, let RenameAllPageFiles work through the page list, and compare
// the list's paths with what is on the disk afterwards. MakePages has to come before Run, because
// the run works on the list that MakePages fills.
TEST(RenameDialogNames, CounterWidthFollowsThePageCount) {
  const struct {
    int count;
    // The width is the number of decimal digits in the count, so the cases sit on both sides of
    // each power of ten: 9 needs one digit, 10 needs two.
    int width;
  } cases[] = {{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4}, {9999, 4}};
  for (const auto& c : cases) EXPECT_EQ(RenameCounterWidth(c.count), c.width) << c.count;
}

TEST(RenameDialogNames, AllPagesNamesKeepEachPagesExtension) {
  EXPECT_EQ(AllPagesFileName("p_", 1, 1, "jpg"), "p_1.jpg");
  EXPECT_EQ(AllPagesFileName("p_", 12, 2, "png"), "p_12.png");
  // The width only pads, so 7 in width 3 becomes 007, and the extension keeps its capitals.
  EXPECT_EQ(AllPagesFileName("p_", 7, 3, "JPG"), "p_007.JPG");
  // Without an extension no dot is added either.
  EXPECT_EQ(AllPagesFileName("p_", 1, 4, ""), "p_0001");
  // An empty prefix leaves the padded page numbers.
  EXPECT_EQ(AllPagesFileName("", 3, 2, "gif"), "03.gif");
}

TEST(RenameDialogNames, PageEntryParts) {
  PageFileParts parts = SplitPageFile("/books/a.b/page.one.jpg");
  // The folder keeps its closing slash, so folder and name joined give the path again.
  EXPECT_EQ(parts.folder, "/books/a.b/");
  EXPECT_EQ(parts.name, "page.one.jpg");
  EXPECT_EQ(parts.extension, "jpg");
  // A dot in the folder is not the name's extension.
  parts = SplitPageFile("/books/a.b/noext");
  EXPECT_EQ(parts.name, "noext");
  EXPECT_EQ(parts.extension, "");
  EXPECT_EQ(WithPageExtension("x", ""), "x");
  // The extension is appended and never swapped in, even when the name already ends in another
  // one.
  EXPECT_EQ(WithPageExtension("x.png", "jpg"), "x.png.jpg");
}

TEST(RenameDialogNames, UsableFileNames) {
  // The limit is counted in bytes: 255 pass and 256 fail. The names "." and ".." are refused only
  // as whole names, so "..jpg" passes, while a slash or a NUL byte inside a name refuses it.
  const struct {
    std::string name;
    bool usable;
  } cases[] = {
      {"page", true},
      {"..jpg", true},
      {std::string(255, 'a'), true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"../x.jpg", false},
      {std::string("a\0b", 3), false},
      {std::string(256, 'a'), false},
      // 86 three-byte letters are 258 bytes though only 86 characters.
      {[] {
         std::string s;
         for (int i = 0; i < 86; ++i) s += "\xe2\x82\xac";
         return s;
       }(),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUsableFileName(c.name), c.usable) << c.name.size();
}

// A book of loose pictures in a fresh folder: each file holds its own name,
// so a file that was replaced shows by its content.
class AllPagesRun : public ::testing::Test {
 protected:
  // The order of the names becomes the page order, so the first name is page 1.
  void MakePages(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      WriteBytes(dir.File(name), "content of " + name);
      pages.AddItem(dir.File(name));
    }
  }
  // Runs the rename with two callbacks: one records each announced name and decides whether to go
  // on, the other renames the file on the disk. The default of 0 for stop_before matches no page,
  // since page numbers start at 1.
  AllPagesRenameResult Run(const std::string& prefix, int stop_before = 0) {
    return RenameAllPageFiles(
        pages, prefix,
        [&](int page_number, int page_count, const std::string& new_name) {
          progress.push_back(new_name + " " + std::to_string(page_number) + "/" + std::to_string(page_count));
          // False ends the run before this page is renamed, so the page given as stop_before keeps
          // its old name.
          return page_number != stop_before;
        },
        [](const std::string& folder, const std::string& old_name, const std::string& new_name) {
          return ShellRenameFile(nullptr, folder, old_name, new_name, false, true);
        });
  }

  TempDir dir;
  VectorPageList pages;
  std::vector<std::string> progress;
};

TEST_F(AllPagesRun, TwelvePagesBecomeTwoDigitNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("scan" + std::string(1, static_cast<char>('a' + i)) + ".jpg");
  names[5] = "scanf.png";  // a mixed book keeps each file's type
  MakePages(names);
  const AllPagesRenameResult result = Run("p_");
  EXPECT_FALSE(result.some_names_existed);
  EXPECT_FALSE(result.stopped);
  ASSERT_EQ(pages.ListCount(), 12);
  for (int i = 0; i < 12; ++i) {
    // The index starts at 0 and the page number at 1: i = 8 expects p_09 and i = 9 expects p_10.
    const std::string expected = dir.File((i + 1 < 10 ? "p_0" : "p_") + std::to_string(i + 1) +
                                          (i == 5 ? ".png" : ".jpg"));
    EXPECT_EQ(pages.List(i), expected);
    EXPECT_EQ(ReadBytes(expected), "content of " + names[static_cast<std::size_t>(i)]);
    // The old name has to be gone, which tells a rename from a copy.
    EXPECT_FALSE(Exists(dir.File(names[static_cast<std::size_t>(i)])));
  }
  EXPECT_EQ(progress.front(), "p_01.jpg 1/12");
  EXPECT_EQ(progress.back(), "p_12.jpg 12/12");
}

TEST_F(AllPagesRun, ANameThatExistsIsSkippedAndNeverReplaced) {
  // Page 1's new name is page 2's present name; page 3's is a file outside
  // the book.
  MakePages({"x.jpg", "p_1.jpg", "y.jpg"});
  WriteBytes(dir.File("p_3.jpg"), "not a page");
  const AllPagesRenameResult result = Run("p_");
  EXPECT_TRUE(result.some_names_existed);
  // Page 1 wants p_1.jpg while page 2 still holds it, and stays x.jpg. Page 2 then becomes
  // p_2.jpg, which frees p_1.jpg, but page 1 is not tried again. Page 3 finds p_3.jpg taken and
  // stays y.jpg.
  EXPECT_EQ(pages.items, (std::vector<std::string>{dir.File("x.jpg"), dir.File("p_2.jpg"), dir.File("y.jpg")}));
  EXPECT_EQ(ReadBytes(dir.File("x.jpg")), "content of x.jpg");
  EXPECT_EQ(ReadBytes(dir.File("p_2.jpg")), "content of p_1.jpg");
  EXPECT_EQ(ReadBytes(dir.File("y.jpg")), "content of y.jpg");
  EXPECT_EQ(ReadBytes(dir.File("p_3.jpg")), "not a page");
  EXPECT_FALSE(Exists(dir.File("p_1.jpg")));
}

TEST_F(AllPagesRun, AStoppedRunKeepsWhatItRenamed) {
  MakePages({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  const AllPagesRenameResult result = Run("n", 3);
  EXPECT_TRUE(result.stopped);
  // Page 3 was announced and refused, so the list holds new paths for pages 1 and 2 and the old
  // ones from c.jpg on.
  EXPECT_EQ(pages.items,
            (std::vector<std::string>{dir.File("n1.jpg"), dir.File("n2.jpg"), dir.File("c.jpg"), dir.File("d.jpg")}));
  EXPECT_TRUE(Exists(dir.File("c.jpg")));
}

TEST_F(AllPagesRun, AMissingPageFileCountsAsAnExistingName) {
  MakePages({"a.jpg", "b.jpg"});
  // The page stays in the list while its file is gone, so the rename of page 1 has no source.
  ASSERT_TRUE(DeleteFileIfExists(dir.File("a.jpg")));
  const AllPagesRenameResult result = Run("q");
  EXPECT_TRUE(result.some_names_existed);
  // The counter is the page number also after a skipped page.
  EXPECT_EQ(pages.items, (std::vector<std::string>{dir.File("a.jpg"), dir.File("q2.jpg")}));
}

TEST_F(AllPagesRun, LongPrefixIsCaughtBeforeAnyRename) {
  MakePages({"a.jpg", "b"});
  EXPECT_TRUE(AllPagesNamesUsable(pages, std::string(250, 'x')));  // 250 + 1 + ".jpg" = 255
  // The page with .jpg sets the limit: 251 + 1 + 4 is 256 bytes. Page "b" has no extension and
  // would still fit with 252.
  EXPECT_FALSE(AllPagesNamesUsable(pages, std::string(251, 'x')));
  EXPECT_FALSE(AllPagesNamesUsable(pages, "a/b"));
  // An empty prefix still leaves a name for each page, here 1.jpg and 2.
  EXPECT_TRUE(AllPagesNamesUsable(pages, ""));
}

}  // namespace
}  // namespace folivant
