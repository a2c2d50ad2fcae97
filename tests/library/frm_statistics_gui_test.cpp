/*
 * Checks the statistics window against known saved totals, run counters and a fake clock. The
 * fixture fills the config lines and usage record, and each test hands the window pointers to them
 * and reads the resulting labels. The selected language is shared state outside the fixture, so it
 * is reset before and after each test.
 */
#include "library/frm_statistics.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/text_scrambler.h"
#include "platform/clock.h"
#include "text/language.h"

namespace folivant {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

class StatisticsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    lines_[CfgUsingSince] = "01/02/2023";
    // Stored scrambled, yet the first test expects a plain "7" in row 1, so the window has to
    // unscramble this line.
    lines_[CfgStartCount] = ScrambleTextA("7");
    lines_[CfgMinutesUsed] = "90";
    for (const int line : {CfgCountContainersOpened, CfgCountFoldersOpened, CfgCountPdfsOpened, CfgCountImagesPrinted,
                           CfgCountImagesExtracted, CfgCountContainersCreated}) {
      lines_[static_cast<std::size_t>(line)] = "100";
    }
    usage_.RunStartTime = system_clock::time_point(seconds(36000 + 59));  // 10:00:59
    usage_.RunContainersOpened = 3;
    usage_.RunContainersCreated = 2;
    clock_.SetNow(usage_.RunStartTime);
  }
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(0); }
  std::string Value(const frmStatistics& w, int row) const { return w.Rows[row][1]->text().toStdString(); }

  ConfigLineArray lines_{};
  RunUsage usage_;
  platform::FakeClock clock_;
  // Declared after clock_, so it is destroyed first and the override ends while the clock still
  // exists.
  platform::ScopedClockOverride clock_override_{&clock_};
};

TEST_F(StatisticsWindowTest, ShowsEachTotalWithTheMinutesCountedAcrossAMinuteBoundary) {
  {
    frmStatistics right_after(StatisticsParts{&lines_, &usage_, false});
    EXPECT_EQ(Value(right_after, 2), "90");
  }
  // One second is enough to turn 90 into 91, because the clock passes from 10:00 to 10:01; elapsed
  // whole minutes would still be 0.
  clock_.AdvanceMs(1000);  // 10:01:00
  frmStatistics w(StatisticsParts{&lines_, &usage_, false});
  // Saved total plus this run's count: 100 + 3 gives 103 opened, 100 + 2 gives 102 created.
  const std::vector<std::string> values = {"01/02/2023", "7", "91", "103", "100", "100", "100", "100", "102"};
  for (int r = 0; r < kStatisticsRows; ++r) EXPECT_EQ(Value(w, r), values[r]) << r;
  EXPECT_EQ(w.Rows[0][0]->text().toStdString(), "Using Folivant since: ");
  EXPECT_EQ(w.Rows[8][0]->text().toStdString(), "Number of created Cb* files: ");
  EXPECT_EQ(w.Rows[6][0]->objectName().toStdString(), "label1(0)");
  EXPECT_EQ(w.windowTitle().toStdString(), LanguageCatalogue().GetString("FRM1_MENU_STATISTICS"));
  EXPECT_EQ(w.FormHeightTwips(), 3960);
  EXPECT_TRUE(w.Rows[3][1]->alignment().testFlag(Qt::AlignRight));
  EXPECT_EQ(w.Rows[3][1]->y(), w.Rows[3][0]->y());
}

TEST_F(StatisticsWindowTest, ALanguageWithoutTheLastTwoCaptionsShowsSevenRowsInALowerWindow) {
  LanguageCatalogue().SetLanguageSelected(3);
  ASSERT_EQ(LanguageCatalogue().GetString("FRMSTATS_9"), CLanguage::GetNotFoundString());
  frmStatistics w(StatisticsParts{&lines_, &usage_, false});
  // Child widgets report isVisible() as false until their window is shown, so the checks below
  // mean nothing without this.
  w.show();
  for (int r = 0; r < 7; ++r) EXPECT_TRUE(w.Rows[r][1]->isVisible()) << r;
  for (int r = 7; r < 9; ++r) {
    EXPECT_FALSE(w.Rows[r][0]->isVisible()) << r;
    EXPECT_FALSE(w.Rows[r][1]->isVisible()) << r;
  }
  EXPECT_EQ(w.FormHeightTwips(), 3960 - 700);
  // Button and form shrink by the same 700 twips, keeping 480 between the button's top and the
  // form's height.
  EXPECT_EQ(w.ButtonTopTwips(), 3480 - 700);
}

TEST_F(StatisticsWindowTest, EnterAndEscapeCloseIt) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    frmStatistics w(StatisticsParts{&lines_, &usage_, false});
    w.show();
    QTest::keyClick(&w, key);
    EXPECT_FALSE(w.isVisible()) << key;
  }
}

}  // namespace
}  // namespace folivant
