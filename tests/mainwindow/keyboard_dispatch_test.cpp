/*
 * Tests the keyboard dispatcher without a window. A fake target answers the dispatcher's questions
 * from plain members and logs the commands it is given as text, so a comparison with the expected
 * list checks both which commands ran and in what order. A test changes those members or the
 * shortcut lines, sends a key code with its modifier mask, and reads the log. The dispatcher
 * consults the target again at each press, so changes between presses take effect at once; what it
 * remembers itself, such as an Alt combination, carries over until a new dispatcher is made.
 */
#include "mainwindow/keyboard_dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/shortcut_tables.h"

namespace folivant {
namespace {

// Records every command the dispatcher runs, in order.
class FakeTarget : public KeyboardTarget {
 public:
  // Loads the default shortcuts, 48 rows of two lines each, one for the modifier and one for the
  // key, so that a test rewrites only the rows it is about.
  FakeTarget() {
    for (int row = 0; row < 48; ++row) {
      lines[ShortcutModifierLine(row)] = std::string(kShortcutDefaults[row].modifier);
      lines[ShortcutKeyLine(row)] = std::string(kShortcutDefaults[row].key);
    }
    lines[CfgScrollAttemptsToTurn] = "0";
    // The manga test counts on this start: with direction 0 its first press has to log "line26=1".
    lines[CfgMangaDirection] = "0";
    lines[CfgReduceMarginsVariant] = "1";
  }
  // Both texts are indexes into the shortcut tables, not key codes or masks. Modifier "1" is Ctrl
  // and "2" is Shift, the reverse of the mask, and key "13" is A, so "15" is C and "20" is H.
  void SetRow(int row, const char* modifier, const char* key) {
    lines[ShortcutModifierLine(row)] = modifier;
    lines[ShortcutKeyLine(row)] = key;
  }

  std::string ConfigLine(int line) const override { return lines[line]; }
  // The line is really changed as well as logged, because a later press reads it back.
  void ChangeConfigLine(int line, const std::string& text) override {
    lines[line] = text;
    calls.push_back("line" + std::to_string(line) + "=" + text);
  }
  // Items are enabled unless listed and, just below, unchecked unless listed, so an untouched
  // target lets each item's command run.
  bool ItemEnabled(std::string_view item) const override { return !disabled.count(std::string(item)); }
  bool ItemChecked(std::string_view item) const override { return checked.count(std::string(item)) > 0; }
  // A click is only logged and does not toggle the item. A test that needs the item checked for
  // the next press sets that itself.
  void ClickItem(std::string_view item) override { calls.push_back("click " + std::string(item)); }
  bool MagnifierMode() const override { return magnifier; }
  // Clearing the flag lets the next Esc find the magnifier gone and go on to full screen.
  void LeaveMagnifier() override {
    magnifier = false;
    calls.push_back("leave magnifier");
  }
  bool FullScreen() const override { return full_screen; }
  void LeaveFullScreen() override {
    full_screen = false;
    calls.push_back("leave full screen");
  }
  // Counted apart from the log, so that stopping the scan does not appear in the lists compared
  // after Esc.
  void StopFolderScan() override { ++scan_stops; }
  int DocumentKind() const override { return document_kind; }
  int PageCount() const override { return 20; }
  void GoToPage(int page) override { calls.push_back("go to " + std::to_string(page)); }
  void GoToFirstPage() override { calls.push_back("first page"); }
  void LineJump() override { calls.push_back("line jump"); }
  void ActivateBossKey() override { calls.push_back("boss key"); }
  void UnloadMainWindow() override { calls.push_back("unload"); }
  bool ComicContainerOpen() const override { return comic; }
  void UpdateMenuReduceMargin() override { calls.push_back("margin captions"); }
  bool PlayerConnected(MediaPlayer player) const override { return connected.count(player) > 0; }
  void ClickButton(std::string_view button) override { calls.push_back("button " + std::string(button)); }
  void RefreshMediaStrip() override { calls.push_back("refresh strip"); }
  bool ButtonHighlighted(std::string_view button) const override {
    return highlighted.count(std::string(button)) > 0;
  }
  // Nothing waits here. std::to_string writes six decimals, so a pause of 1.5 seconds is logged as
  // "pause 1.500000".
  void PauseWithEvents(double seconds) override { calls.push_back("pause " + std::to_string(seconds)); }
  double VerticalScrollUnit() const override { return vertical_unit; }
  double HorizontalScrollUnit() const override { return horizontal_unit; }
  // In twips, 28800 by 16200 is a screen of 1920 by 1080 pixels at 15 twips a pixel.
  double ScreenWidthTwips() const override { return 28800; }
  double ScreenHeightTwips() const override { return 16200; }
  void StepVertical(bool down, int units) override {
    calls.push_back(std::string(down ? "step down " : "step up ") + std::to_string(units));
  }
  void StepHorizontal(bool right, int units) override {
    calls.push_back(std::string(right ? "step right " : "step left ") + std::to_string(units));
  }
  bool MenuBarHidden() const override { return menu_hidden; }
  void ShowMenuBarOpeningFirstMenu() override {
    menu_hidden = false;
    calls.push_back("menu bar");
  }

