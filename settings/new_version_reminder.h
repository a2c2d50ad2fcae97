#pragma once
// The new-version reminder, run once near the end of every start: from a
// fixed date on it shows the main menu's new-version item and, while the
// count in line 208 allows, asks whether to open the product's page. A Yes
// opens the page and closes the program.
#include <chrono>
#include <functional>
#include <string>

#include "app/config_lines.h"

class QWidget;

namespace folivant {

// The value of line 208 that switches the question off for good.
inline constexpr const char kNoticesSwitchedOff[] = "5";

// True from 1 November 2014 (local time) on.
bool NewVersionDateReached(std::chrono::system_clock::time_point now);

// Line 208 after one more question: "1" for a text that is no whole number
// above 0, "4" from 3 on, else the number plus one.
std::string NextNoticeCount(const std::string& count);

struct NewVersionReminderHooks {
  ConfigStore* store = nullptr;
  // Enables and shows the main menu's new-version item.
  std::function<void()> show_menu_item;
  // True when the configuration file cannot be written.
  std::function<bool()> settings_file_read_only;
  // Ends the program the ordinary way, through the main window's close.
  std::function<void()> close_main_window;
  // Owner of the question's box.
  QWidget* owner = nullptr;
};

// The reminder itself; the date comes from the program's clock. Failures of
// every step are ignored.
void RemindNewVersion(const NewVersionReminderHooks& hooks);

}  // namespace folivant
