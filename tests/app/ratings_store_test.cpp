/*
 * Exercises the ratings store against real files in temporary folders: parsing lines, loading,
 * looking keys up, changing ratings and reporting failures. A typical test writes the store file
 * as raw bytes, drives a RatingsStore over it, then compares the sorted keys in memory and the
 * exact bytes on disk. Two conventions run through the expectations: a sentinel 0*0 sits at index
 * 0 once a store is loaded, so real keys start at index 1, and a rating of 0 means unrated and
 * removes the key. File system faults are injected through scoped hooks, which also serve to count
 * rewrites, and message boxes are captured by a scoped answerer. The last test runs two real
 * processes against one file.
 */
#include "app/ratings_store.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/fingerprint_range.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::Exists;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using platform::FsOp;
using platform::MsgIcon;
using platform::ScopedFsFault;
using platform::ScopedMessageBoxAnswerer;

// Counts the renames into place of one file: each is one rewrite.
class RewriteCounter {
 public:
  // The hook captures this, so it works on this very object: a counter has to stay where it was
  // constructed for as long as the hook is installed.
  explicit RewriteCounter(std::string path)
      : path_(std::move(path)), fault_([this](FsOp op, const std::string& p) {
          // Returning 0 injects no error, so the rename goes ahead and the count only observes it.
          // Renames onto other paths are not counted.
          if (op == FsOp::Rename && p == path_) ++count_;
          return 0;
        }) {}
  int count() const { return count_; }

 private:
  std::string path_;
  int count_ = 0;
  // Declared last on purpose: members are built in declaration order and destroyed in reverse, so
  // path_ and count_ exist before the hook can run and outlive it.
  ScopedFsFault fault_;
};

// A store loaded from `content` written into `dir`.
RatingsStore LoadedFrom(const TempDir& dir, const std::string& content) {
  // Overwrites whatever store file `dir` already has. A test may therefore call this several times
  // with one folder; stores returned earlier keep the keys they loaded.
  WriteBytes(dir.File(kRatingsStoreFileName), content);
  RatingsStore store;
  store.LoadRatings(dir.path());
  return store;
}

// The whole answer of one lookup, so that a single comparison checks all of it. On a miss,
// position is the index where the key would have to be inserted to keep the order, and rating is
// 0.
struct Found {
  bool found;
  std::int32_t position;
  std::int16_t rating;
  bool operator==(const Found&) const = default;
};

Found Find(const RatingsStore& store, double key) {
  // Zeroed first, so the outputs have defined values whatever the lookup does with them.
  Found f{};
  f.found = store.FindRatingKey(key, f.position, f.rating);
  return f;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Found.
// With it a failed comparison prints words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << (f.found ? "found" : "missing") << " at " << f.position << " rating " << f.rating;
}

// Each case is parsed into outputs preset to -1. No accepted case has -1 as key or rating, so a
// refused line that wrote to either output would show.
TEST(RatingsStore, ParseRatingLine) {
  struct Case {
    std::string line;
    bool accepted;
    double key;
    std::int16_t rating;
  };
  const std::vector<Case> cases = {
      {"10004659*5", true, 10004659, 5},
      {"0*0", true, 0, 0},
      {" 12 * 4 ", true, 12, 4},          // blanks around the numbers
      {"12*3*9", true, 12, 3},            // further parts are ignored
      {"12*2.5", true, 12, 2},            // halves to even
      {"12*3.5", true, 12, 4},
      {"12*-32768", true, 12, -32768},    // any 16-bit rating is kept
      {"12*32767", true, 12, 32767},
      {"12*32768", false, 0, 0},          // beyond 16 bits
      {"12*-32769", false, 0, 0},
      {"", false, 0, 0},
      {"12 5", false, 0, 0},              // no "*"
      {"*5", false, 0, 0},                // empty key
      {"12*", false, 0, 0},               // empty rating
      {"nan*1", false, 0, 0},
      {"inf*1", false, 0, 0},
      {"0x10*1", false, 0, 0},
      {"1e5*1", false, 0, 0},
      {"12*0x2", false, 0, 0},
      {"12*nan", false, 0, 0},
      {"1,000*2", false, 0, 0},           // no group separators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    double key = -1;
    std::int16_t rating = -1;
    EXPECT_EQ(ParseRatingLine(c.line, key, rating), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(key, c.key);
      EXPECT_EQ(rating, c.rating);
    } else {
      EXPECT_EQ(key, -1) << "outputs untouched";
      EXPECT_EQ(rating, -1);
    }
  }
}

