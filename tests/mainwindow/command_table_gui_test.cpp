// The main window's command table: bindings and their scopes, the rule of
// running an item (twins, forwarding buttons, presses), entries with no
// handler, and the completeness of the real window's wiring: every menu
// item, button, step, keyboard row and mouse action reaches a handler or
// is listed as not built yet.
#include "mainwindow/command_table.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/manage_files.h"
#include "app/mouse_actions.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/keyboard_dispatch.h"
#include "mainwindow/page_click_actions.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

// Records the messages of the commands' log category.
class CommandLog {
 public:
  CommandLog() {
    // Qt takes a plain function pointer as its message handler, so the lambda can capture nothing
    // and reaches this object's vector through the static pointer. The pointer is set before the
    // handler is installed, because a message may arrive as soon as it is in place.
    lines_ = &lines;
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
      // A message may carry no category, and building a string from a null pointer is undefined,
      // so the null test has to come first. Messages of other categories are dropped while the log
      // lives; they are not handed on to the previous handler.
      if (context.category != nullptr && std::string(context.category) == "folivant.commands") {
        lines_->push_back(text.toStdString());
      }
    });
  }
  ~CommandLog() {
    // The old handler goes back before the pointer is cleared; in the reverse order a message
    // arriving in between would be written through null.
    qInstallMessageHandler(previous_);
    lines_ = nullptr;
  }
  std::vector<std::string> lines;

 private:
  // Shared by every instance, so only one log may live at a time: a second one would take over the
  // lines, and its end would leave the first one's handler with a null pointer.
  static inline std::vector<std::string>* lines_ = nullptr;
  QtMessageHandler previous_;
};

class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = &harness.Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  CommandTable& Table() { return window->Table(); }

  testing::MainWindowHarness harness;
  // Borrowed from the harness, which owns the window.
  frmMain* window = nullptr;
};

TEST_F(CommandTableTest, AnItemRunsItsBindingWhileTheScopeLastsAndAStandInOnlyWhileItsOwnLasts) {
  std::vector<std::string> ran;
  // Triggering a disabled QAction does nothing, so the item is enabled before the bindings are
  // tried.
  window->Item("MenuPagina")->setEnabled(true);
  {
    CommandTable::Scope scope(Table());
    scope.Bind("MenuPagina", [&] { ran.push_back("program"); });
    window->Item("MenuPagina")->trigger();
    {
      CommandTable::Scope stand_in(Table());
      stand_in.Bind("MenuPagina", [&] { ran.push_back("stand-in"); });
      // Both bindings are held at once. The newer one answers, and the end of its scope uncovers
      // the older one, which the next trigger shows.
      EXPECT_EQ(Table().BindingCount("MenuPagina"), 2);
      window->Item("MenuPagina")->trigger();
    }
    window->Item("MenuPagina")->trigger();
  }
  EXPECT_FALSE(Table().Bound("MenuPagina"));
  // With both scopes gone this trigger adds nothing, so the list stays at three entries.
  window->Item("MenuPagina")->trigger();
  EXPECT_EQ(ran, (std::vector<std::string>{"program", "stand-in", "program"}));
}

TEST_F(CommandTableTest, AnEntryWithoutAHandlerRunsNothingElseAndSaysSoOnce) {
  CommandLog log;
  int next_pages = 0;
  CommandTable::Scope scope(Table());
  // The one bound command serves as a decoy: a missing entry that fell back to it would move the
  // counter.
  scope.Bind("MenuSiguiente", [&] { ++next_pages; });
  // Steps and an item whose bindings are missing (this window has no
  // document side): none falls back to another command.
  for (int i = 0; i < 2; ++i) {
    Table().Run("PageNumberDialog");
    Table().Run("SaltoDeLinea");
    Table().Run("MenuAnterior");
  }
  EXPECT_EQ(next_pages, 0);
  // The set folds repeats together. Each entry runs twice above, so equal sizes mean that the
  // second run logged nothing new.
  const std::set<std::string> told(log.lines.begin(), log.lines.end());
  EXPECT_EQ(log.lines.size(), told.size()) << "each entry is told once";
  EXPECT_TRUE(told.count("command SaltoDeLinea: no handler"));
  EXPECT_TRUE(told.count("command MenuAnterior: no handler"));
}

