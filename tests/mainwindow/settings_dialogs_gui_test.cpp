// The settings windows through the real main window: shortcuts set in the
// keyboard dialog work on the window's next key, the mouse dialog's lists
// round-trip every action code and spread the move-image action, the
// improvement dialog redraws the page in grey and Cancel brings the colours
// back, the new-version reminder shows the menu item and counts, and lines
// holding junk never crash a dialog nor come back out of range.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/mouse_actions.h"
#include "app/shortcut_tables.h"
#include "app/value_helpers.h"
#include "mainwindow/command_table.h"
#include "mainwindow/dialog_launchers.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/web_page.h"
#include "settings/frm_filter.h"
#include "settings/frm_mouse_config.h"
#include "settings/frm_short_keys_custom.h"
#include "settings/mouse_action_items.h"
#include "settings/web_links.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

// Positions in a row's two lists, which the store keeps unchanged: Ctrl+G is written as "1" and
// "19".
constexpr int kCtrl = 1;
constexpr int kKeyA = 13, kKeyG = 19;

class SettingsDialogsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    // The mouse tables are shared beyond this fixture, so they are saved before anything here
    // changes them and put back in TearDown.
    saved_tables = GetMouseActionTables();
    ApplyShortcutDefaults(harness.store.ConfigLines, 0);
    // The tables are built from the lines, so the defaults must be in the store first. Clearing
    // the marks afterwards leaves only those a dialog sets.
    BuildMouseActionTables(harness.store.ConfigLines, GetMouseActionTables());
    harness.store.ClearChangeMarks();
    ShowForReading();
  }
  void TearDown() override {
    GetMouseActionTables() = saved_tables;
    RealOpeningTest::TearDown();
  }

  // Chooses `item` on the window; `act` runs on the modal window it opens
  // and must close it. False when no modal window came up.
  bool WithDialog(const char* item, const std::function<void(QWidget&)>& act) {
    bool seen = false;
    // Queued before the click, because Click returns only after the modal window has closed; the
    // timer then fires inside that window's event loop.
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      seen = true;
      act(*dialog);
    });
    window->Table().Click(item);
    // If the item opened no window, the timer is still pending. It has to fire here, while the
    // locals it refers to are alive, and it then leaves `seen` false.
    QApplication::processEvents();
    return seen;
  }

  // Finds the button by object name, so `button` must name a child of the dialog.
  static void Press(QWidget& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }

  QRgb Centre() {
    // Lets pending repaints happen before the grab. The alpha byte is masked off below, so
    // expected colours need the same mask.
    QApplication::processEvents();
    const QImage grab = window->pctImageVisible->grab().toImage();
    return grab.pixel(grab.width() / 2, grab.height() / 2) & 0xFFFFFFu;
  }

  ConfigStore& Store() { return harness.store; }

  MouseActionTables saved_tables;
};

TEST_F(SettingsDialogsTest, AShortcutSavedInTheDialogWorksOnTheNextKey) {
  int searches = 0;
  CommandTable::Scope stand_in(window->Table());
  // Replaces the search dialog for this test: a shortcut that reaches the command raises the
  // counter instead of opening a window.
  stand_in.Bind("LibraryDialog", [&] { ++searches; });

  ASSERT_TRUE(WithDialog("MenuTeclasRapidas", [&](QWidget& widget) {
    auto& dialog = dynamic_cast<frmShortKeysCustom&>(widget);
    // Row 5 is given Ctrl+A, which row 0 already holds. The first OK must refuse: the dialog stays
    // open, both rows turn red and the store is untouched. Changing the key to G ends the clash,
    // and the second OK saves.
    dialog.Combo1[5]->setCurrentIndex(kCtrl);
    dialog.Combo2[5]->setCurrentIndex(kKeyA);
    Press(dialog, "cmdAceptar");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.RowMarked(0) && dialog.RowMarked(5));
    EXPECT_EQ(dialog.Combo2[0]->palette().color(QPalette::Button), QColor(Qt::red));
    EXPECT_EQ(dialog.Combo1[5]->palette().color(QPalette::Button), QColor(Qt::red));
    EXPECT_FALSE(Store().ConfigDirty) << "nothing written";
    dialog.Combo2[5]->setCurrentIndex(kKeyG);
    Press(dialog, "cmdAceptar");
    EXPECT_FALSE(dialog.isVisible());
  }));
  EXPECT_EQ(Store().Line(120), "1");
  EXPECT_EQ(Store().Line(166), "19");
  EXPECT_TRUE(Store().ConfigLineChanged[120] && Store().ConfigLineChanged[166]);
  EXPECT_TRUE(window->Item("menuSearch")->text().endsWith("\tCtrl+G")) << window->Item("menuSearch")->text().toStdString();

  QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(searches, 1) << "Ctrl+G runs entry 5";
  // The count must stay at 1: saving the new key has to release the old one as well, without
  // reopening the window.
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(searches, 1) << "the old key is free";
}

