// Running a menu item's command outside the menu: the item's mark turns as
// choosing it does, whatever the item's enabled state, and its handler
// reads the new mark; on the real window the mouse action that switches
// full screen runs with no document open, where its item is disabled.
#include "mainwindow/run_menu_item.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "app/config_lines.h"
#include "app/mouse_actions.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_page_mouse.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

TEST(RunMenuItem, TurnsTheMarkThenRunsTheHandlerWhateverTheEnabledState) {
  struct Case {
    const char* name;
    bool enabled;
    bool checkable;
    bool checked;
    bool exclusive_group;  // checked alone in an exclusive group
    bool mark_after;
  };
  const Case cases[] = {
      {"plain, enabled", true, false, false, false, false},
      {"plain, disabled", false, false, false, false, false},
      {"unchecked, disabled", false, true, false, false, true},
      {"checked, disabled", false, true, true, false, false},
      {"checked, enabled", true, true, true, false, false},
      {"the group's checked item, disabled", false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QActionGroup group(nullptr);
    QAction other("other");
    QAction item("item");
    item.setCheckable(c.checkable);
    item.setChecked(c.checked);
    if (c.exclusive_group) {
      other.setCheckable(true);
      group.addAction(&other);
      group.addAction(&item);
      item.setChecked(true);
    }
    item.setEnabled(c.enabled);
    std::vector<bool> seen;  // the mark the handler reads, per run
    QObject::connect(&item, &QAction::triggered, [&](bool checked) {
      EXPECT_EQ(checked, item.isChecked());
      seen.push_back(item.isChecked());
    });
    RunMenuItem(&item);
    EXPECT_EQ(seen, std::vector<bool>{c.mark_after});
    EXPECT_EQ(item.isChecked(), c.mark_after);
    EXPECT_EQ(item.isEnabled(), c.enabled);
    if (c.exclusive_group) {
      EXPECT_EQ(group.checkedAction(), &item);
    }
  }
  RunMenuItem(nullptr);
}

TEST(RunMenuItem, AHandlerThatDeletesItsItemEndsTheRun) {
  auto* item = new QAction("item");
  item->setCheckable(true);
  int runs = 0;
  QObject::connect(item, &QAction::toggled, [&] { delete item; });
  QObject::connect(item, &QAction::triggered, [&] { ++runs; });
  RunMenuItem(item);
  EXPECT_EQ(runs, 0);
}

class RunMenuItemWindowTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    saved_tables = GetMouseActionTables();
    GetMouseActionTables() = {};
    harness.store.ConfigLines[CfgMouseByScreenHalf] = "0";
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    opening->Commands().PageMouse().SetClock([this] { return now; }, 550);
  }
  void TearDown() override {
    if (window->m_bFullScreen) window->SetFullScreen(false);
    GetMouseActionTables() = saved_tables;
    RealOpeningTest::TearDown();
  }
  // A right click on the page area's background (the left button is
  // refused while the control bar slides); it acts when its wait ends.
  void ClickBackground() {
    QTest::mouseClick(window->pctImageVisible, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    now += 600;
    opening->Commands().PageMouse().Tick();
    QApplication::processEvents();
  }

  MouseActionTables saved_tables;
  std::int64_t now = 1000;
};

// With no document open the full-screen item is disabled; the mouse action
// runs its command all the same, both ways.
TEST_F(RunMenuItemWindowTest, TheFullScreenMouseActionRunsWithNoDocument) {
  ASSERT_EQ(DocumentKind, kDocumentNone);
  ASSERT_FALSE(window->Item("MenuFullScreen")->isEnabled());
  GetMouseActionTables().MouseClickActions[kMouseRight][0] = kActionFullScreen;
  ClickBackground();
  EXPECT_TRUE(window->m_bFullScreen);
  EXPECT_TRUE(window->Item("MenuFullScreen")->isChecked());
  ClickBackground();
  EXPECT_FALSE(window->m_bFullScreen);
  EXPECT_FALSE(window->Item("MenuFullScreen")->isChecked());
}

}  // namespace
}  // namespace folivant
