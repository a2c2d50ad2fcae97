#include "library/usage_statistics.h"

#include <gtest/gtest.h>

#include "app/text_scrambler.h"

namespace folivant {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

system_clock::time_point At(long long s) { return system_clock::time_point(seconds(s)); }

class UsageStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lines_[CfgUsingSince] = "03/02/2024";
    lines_[CfgStartCount] = ScrambleTextA("41");
    lines_[CfgMinutesUsed] = "1000";
    lines_[CfgCountContainersOpened] = "10";
    lines_[CfgCountFoldersOpened] = "20";
    lines_[CfgCountPdfsOpened] = "30";
    lines_[CfgCountImagesPrinted] = "40";
    lines_[CfgCountImagesExtracted] = "50";
    lines_[CfgCountContainersCreated] = "60";
    usage_.RunStartTime = At(36000 + 59);  // 10:00:59
    usage_.RunContainersOpened = 1;
    usage_.RunFoldersOpened = 2;
    usage_.RunPdfsOpened = 3;
    usage_.RunImagesPrinted = 4;
    usage_.RunImagesExtracted = 5;
    usage_.RunContainersCreated = 6;
  }
  ConfigLineArray lines_{};
  RunUsage usage_;
};

TEST_F(UsageStatisticsTest, EachRowIsTheStoredTotalPlusThisRun) {
  const auto values = UsageStatisticsValues(lines_, usage_, At(36000 + 59));
  const std::array<std::optional<std::string>, kStatisticsRows> expected = {
      "03/02/2024", "41", "1000", "11", "22", "33", "44", "55", "66"};
  EXPECT_EQ(values, expected);
}

TEST_F(UsageStatisticsTest, MinutesCountTheMinuteBoundariesCrossedSinceTheStart) {
  // 10:00:59 to 10:01:00 crosses one boundary; to 10:01:59 still one.
  EXPECT_EQ(UsageStatisticsValues(lines_, usage_, At(36000 + 60))[2], "1001");
  EXPECT_EQ(UsageStatisticsValues(lines_, usage_, At(36000 + 119))[2], "1001");
  EXPECT_EQ(UsageStatisticsValues(lines_, usage_, At(36000 + 120))[2], "1002");
}

TEST_F(UsageStatisticsTest, AValueThatCannotBeComputedIsLeftOut) {
  lines_[CfgCountPdfsOpened] = "many";
  lines_[CfgStartCount] = "not scrambled";
  // A total at the 32-bit limit still adds up.
  lines_[CfgCountImagesPrinted] = "2147483647";
  const auto values = UsageStatisticsValues(lines_, usage_, At(36000 + 59));
  EXPECT_EQ(values[5], std::nullopt);
  EXPECT_EQ(values[1], "ERROR");
  EXPECT_EQ(values[6], "2147483651");
}

}  // namespace
}  // namespace folivant
