#pragma once
// The main window's keyboard: every key pressed in the window, whatever
// control has the focus, becomes at most one command.
//
// A key-down is tried in a fixed order: Esc first, then the customisable
// shortcut rows in their test order (the first row whose key and exact
// shift state match ends the search, whether or not its command may run),
// then the fixed keys: + and - zoom, the arrows scroll and, at the end of
// the vertical range, turn the page after a configured number of presses.
// A lone Alt released in full screen shows the hidden menu bar.
//
// The dispatcher holds no widgets: what it reads and runs goes through
// KeyboardTarget, so the table is tested with a recording fake and the
// main window answers it with its menu items and scroll bars.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

// What a shortcut row runs.
enum class KeyCommand {
  OpenImage, OpenImageList, OpenFolder, OpenContainer, Library, CreateContainer, ExtractToFolder,
  ExtractDirect, CopyToClipboard, LineJumpSettings, PreviousPage, NextPage, FirstPage, LastPage,
  SlideShow, PreviousContainer, NextContainer, FullScreen, Previews, ZoomOut, ZoomIn, Zoom100,
  FitWidth, FitBoth, LineJump, RotateClockwise, RotateAnticlockwise, MangaToggle, DoublePage,
  RotateAllCycle, ChangePairs, ImprovementSettings, ImprovementOnOff, SidePageList, RenamePage,
  ReduceMargins, DeletePageFile, RemovePageFromList, PreviousTrack, NextTrack, PlayPause, BossKey,
  Exit,
};

// When a row's command runs once the row matched.
enum class KeyGuard {
  Always,
  ItemEnabled,   // the menu item `item` is enabled
  DocumentOpen,  // DocumentKind is not -1
};

struct ShortcutRowRule {
  int row;                // the configuration row (0-47) holding the combination
  KeyCommand command;
  KeyGuard guard;
  std::string_view item;  // the menu item the command clicks or is guarded by
};

// The rows in the order they are tested; row 3 and rows 48-50 are never
// tested. Rows that share a command follow each other.
extern const std::array<ShortcutRowRule, 47> kShortcutTestOrder;

// The margin item the margin key switches: the checked one (the all-pages
// item when only comics are cut and no comic is open); with neither
// checked, the comics item for an open comic whose variant line is "2",
// else the all-pages item. The menu labels that item with the key.
std::string_view ReduceMarginKeyItem(bool all_checked, bool comics_checked, bool comic_open,
                                     std::string_view variant);

// The command-table entries (menu items, buttons, steps) a row's command
// may run; none for the commands that are the window's own functions.
std::vector<std::string_view> KeyCommandEntries(const ShortcutRowRule& rule);

enum class MediaPlayer { Winamp, Spotify, WinMedia };

class KeyboardTarget {
 public:
  virtual ~KeyboardTarget() = default;
  // Configuration lines, read afresh at every key.
  virtual std::string ConfigLine(int line) const = 0;
  // Stores a line with its changed flag and the dirty mark.
  virtual void ChangeConfigLine(int line, const std::string& text) = 0;

  virtual bool ItemEnabled(std::string_view item) const = 0;
  virtual bool ItemChecked(std::string_view item) const = 0;
  // Clicks the menu item: its command runs as from the menu.
  virtual void ClickItem(std::string_view item) = 0;

  // Esc.
  virtual bool MagnifierMode() const = 0;
  virtual void LeaveMagnifier() = 0;
  virtual bool FullScreen() const = 0;
  virtual void LeaveFullScreen() = 0;
  virtual void StopFolderScan() = 0;

  // The side page list's key commands act on the selected page or pair,
  // where its menu items act on the list's current row; a target without
  // the list clicks the items.
  virtual void RemoveSelectedPages() { ClickItem("menuListFPEliminar"); }
  virtual void DeleteSelectedPageFiles() { ClickItem("menuListFPBorrarDelDisco"); }
  virtual void RenameShownPages() { ClickItem("menuListFPRenameImage"); }

