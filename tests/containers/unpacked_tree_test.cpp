#include "containers/unpacked_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_test.h"
#include "tests/support/deep_tree.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::WriteBytes;

constexpr int kChainLevels = 1000;

// Lists and measures, with at most 64 descriptors open, a tree whose
// deepest file lies 1,000 folders down, so that a walk holding one per
// level misses it:
//   tree/B.jpg (2)  tree/a.txt (4)  links to a.txt and to sub/  a pipe
//   tree/Zeta/z.jpg (1)
//   tree/d/first.jpg (5)  tree/d/d/.../d/page.jpg (11, 1,000 levels down)
//   tree/sub/c.png (3)  tree/sub/inner/e.jpg (6)
TEST(UnpackedTreeChild, DISABLED_DeepTreeWithFewDescriptors) {
  const char* where = std::getenv("FOLIVANT_TEST_DEEP_ROOT");
  ASSERT_NE(where, nullptr);
  ASSERT_TRUE(testing::LowerDescriptorLimit(64));
  const std::string tree = std::string(where) + "/tree";
  ASSERT_TRUE(testing::MakeDeepTree(tree, kChainLevels, nullptr));
  std::string chain;
  for (int level = 0; level < kChainLevels; ++level) chain += "d/";
  WriteBytes(tree + "/" + chain + "page.jpg", "bottom page");
  WriteBytes(tree + "/d/first.jpg", "first");
  WriteBytes(tree + "/B.jpg", "BB");
  WriteBytes(tree + "/a.txt", "aaaa");
  ASSERT_EQ(::mkdir((tree + "/Zeta").c_str(), 0700), 0);
  WriteBytes(tree + "/Zeta/z.jpg", "z");
  ASSERT_EQ(::mkdir((tree + "/sub").c_str(), 0700), 0);
  WriteBytes(tree + "/sub/c.png", "ccc");
  ASSERT_EQ(::mkdir((tree + "/sub/inner").c_str(), 0700), 0);
  WriteBytes(tree + "/sub/inner/e.jpg", "eeeeee");
  // Neither link is followed or counted: the folder link would list sub's
  // files a second time, and the file link would count a.txt twice.
  ASSERT_EQ(::symlink("a.txt", (tree + "/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("sub", (tree + "/linked").c_str()), 0);
  ASSERT_EQ(::mkfifo((tree + "/pipe").c_str(), 0600), 0);

  // Files before subfolders, each in byte order ("B" before "a", "Zeta"
  // before "d").
  const std::vector<std::string> all = {"B.jpg",       "a.txt",     "Zeta/z.jpg", "d/first.jpg", chain + "page.jpg",
                                        "sub/c.png", "sub/inner/e.jpg"};
  for (const std::string& folder : {tree, tree + "/"}) {
    SCOPED_TRACE(folder);
    std::vector<std::string> names;
    ListUnpackedFiles(folder, names, 100);
    EXPECT_EQ(names, all);
    EXPECT_EQ(UnpackedBytes(folder), 2u + 4 + 1 + 5 + 11 + 3 + 6);
  }
  // The limit counts what `names` already holds.
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{5}, all.size()}) {
    SCOPED_TRACE(limit);
    std::vector<std::string> names;
    ListUnpackedFiles(tree, names, limit);
    EXPECT_EQ(names, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(limit)));
    names = {"earlier"};
    ListUnpackedFiles(tree, names, limit + 1);
    ASSERT_EQ(names.size(), limit + 1);
    EXPECT_EQ(names.back(), limit == 0 ? "earlier" : all[limit - 1]);
  }
  std::vector<std::string> names;
  ListUnpackedFiles(std::string(where) + "/missing", names, 100);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(UnpackedBytes(std::string(where) + "/missing"), 0u);
}

TEST(UnpackedTree, DeepTreeListedAndMeasuredWithFewDescriptors) {
  const testing::DeepTreeFolder dir;
  const testing::ChildTestRun child = testing::RunTestInChild(
      "UnpackedTreeChild.DISABLED_DeepTreeWithFewDescriptors", {{"FOLIVANT_TEST_DEEP_ROOT", dir.Path()}}, 120000);
  ASSERT_TRUE(child.finished) << child.output;
  EXPECT_TRUE(child.passed) << child.output;
}

}  // namespace
}  // namespace folivant