  ConfigLineArray lines;
  std::set<std::string> disabled, checked, highlighted;
  std::set<MediaPlayer> connected;
  bool magnifier = false, full_screen = false, comic = false, menu_hidden = false;
  int document_kind = 2;
  int scan_stops = 0;
  double vertical_unit = 0, horizontal_unit = 0;
  std::vector<std::string> calls;
};

// The shift field is a sum of 1 for Shift, 2 for Ctrl and 4 for Alt, so 3 is Ctrl+Shift and 6 is
// Ctrl+Alt.
struct Press {
  std::int16_t key;
  std::int16_t shift;
};

// Sends one press and returns only what that press logged. KeyDown takes both values by reference
// and has to set them to zero whether or not a command ran, so each press sent this way also
// checks that the key was consumed.
std::vector<std::string> Down(KeyboardDispatch& dispatch, FakeTarget& target, Press press) {
  target.calls.clear();
  std::int16_t key = press.key, shift = press.shift;
  dispatch.KeyDown(key, shift);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(shift, 0);
  return target.calls;
}

using Calls = std::vector<std::string>;

TEST(KeyboardDispatch, DefaultCombinationsRunTheirCommandsWithExactModifiers) {
  const struct {
    Press press;
    Calls expected;
  } cases[] = {
      {{'A', 2}, {"click MenuUnaImagen"}},
      {{'A', 3}, {}},  // Ctrl+Shift+A: no row holds two modifiers
      {{'A', 0}, {}},
      {{'W', 2}, {"click MenuAbrirComprimido"}},
      {{'E', 1}, {"click menuListFPExtraerDirect"}},
      {{'E', 0}, {"click menuDoublePageChangePairs"}},
      {{33, 0}, {"click MenuAnterior"}},
      {{114, 0}, {"click MenuAnterior"}},  // F3
      {{34, 0}, {"click MenuSiguiente"}},
      {{115, 0}, {"click MenuSiguiente"}},  // F4
      {{36, 0}, {"first page"}},
      {{35, 0}, {"go to 20"}},
      {{13, 4}, {"click MenuFullScreen"}},
      {{117, 0}, {"click MenuFullScreen"}},  // F6
      {{119, 0}, {"click MenuReducir"}},     // F8
      {{120, 0}, {"click MenuAumentar"}},    // F9
      {{122, 0}, {"click MenuVerAncho"}},    // F11
      {{32, 0}, {"line jump"}},
      {{13, 0}, {"line jump"}},
      {{'R', 1}, {"click menuGirarHorario"}},
      {{46, 0}, {"click menuListFPEliminar"}},
      {{46, 1}, {"click menuListFPBorrarDelDisco"}},
      {{'X', 0}, {"boss key"}},
      {{115, 4}, {"unload"}},  // Alt+F4
      {{107, 0}, {"click MenuAumentar"}},
      {{187, 0}, {"click MenuAumentar"}},
      {{109, 0}, {"click MenuReducir"}},
      {{189, 0}, {"click MenuReducir"}},
      {{187, 2}, {}},  // plus with a modifier: no row, no fixed key
      {{189, 1}, {}},
      {{107, 4}, {}},
      {{'Z', 0}, {}},
  };
  for (const auto& c : cases) {
    // A new target and dispatcher for each case keep one press from influencing the next.
    FakeTarget target;
    KeyboardDispatch dispatch(target);
    EXPECT_EQ(Down(dispatch, target, c.press), c.expected) << c.press.key << "/" << c.press.shift;
  }
}

TEST(KeyboardDispatch, TheFirstMatchingRowEndsTheSearchEvenWhenItsCommandIsDisabled) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  // Copy (row 8) on F8, before zoom out (row 21) in the test order.
  target.SetRow(8, "0", "8");
  target.disabled = {"mnuCopiarPortapapeles"};
  // The disabled copy item still ends the search, so zoom out, which has F8 by default, does not
  // run in its place.
  EXPECT_EQ(Down(dispatch, target, {119, 0}), Calls{});
  target.disabled.clear();
  EXPECT_EQ(Down(dispatch, target, {119, 0}), Calls{"click mnuCopiarPortapapeles"});

