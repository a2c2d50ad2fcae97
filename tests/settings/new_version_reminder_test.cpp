// The new-version reminder on an injected clock and connection state: the
// date gate, when the question comes, how line 208 counts, and what Yes
// opens and closes.
#include "settings/new_version_reminder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/web_page.h"
#include "settings/web_links.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MsgResult;

// Noon local time on the given day.
std::chrono::system_clock::time_point LocalDay(int year, int month, int day) {
  // The braces zero the fields not set below. tm counts years from 1900 and months from 0, so 1
  // November 2014 goes in as 114, 10, 1.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  // A negative flag has mktime work out whether summer time holds on that day, so noon stays noon
  // in either half of the year.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

class NewVersionReminderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    clock.SetNow(LocalDay(2015, 3, 1));
    // The hook keeps the address of the member, so a test may assign a new ConfigStore to store
    // and the reminder still sees it.
    hooks.store = &store;
    hooks.show_menu_item = [this] { ++menu_shown; };
    hooks.settings_file_read_only = [this] { return read_only; };
    hooks.close_main_window = [this] { ++closed; };
  }

  // One start: the questions asked and the pages opened.
  struct Start {
    int questions = 0;
    std::vector<std::string> pages;
  };
  Start Remind(bool connected, MsgResult answer = MsgResult::No) {
    // The connection state, the answerer and the page recorder must all stand before the reminder
    // runs. They end with this call, so no answer or page carries over to the next start.
    ScopedConnectionState connection(connected);
    platform::ScopedMessageBoxAnswerer boxes({answer});
    platform::ScopedWebPageRecorder opened;
    RemindNewVersion(hooks);
    for (const platform::MessageBoxRequest& box : boxes.shown()) {
      EXPECT_EQ(box.title, LanguageCatalogue().GetString("NEW_FOLIVANT_VERSION_TITLE"));
      EXPECT_EQ(box.text, LanguageCatalogue().GetString("NEW_FOLIVANT_VERSION"));
      EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
      EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
    }
    return {static_cast<int>(boxes.shown().size()), opened.opened()};
  }

  platform::FakeClock clock;
  // Declared after the clock it points to: members are destroyed in reverse order, so the override
  // ends while the clock still exists.
  platform::ScopedClockOverride use_clock{&clock};
  ConfigStore store;
  NewVersionReminderHooks hooks;
  int menu_shown = 0;
  int closed = 0;
  bool read_only = false;
};

TEST_F(NewVersionReminderTest, NothingHappensUntilNovember2014) {
  const struct {
    int year, month, day;
    bool acts;
  } dates[] = {{2014, 10, 31, false}, {2013, 12, 31, false}, {2014, 11, 1, true}, {2015, 1, 1, true}};
  for (const auto& date : dates) {
    SCOPED_TRACE(std::to_string(date.year) + "-" + std::to_string(date.month));
    clock.SetNow(LocalDay(date.year, date.month, date.day));
    EXPECT_EQ(NewVersionDateReached(clock.Now()), date.acts);
    store = ConfigStore{};
    menu_shown = 0;
    const Start start = Remind(true);
    EXPECT_EQ(menu_shown, date.acts ? 1 : 0);
    EXPECT_EQ(start.questions, date.acts ? 1 : 0);
    EXPECT_EQ(store.Line(CfgNewVersionNotices), date.acts ? "1" : "");
  }
}

TEST_F(NewVersionReminderTest, TheCountAdvancesToFourAndAsksOnlyConnectedAfterTheFirst) {
  // Line 208 before, connected, asked, line 208 after.
  const struct {
    const char* before;
    bool connected;
    bool asked;
    const char* after;
  } cases[] = {
      {"", false, true, "1"},   {"0", false, true, "1"},  {"1", false, false, "1"}, {"1", true, true, "2"},
      {"2", true, true, "3"},   {"3", true, true, "4"},   {"4", true, true, "4"},   {"7", true, true, "4"},
      {"5", true, false, "5"},  {"abc", true, true, "1"}, {"abc", false, false, "abc"},
      {"-1", true, true, "1"},  {"99999999999", true, true, "1"},
  };
  // In the offline rows only "" and "0" bring the question; "abc" does not, though connected it
  // counts as zero and becomes "1". A stored "5" stops the question even when connected, while "7"
  // asks and falls back to "4".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + (c.connected ? " connected" : " offline"));
    store = ConfigStore{};
    store.ConfigLines[CfgNewVersionNotices] = c.before;
    menu_shown = 0;
    EXPECT_EQ(Remind(c.connected).questions, c.asked ? 1 : 0);
    EXPECT_EQ(menu_shown, 1) << "the item shows at every start after the date";
    EXPECT_EQ(store.Line(CfgNewVersionNotices), c.after);
    // The changed mark follows the question, not the text: "4" counted once more is still "4" and
    // is marked all the same.
    EXPECT_EQ(store.ConfigLineChanged[CfgNewVersionNotices], c.asked);
    EXPECT_EQ(closed, 0);
  }
}

TEST_F(NewVersionReminderTest, NoAtEveryStartCountsOneToFour) {
  std::vector<std::string> counts;
  for (int start = 0; start < 5; ++start) {
    // The store is kept between these starts, so each count builds on the one before.
    EXPECT_EQ(Remind(true).questions, 1);
    counts.push_back(store.Line(CfgNewVersionNotices));
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "3", "4", "4"}));
}

TEST_F(NewVersionReminderTest, AReadOnlyConfigurationStopsQuestionAndCount) {
  // An empty line on a connected start would otherwise bring the question, so the read-only answer
  // alone explains the zero below.
  read_only = true;
  EXPECT_EQ(Remind(true).questions, 0);
  EXPECT_EQ(menu_shown, 1);
  EXPECT_EQ(store.Line(CfgNewVersionNotices), "");
  EXPECT_FALSE(store.ConfigDirty);
}

TEST_F(NewVersionReminderTest, YesOpensThePageOfTheLanguageAndClosesTheWindow) {
  for (const int language : {0, 1, 3}) {
    SCOPED_TRACE(language);
    LanguageCatalogue().SetLanguageSelected(language);
    store = ConfigStore{};
    closed = 0;
    const Start start = Remind(false, MsgResult::Yes);
    EXPECT_EQ(start.pages, std::vector<std::string>{ProductWebPageFor(language)});
    EXPECT_EQ(store.Line(CfgNewVersionNotices), "1");
    EXPECT_EQ(closed, 1);
  }
  // The catalogue is shared by the whole program, so the language goes back to 0 for tests that do
  // not set it themselves.
  LanguageCatalogue().SetLanguageSelected(0);
  // Gives the loop its meaning: were the two pages the same, it would pass even if the language
  // were ignored.
  EXPECT_NE(ProductWebPageFor(1), ProductWebPageFor(0));
}

// Tests the counting apart from the question: text that is no positive number counts as zero and
// gives "1", and higher counts stop at 4, so "12" gives "4".
TEST(NextNoticeCountTest, CountsAsTheReminderStoresThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "1"}, {"0", "1"}, {"-3", "1"}, {"x", "1"}, {"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "4"}, {"12", "4"},
  };
  for (const auto& [before, after] : cases) EXPECT_EQ(NextNoticeCount(before), after) << before;
}

}  // namespace
}  // namespace folivant