TEST_F(SettingsDialogsTest, TheMouseDialogRoundTripsEveryCodeAndSpreadsMovingTheImage) {
  for (int code = 1; code <= 18; ++code) {
    SCOPED_TRACE(code);
    // The code is put in the live table and not in a line, because the dialog's lists show what
    // the tables hold.
    GetMouseActionTables().MouseClickActions[kMouseMiddle][0] = static_cast<std::int16_t>(code);
    // Moving the image is left out for double clicks here and in the checks below; the other codes
    // go through both kinds of list.
    if (code != kActionDragImage) GetMouseActionTables().MouseDoubleClickActions[kMouseRight][1] = static_cast<std::int16_t>(code);
    ASSERT_TRUE(WithDialog("MenuMouseConfig", [&](QWidget& widget) {
      auto& dialog = dynamic_cast<frmMouseConfig&>(widget);
      // A list position is not the code itself. MouseActionItemOfCode translates it, with false
      // for a click list and true for a double-click list.
      EXPECT_EQ(dialog.lists[kListMiddle][0]->currentIndex(), MouseActionItemOfCode(false, code));
      if (code != kActionDragImage) {
        EXPECT_EQ(dialog.lists[kListRightDouble][1]->currentIndex(), MouseActionItemOfCode(true, code));
      }
      Press(dialog, "cmdAceptar");
    }));
    EXPECT_EQ(Store().Line(CfgClickMiddleButton), std::to_string(code));
    if (code != kActionDragImage) {
      EXPECT_EQ(Store().Line(CfgDoubleClickRightButtonRightHalf), std::to_string(code));
    }
  }

  // The two halves start with different actions, so the second can end as moving the image only if
  // the dialog spread the choice made for the first.
  GetMouseActionTables().MouseClickActions[kMouseLeft][0] = kActionNextPage;
  GetMouseActionTables().MouseClickActions[kMouseLeft][1] = kActionPreviousPage;
  // The rounds above left marks, and the count below must come from this OK alone.
  Store().ClearChangeMarks();
  ASSERT_TRUE(WithDialog("MenuMouseConfig", [&](QWidget& widget) {
    auto& dialog = dynamic_cast<frmMouseConfig&>(widget);
    dialog.lists[kListLeft][0]->setCurrentIndex(kMoveImageItem);
    Press(dialog, "cmdAceptar");
  }));
  EXPECT_EQ(Store().Line(29), "3");
  EXPECT_EQ(Store().Line(276), "3");
  EXPECT_EQ(GetMouseActionTables().MouseClickActions[kMouseLeft][1], kActionDragImage);
  int marked = 0;
  for (const bool changed : Store().ConfigLineChanged) marked += changed ? 1 : 0;
  // OK marks unchanged lines too. The count matches the 20 action lines and the four other mouse
  // and wheel lines that DialogLines lists.
  EXPECT_EQ(marked, 24);
}

