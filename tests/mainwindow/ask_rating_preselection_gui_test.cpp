// The end-of-reading dialog preselects the stored mark, or "Finished".
#include <QComboBox>
#include <gtest/gtest.h>

#include "mainwindow/frm_ask_rating.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

TEST(AskRatingPreselectionTest, TheStoredMarkOrFinished) {
  LanguageCatalogue().SetLanguageSelected(0);
  struct Case {
    const char* stored;  // the store line of the container's key 5000
    int preselected;
  };
  for (const Case& c : {Case{"", kRatingFinished}, Case{"5000*1\r\n", kRatingFinished},
                        Case{"5000*2\r\n", kRatingFinished}, Case{"5000*5\r\n", 5}, Case{"5000*7\r\n", 7},
                        Case{"5000*9\r\n", kRatingFinished}}) {
    testing::TempDir data;
    testing::WriteBytes(data.File(kRatingsStoreFileName), std::string("0*0\r\n") + c.stored);
    RatingsStore store;
    AskRatingParts parts;
    parts.container_path = "/c/Saga 01.cbz";
    parts.data_folder = data.path();
    parts.ratings = &store;
    parts.fingerprint = [](const std::string&) { return std::optional<std::string>("5000"); };
    frmAskRating dialog(std::move(parts));
    EXPECT_EQ(dialog.cmbRating->currentIndex(), c.preselected) << c.stored;
  }
}

}  // namespace
}  // namespace folivant