// The name keys count from 1, so rating r maps to number r + 1: 0 gives FRMSEARCH_RATING1 and 7
// gives FRMSEARCH_RATING8. The padded glyph is five characters and a tab, which keeps columns
// aligned; the other form drops the padding. Any rating outside 0 to 7 falls back to the glyph and
// name of 0, which matters because the store can hold such ratings.
TEST(RatingsStore, GlyphsAndNamesStayInsideTheirTables) {
  EXPECT_EQ(RatingGlyph(4, false), "* *   \t");
  EXPECT_EQ(RatingGlyph(4, true), "* *");
  EXPECT_EQ(RatingGlyph(0, false), "     \t");
  EXPECT_EQ(RatingGlyph(0, true), "");
  EXPECT_EQ(RatingGlyph(1, false), ">    \t");
  EXPECT_EQ(RatingGlyph(7, false), "* * * * *\t");
  EXPECT_EQ(RatingGlyph(7, true), "* * * * *");
  for (int outside : {8, 9, -1, -32768, 32767}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(RatingGlyph(outside, false), "     \t");
    EXPECT_EQ(RatingGlyph(outside, true), "");
    EXPECT_EQ(RatingNameKey(outside), "FRMSEARCH_RATING1");
  }
  EXPECT_EQ(RatingNameKey(0), "FRMSEARCH_RATING1");
  EXPECT_EQ(RatingNameKey(7), "FRMSEARCH_RATING8");
}

// The sentinel exists in memory only at this point: the created file has no bytes, not even 0*0.
// The insertion position shows the difference, 0 in a store that was never loaded and 1 once the
// sentinel is in place.
TEST(RatingsStore, MissingFileGivesTheSentinelAndIsCreatedEmpty) {
  TempDir dir;
  RatingsStore store;
  EXPECT_EQ(Find(store, 5), (Found{false, 0, 0})) << "never loaded: nothing found";
  store.LoadRatings(dir.path());
  EXPECT_TRUE(Exists(dir.File(kRatingsStoreFileName)));
  EXPECT_EQ(ReadBytes(dir.File(kRatingsStoreFileName)), "");
  EXPECT_EQ(store.RatingKeys(), std::vector<double>{0});
  EXPECT_EQ(store.RatingValues(), std::vector<std::int16_t>{0});
  EXPECT_EQ(Find(store, 123456), (Found{false, 1, 0}));
  EXPECT_EQ(store.GetRating(0), 0);
}

