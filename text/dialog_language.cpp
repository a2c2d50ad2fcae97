#include "text/dialog_language.h"

#include <QString>
#include <array>
#include <cerrno>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/interface_language.h"
#include "text/language.h"

namespace folivant {
namespace {

// By language index.
constexpr std::array<std::string_view, 9> kLocales = {"en", "es", "pt_BR", "it", "fr", "de", "cs", "sr_Latn", "nl"};

// The errno values the catalogue has a reason for, and its keys.
struct ReasonRow {
  int error;
  std::string_view key;
};
constexpr ReasonRow kReasonKeys[] = {{EEXIST, "MSGBOX_FILEEXISTS"}};

}  // namespace

QLocale LocaleOfLanguage(int language) {
  if (language < 0 || language >= static_cast<int>(kLocales.size())) return QLocale();
  const std::string_view name = kLocales[static_cast<std::size_t>(language)];
  const QLocale wanted(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  const QLocale own;
  if (own.language() == wanted.language() && own.script() == wanted.script()) return own;
  // The C locale writes as English does.
  if (own.language() == QLocale::C && wanted.language() == QLocale::English) return own;
  return wanted;
}

void ApplyDialogLanguage(const CLanguage& catalogue) {
  platform::SetInterfaceLocale(LocaleOfLanguage(catalogue.GetLanguageSelected()));
  // Read now: the texts are those of the language just chosen, and the
  // catalogue need not outlive them.
  std::map<int, std::string> reasons;
  for (const ReasonRow& row : kReasonKeys) {
    std::string text = catalogue.GetString(row.key);
    if (text != CLanguage::GetNotFoundString() && !text.empty()) reasons.emplace(row.error, std::move(text));
  }
  platform::SetReasonTexts([reasons = std::move(reasons)](int error) {
    const auto found = reasons.find(error);
    return found != reasons.end() ? found->second : std::string();
  });
}

}  // namespace folivant
