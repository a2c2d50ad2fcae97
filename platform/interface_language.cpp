#include "platform/interface_language.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace folivant::platform {
namespace {

std::optional<QLocale>& ChosenLocale() {
  static std::optional<QLocale> locale;
  return locale;
}

// The catalogue's texts, set on the interface thread at a switch of
// language and read by workers too (the reasons of their failures).
std::mutex g_reason_texts_mutex;

std::function<std::string(int)>& ReasonTexts() {
  static std::function<std::string(int)> texts;
  return texts;
}

// Qt words a few reasons itself and its translation carries them.
const char* QtReasonSource(int error) {
  switch (error) {
    case EACCES:
      return "Permission denied";
    case EMFILE:
      return "Too many open files";
    case ENOENT:
      return "No such file or directory";
    case ENOSPC:
      return "No space left on device";
    default:
      return nullptr;
  }
}

}  // namespace

QLocale InterfaceLocale() { return ChosenLocale().value_or(QLocale()); }

void SetInterfaceLocale(const QLocale& locale) { ChosenLocale() = locale; }

QString InterfaceReason(int error) {
  {
    const std::lock_guard<std::mutex> lock(g_reason_texts_mutex);
    if (ReasonTexts()) {
      const std::string own = ReasonTexts()(error);
      if (!own.empty()) return QString::fromStdString(own);
    }
  }
  if (const char* source = QtReasonSource(error); source != nullptr) {
    const QString translated = QCoreApplication::translate("QIODevice", source);
    if (translated != QLatin1String(source)) return translated;
  }
  return {};
}

std::string ReasonText(int error) {
  const QString own = InterfaceReason(error);
  return own.isEmpty() ? std::string(std::strerror(error)) : own.toStdString();
}

void SetReasonTexts(std::function<std::string(int)> texts) {
  const std::lock_guard<std::mutex> lock(g_reason_texts_mutex);
  ReasonTexts().swap(texts);
}

}  // namespace folivant::platform