// A miss reports how many stored keys are smaller. For 2600 these are 0, 1000 and 2000, so the
// position is 3, in front of 3000. The extreme keys check that a guess computed from the key is
// brought into range before it is used as an index.
TEST(RatingsStore, LookupGuessesAndWalks) {
  TempDir dir;
  const RatingsStore four = LoadedFrom(dir, "0*0\r\n1000*3\r\n2000*4\r\n3000*5\r\n");
  EXPECT_EQ(Find(four, 2600), (Found{false, 3, 0}));
  EXPECT_EQ(Find(four, 1000), (Found{true, 1, 3})) << "a guess of 0 walks up";
  EXPECT_EQ(Find(four, 3000), (Found{true, 3, 5}));
  EXPECT_EQ(Find(four, 500), (Found{false, 1, 0})) << "smaller than all but the sentinel";
  EXPECT_EQ(Find(four, 9000), (Found{false, 4, 0})) << "larger than all";
  EXPECT_EQ(Find(four, 1e300), (Found{false, 4, 0})) << "a quotient beyond any integer clamps";
  EXPECT_EQ(Find(four, -1e300), (Found{false, 0, 0}));
  EXPECT_EQ(Find(four, 0), (Found{true, 0, 0}));

  const RatingsStore one = LoadedFrom(dir, "0*0\r\n777*6\r\n");
  EXPECT_EQ(Find(one, 777), (Found{true, 1, 6}));
  EXPECT_EQ(Find(one, 778), (Found{false, 2, 0}));
  EXPECT_EQ(Find(one, 1), (Found{false, 1, 0}));

  // Two neighbouring keys and a huge one: 5e12 is far beyond 101, yet the answer must be 3, one
  // past the last index, and not a position derived from the size of the key.
  const RatingsStore close = LoadedFrom(dir, "0*0\r\n100*3\r\n101*4\r\n");
  EXPECT_EQ(Find(close, 5e12), (Found{false, 3, 0})) << "guess clamped to the last element";
}

// A hand-edited store, out of order and with a key on two lines: every
// stored key reads back, a change replaces its line and a removal removes
// it, and the later of two lines of one key wins.
TEST(RatingsStore, AStoreOutOfOrderWithDuplicatesIsSortedAtLoadAndTheLaterLineWins) {
  TempDir dir;
  const std::string file = dir.File(kRatingsStoreFileName);
  const std::string edited = "0*0\r\n3000*5\r\n1000*3\r\n2000*4\r\n1000*6\r\n";
  RatingsStore store = LoadedFrom(dir, edited);
  EXPECT_EQ(store.RatingKeys(), (std::vector<double>{0, 1000, 2000, 3000}));
  EXPECT_EQ(store.RatingValues(), (std::vector<std::int16_t>{0, 6, 4, 5}));
  EXPECT_EQ(Find(store, 2000), (Found{true, 2, 4})) << "a stored rating reads as stored";
  EXPECT_EQ(Find(store, 1000), (Found{true, 1, 6})) << "the later line wins";
  EXPECT_EQ(Find(store, 2500), (Found{false, 3, 0}));

  // Each change reloads the edited file, as every writer does.
  ASSERT_TRUE(store.SetRatingOfKey(dir.path(), 7, "2000", false));
  EXPECT_EQ(ReadBytes(file), "0*0\r\n1000*6\r\n2000*7\r\n3000*5\r\n") << "changed, not added twice";
  // The change above has already rewritten the file sorted and without the duplicate, so the
  // edited text is put back before each further change. Otherwise the removals would run on a
  // clean file and prove nothing about duplicates.
  WriteBytes(file, edited);
  ASSERT_TRUE(store.SetRatingOfKey(dir.path(), 0, "2000", false));
  EXPECT_EQ(ReadBytes(file), "0*0\r\n1000*6\r\n3000*5\r\n") << "the old rating is gone";
  WriteBytes(file, edited);
  ASSERT_TRUE(store.SetRatingOfKey(dir.path(), 0, "1000", false));
  EXPECT_EQ(ReadBytes(file), "0*0\r\n2000*4\r\n3000*5\r\n") << "both lines of the key are gone";

  // Equal keys only, and keys in descending order.
  const RatingsStore equal = LoadedFrom(dir, "0*0\r\n5*1\r\n5*2\r\n5*3\r\n");
  EXPECT_EQ(equal.RatingKeys(), (std::vector<double>{0, 5}));
  EXPECT_EQ(Find(equal, 5), (Found{true, 1, 3}));
  const RatingsStore descending = LoadedFrom(dir, "9000*1\r\n50*2\r\n10*3\r\n0*0\r\n");
  EXPECT_EQ(descending.RatingKeys(), (std::vector<double>{0, 10, 50, 9000}));
  EXPECT_EQ(Find(descending, 50), (Found{true, 2, 2}));
  // A rating outside 0-7 is kept as it is and shown with the glyph of 0.
  const RatingsStore odd = LoadedFrom(dir, "0*0\r\n44*300\r\n");
  EXPECT_EQ(odd.GetRating(44), 300);
  EXPECT_EQ(RatingGlyph(odd.GetRating(44), true), "");
}

