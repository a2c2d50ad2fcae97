#include "text/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <array>
#include <memory>

#include "platform/file_kind.h"

namespace folivant {
namespace {

// By language index. Qt's texts are English already; Qt ships no Serbian
// in Latin letters.
constexpr std::array<std::string_view, 9> kQtLocales = {
    "",       // English
    "es",     // Spanish
    "pt_BR",  // Brazilian Portuguese
    "it",     // Italian
    "fr",     // French
    "de",     // German
    "cs",     // Czech
    "",       // Serbian (Latin letters)
    "nl",     // Dutch
};

// The translation installed now. Owned by the application object, so it
// goes with it; a later application object starts with none.
QPointer<QTranslator>& InstalledTranslation() {
  static QPointer<QTranslator> installed;
  return installed;
}

}  // namespace

std::string_view QtTranslationLocale(int language) {
  if (language < 0 || language >= static_cast<int>(kQtLocales.size())) return {};
  return kQtLocales[static_cast<std::size_t>(language)];
}

bool ApplyQtTranslation(int language) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return false;
  QPointer<QTranslator>& installed = InstalledTranslation();

  std::unique_ptr<QTranslator> loaded;
  const std::string_view locale = QtTranslationLocale(language);
  if (!locale.empty()) {
    // The exact file: QTranslator::load given a bare name would also try
    // shorter names ("qtbase_pt" for "qtbase_pt_BR") and plain "qtbase".
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                             .filePath(QStringLiteral("qtbase_") +
                                       QString::fromUtf8(locale.data(), static_cast<qsizetype>(locale.size())) +
                                       QStringLiteral(".qm"));
    loaded = std::make_unique<QTranslator>();
    if (!platform::IsRegularFile(QFile::encodeName(file).toStdString()) || !loaded->load(file)) loaded.reset();
  }

  // The new one goes in before the old one goes out: the last installed is
  // searched first, so no moment shows a mixture.
  if (loaded) {
    loaded->setParent(application);
    QCoreApplication::installTranslator(loaded.get());
  }
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed.data();
  }
  installed = loaded.release();
  return installed != nullptr;
}

}  // namespace folivant
