#pragma once
// Qt's own texts follow the interface language: the labels and column
// headers of the file dialogs, the colour dialog, the page set-up of
// printing and the standard buttons of boxes and dialogs. They come from
// Qt's base translation (qtbase_<locale>.qm in Qt's translations folder,
// Debian's qt6-translations-l10n), loaded for the active language and
// replaced when it changes; widgets Qt made re-read their texts on the
// language-change event that installing or removing a translation sends.
//
// English, a language Qt has no translation for and a translation that is
// not installed leave Qt's texts in English, its source language.
#include <string_view>

namespace folivant {

// The locale name of Qt's translation for an interface language (the
// indexes of CLanguage: 0 English ... 8 Dutch), "" for English, for a
// language Qt ships none for and for an index outside 0..8.
std::string_view QtTranslationLocale(int language);

// Makes Qt's base translation for `language` the one in effect: loads it
// (when Qt has one and it is installed), installs it and removes the one
// installed before. Needs the application object; without it nothing
// happens. Returns true when a translation for `language` is in effect.
bool ApplyQtTranslation(int language);

}  // namespace folivant