TEST_F(CommandTableTest, TwinsAndButtonsRunTheirTargetUnderTheirConditionAndButtonsParkTheFocus) {
  std::vector<std::string> ran;
  CommandTable::Scope scope(Table());
  for (const char* item : {"MenuAnterior", "MenuSiguiente", "menuVerLista"}) {
    // The item name is captured by value because the loop variable changes, while the mark is read
    // when the command runs, which shows whether it was turned before or after.
    scope.Bind(item, [&ran, item, this] {
      ran.push_back(std::string(item) + (window->ItemChecked(item) ? " checked" : ""));
    });
  }
  QWidget* holder = window->cmdHaveFocus;
  struct Case {
    const char* control;
    bool target_enabled;
    std::vector<std::string> expected;
    bool parks_focus;
  };
  const Case cases[] = {
      {"cmdAnt", false, {}, false},
      {"cmdAnt", true, {"MenuAnterior"}, true},
      {"cmdSig", false, {"MenuSiguiente"}, true},  // runs whatever its item shows
      {"MnuPopupAnterior", false, {}, false},
      {"MnuPopupAnterior", true, {"MenuAnterior"}, false},
      // A switch twin turns the main item's mark before its command runs.
      {"mnuPopupVerLista", true, {"menuVerLista checked"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.target_enabled ? " (target enabled)" : " (target disabled)"));
    ran.clear();
    const CommandForward* forward = FindForward(c.control);
    ASSERT_NE(forward, nullptr);
    window->Item(forward->to)->setEnabled(c.target_enabled);
    // The mark starts off for each case, so a switch twin that turns it once must be recorded as
    // "menuVerLista checked".
    window->Item("menuVerLista")->setChecked(false);
    // The focus starts on the list each time. Otherwise focus parked by an earlier case would
    // still be on the holder and pass for the work of this one.
    window->List_FP->setFocus();
    QApplication::processEvents();
    // A name that belongs to a menu item yields no button, and that picks between a mouse click
    // and a trigger.
    if (QToolButton* button = window->Button(c.control)) {
      // The button itself is enabled even when its target is not, so an empty result comes from
      // the target's state and not from a dead button.
      button->setEnabled(true);
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      window->Item(c.control)->trigger();
    }
    EXPECT_EQ(ran, c.expected);
    EXPECT_EQ(QApplication::focusWidget() == holder, c.parks_focus);
  }
}

TEST_F(CommandTableTest, APressBindingGetsTheButtonPressedAndNothingWhileTheButtonIsDisabled) {
  std::vector<Qt::MouseButton> presses;
  CommandTable::Scope scope(Table());
  scope.BindPress("cmdGirarHorario", [&](Qt::MouseButton button, QPoint) { presses.push_back(button); });
  QToolButton* button = window->Button("cmdGirarHorario");
  button->setEnabled(true);
  // The right button is pressed and released in separate steps. The expected list holds one entry
  // for this pair and one for the left click, so a release must not be reported as another press.
  QTest::mousePress(button, Qt::RightButton);
  QTest::mouseRelease(button, Qt::RightButton);
  QTest::mouseClick(button, Qt::LeftButton);
  // The third click falls on a disabled button and must leave the list at two entries.
  button->setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(presses, (std::vector<Qt::MouseButton>{Qt::RightButton, Qt::LeftButton}));
}

