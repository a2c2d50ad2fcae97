// The program's stores read from list files whose lines end in LF alone
// (edited by hand, or copied from another system): every entry is kept, and
// the next save writes the file back with CR LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ratings_store.h"
#include "app/remembered_lists.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

// `count` lines made by `line(i)`, each followed by `end`.
template <typename Line>
std::string Lines(int count, Line line, const std::string& end) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line(i) + end;
  return out;
}

std::string Rating(int i) { return std::to_string(1000 + i) + "*" + std::to_string(1 + i % 7); }
std::string Position(int i) { return std::to_string(5000 + i) + " " + std::to_string(2 + i % 40); }

TEST(LfListFiles, RatingsStoreKeepsEveryRatingAndSavesCrLf) {
  for (const std::string end : {"\n", "\r"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : "CR");
    TempDir dir;
    WriteBytes(dir.File(kRatingsStoreFileName), Lines(1000, Rating, end));
    RatingsStore store;
    ASSERT_TRUE(store.LoadRatings(dir.path()));
    ASSERT_EQ(store.RatingKeys().size(), 1000u);
    EXPECT_EQ(store.GetRating(1000 + 500), 1 + 500 % 7);

    // Rating one more comic saves the store: the 1,000 ratings stay.
    ASSERT_TRUE(store.SetRatingByKey(5, "9999", false, true));
    EXPECT_EQ(ReadBytes(dir.File(kRatingsStoreFileName)), Lines(1000, Rating, "\r\n") + "9999*5\r\n");
  }
}

TEST(LfListFiles, RememberedListsReadEveryPositionOfAnLfFile) {
  TempDir dir;
  WriteBytes(dir.File(kPositionListFileName), Lines(300, Position, "\n"));
  RememberedLists lists;
  LoadRememberedLists(dir.path(), lists);
  ASSERT_EQ(lists.PositionKeys.size(), 300u);
  EXPECT_EQ(lists.PositionKeys.items.front(), "5000");
  EXPECT_EQ(lists.PositionKeys.items.back(), "5299");
  EXPECT_EQ(lists.PositionPages.items.back(), 2 + 299 % 40);
}

}  // namespace
}  // namespace folivant
