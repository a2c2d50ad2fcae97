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
#include <gtest/gtest.h>

#include <memory>

#include "printing/frm_print.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"
#include "text/language.h"

namespace folivant {
namespace {

// The texts of the page set-up the reader reaches from the print dialog's
// Properties button: its group titles and labels.
QStringList PageSetupTexts() {
  const std::unique_ptr<PrinterChoice> printers = SystemPrinters();
  QStringList texts;
  testing::WhileDialogIsUp<QPageSetupDialog>([&] { printers->ShowProperties(nullptr); },
                                            [&](QPageSetupDialog& dialog) {
                                              for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
                                                texts.push_back(group->title());
                                              for (QLabel* label : dialog.findChildren<QLabel*>())
                                                texts.push_back(label->text());
                                            });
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
