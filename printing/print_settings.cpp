/*
 * Holds the dialog's choices in a function-local static and adapts them to the document in use.
 * SavePrintSettings fills them, ResetPrintSettings changes them only after a save, and the two
 * Restored functions compare page texts as numbers through BoxValue.
 */
#include "printing/print_settings.h"

#include "app/value_helpers.h"

namespace folivant {

RememberedPrintSettings& GetRememberedPrintSettings() {
  static RememberedPrintSettings settings;
  return settings;
}

void SavePrintSettings(RememberedPrintSettings& settings, const PrintDialogChoices& choices,
                       const std::string& first_page_alone) {
  settings.PrintSettingsSaved = true;
  // Worked out before choices is overwritten, since a mode outside 1 to 4 falls back to the
  // remembered one.
  const int mode = choices.mode >= 1 && choices.mode <= 4 ? choices.mode : settings.choices.mode;
  settings.choices = choices;
  settings.choices.mode = mode;
  settings.PrintPairParity = mode == 4 ? "0" : first_page_alone;
}

void ResetPrintSettings(RememberedPrintSettings& settings, int page_count) {
  if (!settings.PrintSettingsSaved) return;
  settings.choices.use_double = true;
  settings.choices.zoom_text = "100";
  settings.choices.from_text = "1";
  settings.choices.to_text = std::to_string(page_count);
}

long long BoxValue(const std::string& text) {
  const auto value = ParseLong(text);
  return value ? *value : 0;
}

std::string RestoredFromText(const std::string& remembered, int page_count) {
  // In a 10-page document "9" stays and "10" becomes "1".
  return BoxValue(remembered) < page_count ? remembered : "1";
}

std::string RestoredToText(const std::string& remembered, int page_count) {
  return BoxValue(remembered) < page_count ? remembered : std::to_string(page_count);
}

}  // namespace folivant