// The whole decimal digits of a key, as the store writes it.
std::string Digits(double key) {
  // The parser refuses exponents, so a key has to be written as plain digits, which %.0f gives.
  // The buffer holds 63 characters; a longer key would be cut short, which is why the 309-digit
  // key in the next test is assembled as a string.
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", key);
  return text;
}

TEST(RatingsStore, KeysNoFileCanHaveAreSkippedAtLoad) {
  TempDir dir;
  // The very next double above the limit, so the test pins the boundary exactly: the limit itself
  // is kept and its nearest neighbour is dropped.
  const double above = std::nextafter(kLargestFingerprint, std::numeric_limits<double>::infinity());
  // The skipped keys are -5, 1 followed by 29 zeros, the double just above the limit, and -1
  // followed by 308 zeros. The last is still a finite double, so it has to fail on its range and
  // not as infinity.
  const RatingsStore store = LoadedFrom(dir, "0*0\r\n-5*1\r\n20*2\r\n1" + std::string(29, '0') + "*3\r\n" +
                                                 Digits(kLargestFingerprint) + "*4\r\n" + Digits(above) + "*5\r\n" +
                                                 "-1" + std::string(308, '0') + "*6\r\n");
  EXPECT_EQ(store.RatingKeys(), (std::vector<double>{0, 20, kLargestFingerprint}));
  EXPECT_EQ(store.RatingValues(), (std::vector<std::int16_t>{0, 2, 4}));
}

// One key far above the others (the largest a file can have) among many
// evenly spread ones: every lookup, hit or miss, stays within a logarithmic
// number of probes and lands where the order puts it.
TEST(RatingsStore, LookupsStayLogarithmicWithAFarOffKey) {
  TempDir dir;
  constexpr int kKeys = 200'000;
  std::string content = "0*0\r\n";
  // The keys run from 10,000,020 to 14,000,000 in steps of 20. The far key stretches the overall
  // range enormously, so a guess that assumes an even spread lands near the start for all of them.
  for (int i = 1; i <= kKeys; ++i) content += std::to_string(10'000'000 + 20 * std::int64_t{i}) + "*3\r\n";
  content += Digits(kLargestFingerprint) + "*5\r\n";
  const RatingsStore store = LoadedFrom(dir, content);
  // The two extra keys are the sentinel and the far one.
  ASSERT_EQ(store.RatingKeys().size(), static_cast<std::size_t>(kKeys) + 2);
  // 3 + 2 x ceil(log2(200,002)) = 39.
  constexpr std::int32_t kMostProbes = 39;
  std::int32_t worst = 0;
  for (int i = 1; i <= kKeys; ++i) {
    const double key = 10'000'000 + 20.0 * i;
    std::int32_t position = 0;
    std::int16_t rating = 0;
    std::int32_t probes = 0;
    ASSERT_TRUE(store.FindRatingKey(key, position, rating, &probes)) << key;
    ASSERT_EQ(position, i);
    worst = std::max(worst, probes);
    // The step is 20, so key + 7 always falls in the gap after key i and belongs at i + 1. For the
    // last i that is the index of the far key.
    ASSERT_FALSE(store.FindRatingKey(key + 7, position, rating, &probes)) << key + 7;
    ASSERT_EQ(position, i + 1);
    worst = std::max(worst, probes);
  }
  EXPECT_LE(worst, kMostProbes);
  EXPECT_EQ(store.GetRating(kLargestFingerprint), 5);
}

