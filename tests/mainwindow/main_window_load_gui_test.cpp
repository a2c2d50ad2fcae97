// The main window's start state from configuration files: every menu state
// the lines set, the geometry clamp, the recent-documents menu, the media
// mode and the timers.
#include <QAction>
#include <QFrame>
#include <QListWidget>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "mainwindow/window_geometry.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/main_window_harness.h"

namespace folivant {
namespace {

using testing::MainWindowHarness;

class MainWindowLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(0); }
  void TearDown() override {
    DocumentKind = kDocumentNone;
    ControlBarPinned = true;
  }
};

struct Expected {
  const char* item;
  bool checked;
};

// Two configurations that set every line the load reads to the other value,
// and the checks each must give.
const std::map<int, std::string> kConfigA = {
    {CfgControlBarLock, "1"},        {CfgShowPageList, "1"},       {CfgReduceMargins, "2"},
    {CfgRotateAllDirection, "1"},    {CfgControlBarPosition, "1"}, {CfgSlideshowByLineJump, "1"},
    {CfgFullScreenPageNumber, "0"},  {CfgCentreZoomHorizontal, "1"}, {CfgCentreZoomVertical, "0"},
    {CfgDoublePage, "1"},            {CfgDoublePageVertical, "1"}, {CfgMangaDoublePage, "0"},
    {CfgDoublePageSeparation, "0"},  {CfgNativeDoublePages, "0"},  {CfgRotatedSaveQuality, "2"},
    {CfgLoupeZoom, "0"},             {CfgLoupeSize, "2"},          {CfgColourImprovement, "1"},
    {CfgShowFileInfo, "0"},          {CfgUseExifOrientation, "0"}, {CfgFullScreenAllMonitors, "0"},
    {CfgAutoBackColour, "0"},        {CfgStartFullScreen, "1"},    {CfgAllowEnlargeOnFit, "1"},
    {CfgAllowDeformOnFit, "1"},      {CfgResumeLastDocument, "1"}, {CfgRememberReadingPosition, "1"},
    {CfgSmoothScrolling, "1"},       {CfgDoNotSaveRecent, "1"},    {CfgMediaBarMode, "3"},
    {CfgAutoSaveRotated, "1"},
};
const std::vector<Expected> kExpectedA = {
    {"mnuBloquearBarra", true},        {"mnuBloquearBarraSoloFullScreen", false},
    {"menuVerLista", true},            {"mnuReduceMargin", false},
    {"mnuReduceMarginOnlyCb", true},   {"menuGirarTodasiHorario", true},
    {"mnuPopupRotateAll", true},       {"menuGirarTodasAntiHorario", false},
    {"mnuPopupRotateAllCounter", false}, {"mnuBarraIzq", false},
    {"mnuBarraDcha", true},            {"mnuPopupBarraDcha", true},
    {"mnuBarraArriba", false},         {"menuAutoShowByLine", true},
    {"menuVerNumeroPagNo", true},      {"menuVerNumeroPagYes", false},
    {"menuVerNumeroPagAuto", false},   {"menuHCentrarZoom", true},
    {"menuVCentrarZoom", false},       {"menuHVCentrarZoom", false},
    {"menuNoCentrarZoom", false},      {"menuDoublePage", true},
    {"menuDoublePageV", true},         {"menuDoublePageH", false},
    {"MenuMangaDoublePage", false},    {"menudoublepagseparation", false},
    {"mnuDoublePageNativas", false},   {"menuLupaZoom1", true},
    {"menuLupaZoom2", false},          {"menuLupaSize3", true},
    {"menuLupaSize1", false},          {"mnuNormColor", true},
    {"mnuShowFileInfo", false},        {"mnuUseEXIF", false},
    {"MenuFullScreenMultiMonitor", false}, {"menuCambiarColorAutomatic", false},
    {"mnuPopupCambiarColorAutomatic", false}, {"mnuInitFullScreen", true},
    {"menuPermitirAmpliarAlAjustar", true}, {"menuPermitirDeformarAlAjustar", true},
    {"mnuContinuarUltVisionado", true}, {"mnuGuardarPosicion", true},
    {"mnuDesplazamientoSuave", true},  {"mnuDoNotSaveRecent", true},
    {"mnuWinampVisible", true},        {"mnuWinampNone", false},
    {"mnuAutoSaveRotated", true},      {"mnuLupaActivate", false},
    {"menuVerAmbos", true},            {"mnuSiempreEncima", false},
};

