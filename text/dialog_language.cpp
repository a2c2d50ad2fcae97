#include "text/dialog_language.h"

#include <QString>
#include <array>
#include <cerrno>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/interface_language.h"
#include "text/language.h"

namespace folivant {
namespace {

// By language index.
constexpr std::array<std::string_view, 9> kLocales = {"en", "es", "pt_BR", "it", "fr", "de", "cs", "sr_Latn", "nl"};

// The errno values the catalogue has a reason for, and its keys: every
// reason a file, a folder or a share may give for a failed operation.
// ENOTSUP is EOPNOTSUPP and EWOULDBLOCK is EAGAIN here. The English rows
// keep the system's own words.
constexpr ReasonRow kReasonKeys[] = {
    {EPERM, "REASON_EPERM"},
    {ENOENT, "REASON_ENOENT"},
    {EINTR, "REASON_EINTR"},
    {EIO, "REASON_EIO"},
    {ENXIO, "REASON_ENXIO"},
    {EAGAIN, "REASON_EAGAIN"},
    {ENOMEM, "REASON_ENOMEM"},
    {EACCES, "REASON_EACCES"},
    {EBUSY, "REASON_EBUSY"},
    {EEXIST, "MSGBOX_FILEEXISTS"},
    {EXDEV, "REASON_EXDEV"},
    {ENODEV, "REASON_ENODEV"},
    {ENOTDIR, "REASON_ENOTDIR"},
    {EISDIR, "REASON_EISDIR"},
    {EINVAL, "REASON_EINVAL"},
    {ENFILE, "REASON_ENFILE"},
    {EMFILE, "REASON_EMFILE"},
    {ETXTBSY, "REASON_ETXTBSY"},
    {EFBIG, "REASON_EFBIG"},
    {ENOSPC, "REASON_ENOSPC"},
    {ESPIPE, "REASON_ESPIPE"},
    {EROFS, "REASON_EROFS"},
    {EMLINK, "REASON_EMLINK"},
    {ENAMETOOLONG, "REASON_ENAMETOOLONG"},
    {ENOSYS, "REASON_ENOSYS"},
    {ENOTEMPTY, "REASON_ENOTEMPTY"},
    {ELOOP, "REASON_ELOOP"},
    {EOVERFLOW, "REASON_EOVERFLOW"},
    {ENODATA, "REASON_ENODATA"},
    {EOPNOTSUPP, "REASON_EOPNOTSUPP"},
    {ECONNRESET, "REASON_ECONNRESET"},
    {ENOTCONN, "REASON_ENOTCONN"},
    {ETIMEDOUT, "REASON_ETIMEDOUT"},
    {ECONNREFUSED, "REASON_ECONNREFUSED"},
    {EHOSTDOWN, "REASON_EHOSTDOWN"},
    {EHOSTUNREACH, "REASON_EHOSTUNREACH"},
    {ESTALE, "REASON_ESTALE"},
    {EDQUOT, "REASON_EDQUOT"},
    {ENOMEDIUM, "REASON_ENOMEDIUM"},
    {ECANCELED, "REASON_ECANCELED"}};

}  // namespace

std::span<const ReasonRow> ReasonKeys() { return kReasonKeys; }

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
