// The printer's page set-up (Properties in the print dialog) is Qt's own
// dialog and speaks the interface language through Qt's translation, which
// Debian's qt6-translations-l10n brings (scripts/setup installs it; without
// it the test skips).
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QPageSetupDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "printing/frm_print.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;

// The texts of the page set-up the reader reaches from the print dialog's
// Properties button: its group titles and labels.
QStringList PageSetupTexts() {
  const std::unique_ptr<PrinterChoice> printers = SystemPrinters();
  QStringList texts;
  bool seen = false;
  QTimer poll;
  poll.setInterval(5);
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (std::chrono::steady_clock::now() < give_up) return;
      poll.stop();
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QPageSetupDialog*>(widget) != nullptr) widget->close();
      }
      return;
    }
    poll.stop();
    seen = true;
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) texts.push_back(group->title());
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts.push_back(label->text());
    dialog->reject();
  });
  poll.start();
  printers->ShowProperties(nullptr);
  EXPECT_TRUE(seen) << "the page set-up did not come up";
  return texts;
}

TEST(PageSetupLanguage, FollowsTheInterfaceLanguage) {
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm")) {
    GTEST_SKIP() << "Qt's translations are not installed: install the package qt6-translations-l10n "
                    "(scripts/setup does)";
  }
  const testing::TempDir home;
  const testing::ScopedEnv home_env("HOME", home.path());
  const testing::ScopedEnv config_env("XDG_CONFIG_HOME", home.File("config"));
  const testing::ScopedEnv cache_env("XDG_CACHE_HOME", home.File("cache"));
  CLanguage& catalogue = LanguageCatalogue();
  catalogue.Init();
  for (const auto& [language, paper, orientation] :
       {std::tuple{5, "Papier", "Ausrichtung"}, std::tuple{0, "Paper", "Orientation"}}) {
    SCOPED_TRACE(language);
    catalogue.SetLanguageSelected(language);
    const QStringList texts = PageSetupTexts();
    EXPECT_TRUE(texts.contains(paper)) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(orientation)) << texts.join(" | ").toStdString();
  }
  catalogue.SetLanguageSelected(0);
}

}  // namespace
}  // namespace folivant
