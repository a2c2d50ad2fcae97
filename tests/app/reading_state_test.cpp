#include "app/reading_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using platform::ScopedMessageBoxAnswerer;

class ReadingStateTest : public ::testing::Test {
 protected:
  ReadingStateTest() {
    for (const char* name : {"Saga.cbz", "Saga.CBR", "Saga.zip"}) WriteBytes(dir_.File(name), "PK");
    lines_[CfgAskRating] = "0";
  }

  // Leaves `name` (fingerprint "500") with `count` pages at `current`
  // (and `second`); the stored rating afterwards.
  std::int16_t Leave(int count, int current, int second = -1, const std::string& name = "Saga.cbz") {
    LeftDocument document;
    document.document_kind = 2;
    document.container_path = dir_.File(name);
    document.page_count = count;
    document.current_page = current;
    document.second_page = second;
    ReadingStateParts parts;
    parts.lines = &lines_;
    parts.data_folder = dir_.path();
    parts.ratings = &store_;
    parts.fingerprint = fingerprint_;
    parts.read_state_stored = &read_state_stored_;
    parts.ask_rating = [this] { ++asked_; };
    UpdateAutomaticRating(document, parts);
    RatingsStore fresh;
    fresh.LoadRatings(dir_.path());
    return fresh.GetRating(500);
  }

  void Store(const std::string& content) { WriteBytes(dir_.File(kRatingsStoreFileName), content); }

  TempDir dir_;
  ConfigLineArray lines_;
  RatingsStore store_;
  bool read_state_stored_ = false;
  int asked_ = 0;
  FingerprintFunction fingerprint_ = [](const std::string&) { return std::optional<std::string>("500"); };
};

TEST_F(ReadingStateTest, TheReadingStateTable) {
  struct Case {
    const char* what;
    int stored;
    int count;
    int current;
    int second;
    int expected;
  };
  const std::vector<Case> cases = {
      {"1 page, at its end", 0, 1, 1, -1, 0},
      {"2 pages, at the end", 0, 2, 2, -1, 0},
      {"2 pages as a pair", 0, 2, 1, 2, 0},
      {"3 pages, at the end: finished, never started", 0, 3, 3, -1, 2},
      {"page 3 of 40", 0, 40, 3, -1, 0},
      {"page 4 of 40", 0, 40, 4, -1, 1},
      {"pages 3 and 4 of 40", 0, 40, 3, 4, 0},
      {"page 4 of 40, finished before", 2, 40, 4, -1, 2},
      {"page 30 of 40, rated good", 5, 40, 30, -1, 5},
      {"the end, started", 1, 40, 40, -1, 2},
      {"the end, rated good", 5, 40, 40, -1, 5},
      {"pages 39 and 40 as a pair", 0, 40, 39, 40, 2},
      {"pages 38 and 39 as a pair", 0, 40, 38, 39, 1},
      {"the end, a hand-edited negative rating", -3, 40, 40, -1, 2},
      {"page 5, a hand-edited negative rating", -3, 40, 5, -1, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(c.stored == 0 ? "" : "0*0\r\n500*" + std::to_string(c.stored) + "\r\n");
    read_state_stored_ = false;
    EXPECT_EQ(Leave(c.count, c.current, c.second), c.expected);
    EXPECT_EQ(asked_, 0);
  }
}

TEST_F(ReadingStateTest, OnlyComicNamesGetAState) {
  EXPECT_EQ(Leave(40, 40, -1, "Saga.zip"), 0);
  EXPECT_FALSE(read_state_stored_);
  EXPECT_EQ(Leave(40, 10, -1, "Saga.zip"), 0);
  EXPECT_EQ(Leave(40, 10, -1, "Saga.CBR"), 1);
}

TEST_F(ReadingStateTest, TheEndStepRunsOncePerViewing) {
  lines_[CfgAskRating] = "1";
  Leave(40, 40);  // next at the last page
  Leave(40, 40);  // then leaving the document
  EXPECT_EQ(asked_, 1);
  EXPECT_TRUE(read_state_stored_);

  // Without asking, a rating changed meanwhile is not overwritten again.
  read_state_stored_ = false;
  lines_[CfgAskRating] = "0";
  EXPECT_EQ(Leave(40, 40), 2);
  Store("0*0\r\n500*1\r\n");
  EXPECT_EQ(Leave(40, 40), 1);
}

TEST_F(ReadingStateTest, AskingLeavesTheRatingToTheDialog) {
  lines_[CfgAskRating] = "1";
  EXPECT_EQ(Leave(40, 40), 0);
  EXPECT_EQ(asked_, 1);
  EXPECT_TRUE(read_state_stored_);
}

TEST_F(ReadingStateTest, AVanishedContainerGetsNothingAndNoMessage) {
  fingerprint_ = [](const std::string&) { return std::optional<std::string>(); };
  ScopedMessageBoxAnswerer answerer;
  for (const char* ask : {"0", "1"}) {
    lines_[CfgAskRating] = ask;
    read_state_stored_ = false;
    EXPECT_EQ(Leave(40, 40), 0);
    EXPECT_EQ(Leave(40, 10), 0);
  }
  EXPECT_EQ(asked_, 0);
  EXPECT_TRUE(answerer.shown().empty());
  EXPECT_EQ(ReadBytes(dir_.File(kRatingsStoreFileName)), "");
}

}  // namespace
}  // namespace folivant