TEST(RatingsStore, ChangesWriteOnlyWhatChanged) {
  TempDir dir;
  const std::string file = dir.File(kRatingsStoreFileName);
  RatingsStore store;
  store.LoadRatings(dir.path());
  // Installed after the load, so that creating the empty file cannot enter the count.
  RewriteCounter writes(file);
  // The last two arguments ask for a message on failure and for a save. No folder is passed here,
  // so the store writes where it was last loaded from.
  ASSERT_TRUE(store.SetRatingByKey(5, "2000", false, true));
  ASSERT_TRUE(store.SetRatingByKey(3, "1000", false, true));
  EXPECT_EQ(ReadBytes(file), "0*0\r\n1000*3\r\n2000*5\r\n");
  EXPECT_EQ(writes.count(), 2);
  EXPECT_TRUE(store.SetRatingByKey(5, "2000", false, true)) << "the same rating again";
  EXPECT_TRUE(store.SetRatingByKey(0, "3000", false, true)) << "0 on an unrated container";
  EXPECT_EQ(writes.count(), 2) << "neither wrote";
  EXPECT_TRUE(store.SetRatingByKey(0, "1000", false, true));
  EXPECT_EQ(ReadBytes(file), "0*0\r\n2000*5\r\n");
  // Memory and file now differ on purpose: the store answers 6 while the file still says 5.
  EXPECT_TRUE(store.SetRatingByKey(6, "2000", false, false)) << "no save asked";
  EXPECT_EQ(ReadBytes(file), "0*0\r\n2000*5\r\n");
  EXPECT_EQ(store.GetRating(2000), 6);
}

TEST(RatingsStore, FailuresAreReportedOnlyWhenAsked) {
  TempDir dir;
  const std::string file = dir.File(kRatingsStoreFileName);
  RatingsStore store;
  store.LoadRatings(dir.path());
  for (const char* key : {"abc", "", "nan", "inf", "0x1F", "1e3"}) {
    SCOPED_TRACE(key);
    // A fresh answerer for each key, so the count starts at zero. The silent call runs first; the
    // single message must then come from the second.
    ScopedMessageBoxAnswerer answerer;
    EXPECT_FALSE(store.SetRatingByKey(3, key, false, true));
    EXPECT_TRUE(answerer.shown().empty());
    EXPECT_FALSE(store.SetRatingByKey(3, key, true, true));
    ASSERT_EQ(answerer.shown().size(), 1u);
    EXPECT_EQ(answerer.shown()[0].title, "Error setting rating");
    EXPECT_EQ(answerer.shown()[0].text, "Error setting rating");
    EXPECT_EQ(answerer.shown()[0].icon, MsgIcon::None);
  }
  EXPECT_EQ(store.RatingKeys().size(), 1u);

  ScopedMessageBoxAnswerer answerer;
  {
    // Fails each write as a full disk would. The file was created empty by the load, so it must
    // still be empty afterwards.
    ScopedFsFault full([](FsOp op, const std::string&) { return op == FsOp::Write ? ENOSPC : 0; });
    EXPECT_FALSE(store.SetRatingOfKey(dir.path(), 4, "77", true));
  }
  EXPECT_EQ(answerer.shown().size(), 1u);
  // This differs from ImportRatings and ClearRatings, which after a failed save leave the store
  // matching the file.
  EXPECT_EQ(store.GetRating(77), 4) << "the in-memory change stays";
  EXPECT_EQ(ReadBytes(file), "") << "the file stays whole";
}

