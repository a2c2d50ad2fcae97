// Pictures of the main window in each interface style, for looking at.
// Offscreen is enough: run the test binary with QT_QPA_PLATFORM=offscreen,
// the folder for the pictures in FOLIVANT_SCREENSHOT_DIR and the options
// --gtest_also_run_disabled_tests --gtest_filter='StyleScreenshot.*'.
// Each picture shows the window as a document leaves it (control bar, side
// page list) with its context menu drawn over the page.
#include <QAction>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include "app/document_state.h"
#include "mainwindow/frm_main.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/mainwindow/screenshot_window.h"

namespace folivant {
namespace {

TEST(StyleScreenshot, DISABLED_EveryStyle) {
  const QByteArray folder = qgetenv("FOLIVANT_SCREENSHOT_DIR");
  ASSERT_FALSE(folder.isEmpty());
  LanguageCatalogue().SetLanguageSelected(0);
  for (int style = 0; style <= 6; ++style) {
    testing::MainWindowHarness harness;
    harness.WriteConfiguration({{CfgCustomMenuColour, std::to_string(0x4A3A2A)},
                                {CfgCustomControlColour, std::to_string(0x6A5A4A)},
                                {CfgCustomTextColour, std::to_string(0xE0F0FF)},
                                {CfgCustomFontName, "DejaVu Serif"},
                                {CfgBackColour, std::to_string(0x303030)},
                                {CfgAutoBackColour, "0"}});
    frmResources resources(harness.store);
    harness.resources = &resources;
    frmMain& window = harness.Open();
    testing::ShowAsAContainerLeavesIt(window);
    window.LayoutToolbar();
    window.Form_Resize();
    window.Item("MnuPopupVerAmbos")->setChecked(true);
    window.UpdateCustomizedConf(style, true);
    QTest::qWait(50);

    QImage shot = window.grab().toImage();
    QMenu& menu = *window.Menu("mnuPopup");
    menu.adjustSize();
    const QImage popup = menu.grab().toImage();
    QPainter painter(&shot);
    painter.drawImage(QPoint(200, 90), popup);
    painter.end();
    const QString path = QString::fromUtf8(folder) + QString("/style-%1.png").arg(style);
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    window.hide();
    DocumentKind = kDocumentNone;
  }
}

}  // namespace
}  // namespace folivant