  // Extract directly (row 47) wins over copy (row 8) on the same keys.
  target.SetRow(47, "1", "15");
  // MatchingRow tells which row would win without running it. The rows are not tested in the order
  // of their numbers, since 47 comes before 8.
  EXPECT_EQ(dispatch.MatchingRow('C', 2), 47);
  EXPECT_EQ(Down(dispatch, target, {'C', 2}), Calls{"click menuListFPExtraerDirect"});

  // A disabled Del is still consumed, and no later row runs.
  target.disabled = {"menuListFPEliminar"};
  EXPECT_EQ(Down(dispatch, target, {46, 0}), Calls{});
}

TEST(KeyboardDispatch, RowsWithoutAValidIndexNeverMatch) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  // Row 0 is Ctrl+A by default. It is spoilt in three ways, by a key index out of range, a
  // modifier index out of range and a text that is no number, and each time Ctrl+A has to do
  // nothing.
  target.SetRow(0, "1", "56");
  EXPECT_EQ(Down(dispatch, target, {'A', 2}), Calls{});
  target.SetRow(0, "4", "13");
  EXPECT_EQ(Down(dispatch, target, {'A', 2}), Calls{});
  target.SetRow(0, "x", "13");
  EXPECT_EQ(Down(dispatch, target, {'A', 2}), Calls{});
  // Row 44 has no key: nothing matches key code -1 or 0.
  EXPECT_EQ(dispatch.MatchingRow(0, 0), -1);
  // Row 3 is never tested.
  target.SetRow(3, "0", "20");  // H
  EXPECT_EQ(Down(dispatch, target, {'H', 0}), Calls{});
}

TEST(KeyboardDispatch, GuardsOfDocumentAndItemRows) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  // A kind of -1 stands for no document, and then End and Space do nothing although their keys
  // match.
  target.document_kind = -1;
  EXPECT_EQ(Down(dispatch, target, {35, 0}), Calls{});
  EXPECT_EQ(Down(dispatch, target, {32, 0}), Calls{});
  target.document_kind = 1;
  target.disabled = {"MenuSiguiente", "MenuAnterior"};
  // End asks only for a document, so it still jumps to the last page while both page items are
  // disabled.
  EXPECT_EQ(Down(dispatch, target, {35, 0}), Calls{"go to 20"});
  EXPECT_EQ(Down(dispatch, target, {36, 0}), Calls{});  // first page follows MenuAnterior
  EXPECT_EQ(Down(dispatch, target, {34, 0}), Calls{});
}

TEST(KeyboardDispatch, EscapeLeavesTheMagnifierThenFullScreenAndAlwaysStopsTheScan) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  target.magnifier = true;
  target.full_screen = true;
  // One press leaves one mode only: full screen has to survive the Esc that closes the magnifier.
  EXPECT_EQ(Down(dispatch, target, {27, 0}), Calls{"leave magnifier"});
  EXPECT_TRUE(target.full_screen);
  EXPECT_EQ(Down(dispatch, target, {27, 0}), Calls{"leave full screen"});
  EXPECT_EQ(Down(dispatch, target, {27, 0}), Calls{});
  // Three presses give three stops, the last of them with no mode left to leave.
  EXPECT_EQ(target.scan_stops, 3);
  // Esc comes before the rows: a row set to Esc cannot hold it (no key
  // index stands for Esc), and Esc with a modifier still leaves.
  target.magnifier = true;
  EXPECT_EQ(Down(dispatch, target, {27, 2}), Calls{"leave magnifier"});
}

