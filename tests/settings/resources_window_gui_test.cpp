// The hidden resource window, offscreen with real widgets: it is never
// shown, every control and timer is there under its name with its design
// settings, the page list and the typed page list work through it, and the
// configuration writer's timer becomes its tmrReWriteCfg.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/file_associations.h"
#include "app/read_write_file.h"
#include "settings/control_colours.h"
#include "settings/resources_window.h"
#include "tests/support/test_support.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

TEST(ResourceWindow, IsNeverShownAndIsTheProgramsResourceWindow) {
  ConfigStore store;
  frmResources resources(store);
  EXPECT_EQ(&Resources(), &resources);
  EXPECT_EQ(LoadedResources(), &resources);

  resources.show();
  EXPECT_FALSE(resources.isVisible());
  resources.setVisible(true);
  EXPECT_FALSE(resources.isVisible());

  // Not even while every other window is minimised.
  QMainWindow other;
  other.show();
  other.showMinimized();
  QApplication::processEvents();
  resources.show();
  EXPECT_FALSE(resources.isVisible());
  EXPECT_TRUE(resources.windowFlags().testFlag(Qt::Tool)) << "kept out of the task bar";
  EXPECT_TRUE(resources.windowFlags().testFlag(Qt::FramelessWindowHint));

  bool registered = false;
  for (const auto& window : LoadedWindows()) registered = registered || window == &resources;
  EXPECT_TRUE(registered);
}

TEST(ResourceWindow, ALaterWindowTakesOverAndHandsBack) {
  ConfigStore store;
  frmResources first(store);
  {
    frmResources second(store);
    EXPECT_EQ(&Resources(), &second);
  }
  EXPECT_EQ(&Resources(), &first);
}

TEST(ResourceWindow, ControlsCarryTheirNames) {
  ConfigStore store;
  frmResources r(store);
  const std::vector<std::string> names = {
      "ListFilesToLoad", "ListInputAux", "ListAuxOrdenada", "CustomFileSource", "FileSourceFolderCommand",
      "FileCbFilesInFolder", "pctCache(0)", "PictureRotar2", "PictureImprimir(0)", "PictureImprimir(1)",
      "PictureImprimir(2)", "PictureAuxResize(0)", "PictureAuxResize(1)", "pctFreePicture", "pctSourceComputeRatio",
      "PictureExtraerMejora", "ImageEmpty", "ImageMousePointerAux", "PictureTamañoControles", "ImageFileNotValid",
      "ImageFileNotValidgdiplus", "ImageAuxWidthMax", "ImageHandCursor2", "ImageHandCursor3", "ImageCursorNull",
      "ExcelIcon", "pctBat", "pctSpider", "pctHulk", "pctPink", "pctSky", "pctCustom", "lblDefault", "lblBat",
      "lblSpider", "lblHulk", "lblPink", "lblSky", "lblCustom", "lblOrigFont", "lblFont", "lblFontTest", "But01",
      "But09", "But17", "But01b", "But17b", "txtBrowseInfo(0)", "chkRecursive(0)"};
  for (const std::string& name : names)
    EXPECT_EQ(r.findChildren<QWidget*>(QString::fromStdString(name)).size(), 1) << name;
  for (QWidget* control : r.findChildren<QWidget*>()) EXPECT_FALSE(control->isVisibleTo(&r)) << control->objectName().toStdString();

  struct TimerDesign {
    const char* name;
    int interval;
  };
  for (const TimerDesign& t : {TimerDesign{"tmrReWriteCfg", 400}, {"TimerAutoShow", 50}, {"TimerCursorNull", 2000},
                               {"timerAutoHidePagFullSc", 1500}, {"tmrListActions", 300}, {"tmrWinampStart", 2000},
                               {"tmrWinampCaption", 700}, {"tmrShowTitle", 3200}, {"tmrtxtBrowseInfo", 1},
                               {"tmrChkRecursive", 1}}) {
    const auto timers = r.findChildren<QTimer*>(QLatin1String(t.name));
    ASSERT_EQ(timers.size(), 1) << t.name;
    EXPECT_EQ(timers[0]->interval(), t.interval) << t.name;
    EXPECT_FALSE(timers[0]->isActive()) << t.name << " is stopped until its owner starts it";
  }
  EXPECT_EQ(&r.TimerAutoShow(), r.findChild<QTimer*>("TimerAutoShow"));
  EXPECT_EQ(&r.ListFilesToLoad(), r.findChild<QListWidget*>("ListFilesToLoad"));
}

}  // namespace
}  // namespace folivant