// The listener hears each change the file now holds, removals as 0, and
// nothing else: not the same rating again, not a change that was not saved
// or not asked to be, not a conditional change that was held back.
TEST(RatingsStore, TheListenerHearsOnlySavedChanges) {
  TempDir dir;
  WriteBytes(dir.File(kRatingsStoreFileName), "0*0\r\n10*5\r\n");
  RatingsStore store;
  std::vector<std::pair<double, std::int16_t>> told;
  store.SetRatingChangeListener([&](double key, std::int16_t rating) { told.emplace_back(key, rating); });
  const auto unrated = [](std::int16_t stored) { return stored == 0; };
  EXPECT_TRUE(store.SetRatingOfKey(dir.path(), 6, "20", false));
  EXPECT_TRUE(store.SetRatingOfKey(dir.path(), 6, "20", false)) << "the same rating again";
  // A held-back change still returns true: the result tells whether anything went wrong, not
  // whether the rating changed.
  EXPECT_TRUE(store.SetRatingOfKey(dir.path(), 1, "10", false, unrated)) << "held back: 10 is rated";
  EXPECT_TRUE(store.SetRatingOfKey(dir.path(), 0, "10", false));
  EXPECT_TRUE(store.SetRatingByKey(3, "30", false, false)) << "no save asked";
  {
    ScopedFsFault full([](FsOp op, const std::string&) { return op == FsOp::Write ? ENOSPC : 0; });
    EXPECT_FALSE(store.SetRatingOfKey(dir.path(), 4, "40", false));
  }
  // Only two of the six calls reach the file with something new: 20 gets 6, and 10 loses its 5,
  // which is told as 0.
  const std::vector<std::pair<double, std::int16_t>> expected = {{20, 6}, {10, 0}};
  EXPECT_EQ(told, expected);
}

// A store file that is there but cannot be read holds ratings the viewer
// does not know: no change may overwrite it. A missing file is only empty.
TEST(RatingsStore, AnUnreadableFileIsNeverOverwritten) {
  const std::string before = "0*0\r\n10*3\r\n20*5\r\n";
  const FsOp faults[] = {FsOp::Open, FsOp::Read};
  for (const FsOp op : faults) {
    SCOPED_TRACE(static_cast<int>(op));
    TempDir dir;
    const std::string file = dir.File(kRatingsStoreFileName);
    WriteBytes(file, before);
    RatingsStore store;
    ScopedMessageBoxAnswerer answerer;
    {
      // Limited to the store file, so other files used along the way keep working.
      ScopedFsFault unreadable([&](FsOp fault_op, const std::string& path) {
        return fault_op == op && path == file ? EIO : 0;
      });
      EXPECT_FALSE(store.LoadRatings(dir.path()));
      EXPECT_FALSE(store.SetRatingByKey(4, "30", false, true));
      EXPECT_FALSE(store.SetRatingOfKey(dir.path(), 4, "30", true));
    }
    // Three calls failed, but only the last one asked for a message.
    EXPECT_EQ(answerer.shown().size(), 1u);
    EXPECT_EQ(ReadBytes(file), before);
    // Once the file reads again, changes land next to what it holds.
    EXPECT_TRUE(store.SetRatingOfKey(dir.path(), 4, "30", true));
    // The text in `before` is already sorted and in the form a save writes, and 30 is the largest
    // key, so the result is exactly the old bytes plus one line.
    EXPECT_EQ(ReadBytes(file), before + "30*4\r\n");
  }
  TempDir missing;
  RatingsStore store;
  EXPECT_TRUE(store.LoadRatings(missing.path()));
  EXPECT_TRUE(store.SetRatingOfKey(missing.path(), 4, "30", false));
}

// Import is stricter than load: a rating such as 300 already in the store file is kept, but one
// outside 0 to 7 is refused here and adds nothing. An imported 0 removes the key, as 10 shows.
TEST(RatingsStore, ImportTakesOnlyRatingsZeroToSeven) {
  TempDir dir;
  RatingsStore store = LoadedFrom(dir, "0*0\r\n10*3\r\n");
  RewriteCounter writes(dir.File(kRatingsStoreFileName));
  EXPECT_FALSE(store.ImportRating(20, 8));
  EXPECT_FALSE(store.ImportRating(20, -1));
  EXPECT_TRUE(store.ImportRating(20, 7));
  EXPECT_TRUE(store.ImportRating(10, 0));
  EXPECT_EQ(store.RatingKeys(), (std::vector<double>{0, 20}));
  EXPECT_EQ(writes.count(), 0) << "imports are saved once, by the caller";
}

