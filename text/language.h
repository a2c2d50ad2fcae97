#pragma once
// CLanguage: the interface text catalogue.
//
// Every text that changes with the language is looked up here by its key in
// the active language's table. Exactly one table is held at a time; a switch
// empties the catalogue, refills it from the built-in table of the new
// language, puts Qt's own translation for it in effect (qt_translation.h)
// and asks every loaded window to re-read its texts (its `Uploadlanguage`
// method, see loaded_windows.h).
//
// Language indexes: 0 English, 1 Spanish, 2 Brazilian Portuguese, 3 Italian,
// 4 French, 5 German, 6 Czech, 7 Serbian (Latin letters), 8 Dutch; -1 before
// the first choice.
#include <string>
#include <string_view>
#include <unordered_map>

namespace folivant {

class CLanguage {
 public:
  // Marks "no language chosen yet" (-1). Does not touch the loaded texts.
  void Init();

  // Makes `a_iLanguage` the active language. The same index as now does
  // nothing at all; any other stores it, reloads the table (an index outside
  // 0..8 leaves the catalogue empty) and then re-texts every loaded window.
  void SetLanguageSelected(int a_iLanguage);

  // The active index, or -1 before the first choice.
  int GetLanguageSelected() const { return m_iLanguage_selected; }

  // The text of `a_sKey` in the active language, compared without regard to
  // ASCII case ("Error" finds ERROR). A key the active table lacks, an empty
  // key or an empty catalogue yields the marker "*Error*". An empty text is
  // returned as the empty string, which is not the marker.
  std::string GetString(std::string_view a_sKey) const;

  // The missing-text marker, for callers that test whether a key exists in
  // the active language: GetString(key) == GetNotFoundString().
  static std::string GetNotFoundString() { return std::string(kNotFound); }

  // Number of texts the catalogue holds now.
  size_t size() const { return m_texts.size(); }

  static constexpr std::string_view kNotFound = "*Error*";

 private:
  void ReloadLanguageTable();

  int m_iLanguage_selected = -1;
  // Upper-case key -> text; the texts are built-in constants.
  std::unordered_map<std::string_view, std::string_view> m_texts;
};

// The program's one catalogue (created on first use). The start-up calls
// Init on it and chooses the language; every window reads its texts here.
CLanguage& LanguageCatalogue();

}  // namespace folivant
