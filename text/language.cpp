#include "text/language.h"

#include "text/built_in_text_tables.h"
#include "text/dialog_language.h"
#include "text/loaded_windows.h"
#include "text/qt_translation.h"
#include "text/text_table_file.h"

namespace folivant {

void CLanguage::Init() { m_iLanguage_selected = -1; }

void CLanguage::SetLanguageSelected(int a_iLanguage) {
  if (a_iLanguage == m_iLanguage_selected) return;
  m_iLanguage_selected = a_iLanguage;
  ReloadLanguageTable();
  // The dialogs' sizes, dates and reasons, before the windows re-text.
  ApplyDialogLanguage(*this);
  // Qt's own dialogs and buttons follow; its windows re-text themselves.
  ApplyQtTranslation(a_iLanguage);
  UploadlanguageToLoadedWindows();
}

void CLanguage::ReloadLanguageTable() {
  m_texts.clear();
  // Keys in the tables are upper case and unique (the table compiler
  // refuses anything else), so each insert adds one text.
  for (const TextRow& row : BuiltInTextTable(m_iLanguage_selected)) {
    m_texts.emplace(row.key, row.text);
  }
}

std::string CLanguage::GetString(std::string_view a_sKey) const {
  if (a_sKey.empty()) return GetNotFoundString();
  const std::string key = AsciiUpper(a_sKey);
  const auto found = m_texts.find(key);
  if (found == m_texts.end()) return GetNotFoundString();
  return std::string(found->second);
}

CLanguage& LanguageCatalogue() {
  static CLanguage catalogue;
  return catalogue;
}

}  // namespace folivant