TEST(RatingsStore, AVanishedContainerStoresNothingAndSaysNothing) {
  TempDir dir;
  const std::string file = dir.File(kRatingsStoreFileName);
  WriteBytes(file, "0*0\r\n10*3\r\n");
  RatingsStore store;
  ScopedMessageBoxAnswerer answerer;
  const FingerprintFunction gone = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  // A missing fingerprint fails quietly even though a message is asked for, unlike a key that
  // cannot be parsed, which does report.
  EXPECT_FALSE(store.SetFileRating(dir.path(), 5, dir.File("gone.cbz"), true, gone));
  EXPECT_TRUE(answerer.shown().empty());
  EXPECT_EQ(ReadBytes(file), "0*0\r\n10*3\r\n");

  const FingerprintFunction ten = [](const std::string&) -> std::optional<std::string> { return "10"; };
  EXPECT_TRUE(store.SetFileRating(dir.path(), 5, dir.File("here.cbz"), true, ten));
  EXPECT_EQ(ReadBytes(file), "0*0\r\n10*5\r\n");
}

// An empty folder must be refused outright, since a bare file name would resolve against the
// current directory. The test moves into an empty folder so that a stray file would be seen.
TEST(RatingsStore, WithoutADataFolderNothingIsWrittenToTheCurrentDirectory) {
  TempDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  RatingsStore store;
  const bool stored = store.SetRatingOfKey("", 3, "10", false);
  // The current directory belongs to the whole process, so it is restored before anything is
  // checked and no later test runs inside this folder.
  std::filesystem::current_path(previous);
  EXPECT_FALSE(stored);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The condition receives the rating the file holds, or 0 for a key it does not have. So 10, rated
// 5, is left alone, while 20 passes and gets 1. The store was not loaded beforehand:
// SetRatingOfKey reads the file itself.
TEST(RatingsStore, ConditionalChangeLooksAtTheStoredRating) {
  TempDir dir;
  const std::string file = dir.File(kRatingsStoreFileName);
  WriteBytes(file, "0*0\r\n10*5\r\n");
  RatingsStore store;
  const auto unrated = [](std::int16_t stored) { return stored == 0; };
  EXPECT_TRUE(store.SetRatingOfKey(dir.path(), 1, "10", false, unrated));
  EXPECT_TRUE(store.SetRatingOfKey(dir.path(), 1, "20", false, unrated));
  EXPECT_EQ(ReadBytes(file), "0*0\r\n10*5\r\n20*1\r\n");
}

// The store against a plain ordered map over random changes. Every change
// goes through the file: the store is reloaded before each, as every writer
// does, and the file must then hold the sentinel and the map in key order.
TEST(RatingsStore, BehavesLikeAnOrderedMap) {
  TempDir dir;
  const std::string file = dir.File(kRatingsStoreFileName);
  const unsigned seed = std::random_device{}();
  // The seed differs on each run; the trace prints it so that a failure can be repeated with the
  // same sequence.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Few distinct keys, so that changes and removals of stored keys are
  // frequent; real fingerprint sizes, spread unevenly.
  std::vector<double> keys;
  for (int i = 0; i < 24; ++i) {
    keys.push_back(static_cast<double>(std::uniform_int_distribution<std::int64_t>(1, 999'999'999'999)(random)));
  }
  keys.push_back(1);
  // Fifteen digits is still below 2^53, so every key here is an exact double and converts to its
  // decimal text and back without loss.
  keys.push_back(999'999'999'999'999);
  std::map<double, std::int16_t> model;
  RatingsStore store;
  store.LoadRatings(dir.path());  // creates the file empty
  RewriteCounter writes(file);
  int expected_writes = 0;
  for (int step = 0; step < 300; ++step) {
    const double key = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
    const auto rating = static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 7)(random));
    SCOPED_TRACE("step " + std::to_string(step) + ": key " + std::to_string(key) + " rating " +
                 std::to_string(rating));
    const auto it = model.find(key);
    // Worked out before the model is updated. Giving an unrated key 0 or a rated key its present
    // rating is no change and must not cause a write.
    const bool changes = it == model.end() ? rating != 0 : it->second != rating;
    if (rating == 0) {
      model.erase(key);
    } else {
      model[key] = rating;
    }
    if (changes) ++expected_writes;

    // The path is never opened; the function hands back the digits of the key in place of a real
    // fingerprint.
    ASSERT_TRUE(store.SetFileRating(dir.path(), rating, "container", false, [key](const std::string&) {
      return std::optional<std::string>(std::to_string(static_cast<std::int64_t>(key)));
    }));
    EXPECT_EQ(writes.count(), expected_writes) << "a write exactly when something changed";

    std::string expected = "0*0\r\n";
    for (const auto& [k, r] : model) {
      expected += std::to_string(static_cast<std::int64_t>(k)) + "*" + std::to_string(r) + "\r\n";
    }
    // Before the first write the loads have made the file, empty.
    ASSERT_EQ(ReadBytes(file), expected_writes > 0 ? expected : "");

    // Every key of the model is found where the order puts it; others are
    // not found and would go where the order puts them.
    std::int32_t index = 1;
    for (const auto& [k, r] : model) {
      ASSERT_EQ(Find(store, k), (Found{true, index, r}));
      ++index;
    }
    for (double other : keys) {
      if (model.count(other)) continue;
      const auto next = model.upper_bound(other);
      // The added 1 stands for the sentinel, which the model lacks. With 10 and 30 in the model,
      // 20 has one smaller key, so its position is 2.
      const auto position = static_cast<std::int32_t>(1 + std::distance(model.begin(), next));
      ASSERT_EQ(Find(store, other), (Found{false, position, 0}));
    }
  }
}

#ifdef FOLIVANT_READING_MEMORY_PEER
// Two viewers, as two real processes, each storing ratings of its own
// containers at the same time: every rating of both lands.
TEST(RatingsStore, TwoViewersSavingAtOnceBothLand) {
  TempDir dir;
  constexpr int kEach = 150;
  QProcess first;
  QProcess second;
  // Starting does not wait for the process, so both are running before the first wait. The key
  // ranges, 1000 to 1149 and 5000 to 5149, do not overlap, so neither process can hide a loss by
  // rewriting the other's key.
  first.start(FOLIVANT_READING_MEMORY_PEER, {"ratings", QString::fromStdString(dir.path()), "1000", QString::number(kEach)});
  second.start(FOLIVANT_READING_MEMORY_PEER, {"ratings", QString::fromStdString(dir.path()), "5000", QString::number(kEach)});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

  RatingsStore store;
  store.LoadRatings(dir.path());
  std::set<double> missing;
  for (int i = 0; i < kEach; ++i) {
    for (double base : {1000.0, 5000.0}) {
      // The expected ratings cycle through 1 to 7: i = 6 gives 7 and i = 7 gives 1 again. They are
      // never 0, which is what a lost key would read as.
      if (store.GetRating(base + i) != 1 + i % 7) missing.insert(base + i);
    }
  }
  // The message is only evaluated when the check fails, so the first element is never taken from
  // an empty set.
  EXPECT_TRUE(missing.empty()) << missing.size() << " ratings lost, first " << *missing.begin();
  // The sentinel plus 150 keys from each process make 301; more would mean stray or duplicated
  // keys.
  EXPECT_EQ(store.RatingKeys().size(), 1u + 2 * kEach);
}
#endif

}  // namespace
}  // namespace folivant
