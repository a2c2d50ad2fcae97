/*
 * Checks the list of library results kept in LibraryState through its whole life: records
 * appended, their ratings changed by path, by key or all at once, and the list cleared.
 */
#include "library/library_results.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

TEST(LibraryResultsTest, RecordsAreMadeBareAndRatingsKeptCurrent) {
  LibraryState state;
  EXPECT_FALSE(state.LibraryResultsLoaded);
  EXPECT_EQ(state.AppendResult("/c/a.cbz", 10, 3), 0u);
  EXPECT_EQ(state.AppendResult("/c/dup.cbz", 20, 0), 1u);
  // The two dup.cbz records stand for copies of one container, one key under two paths, while the
  // fourth record repeats the first one's path with another key; the path and key checks below
  // need both pairs.
  EXPECT_EQ(state.AppendResult("/d/dup.cbz", 20, 0), 2u);
  EXPECT_EQ(state.AppendResult("/c/a.cbz", 30, 0), 3u);
  ASSERT_TRUE(state.LibraryResultsLoaded);
  const LibraryResult& first = state.LibraryResults[0];
  EXPECT_EQ(first.FileName, "a.cbz");
  EXPECT_EQ(first.Key, 10);
  EXPECT_EQ(first.Rating, 3);
  EXPECT_FALSE(first.DescriptionRead);
  EXPECT_TRUE(first.Author.empty() && first.Date.empty() && first.Type.empty());

  // A rated path changes its first record only; an imported key every
  // record holding it.
  state.SetRatingOfPath("/c/a.cbz", 7);
  EXPECT_EQ(state.LibraryResults[0].Rating, 7);
  EXPECT_EQ(state.LibraryResults[3].Rating, 0);
  state.SetRatingOfKey(20, 5);
  EXPECT_EQ(state.LibraryResults[1].Rating, 5);
  EXPECT_EQ(state.LibraryResults[2].Rating, 5);
  EXPECT_EQ(state.LibraryResults[3].Rating, 0);
  state.ClearRatings();
  for (const LibraryResult& r : state.LibraryResults) EXPECT_EQ(r.Rating, 0);

  state.ClearResults();
  EXPECT_FALSE(state.LibraryResultsLoaded);
  EXPECT_TRUE(state.LibraryResults.empty());
}

}  // namespace
}  // namespace folivant
