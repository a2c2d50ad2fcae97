#pragma once
// The print dialog's choices remembered for the rest of the run of the
// program (never written to the configuration file): taken when the dialog
// closes, put back when it opens again, and partly reset whenever another
// document is opened.
#include <string>

namespace folivant {

// What the dialog's controls hold.
struct PrintDialogChoices {
  std::string printer_name;
  int mode = 0;  // 1 current page, 2 all pages, 3 from-to, 4 typed list; 0 none chosen
  bool landscape = false;
  bool centre = true;
  std::string zoom_text = "100";
  bool use_double = true;
  std::string from_text = "1";
  std::string to_text;
  std::string copies_text = "1";
  bool odd_only = false;
  bool even_only = false;
  std::string page_ranges = "1,3";
};

struct RememberedPrintSettings {
  // The choices below are a closed dialog's.
  bool PrintSettingsSaved = false;
  PrintDialogChoices choices;
  // How pages pair on two-page sheets: "0" from page 1, "1" page 1 alone.
  std::string PrintPairParity = "0";
};

// The program's remembered settings.
RememberedPrintSettings& GetRememberedPrintSettings();

// Takes the dialog's choices; a mode of 0 keeps the remembered one. The
// pairing becomes "0" for a typed list, else `first_page_alone` (line 81).
void SavePrintSettings(RememberedPrintSettings& settings, const PrintDialogChoices& choices,
                       const std::string& first_page_alone);

// Another document was opened: two pages per sheet, zoom 100 and the whole
// document as the range; only while settings are remembered.
void ResetPrintSettings(RememberedPrintSettings& settings, int page_count);

// The from and to texts put back into a document of `page_count` pages: a
// remembered first page from the count on becomes "1", a last page from the
// count on becomes the count.
std::string RestoredFromText(const std::string& remembered, int page_count);
std::string RestoredToText(const std::string& remembered, int page_count);

// The whole number a box's text gives (the boxes take digits only); 0 for
// an empty or unreadable text.
long long BoxValue(const std::string& text);

}  // namespace folivant
