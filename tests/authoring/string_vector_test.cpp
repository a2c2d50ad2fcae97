// CStringVector and the picker's chosen files.
#include "authoring/string_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/file_list_picker_choice.h"

namespace folivant {
namespace {

// Checks CStringVector, a list of strings that is changed by index, and ChosenFiles, a list of
// paths that refuses duplicates and has an upper limit. Of builds a vector from plain strings and
// Items reads it back through Count and GetItem, so a test can change a vector and compare its
// whole content. The cases aim at the edges: emptied vectors, indexes out of range, moves at the
// ends and the last free place.
std::vector<std::string> Items(const CStringVector& v) {
  std::vector<std::string> items;
  for (int i = 0; i < v.Count(); ++i) items.push_back(v.GetItem(i));
  return items;
}

CStringVector Of(const std::vector<std::string>& items) {
  CStringVector v;
  v.InitVector();
  for (const std::string& item : items) v.PushBack(item);
  return v;
}

TEST(StringVector, PushBackAfterEmptyingStartsAFreshVector) {
  CStringVector v = Of({"a", "b", "c"});
  v.RemoveAll();
  EXPECT_EQ(v.Count(), 0);
  v.PushBack("d");
  EXPECT_EQ(Items(v), std::vector<std::string>{"d"});

  // Removing the only element empties it the same way.
  v.RemoveItem(0);
  EXPECT_EQ(v.Count(), 0);
  // Reading from an empty vector gives an empty string instead of failing.
  EXPECT_EQ(v.GetItem(0), "");
  v.PushBack("e");
  EXPECT_EQ(Items(v), std::vector<std::string>{"e"});
}

TEST(StringVector, SizeIsTheUpperBound) {
  CStringVector v;
  v.InitVector();
  // GetSize gives the highest index, with 0 for an empty vector as well as for one element. Only
  // Count tells these two apart.
  EXPECT_EQ(v.GetSize(), 0);
  v.PushBack("x");  // asking the size of an empty vector left it usable
  EXPECT_EQ(v.GetSize(), 0);
  v.PushBack("y");
  EXPECT_EQ(v.GetSize(), 1);
  // Resize takes the highest index too: 3 makes four elements, the new ones empty, and 0 keeps
  // one.
  v.Resize(3);
  EXPECT_EQ(Items(v), (std::vector<std::string>{"x", "y", "", ""}));
  v.Resize(0);
  EXPECT_EQ(Items(v), std::vector<std::string>{"x"});
  // Resizing an emptied vector does not bring its old elements back.
  v.RemoveAll();
  v.Resize(1);
  EXPECT_EQ(Items(v), (std::vector<std::string>{"", ""}));
}

TEST(StringVector, RemoveItemMovesTheLaterOnesDown) {
  CStringVector v = Of({"1", "2", "3", "4", "5"});
  // Index 3 is "4" and index 1 is "2". Removing the higher index first leaves the lower one
  // pointing at the same element.
  v.RemoveItem(3);
  v.RemoveItem(1);
  EXPECT_EQ(Items(v), (std::vector<std::string>{"1", "3", "5"}));
  v.RemoveItem(2);
  EXPECT_EQ(Items(v), (std::vector<std::string>{"1", "3"}));
}

TEST(StringVector, MovesStopAtTheEnds) {
  CStringVector v = Of({"a", "b", "c"});
  // The first element cannot go up and the last cannot go down, so both calls leave the order
  // alone.
  v.ItemUp(0);
  v.ItemDown(2);
  EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "b", "c"}));
  v.ItemUp(2);
  EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "c", "b"}));
  v.ItemDown(0);
  EXPECT_EQ(Items(v), (std::vector<std::string>{"c", "a", "b"}));
  v.SetItem(1, "z");
  EXPECT_EQ(Items(v), (std::vector<std::string>{"c", "z", "b"}));
}

TEST(StringVector, IndexesOutsideTheVectorChangeNothing) {
  CStringVector v = Of({"a", "b"});
  v.SetItem(2, "x");
  v.SetItem(-1, "x");
  v.RemoveItem(5);
  v.RemoveItem(-1);
  // One valid index is not enough: index 2 is just past the end, so the swap is dropped and "a"
  // stays in place.
  v.SwapItems(0, 2);
  v.SwapItems(-1, 1);
  v.ItemUp(7);
  v.ItemDown(-3);
  EXPECT_EQ(v.GetItem(2), "");
  EXPECT_EQ(v.GetItem(-1), "");
  EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "b"}));
  // An emptied vector keeps its storage but gives none of it out.
  v.RemoveAll();
  v.SetItem(0, "x");
  v.SwapItems(0, 1);
  EXPECT_EQ(v.GetItem(0), "");
  EXPECT_EQ(v.Count(), 0);
}

TEST(ChosenFiles, DuplicatesAreAddedOnceAndCaseCounts) {
  ChosenFiles chosen;
  EXPECT_TRUE(chosen.Add("/a/x.jpg"));
  EXPECT_FALSE(chosen.Add("/a/x.jpg"));
  EXPECT_TRUE(chosen.Add("/a/X.jpg"));
  // The result holds the positions in the given names that were added. Here x.jpg is already
  // chosen, y.jpg at position 1 goes in, and the second y.jpg is a duplicate within the same call.
  EXPECT_EQ(chosen.AddFromFolder("/a/", {"x.jpg", "y.jpg", "y.jpg"}), std::vector<int>{1});
  EXPECT_EQ(chosen.Paths(), (std::vector<std::string>{"/a/x.jpg", "/a/X.jpg", "/a/y.jpg"}));
  // A removed file can be chosen again; the others stay known.
  chosen.RemoveAt(0);
  EXPECT_FALSE(chosen.Contains("/a/x.jpg"));
  EXPECT_TRUE(chosen.Contains("/a/y.jpg"));
  EXPECT_TRUE(chosen.Add("/a/x.jpg"));
  // A file chosen again goes to the end and does not return to its earlier place.
  EXPECT_EQ(chosen.Paths(), (std::vector<std::string>{"/a/X.jpg", "/a/y.jpg", "/a/x.jpg"}));
  chosen.RemoveAll();
  EXPECT_EQ(chosen.Count(), 0);
  EXPECT_TRUE(chosen.Add("/a/y.jpg"));
}

TEST(ChosenFiles, TheLimitIs9999) {
  ChosenFiles chosen;
  std::vector<std::string> names;
  for (int i = 0; i < 9998; ++i) names.push_back(std::to_string(i) + ".jpg");
  EXPECT_EQ(chosen.AddFromFolder("/f/", names).size(), 9998u);
  // With 9998 chosen, adding a whole folder adds exactly one more.
  EXPECT_EQ(chosen.AddFromFolder("/g/", {"a.jpg", "b.jpg", "c.jpg"}), std::vector<int>{0});
  EXPECT_EQ(chosen.Count(), ChosenFiles::kMaxFiles);
  // The path is new, so only the full list can be the reason for the refusal.
  EXPECT_FALSE(chosen.Add("/g/b.jpg"));
  EXPECT_EQ(chosen.Path(9998), "/g/a.jpg");
}

}  // namespace
}  // namespace folivant
