// Importing an exported ratings file into the store, and emptying the
// store, each as one locked step on the shared file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "app/ratings_store.h"
#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using platform::FsOp;
using platform::ScopedFsFault;

LineArray Lines(std::vector<std::string> lines) { return LineArray(std::move(lines)); }

std::vector<std::pair<double, std::int16_t>> Pairs(const RatingsStore& store) {
  std::vector<std::pair<double, std::int16_t>> pairs;
  for (std::size_t i = 0; i < store.RatingKeys().size(); ++i) {
    pairs.emplace_back(store.RatingKeys()[i], store.RatingValues()[i]);
  }
  return pairs;
}

// A fault that fails every rename onto the store file.
ScopedFsFault FailingStoreWrites(const std::string& path) {
  return ScopedFsFault([path](FsOp op, const std::string& p) { return op == FsOp::Rename && p == path ? EIO : 0; });
}

TEST(RatingsImportTest, TakesOnlyWholePositiveKeysWithRatingsZeroToSevenAndTheLaterDuplicateWins) {
  TempDir dir;
  WriteBytes(dir.File(kRatingsStoreFileName), "0*0\r\n150*4\r\n400*6\r\n");
  RatingsStore store;
  const RatingsStore::ImportResult result = store.ImportRatings(
      dir.path(), Lines({
                      "0*0",      // the sentinel of the exported file
                      "-5*3",     // would sort before the sentinel and displace it
                      "12.5*4",   // no fingerprint is a fraction
                      "100000000000000000000000000000*5",  // above any file's key
                      "100*9",    // no such rating
                      "100*-1",   // no such rating
                      "junk",     // not a rating line
                      "",         // empty
                      "200*3",    // taken, then replaced by the later line
                      "300*5",    // taken
                      "200*6",    // the later duplicate wins
                      "400*0",    // removes the stored rating
                  }));
  EXPECT_EQ(result.count, 4);
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(result.taken, (std::vector<std::pair<double, std::int16_t>>{{200, 3}, {300, 5}, {200, 6}, {400, 0}}));
  const std::vector<std::pair<double, std::int16_t>> expected = {{0, 0}, {150, 4}, {200, 6}, {300, 5}};
  EXPECT_EQ(Pairs(store), expected);
  EXPECT_EQ(ReadBytes(dir.File(kRatingsStoreFileName)), "0*0\r\n150*4\r\n200*6\r\n300*5\r\n");
}

TEST(RatingsImportTest, AFileWithNothingToTakeWritesNothing) {
  TempDir dir;
  // A line a save would drop shows whether the file was rewritten.
  const std::string before = "0*0\r\nnot a rating\r\n150*4\r\n";
  WriteBytes(dir.File(kRatingsStoreFileName), before);
  RatingsStore store;
  const RatingsStore::ImportResult result = store.ImportRatings(dir.path(), Lines({"0*0", "-1*3", "7*8"}));
  EXPECT_EQ(result.count, 0);
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(ReadBytes(dir.File(kRatingsStoreFileName)), before);
}

TEST(RatingsImportTest, AFailedSaveLeavesTheStoreAsTheFileHoldsIt) {
  TempDir dir;
  const std::string path = dir.File(kRatingsStoreFileName);
  WriteBytes(path, "0*0\r\n150*4\r\n");
  RatingsStore store;
  RatingsStore::ImportResult result;
  {
    const ScopedFsFault fault = FailingStoreWrites(path);
    result = store.ImportRatings(dir.path(), Lines({"200*3"}));
  }
  EXPECT_EQ(result.count, 1);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(Pairs(store), (std::vector<std::pair<double, std::int16_t>>{{0, 0}, {150, 4}}));
  EXPECT_EQ(ReadBytes(path), "0*0\r\n150*4\r\n");
}

TEST(RatingsClearTest, EmptiesTheFileAndLeavesOnlyTheSentinel) {
  TempDir dir;
  const std::string path = dir.File(kRatingsStoreFileName);
  WriteBytes(path, "0*0\r\n150*4\r\n400*6\r\n");
  RatingsStore store;
  store.LoadRatings(dir.path());
  ASSERT_TRUE(store.ClearRatings(dir.path()));
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(Pairs(store), (std::vector<std::pair<double, std::int16_t>>{{0, 0}}));
  EXPECT_EQ(store.GetRating(150), 0);
}

TEST(RatingsClearTest, AFileThatCannotBeReplacedKeepsEveryRatingInFileAndStore) {
  TempDir dir;
  const std::string path = dir.File(kRatingsStoreFileName);
  WriteBytes(path, "0*0\r\n150*4\r\n400*6\r\n");
  RatingsStore store;
  bool cleared = true;
  {
    const ScopedFsFault fault = FailingStoreWrites(path);
    cleared = store.ClearRatings(dir.path());
  }
  EXPECT_FALSE(cleared);
  EXPECT_EQ(ReadBytes(path), "0*0\r\n150*4\r\n400*6\r\n");
  EXPECT_EQ(store.GetRating(150), 4);
  EXPECT_EQ(store.GetRating(400), 6);
}

}  // namespace
}  // namespace folivant
