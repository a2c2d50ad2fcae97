// Screenshots of the main window on a real X server, for looking at. Run
// the test binary under xvfb-run with QT_QPA_PLATFORM=xcb, the folder for
// the pictures in FOLIVANT_SCREENSHOT_DIR and the options
// --gtest_also_run_disabled_tests --gtest_filter='MainWindowScreenshot.*'.
// It shows the window as a document leaves it (control bar, side page list)
// with its File menu open, in English and in German.
#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/mainwindow/screenshot_window.h"

namespace folivant {
namespace {

TEST(MainWindowScreenshot, DISABLED_TwoLanguages) {
  const QByteArray folder = qgetenv("FOLIVANT_SCREENSHOT_DIR");
  ASSERT_FALSE(folder.isEmpty());
  const std::pair<int, const char*> languages[] = {{0, "english"}, {5, "german"}};
  for (const auto& [language, name] : languages) {
    LanguageCatalogue().SetLanguageSelected(language);
    testing::MainWindowHarness harness;
    harness.WriteConfiguration({{CfgLanguage, std::to_string(language)},
                                {CfgDoublePage, "1"},
                                {CfgRecentFile1, "/comics/Saga 1.cbz"}});
    frmResources resources(harness.store);
    harness.resources = &resources;
    MainWindowContext context = harness.Context();
    context.desktop_clamp = nullptr;
    context.screen_width = 0;
    context.screen_height = 0;
    harness.window = std::make_unique<frmMain>(context);
    frmMain& window = *harness.window;
    window.Form_Load();
    testing::ShowAsAContainerLeavesIt(window);
    window.Form_Resize();
    QMenu* file = window.Menu("MenuArchivo");
    window.menuBar()->setActiveAction(file->menuAction());
    QTest::qWait(300);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QString::fromUtf8(folder) + "/main-window-" + name + ".png";
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    file->hide();
    window.hide();
    DocumentKind = kDocumentNone;
  }
  LanguageCatalogue().SetLanguageSelected(0);
}

}  // namespace
}  // namespace folivant