  // Commands that are functions rather than menu items.
  virtual int DocumentKind() const = 0;
  virtual int PageCount() const = 0;
  // Shows a page, giving the focus holder the focus, animated.
  virtual void GoToPage(int page) = 0;
  virtual void GoToFirstPage() = 0;
  virtual void LineJump() = 0;
  virtual void ActivateBossKey() = 0;
  virtual void UnloadMainWindow() = 0;
  // A comic container (.cbz, .cbr, .cba, .cb7) is open.
  virtual bool ComicContainerOpen() const = 0;
  // Captions of the two margin items after the margin key.
  virtual void UpdateMenuReduceMargin() = 0;

  // The media strip.
  virtual bool PlayerConnected(MediaPlayer player) const = 0;
  virtual void ClickButton(std::string_view button) = 0;
  // Refreshes the strip's title and the play and pause highlights.
  virtual void RefreshMediaStrip() = 0;
  // The button's back colour differs from the next-track button's.
  virtual bool ButtonHighlighted(std::string_view button) const = 0;
  virtual void PauseWithEvents(double seconds) = 0;

  // Scrolling: twips per scroll unit of the shown page (0 when it does not
  // scroll that way) and the screen in twips.
  virtual double VerticalScrollUnit() const = 0;
  virtual double HorizontalScrollUnit() const = 0;
  virtual double ScreenWidthTwips() const = 0;
  virtual double ScreenHeightTwips() const = 0;
  // The window's one scroll step (shared with the scroll bars' own keys):
  // moves the bar by `units`, held at its ends; a vertical step at the end
  // of the range, or on a page that does not scroll, counts the press and
  // turns the page once the configured presses are spent. A horizontal
  // step never turns the page.
  virtual void StepVertical(bool down, int units) = 0;
  virtual void StepHorizontal(bool right, int units) = 0;

  // The menu bar is hidden (full screen keeps it out of sight).
  virtual bool MenuBarHidden() const = 0;
  // Shows the menu bar and opens its first menu.
  virtual void ShowMenuBarOpeningFirstMenu() = 0;
};

// Virtual-key codes the dispatcher knows by number.
inline constexpr std::int16_t kKeyAlt = 18;
inline constexpr std::int16_t kKeyEscape = 27;
inline constexpr std::int16_t kKeyLeft = 37;
inline constexpr std::int16_t kKeyUp = 38;
inline constexpr std::int16_t kKeyRight = 39;
inline constexpr std::int16_t kKeyDown = 40;

class KeyboardDispatch {
 public:
  explicit KeyboardDispatch(KeyboardTarget& target) : target_(target) {}

  // The window's key-down: runs what the key stands for. On return both
  // arguments are 0: the key is consumed.
  void KeyDown(std::int16_t& KeyCode, std::int16_t& Shift);
  // The window's key-up: a lone Alt released in full screen shows the menu
  // bar.
  void KeyUp(std::int16_t KeyCode, std::int16_t Shift);

  // The row (0-47) that a key event matches first in the test order, or -1.
  // A row whose lines hold no valid index never matches.
  int MatchingRow(std::int16_t KeyCode, std::int16_t Shift) const;

  bool AltAlone() const { return m_bAltAlone; }
  bool AltCombination() const { return m_bAltCombination; }

 private:
  void Run(const ShortcutRowRule& rule, std::int16_t Shift);
  void MangaToggle();
  void RotateAllCycle();
  void ReduceMarginsToggle();
  void TrackButton(const char* button, std::int16_t Shift);
  void PlayPause(std::int16_t Shift);
  bool AnyPlayerConnected() const;
  void ArrowKey(std::int16_t KeyCode);

  KeyboardTarget& target_;
  bool m_bAltAlone = false;
  bool m_bAltCombination = false;
};

}  // namespace folivant