TEST_F(SettingsDialogsTest, TheGreyPaletteRedrawsThePageAndCancelBringsTheColoursBack) {
  ASSERT_TRUE(testing::LoadFilterLibraryOfTheBuild()) << "the improvement runs in the filter library";
  // Neutral levels: only the palette changes the page.
  for (const auto& [line, text] : std::vector<std::pair<int, const char*>>{
           {CfgNormaliseLevel, "0"}, {CfgContrastLevel, "0"}, {CfgSmoothLevel, "0"}, {CfgBrightness, "5"},
           {CfgSaturation, "5"}, {CfgImproveOnlyComics, "0"}, {CfgFilterAutoApply, "0"}}) {
    Store().ConfigLines[line] = text;
  }
  const std::string comic = docs.File("Red.cbz");
  ASSERT_TRUE(testing::MakeZip(comic, testing::NumberedPages(3, [](int) {
    return testing::PlainPngPage(300, 400, qRgb(220, 30, 40));
  })));
  Open(comic);
  ASSERT_EQ(CurrentPage, 1);
  // The improvement must be off, or `original` would already be a filtered colour.
  if (window->ItemChecked("mnuNormColor")) window->Table().Click("mnuNormColor");
  const QRgb original = Centre();
  // The page is one flat colour, so the pixel at its centre must be exactly the colour the picture
  // was made with.
  ASSERT_EQ(original, qRgb(220, 30, 40) & 0xFFFFFFu);
  ASSERT_FALSE(window->ItemChecked("mnuNormColor"));

  ASSERT_TRUE(WithDialog("mnuConfNorm", [&](QWidget& widget) {
    auto& dialog = dynamic_cast<frmFilter&>(widget);
    dialog.Combo1->setCurrentIndex(1);
    Press(dialog, "cmdApply");
    const QRgb grey = Centre();
    // Grey means three equal channels, which the page's 220, 30, 40 cannot give without the
    // palette.
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
    EXPECT_NE(grey, original);
    EXPECT_TRUE(window->ItemChecked("mnuNormColor")) << "Apply switched the improvement on";
    EXPECT_EQ(opening->PaletteMode(), 1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Esc is ignored after an Apply";
    Press(dialog, "cmdCancelar");
  }));
  // Cancel has to undo all that Apply did: the picture, the ticked item, the palette mode and the
  // configuration line.
  EXPECT_EQ(Centre(), original);
  EXPECT_FALSE(window->ItemChecked("mnuNormColor"));
  EXPECT_EQ(opening->PaletteMode(), 0);
  EXPECT_EQ(Store().Line(CfgColourImprovement), "0");
}

TEST_F(SettingsDialogsTest, TheReminderShowsTheItemCountsAndYesClosesTheWindow) {
  platform::FakeClock clock;
  std::tm day{};
  // tm_year counts from 1900 and tm_mon from 0, so 4 is May. The -1 in tm_isdst lets mktime work
  // out summer time itself.
  day.tm_year = 2016 - 1900;
  day.tm_mon = 4;
  day.tm_mday = 2;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  clock.SetNow(std::chrono::system_clock::from_time_t(std::mktime(&day)));
  platform::ScopedClockOverride use_clock(&clock);
  ScopedConnectionState online(true);
  // Records the addresses that would be opened, so no browser starts during the test.
  platform::ScopedWebPageRecorder opened;
  ASSERT_FALSE(window->Item("mnuNewVersion")->isEnabled());
  {
    // The block ends this answerer before the one that says Yes is set up.
    platform::ScopedMessageBoxAnswerer boxes({platform::MsgResult::No});
    opening->Launchers().RemindNewVersion();
    EXPECT_EQ(boxes.shown().size(), 1u);
  }
  EXPECT_TRUE(window->Item("mnuNewVersion")->isEnabled());
  EXPECT_TRUE(window->Item("mnuNewVersion")->isVisible());
  EXPECT_EQ(Store().Line(CfgNewVersionNotices), "1");
  EXPECT_TRUE(opened.opened().empty());
  EXPECT_TRUE(window->isVisible());

  platform::ScopedMessageBoxAnswerer boxes({platform::MsgResult::Yes});
  // The clock has not moved since the first reminder, yet this one is shown and counted too. Yes
  // opens the web page and closes the window, which No left open.
  opening->Launchers().RemindNewVersion();
  QApplication::processEvents();
  EXPECT_EQ(Store().Line(CfgNewVersionNotices), "2");
  EXPECT_EQ(opened.opened(), std::vector<std::string>{ProductWebPageFor(0)});
  EXPECT_FALSE(window->isVisible());
}

// Every line these dialogs read, with the range of what may be written back.
struct LineRange {
  int line;
  // Both bounds are inclusive.
  int lowest, highest;
};

// One table serves both steps of the junk test: filling the lines with bad text, and checking what
// came back.
std::vector<LineRange> DialogLines() {
  std::vector<LineRange> lines;
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    lines.push_back({ShortcutModifierLine(row), 0, 3});
    lines.push_back({ShortcutKeyLine(row), 0, 55});
  }
  for (const int line : {29, 30, 31, 39, 40, 41, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285}) {
    // The same codes, 1 to 18, that the round-trip test runs through.
    lines.push_back({line, 1, 18});
  }
  lines.push_back({CfgMouseByScreenHalf, 0, 1});
  lines.push_back({CfgWheelChangesPage, 0, 1});
  lines.push_back({CfgWheelJump, 1, 3});
  lines.push_back({CfgScrollAttemptsToTurn, 1, 19});
  for (const int line : {CfgNormaliseLevel, CfgContrastLevel, CfgSmoothLevel}) lines.push_back({line, 0, 3});
  lines.push_back({CfgBrightness, 0, 10});
  lines.push_back({CfgSaturation, 0, 10});
  lines.push_back({CfgImproveOnlyComics, 0, 1});
  lines.push_back({CfgFilterAutoApply, 0, 1});
  lines.push_back({CfgNewVersionNotices, 1, 5});
  return lines;
}