TEST_F(CommandTableTest, TheAssociationItemsMakeThisProgramTheOpenerInTheUsersOwnFolders) {
  testing::TempDir home;
  // The XDG folders are redirected before either item is triggered, so the associations are
  // written under the temporary folder, and each variable is put back when its guard ends.
  testing::ScopedEnv data("XDG_DATA_HOME", home.File("data"));
  testing::ScopedEnv config("XDG_CONFIG_HOME", home.File("config"));
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", home.File("runtime"));
  // Reads the file again on each call, because the second trigger changes what the first one
  // wrote.
  const auto defaults = [&] { return testing::ReadBytes(home.File("config") + "/mimeapps.list"); };
  window->Item("menuAsociarcb")->trigger();
  EXPECT_NE(defaults().find("application/vnd.comicbook+zip=Folivant_2_31.desktop"), std::string::npos);
  EXPECT_EQ(defaults().find("image/png="), std::string::npos) << "pictures are left alone";
  window->Item("menuAsociarImagenes")->trigger();
  EXPECT_NE(defaults().find("image/png=Folivant_2_31.desktop"), std::string::npos);
  EXPECT_TRUE(PathExists(home.File("data") + "/applications/Folivant_2_31.desktop"));
}

// ---- The real window ------------------------------------------------------------------

using CommandWiringTest = testing::RealOpeningTest;

TEST_F(CommandWiringTest, EveryCommandReachesAHandler) {
  CommandTable& table = window->Table();
  // A set, because one command can be named by a menu item, a key row and a mouse action at once,
  // and it needs checking only once.
  std::set<std::string> names;
  for (const std::string& item : window->CommandItemNames()) names.insert(item);
  for (const std::string& button : window->ButtonNames()) names.insert(button);
  for (std::string_view step : CommandTable::StepEntries()) names.insert(std::string(step));
  for (const ShortcutRowRule& row : kShortcutTestOrder) {
    for (std::string_view entry : KeyCommandEntries(row)) names.insert(std::string(entry));
  }
  // Probes a range of codes instead of a list; a code without a command gives an empty name and is
  // skipped.
  for (int code = 0; code <= 40; ++code) {
    if (!MouseActionCommand(code).empty()) names.insert(std::string(MouseActionCommand(code)));
  }

  std::vector<std::string> unreached;
  for (const std::string& name : names) {
    if (!table.Reaches(name)) unreached.push_back(name);
    // A count of zero passes here, since whether a name gets to a handler is judged by the check
    // above; this one only catches doubled bindings.
    EXPECT_LE(table.BindingCount(name), 1) << name << " is bound more than once";
  }
  // Comparing whole lists makes a failure print the names and not just a number.
  EXPECT_EQ(unreached, std::vector<std::string>{}) << "commands that reach no handler";
  // Every forward joins two controls of the window.
  for (const CommandForward& forward : CommandTable::Forwards()) {
    // A forward may start at a menu item or a button, but its target must be a menu item, because
    // the enabled state and the mark are read from there.
    EXPECT_TRUE(window->Item(forward.from) != nullptr || window->Button(forward.from) != nullptr) << forward.from;
    EXPECT_NE(window->Item(forward.to), nullptr) << forward.to;
  }
}

TEST_F(CommandWiringTest, TheReadingCommandsGoWithTheDocumentSide) {
  // Checked first, so that the missing binding further down is known to come from the reset.
  ASSERT_TRUE(window->Table().Bound("MenuSiguiente"));
  // Ends the document side while the window lives on, which must take its bindings out of the
  // table.
  opening.reset();
  for (const char* name : {"MenuSiguiente", "cmdDoublePage", "SaltoDeLinea", "menuListFPEliminar"}) {
    EXPECT_FALSE(window->Table().Bound(name)) << name;
  }
  // The window's own commands stay.
  EXPECT_TRUE(window->Table().Bound("MenuFullScreen"));
  EXPECT_TRUE(window->Table().Reaches("mnuPopupFullScreen"));
}

}  // namespace
}  // namespace folivant