const std::map<int, std::string> kConfigB = {
    {CfgControlBarLock, "2"},        {CfgShowPageList, "0"},        {CfgReduceMargins, "1"},
    {CfgRotateAllDirection, "2"},    {CfgControlBarPosition, "2"},  {CfgSlideshowByLineJump, "0"},
    {CfgFullScreenPageNumber, "1"},  {CfgCentreZoomHorizontal, "0"}, {CfgCentreZoomVertical, "1"},
    {CfgDoublePage, "0"},            {CfgDoublePageVertical, "0"},  {CfgMangaDoublePage, "1"},
    {CfgDoublePageSeparation, "1"},  {CfgNativeDoublePages, "1"},   {CfgRotatedSaveQuality, "0"},
    {CfgLoupeZoom, "2"},             {CfgLoupeSize, "0"},           {CfgColourImprovement, "0"},
    {CfgShowFileInfo, "1"},          {CfgUseExifOrientation, "1"},  {CfgFullScreenAllMonitors, "1"},
    {CfgAutoBackColour, "1"},        {CfgStartFullScreen, "0"},     {CfgAllowEnlargeOnFit, "0"},
    {CfgAllowDeformOnFit, "0"},      {CfgResumeLastDocument, "0"},  {CfgRememberReadingPosition, "0"},
    {CfgSmoothScrolling, "0"},       {CfgDoNotSaveRecent, "0"},     {CfgMediaBarMode, "2"},
    {CfgAutoSaveRotated, "0"},
};
const std::vector<Expected> kExpectedB = {
    {"mnuBloquearBarra", false},       {"mnuBloquearBarraSoloFullScreen", true},
    {"menuVerLista", false},           {"mnuReduceMargin", true},
    {"mnuReduceMarginOnlyCb", false},  {"menuGirarTodasiHorario", false},
    {"menuGirarTodasAntiHorario", true}, {"mnuPopupRotateAllCounter", true},
    {"mnuBarraArriba", true},          {"mnuPopupBarraArriba", true},
    {"mnuBarraDcha", false},           {"menuAutoShowByLine", false},
    {"menuVerNumeroPagYes", true},     {"menuVerNumeroPagNo", false},
    {"menuVCentrarZoom", true},        {"menuHCentrarZoom", false},
    {"menuDoublePage", false},         {"menuDoublePageH", true},
    {"menuDoublePageV", false},        {"MenuMangaDoublePage", true},
    {"menudoublepagseparation", true}, {"mnuDoublePageNativas", true},
    {"menuLupaZoom3", true},           {"menuLupaSize1", true},
    {"mnuNormColor", false},           {"mnuShowFileInfo", true},
    {"mnuUseEXIF", true},              {"MenuFullScreenMultiMonitor", true},
    {"menuCambiarColorAutomatic", true}, {"mnuPopupCambiarColorAutomatic", true},
    {"mnuInitFullScreen", false},      {"menuPermitirAmpliarAlAjustar", false},
    {"menuPermitirDeformarAlAjustar", false}, {"mnuContinuarUltVisionado", false},
    {"mnuGuardarPosicion", false},     {"mnuDesplazamientoSuave", false},
    {"mnuDoNotSaveRecent", false},     {"mnuWinampAutohideEvents", true},
    {"mnuWinampNone", false},          {"mnuAutoSaveRotated", false},
};

