#pragma once
// Tells the platform's dialogs the interface language
// (platform/interface_language.h): the locale their sizes and dates follow,
// and the catalogue's words for the file system's reasons. The catalogue
// calls it on every switch of language.
#include <QLocale>
#include <span>
#include <string_view>

namespace folivant {

class CLanguage;

// The locale of an interface language (the indexes of CLanguage): the
// process's own where it speaks that language already (its country's
// conventions kept; the C locale counts as English), else the language's
// usual one. Outside 0..8, the process's default.
QLocale LocaleOfLanguage(int language);

// An errno value the catalogue words in every language, and its key.
struct ReasonRow {
  int error;
  std::string_view key;
};
// Every such value.
std::span<const ReasonRow> ReasonKeys();

// Makes `catalogue`'s language the platform dialogs' one.
void ApplyDialogLanguage(const CLanguage& catalogue);

}  // namespace folivant
