/*
 * Decides at a start whether to mention a new version, and counts how often the question was put.
 * The date opens the way for both the menu item and the question; the stored count, a writable
 * settings file and the connection then decide about the question alone. The count grows after
 * either answer.
 */
#include "settings/new_version_reminder.h"

#include <ctime>

#include "app/value_helpers.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "settings/web_links.h"
#include "text/language.h"

namespace folivant {
namespace {

constexpr int kFirstYear = 2014;
constexpr int kLastQuietMonth = 10;  // October
constexpr int kHighestCount = 4;

}  // namespace

bool NewVersionDateReached(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return false;
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  // 31 October 2014 fails on the month, 1 November passes, and January 2015 passes on the year
  // alone.
  return year > kFirstYear || (year == kFirstYear && month > kLastQuietMonth);
}

std::string NextNoticeCount(const std::string& count) {
  if (!IsValidLong(count, true)) return "1";
  const std::int32_t value = ParseLong(count).value_or(0);
  // Successive questions store 1, 2, 3, 4 and then 4 again, so counting never reaches the
  // switch-off value 5.
  if (value >= kHighestCount - 1) return std::to_string(kHighestCount);
  return std::to_string(value + 1);
}

void RemindNewVersion(const NewVersionReminderHooks& hooks) {
  if (!NewVersionDateReached(platform::GetClock().Now())) return;
  if (hooks.show_menu_item) hooks.show_menu_item();
  if (hooks.store == nullptr) return;
  ConfigStore& store = *hooks.store;
  const std::string count = store.Line(CfgNewVersionNotices);
  if (count == kNoticesSwitchedOff) return;
  // Without a writable file the raised count could not be kept.
  if (hooks.settings_file_read_only && hooks.settings_file_read_only()) return;
  const bool first_after_update = count.empty() || count == "0";
  // The connection is tested only where it decides: the test loads the
  // network libraries and asks the system's network service. A test that
  // cannot run counts as connected.
  if (!first_after_update && !IsInternetConnected(true)) return;

  const CLanguage& catalogue = LanguageCatalogue();
  const platform::MsgResult answer = platform::ShowMessageBox(
      catalogue.GetString("NEW_FOLIVANT_VERSION_TITLE"), catalogue.GetString("NEW_FOLIVANT_VERSION"),
      platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo, hooks.owner);
  const bool yes = answer == platform::MsgResult::Yes;
  if (yes) OpenProductWebPage();
  // Stored before the window is closed, since closing ends the program.
  store.ChangeLine(CfgNewVersionNotices, NextNoticeCount(store.Line(CfgNewVersionNotices)));
  if (yes && hooks.close_main_window) hooks.close_main_window();
}

}  // namespace folivant
