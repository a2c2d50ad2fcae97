// The language items: a click re-texts every window in the chosen language
// and stores the choice in line 1; the item of the active language alone
// carries the check mark.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "tests/mainwindow/main_window_harness.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

using testing::MainWindowHarness;

// A second loaded window that counts how often it is re-texted.
class CountingWindow : public QObject {
  Q_OBJECT

 public:
  CountingWindow() { RegisterLoadedWindow(this); }
  Q_INVOKABLE void Uploadlanguage() {
    ++calls;
    if (on_upload) on_upload();
  }
  int calls = 0;
  std::function<void()> on_upload;
};

constexpr const char* kItems[] = {"mnuIngles",  "mnuespañol", "mnuportugues",
                                  "mnuItaliano", "mnuFrances", "mnuAleman",
                                  "mnuCheco",   "mnuSerbio",  "mnuHolandes"};

class LanguageMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    harness.WriteConfiguration({{CfgLanguage, "0"}});
  }
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(0); }
  int CheckedCount() {
    int count = 0;
    for (const char* item : kItems) count += harness.Checked(item) ? 1 : 0;
    return count;
  }
  MainWindowHarness harness;
};

TEST_F(LanguageMenusTest, EachItemSwitchesTheInterfaceAndStoresItsIndex) {
  frmMain& window = harness.Open();
  for (int language : {6, 5, 0, 1, 4, 3, 8, 2, 7}) {
    SCOPED_TRACE(language);
    harness.store.ConfigLineChanged[CfgLanguage] = false;
    harness.store.ConfigDirty = false;
    window.Item(kItems[language])->trigger();
    EXPECT_EQ(LanguageCatalogue().GetLanguageSelected(), language);
    EXPECT_EQ(harness.store.ConfigLines[CfgLanguage], std::to_string(language));
    EXPECT_TRUE(harness.store.ConfigLineChanged[CfgLanguage]);
    EXPECT_TRUE(harness.store.ConfigDirty);
    EXPECT_EQ(CheckedCount(), 1);
    EXPECT_TRUE(harness.Checked(kItems[language]));
    // The window was re-texted in the new language.
    EXPECT_EQ(harness.Caption("mnuIdioma"), LanguageCatalogue().GetString("FRM1_MENU_LANGUAGE"));
    EXPECT_EQ(harness.Caption("MenuSalir"), LanguageCatalogue().GetString("FRM1_MENU_EXIT"));
  }
}

TEST_F(LanguageMenusTest, TheCheckedItemChangesNothing) {
  frmMain& window = harness.Open();
  window.Item("mnuHolandes")->trigger();
  ASSERT_EQ(harness.store.ConfigLines[CfgLanguage], "8");
  CountingWindow other;
  harness.store.ConfigLineChanged[CfgLanguage] = false;
  harness.store.ConfigDirty = false;
  window.Item("mnuHolandes")->trigger();
  window.mnuHolandes_Click();
  EXPECT_EQ(other.calls, 0);
  EXPECT_FALSE(harness.store.ConfigLineChanged[CfgLanguage]);
  EXPECT_FALSE(harness.store.ConfigDirty);
  EXPECT_TRUE(harness.Checked("mnuHolandes"));
  // Another item re-texts every loaded window once.
  window.mnuIngles_Click();
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(harness.store.ConfigLines[CfgLanguage], "0");
  EXPECT_EQ(CheckedCount(), 1);
}

TEST_F(LanguageMenusTest, MarksChangeBeforeTheReTextingAndTheLineAfterIt) {
  frmMain& window = harness.Open();
  CountingWindow other;
  bool french_checked = false;
  bool english_checked = true;
  std::string line_during = "unset";
  other.on_upload = [&] {
    french_checked = harness.Checked("mnuFrances");
    english_checked = harness.Checked("mnuIngles");
    line_during = harness.store.ConfigLines[CfgLanguage];
  };
  window.Item("mnuFrances")->trigger();
  EXPECT_EQ(other.calls, 1);
  EXPECT_TRUE(french_checked);
  EXPECT_FALSE(english_checked);
  EXPECT_EQ(line_during, "0");
  EXPECT_EQ(harness.store.ConfigLines[CfgLanguage], "4");
}

TEST_F(LanguageMenusTest, AMouseClickInTheMenuSwitches) {
  frmMain& window = harness.Open();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QMenu* languages = window.Menu("mnuIdioma");
  languages->popup(window.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(languages));
  QAction* german = window.Item("mnuAleman");
  QTest::mouseClick(languages, Qt::LeftButton, {}, languages->actionGeometry(german).center());
  EXPECT_EQ(LanguageCatalogue().GetLanguageSelected(), 5);
  EXPECT_EQ(harness.store.ConfigLines[CfgLanguage], "5");
  EXPECT_EQ(harness.Caption("MenuArchivo"), LanguageCatalogue().GetString("FRM1_MENU_FILE"));
  EXPECT_TRUE(harness.Checked("mnuAleman"));
  EXPECT_EQ(CheckedCount(), 1);
  // The EXIF item has no German text and is hidden.
  EXPECT_FALSE(window.Item("mnuUseEXIF")->isVisible());
}

TEST_F(LanguageMenusTest, LoadChecksTheActiveLanguageOrEnglish) {
  struct Case {
    int active;
    const char* item;
  } cases[] = {{0, "mnuIngles"}, {1, "mnuespañol"}, {5, "mnuAleman"}, {8, "mnuHolandes"},
               {9, "mnuIngles"}, {-1, "mnuIngles"}};
  for (const Case& c : cases) {
    CLanguage catalogue;
    catalogue.Init();
    catalogue.SetLanguageSelected(c.active);
    MainWindowHarness run;
    run.WriteConfiguration({});
    MainWindowContext context = run.Context();
    context.catalogue = &catalogue;
    run.window = std::make_unique<frmMain>(context);
    run.window->Form_Load();
    int checked = 0;
    for (const char* item : kItems) checked += run.Checked(item) ? 1 : 0;
    EXPECT_EQ(checked, 1) << c.active;
    EXPECT_TRUE(run.Checked(c.item)) << c.active;
  }
}

}  // namespace
}  // namespace folivant

#include "language_menus_gui_test.moc"