TEST_F(SettingsDialogsTest, JunkLinesNeverCrashADialogNorComeBackOutOfRange) {
  platform::ScopedWebPageRecorder opened;
  platform::FakeClock clock;
  clock.SetNow(std::chrono::system_clock::from_time_t(1500000000));
  platform::ScopedClockOverride use_clock(&clock);
  ScopedConnectionState online(true);
  // 10,240 digits: numeric all the way through, but far too large for an integer.
  const std::string long_text(10 * 1024, '7');
  // Empty, negative, too large for 32 bits, no number at all, a decimal comma, and very long.
  const std::vector<std::string> junk = {"", "-1", "99999999999", "abc", "1,5", long_text};
  // The windows and how each is left: OK (or its close button) and Cancel.
  const struct {
    const char* item;
    const char* ok;
    // Both buttons are null for MenuAcerca, which is left by Esc; menuRelatedPackages uses one
    // button for both ways out.
    const char* cancel;
  } windows[] = {
      {"MenuTeclasRapidas", "cmdAceptar", "cmdCancelar"}, {"MenuMouseConfig", "cmdAceptar", "cmdCancelar"},
      {"mnuConfNorm", "cmdAceptar", "cmdCancelar"},       {"menuRelatedPackages", "cmdAceptar", "cmdAceptar"},
      {"MenuAcerca", nullptr, nullptr},
  };
  for (const std::string& text : junk) {
    SCOPED_TRACE(text.substr(0, 16));
    for (const bool ok : {true, false}) {
      for (const LineRange& range : DialogLines()) Store().ConfigLines[range.line] = text;
      // From here on, a mark means that a dialog or the reminder wrote the line.
      Store().ClearChangeMarks();
      for (const auto& w : windows) {
        SCOPED_TRACE(w.item);
        EXPECT_TRUE(WithDialog(w.item, [&](QWidget& dialog) {
          const char* button = ok ? w.ok : w.cancel;
          if (button != nullptr) {
            Press(dialog, button);
          } else {
            QTest::keyClick(&dialog, Qt::Key_Escape);
          }
          // Rows that came to share a pair keep the keyboard dialog open.
          if (dialog.isVisible() && w.cancel != nullptr) Press(dialog, w.cancel);
          EXPECT_FALSE(dialog.isVisible());
        }));
      }
      // The reminder writes its own counter line, so it runs before the check. The answer No keeps
      // the window open for the next round.
      platform::ScopedMessageBoxAnswerer boxes({platform::MsgResult::No});
      opening->Launchers().RemindNewVersion();
      for (const LineRange& range : DialogLines()) {
        // An unmarked line may still hold the junk; only what was written back is judged.
        if (!Store().ConfigLineChanged[range.line]) continue;
        const std::string& written = Store().Line(range.line);
        const std::optional<std::int32_t> value = ParseLong(written);
        // The highest bound is 55, so two characters are enough. The length check also rejects a
        // number in range that is padded, such as "007".
        EXPECT_TRUE(value && *value >= range.lowest && *value <= range.highest && written.size() <= 2)
            << "line " << range.line << " holds \"" << written.substr(0, 16) << "\"";
      }
    }
  }
  EXPECT_TRUE(opened.opened().empty());
}

}  // namespace
}  // namespace folivant