// The arrows hand the window's shared scroll step a twentieth of the screen
// in scroll units, plus one; the counting of presses at the end of the range
// and the page turn are that step's (tested with the window's scrolling).
TEST(KeyboardDispatch, ArrowsStepByATwentiethOfTheScreen) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  target.vertical_unit = 15;  // 16200 / 20 / 15 = 54 units a step, plus one
  EXPECT_EQ(Down(dispatch, target, {40, 0}), Calls{"step down 55"});
  EXPECT_EQ(Down(dispatch, target, {38, 1}), Calls{"step up 55"}) << "modifiers do not matter to arrows";
  // A page that does not scroll vertically still reaches the step, which
  // turns the page.
  target.vertical_unit = 0;
  // With a unit of 0 there is nothing to divide by: the step counts as 0 units, and the one added
  // makes it 1.
  EXPECT_EQ(Down(dispatch, target, {40, 0}), Calls{"step down 1"});

  // Left and Right never turn: without a horizontal scroll nothing at all.
  EXPECT_EQ(Down(dispatch, target, {37, 0}), Calls{});
  EXPECT_EQ(Down(dispatch, target, {39, 0}), Calls{});
  target.horizontal_unit = 20;  // 28800 / 20 / 20 = 72 units a step, plus one
  EXPECT_EQ(Down(dispatch, target, {37, 0}), Calls{"step left 73"});
  EXPECT_EQ(Down(dispatch, target, {39, 0}), Calls{"step right 73"});
}

TEST(KeyboardDispatch, ArrowStepRoundsHalvesToEven) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  // 16200 / 20 / 324 = 2.5 -> 2; 16200 / 20 / 1620 = 0.5 -> 0.
  target.vertical_unit = 324;
  // A twentieth of the height is 810 twips, and 810 / 324 = 2.5 goes to the even 2, which makes 3
  // with the one added. Rounding halves up would give 4 here, and 2 instead of 1 in the case
  // below.
  EXPECT_EQ(Down(dispatch, target, {40, 0}), Calls{"step down 3"});
  target.vertical_unit = 1620;
  EXPECT_EQ(Down(dispatch, target, {40, 0}), Calls{"step down 1"});
}

// The menu bar opens when Alt comes up, not when it goes down, since only then is it known that no
// other key was pressed in between. Hence each part sends the press, clears the log and looks at
// what the release does.
TEST(KeyboardDispatch, LoneAltInFullScreenShowsTheMenuBar) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  target.full_screen = true;
  target.menu_hidden = true;
  Down(dispatch, target, {18, 4});
  target.calls.clear();
  dispatch.KeyUp(18, 0);
  EXPECT_EQ(target.calls, Calls{"menu bar"});

  // Alt+Enter toggles full screen and leaves the menu bar hidden.
  target.menu_hidden = true;
  Down(dispatch, target, {18, 4});
  EXPECT_EQ(Down(dispatch, target, {13, 4}), Calls{"click MenuFullScreen"});
  target.calls.clear();
  dispatch.KeyUp(13, 4);
  dispatch.KeyUp(18, 0);
  EXPECT_EQ(target.calls, Calls{});
  // The release of Alt has to end the combination, or the next lone Alt would still be taken for
  // part of it.
  EXPECT_FALSE(dispatch.AltCombination());

  // Ctrl held while Alt goes down is no lone Alt; neither is a normal window.
  Down(dispatch, target, {18, 6});
  target.calls.clear();
  dispatch.KeyUp(18, 0);
  EXPECT_EQ(target.calls, Calls{});
  target.full_screen = false;
  Down(dispatch, target, {18, 4});
  target.calls.clear();
  dispatch.KeyUp(18, 0);
  EXPECT_EQ(target.calls, Calls{});
  // The fake clears this flag only when asked to show the menu bar, so it also proves that neither
  // release did so.
  EXPECT_TRUE(target.menu_hidden);
}

TEST(KeyboardDispatch, MangaKeyKeepsPairOrderAndDirectionTogether) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  target.disabled = {"MenuMangaDoublePage"};  // not consulted
  // When the item is unchecked, the click comes first and the direction is set to 1 after it.
  EXPECT_EQ(Down(dispatch, target, {'M', 2}),
            (Calls{"click MenuMangaDoublePage", "line26=1"}));
  target.checked = {"MenuMangaDoublePage"};
  // Switching off goes the other way round: the direction returns to 0 before the item is clicked.
  EXPECT_EQ(Down(dispatch, target, {'M', 2}), (Calls{"line26=0", "click MenuMangaDoublePage"}));
  // Checked but the direction not manga: only the direction is set.
  EXPECT_EQ(Down(dispatch, target, {'M', 2}), (Calls{"line26=1"}));
}