TEST_F(MainWindowLoadTest, MenuStatesComeFromTheLines) {
  struct Case {
    const char* name;
    const std::map<int, std::string>* lines;
    const std::vector<Expected>* expected;
    bool pinned;
    bool double_page;
  } cases[] = {{"A", &kConfigA, &kExpectedA, false, true},
               {"B", &kConfigB, &kExpectedB, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowHarness harness;
    harness.WriteConfiguration(*c.lines);
    frmMain& window = harness.Open();
    for (const Expected& e : *c.expected) EXPECT_EQ(harness.Checked(e.item), e.checked) << e.item;
    EXPECT_EQ(ControlBarPinned, c.pinned);
    // The double-page dependants follow line 74 and are visible again.
    for (const char* name : {"menuDoublePageChangePairs", "MenuMangaDoublePage",
                             "menudoublepagseparation", "menuDoublePageH", "menuDoublePageV",
                             "mnuDoublePageNativas"}) {
      EXPECT_EQ(harness.Enabled(name), c.double_page) << name;
      EXPECT_TRUE(window.Item(name)->isVisible()) << name;
    }
    EXPECT_EQ(window.Button("cmdDoublePagePairs")->isEnabled(), c.double_page);
    // Saving quality and media mode come out in their own groups.
    testing::ExpectExclusiveGroupsHoldOne(window);
    EXPECT_EQ(DocumentKind, kDocumentNone);
    EXPECT_FALSE(window.m_bLoading);
    EXPECT_TRUE(window.m_bListSettled);
  }
}

TEST_F(MainWindowLoadTest, LineValuesOutsideARowsChoicesLeaveTheDesign) {
  MainWindowHarness harness;
  // Hand-edited values that the start-up repair has not seen.
  harness.WriteConfiguration({}, {{CfgRotateAllDirection, "7"},
                                  {CfgControlBarPosition, "9"},
                                  {CfgControlBarLock, "5"},
                                  {CfgMediaBarMode, "x"}});
  harness.Open();
  EXPECT_FALSE(harness.Checked("menuGirarTodasiHorario"));
  EXPECT_FALSE(harness.Checked("menuGirarTodasAntiHorario"));
  EXPECT_FALSE(harness.Checked("mnuBarraIzq"));
  EXPECT_FALSE(harness.Checked("mnuBarraDcha"));
  EXPECT_FALSE(harness.Checked("mnuBarraArriba"));
  EXPECT_FALSE(harness.Checked("mnuBloquearBarra"));
  EXPECT_FALSE(harness.Checked("mnuBloquearBarraSoloFullScreen"));
  EXPECT_TRUE(ControlBarPinned);
  EXPECT_TRUE(harness.Checked("mnuWinampNone"));
  EXPECT_EQ(harness.store.ConfigLines[CfgMediaBarMode], "0");
}

TEST_F(MainWindowLoadTest, GeometryIsRestoredAndClamped) {
  const double tpx = TwipsPerPixelX();
  const double tpy = TwipsPerPixelY();
  struct Case {
    const char* left;
    const char* top;
    const char* width;
    const char* height;
    std::int64_t width_out;
    std::int64_t height_out;
    std::int64_t left_out;
    std::int64_t top_out;
  } cases[] = {
      {"1500", "900", "15000", "9000", 15000, 9000, 1500, 900},
      // Wider and higher than the screen: the screen's size, at 0, 0.
      {"1500", "900", "99999", "99999", testing::kTestScreenWidth, testing::kTestScreenHeight, 0, 0},
      // Below 15 %: 15 % (4320 x 2430).
      {"1500", "900", "1500", "900", 4320, 2430, 1500, 900},
      // "0" keeps the designed size; past the right and bottom edge it ends there.
      {"27000", "15000", "0", "0", 14640, 8925, testing::kTestScreenWidth - 14640,
       testing::kTestScreenHeight - 8925},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    MainWindowHarness harness;
    harness.WriteConfiguration({{CfgWindowLeft, c.left},
                                {CfgWindowTop, c.top},
                                {CfgWindowWidth, c.width},
                                {CfgWindowHeight, c.height},
                                {CfgWindowMaximised, "0"}});
    frmMain& window = harness.Open();
    EXPECT_EQ(window.width(), PixelsFromTwips(c.width_out, tpx));
    EXPECT_EQ(window.height(), PixelsFromTwips(c.height_out, tpy));
    EXPECT_EQ(window.x(), PixelsFromTwips(c.left_out, tpx));
    EXPECT_EQ(window.y(), PixelsFromTwips(c.top_out, tpy));
    EXPECT_EQ(window.m_lSavedLeft, c.left_out);
    EXPECT_EQ(window.m_lSavedTop, c.top_out);
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  }
  MainWindowHarness maximised;
  maximised.WriteConfiguration({{CfgWindowMaximised, "1"}});
  EXPECT_TRUE(maximised.Open().windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowLoadTest, RecentDocumentsMenu) {
  MainWindowHarness harness;
  harness.WriteConfiguration({{CfgRecentFile1, "/comics/Saga 1.cbz"},
                              {CfgRecentFile2, "D:\\"},
                              {CfgRecentFile3, "/comics/Folder/"},
                              // An empty line 14 ends the list: 15 is not shown.
                              {CfgRecentFile5, "/comics/hidden.cbr"}});
  frmMain& window = harness.Open();
  const char* captions[] = {"Saga 1.cbz", "D:\\", "Folder"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(window.Item("MenuReciente", i)->isVisible()) << i;
    EXPECT_EQ(window.Item("MenuReciente", i)->text().toStdString(), captions[i]);
  }
  for (int i = 3; i < 10; ++i) {
    EXPECT_FALSE(window.Item("MenuReciente", i)->isVisible()) << i;
    EXPECT_TRUE(window.Item("MenuReciente", i)->text().isEmpty()) << i;
  }
  EXPECT_TRUE(window.Item("menuBorrarRecientes")->isVisible());
  EXPECT_TRUE(window.Item("menuBarra1d")->isVisible());

  MainWindowHarness empty;
  empty.WriteConfiguration({});
  frmMain& none = empty.Open();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(none.Item("MenuReciente", i)->isVisible());
  EXPECT_FALSE(none.Item("menuBorrarRecientes")->isVisible());
  EXPECT_FALSE(none.Item("menuBarra1d")->isVisible());
}

TEST_F(MainWindowLoadTest, StartsWithTheResourceWindowsTimersAndColours) {
  MainWindowHarness harness;
  harness.WriteConfiguration({{CfgDoublePage, "1"}, {CfgColourImprovement, "1"}});
  frmResources resources(harness.store);
  harness.resources = &resources;
  frmMain& window = harness.Open();
  EXPECT_TRUE(harness.writer->tmrReWriteCfg().isActive());
  EXPECT_EQ(harness.writer->tmrReWriteCfg().interval(), 400);
  for (QTimer* timer : {&resources.tmrWinampStart(), &resources.tmrWinampCaption(),
                        &resources.tmrShowTitle(), &resources.TimerCursorNull()}) {
    EXPECT_TRUE(timer->isActive()) << timer->objectName().toStdString();
  }
  const QColor normal = window.Button("cmdSig")->palette().color(QPalette::Button);
  const QColor active = window.Button("cmdFilter")->palette().color(QPalette::Button);
  EXPECT_NE(active, normal);
  EXPECT_EQ(window.Button("cmdDoublePage")->palette().color(QPalette::Button), active);
  EXPECT_EQ(window.Button("cmdAuto")->palette().color(QPalette::Button), normal);
  // The control bar waits out of view at the left.
  EXPECT_EQ(window.frmControles->x(), -window.frmControles->width());
}

TEST_F(MainWindowLoadTest, HooksAndHandOffAreInstalledAtLoad) {
  MainWindowHarness harness;
  harness.WriteConfiguration({});
  harness.Open();
  EXPECT_EQ(harness.services.calls,
            (std::vector<std::string>{"HookWindows", "PublishHandoff"}));
  EXPECT_EQ(harness.window->windowTitle(), "Folivant 2.31");
  EXPECT_GE(harness.window->m_lMenuBarHeight, 1);
}

TEST_F(MainWindowLoadTest, ActivationReReadsTheDoublePageArrangement) {
  MainWindowHarness harness;
  harness.WriteConfiguration({{CfgDoublePage, "1"}, {CfgDoublePageVertical, "0"},
                              {CfgMangaDoublePage, "0"}});
  frmMain& window = harness.Open();
  EXPECT_TRUE(harness.Checked("menuDoublePageH"));
  // Another window changed the lines meanwhile.
  harness.store.ChangeLine(CfgDoublePageVertical, "1");
  harness.store.ChangeLine(CfgMangaDoublePage, "1");
  harness.store.ChangeLine(CfgNativeDoublePages, "0");
  window.Form_Activate();
  EXPECT_TRUE(harness.Checked("menuDoublePageV"));
  EXPECT_FALSE(harness.Checked("menuDoublePageH"));
  EXPECT_TRUE(harness.Checked("MenuMangaDoublePage"));
  EXPECT_FALSE(harness.Checked("mnuDoublePageNativas"));
  EXPECT_TRUE(window.Item("menuDoublePageV")->isVisible());
}

}  // namespace
}  // namespace folivant

namespace folivant {
namespace {

TEST_F(MainWindowLoadTest, FocusIsTrackedAndParkedOnTheFocusBox) {
  MainWindowHarness harness;
  harness.WriteConfiguration({});
  frmMain& window = harness.Open();
  MainWindowFocused = false;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(MainWindowFocused);
  EXPECT_TRUE(window.cmdHaveFocus->hasFocus());
  window.Form_LostFocus();
  EXPECT_FALSE(MainWindowFocused);
}

TEST_F(MainWindowLoadTest, SidePanelTakesATenthOfTheScreen) {
  MainWindowHarness harness;
  harness.WriteConfiguration({});
  frmMain& window = harness.Open();
  EXPECT_EQ(window.pct_FP->width(),
            PixelsFromTwips(testing::kTestScreenWidth / 10, TwipsPerPixelX()));
  EXPECT_EQ(window.pct_FP->y(), 0);
}

}  // namespace
}  // namespace folivant
