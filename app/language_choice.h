#pragma once
// The interface language chosen at start-up.
//
// Normally the language is configuration line 1 (the index "0" to "8" as
// exact text). After an installation, or when line 1 holds anything else,
// it is detected from the files the installer leaves in the program folder:
// "Folivant.url", whose modification time marks the installation, and one
// marker "def_lang_*.txt" naming the language chosen in the installer. Only
// the existence of these files and the date of "Folivant.url" are used,
// never their contents.
//
// An installation counts as new when "Folivant.url" is newer than the last
// start (line 209, which the validation pass rewrites at every start right
// after this step), so a re-installation triggers exactly one detection: at
// the first start after it. The detected index goes into line 1, which later
// starts then use.
//
// The step shows nothing and cannot fail: whatever cannot be read makes it
// detect, and the last resort is English.
#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "app/config_lines.h"
#include "app/value_helpers.h"

namespace folivant {

// Language indexes, as line 1 stores them.
inline constexpr int kLanguageEnglish = 0;
inline constexpr int kLanguageCount = 9;

// Left in the program folder by the installer; its modification time is the
// time of the installation.
inline constexpr char kInstallationMarkerFileName[] = "Folivant.url";

// The installer's language markers, element N naming language index N. They
// are tested in this order and the first that exists decides.
inline constexpr std::array<std::string_view, kLanguageCount> kLanguageMarkerFileNames = {
    "def_lang_en.txt",  // English
    "def_lang_sp.txt",  // Spanish
    "def_lang_po.txt",  // Brazilian Portuguese
    "def_lang_it.txt",  // Italian
    "def_lang_fr.txt",  // French
    "def_lang_de.txt",  // German
    "def_lang_cz.txt",  // Czech
    "def_lang_sb.txt",  // Serbian (Latin letters)
    "def_lang_ne.txt",  // Dutch
};

// The outcome of the decision.
struct InterfaceLanguageChoice {
  int language = kLanguageEnglish;  // 0 to 8
  // True when the language was detected from the program folder: line 1 is
  // then to be set to the index. False when line 1 was used as it stands.
  bool detected = false;

  friend bool operator==(const InterfaceLanguageChoice&, const InterfaceLanguageChoice&) = default;
};

// Reads a last-start text (line 209) in the one format it is written in:
// CurrentDateTimeText(), that is the user's short-date pattern followed by
// " hh:nn:ss" (GetShortDateFormat("hh:nn:ss")), in local time. Blanks at
// both ends are ignored. Nullopt for an empty text, a text in any other
// format, and an impossible date or time (31 April, 24:00:00). A two-digit
// year is taken in the century that brings it nearest the clock's year (50
// years back to 49 ahead), as the line holds the time of the previous start.
std::optional<DateTimeFields> ReadLastStartTime(std::string_view text);

// True when the program folder shows an installation after the last start:
// "Folivant.url" exists there and line 209 is empty, or cannot be read, or
// is older than the file's modification time (in whole seconds, local
// time), or that time cannot be read. False without "Folivant.url".
bool InstalledSinceLastStart(const std::string& program_folder, std::string_view last_start_text);

// The index of the first language marker that exists in the program folder,
// or nullopt when there is none.
std::optional<int> FindLanguageMarker(const std::string& program_folder);

// The decision on the configuration lines as they were loaded: line 1 when
// it is "0" to "8" exactly and there was no installation since the last
// start; otherwise the first language marker, or English without one.
// Touches nothing. An empty `program_folder` holds no files.
InterfaceLanguageChoice DecideInterfaceLanguage(const ConfigLineArray& lines,
                                                const std::string& program_folder);

// Whatever takes the chosen language: the text catalogue (CLanguage).
template <class Catalogue>
concept LanguageSelectable = requires(Catalogue& catalogue, int index) {
  catalogue.SetLanguageSelected(index);
};

// The start-up step: decides, writes a detected index into line 1 (without
// a changed flag; the full write of the start stores it) and calls
// `catalogue.SetLanguageSelected` exactly once. `program_folder` is the
// folder of the program file. Called as
//   ChooseInterfaceLanguage(store.ConfigLines, LanguageCatalogue(), folder);
template <LanguageSelectable Catalogue>
void ChooseInterfaceLanguage(ConfigLineArray& lines, Catalogue& catalogue,
                                                const std::string& program_folder) {
  const InterfaceLanguageChoice choice = DecideInterfaceLanguage(lines, program_folder);
  if (choice.detected) lines[CfgLanguage] = std::to_string(choice.language);
  catalogue.SetLanguageSelected(choice.language);
}

}  // namespace folivant