TEST(KeyboardDispatch, RotateAllKeyStepsOffClockwiseAnticlockwiseOff) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  // Row 44 has no key by default, so the test has to give it one.
  target.SetRow(44, "0", "37");  // Y
  EXPECT_EQ(Down(dispatch, target, {'Y', 0}), Calls{"click menuGirarTodasiHorario"});
  target.checked = {"menuGirarTodasiHorario"};
  EXPECT_EQ(Down(dispatch, target, {'Y', 0}), Calls{"click menuGirarTodasAntiHorario"});
  target.checked = {"menuGirarTodasAntiHorario"};
  // Clicking the anticlockwise item while it is checked is what switches the rotation off, so this
  // press expects the same click as the one before.
  EXPECT_EQ(Down(dispatch, target, {'Y', 0}), Calls{"click menuGirarTodasAntiHorario"});
  target.checked.clear();
  target.disabled = {"menuGirarTodasiHorario"};
  // With no rotation on, the key starts with the clockwise item, so disabling that item stops it.
  EXPECT_EQ(Down(dispatch, target, {'Y', 0}), Calls{});
}

TEST(KeyboardDispatch, MarginKeyClicksTheItemTheDocumentPointsToAndKeepsTheVariant) {
  // A checked item is clicked again whatever the variant says, but mnuReduceMarginOnlyCb counts
  // only while a comic is open. With nothing checked the variant chooses: "2" gives
  // mnuReduceMarginOnlyCb for a comic and mnuReduceMargin for anything else.
  const struct {
    const char* checked;
    bool comic;
    const char* variant;
    const char* clicked;
  } cases[] = {
      {"mnuReduceMargin", true, "2", "mnuReduceMargin"},
      {"mnuReduceMarginOnlyCb", true, "1", "mnuReduceMarginOnlyCb"},
      {"mnuReduceMarginOnlyCb", false, "2", "mnuReduceMargin"},
      {"", true, "2", "mnuReduceMarginOnlyCb"},
      {"", true, "1", "mnuReduceMargin"},
      {"", false, "2", "mnuReduceMargin"},
  };
  for (const auto& c : cases) {
    FakeTarget target;
    KeyboardDispatch dispatch(target);
    if (*c.checked) target.checked = {c.checked};
    target.comic = c.comic;
    target.lines[CfgReduceMarginsVariant] = c.variant;
    EXPECT_EQ(Down(dispatch, target, {'M', 0}),
              (Calls{std::string("click ") + c.clicked, std::string("line291=") + c.variant, "margin captions"}))
        << c.checked << c.comic << c.variant;
  }
}

TEST(KeyboardDispatch, MediaKeysDriveTheStripButtons) {
  FakeTarget target;
  KeyboardDispatch dispatch(target);
  // No player: next does nothing, play starts one.
  EXPECT_EQ(Down(dispatch, target, {34, 2}), Calls{});
  // Play is the one media key here that acts with no player connected.
  EXPECT_EQ(Down(dispatch, target, {'P', 2}), Calls{"button CmdWinampPlay"});
  target.connected = {MediaPlayer::Winamp};
  EXPECT_EQ(Down(dispatch, target, {34, 2}), Calls{"button CmdWinampFw"});
  EXPECT_EQ(Down(dispatch, target, {33, 2}), Calls{"button CmdWinampRev"});
  target.highlighted = {"CmdWinampPlay"};
  // A highlighted play button means that music is playing, so the same key now presses pause,
  // after the strip has been refreshed.
  EXPECT_EQ(Down(dispatch, target, {'P', 2}), (Calls{"refresh strip", "button CmdWinampPause"}));
  target.highlighted = {"CmdWinampPause"};
  target.connected = {MediaPlayer::Spotify};
  // For Spotify the pause comes before the refresh, so the strip is brought up to date after the
  // wait and not before it.
  EXPECT_EQ(Down(dispatch, target, {'P', 2}), (Calls{"pause 1.500000", "refresh strip", "button CmdWinampPlay"}));
  target.checked = {"mnuWinampNone"};
  // With mnuWinampNone checked both keys do nothing, even though Spotify still counts as
  // connected.
  EXPECT_EQ(Down(dispatch, target, {'P', 2}), Calls{});
  EXPECT_EQ(Down(dispatch, target, {34, 2}), Calls{});
  // Spotify with Shift held as the next-track modifier waits for the release.
  target.checked.clear();
  // Modifier index 2 is Shift and key index 52 is Page Down, which is why the press below carries
  // the mask 1.
  target.SetRow(36, "2", "52");
  EXPECT_EQ(Down(dispatch, target, {34, 1}), (Calls{"pause 1.500000", "button CmdWinampFw"}));
}

}  // namespace
}  // namespace folivant
