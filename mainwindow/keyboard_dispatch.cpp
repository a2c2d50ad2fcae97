#include "mainwindow/keyboard_dispatch.h"

#include <cstdint>
#include <optional>

#include "app/config_lines.h"
#include "app/shortcut_tables.h"
#include "app/value_helpers.h"
#include "platform/rounding.h"

namespace folivant {

namespace {
using C = KeyCommand;
using G = KeyGuard;
}  // namespace

const std::array<ShortcutRowRule, 47> kShortcutTestOrder = {{
    {0, C::OpenImage, G::Always, "MenuUnaImagen"},
    {1, C::OpenImageList, G::Always, "MenuListaArchivos"},
    {2, C::OpenFolder, G::Always, "MenuDirectorio"},
    {4, C::OpenContainer, G::Always, "MenuAbrirComprimido"},
    {5, C::Library, G::Always, "menuSearch"},
    {6, C::CreateContainer, G::ItemEnabled, "menuCrearComprimido"},
    {7, C::ExtractToFolder, G::ItemEnabled, "menuExtraerACarpeta"},
    // The direct extraction checks the extraction item itself.
    {47, C::ExtractDirect, G::Always, "menuListFPExtraerDirect"},
    {8, C::CopyToClipboard, G::ItemEnabled, "mnuCopiarPortapapeles"},
    {46, C::LineJumpSettings, G::ItemEnabled, "mnuSaltoDeLinea"},
    {10, C::PreviousPage, G::ItemEnabled, "MenuAnterior"},
    {9, C::PreviousPage, G::ItemEnabled, "MenuAnterior"},
    {12, C::NextPage, G::ItemEnabled, "MenuSiguiente"},
    {11, C::NextPage, G::ItemEnabled, "MenuSiguiente"},
    {13, C::FirstPage, G::ItemEnabled, "MenuAnterior"},
    {14, C::LastPage, G::DocumentOpen, ""},
    {15, C::SlideShow, G::ItemEnabled, "menuAutoShow"},
    {16, C::PreviousContainer, G::ItemEnabled, "mnuPrevCBFile"},
    {17, C::NextContainer, G::ItemEnabled, "mnuNextCBFile"},
    {19, C::FullScreen, G::Always, "MenuFullScreen"},
    {18, C::FullScreen, G::Always, "MenuFullScreen"},
    {20, C::Previews, G::ItemEnabled, "mnuPreviews"},
    {21, C::ZoomOut, G::ItemEnabled, "MenuReducir"},
    {22, C::ZoomIn, G::ItemEnabled, "MenuAumentar"},
    {23, C::Zoom100, G::ItemEnabled, "MenuVista100"},
    {24, C::FitWidth, G::ItemEnabled, "MenuVerAncho"},
    {25, C::FitBoth, G::ItemEnabled, "menuVerAmbos"},
    {27, C::LineJump, G::DocumentOpen, ""},
    {26, C::LineJump, G::DocumentOpen, ""},
    {41, C::RotateClockwise, G::ItemEnabled, "menuGirarHorario"},
    {42, C::RotateAnticlockwise, G::ItemEnabled, "menuGirarAntihorario"},
    {40, C::MangaToggle, G::Always, "MenuMangaDoublePage"},
    {43, C::DoublePage, G::ItemEnabled, "menuDoublePage"},
    {44, C::RotateAllCycle, G::Always, ""},
    {45, C::ChangePairs, G::ItemEnabled, "menuDoublePageChangePairs"},
    {28, C::ImprovementSettings, G::ItemEnabled, "mnuConfNorm"},
    {29, C::ImprovementOnOff, G::ItemEnabled, "mnuNormColor"},
    {30, C::SidePageList, G::ItemEnabled, "menuVerLista"},
    {31, C::RenamePage, G::ItemEnabled, "menuListFPRenameImage"},
    {32, C::ReduceMargins, G::Always, ""},
    {33, C::DeletePageFile, G::ItemEnabled, "menuListFPBorrarDelDisco"},
    {34, C::RemovePageFromList, G::ItemEnabled, "menuListFPEliminar"},
    {35, C::PreviousTrack, G::Always, "CmdWinampRev"},
    {36, C::NextTrack, G::Always, "CmdWinampFw"},
    {37, C::PlayPause, G::Always, ""},
    {38, C::BossKey, G::Always, ""},
    {39, C::Exit, G::Always, ""},
}};

namespace {

// The stored index of a line when it is a whole number within 0..limit.
std::optional<int> StoredIndex(const std::string& text, int limit) {
  const std::optional<std::int32_t> value = ParseLong(text);
  if (!value || *value < 0 || *value > limit) return std::nullopt;
  return *value;
}

constexpr std::int16_t kKeypadPlus = 107;
constexpr std::int16_t kPlus = 187;
constexpr std::int16_t kKeypadMinus = 109;
constexpr std::int16_t kMinus = 189;
constexpr int kShiftAlt = 4;

// Whole scroll units of one arrow step: a twentieth of the screen.
long long ArrowStep(double screen_twips, double unit) {
  return static_cast<long long>(platform::RoundHalfEven(screen_twips / 20.0 / unit));
}

}  // namespace

int KeyboardDispatch::MatchingRow(std::int16_t KeyCode, std::int16_t Shift) const {
  for (const ShortcutRowRule& rule : kShortcutTestOrder) {
    const std::optional<int> key =
        StoredIndex(target_.ConfigLine(ShortcutKeyLine(rule.row)), static_cast<int>(KeyCodes.size()) - 1);
    const std::optional<int> modifier = StoredIndex(target_.ConfigLine(ShortcutModifierLine(rule.row)),
                                                    static_cast<int>(ModifierMasks.size()) - 1);
    if (!key || !modifier) continue;
    if (KeyCodes[*key] == KeyCode && ModifierMasks[*modifier] == Shift) return rule.row;
  }
  return -1;
}

void KeyboardDispatch::KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) {
  m_bAltAlone = KeyCode == kKeyAlt && Shift == kShiftAlt;
  if (Shift == kShiftAlt && KeyCode != kKeyAlt) m_bAltCombination = true;

  if (KeyCode == kKeyEscape) {
    if (target_.MagnifierMode()) {
      target_.LeaveMagnifier();
    } else if (target_.FullScreen()) {
      target_.LeaveFullScreen();
    }
    target_.StopFolderScan();
  } else if (const int row = MatchingRow(KeyCode, Shift); row >= 0) {
    for (const ShortcutRowRule& rule : kShortcutTestOrder) {
      if (rule.row == row) {
        Run(rule, Shift);
        break;
      }
    }
  } else if ((KeyCode == kKeypadPlus || KeyCode == kPlus) && Shift == 0) {
    if (target_.ItemEnabled("MenuAumentar")) target_.ClickItem("MenuAumentar");
  } else if ((KeyCode == kKeypadMinus || KeyCode == kMinus) && Shift == 0) {
    if (target_.ItemEnabled("MenuReducir")) target_.ClickItem("MenuReducir");
  } else if (KeyCode == kKeyUp || KeyCode == kKeyDown || KeyCode == kKeyLeft || KeyCode == kKeyRight) {
    ArrowKey(KeyCode);
  }
  KeyCode = 0;
  Shift = 0;
}

void KeyboardDispatch::Run(const ShortcutRowRule& rule, std::int16_t Shift) {
  switch (rule.guard) {
    case KeyGuard::Always:
      break;
    case KeyGuard::ItemEnabled:
      if (!target_.ItemEnabled(rule.item)) return;
      break;
    case KeyGuard::DocumentOpen:
      if (target_.DocumentKind() == -1) return;
      break;
  }
  switch (rule.command) {
    case C::FirstPage:
      target_.GoToFirstPage();
      return;
    case C::LastPage:
      target_.GoToPage(target_.PageCount());
      return;
    case C::LineJump:
      target_.LineJump();
      return;
    case C::MangaToggle:
      MangaToggle();
      return;
    case C::RotateAllCycle:
      RotateAllCycle();
      return;
    case C::ReduceMargins:
      ReduceMarginsToggle();
      return;
    case C::PreviousTrack:
    case C::NextTrack:
      TrackButton(rule.item.data(), Shift);
      return;
    case C::PlayPause:
      PlayPause(Shift);
      return;
    case C::BossKey:
      target_.ActivateBossKey();
      return;
    case C::RemovePageFromList:
      target_.RemoveSelectedPages();
      return;
    case C::DeletePageFile:
      target_.DeleteSelectedPageFiles();
      return;
    case C::RenamePage:
      target_.RenameShownPages();
      return;
    case C::Exit:
      target_.UnloadMainWindow();
      return;
    default:
      target_.ClickItem(rule.item);
      return;
  }
}

// Keeps the manga pair order and the manga reading direction together,
// whatever the item's enabled state.
void KeyboardDispatch::MangaToggle() {
  if (target_.ConfigLine(CfgMangaDirection) == "1" && target_.ItemChecked("MenuMangaDoublePage")) {
    target_.ChangeConfigLine(CfgMangaDirection, "0");
    target_.ClickItem("MenuMangaDoublePage");
    return;
  }
  if (!target_.ItemChecked("MenuMangaDoublePage")) target_.ClickItem("MenuMangaDoublePage");
  if (target_.ConfigLine(CfgMangaDirection) != "1") target_.ChangeConfigLine(CfgMangaDirection, "1");
}

// Off, clockwise, counter-clockwise, off: each item's click toggles itself
// and clears the other.
void KeyboardDispatch::RotateAllCycle() {
  const char* next = "menuGirarTodasiHorario";
  if (target_.ItemChecked("menuGirarTodasiHorario") || target_.ItemChecked("menuGirarTodasAntiHorario")) {
    next = "menuGirarTodasAntiHorario";
  }
  if (target_.ItemEnabled(next)) target_.ClickItem(next);
}

// Switches margin reduction on the item the open document points to; the
// variant chosen in the menu stays as it was.
void KeyboardDispatch::ReduceMarginsToggle() {
  const std::string variant = target_.ConfigLine(CfgReduceMarginsVariant);
  target_.ClickItem(ReduceMarginKeyItem(target_.ItemChecked("mnuReduceMargin"),
                                        target_.ItemChecked("mnuReduceMarginOnlyCb"), target_.ComicContainerOpen(),
                                        variant));
  target_.ChangeConfigLine(CfgReduceMarginsVariant, variant);
  target_.UpdateMenuReduceMargin();
}

std::string_view ReduceMarginKeyItem(bool all_checked, bool comics_checked, bool comic_open,
                                     std::string_view variant) {
  if (all_checked) return "mnuReduceMargin";
  if (comics_checked) return comic_open ? "mnuReduceMarginOnlyCb" : "mnuReduceMargin";
  return comic_open && variant == "2" ? "mnuReduceMarginOnlyCb" : "mnuReduceMargin";
}

std::vector<std::string_view> KeyCommandEntries(const ShortcutRowRule& rule) {
  switch (rule.command) {
    case KeyCommand::FirstPage:
    case KeyCommand::LastPage:
    case KeyCommand::BossKey:
    case KeyCommand::Exit:
      return {};  // the window's own functions
    case KeyCommand::LineJump: return {"SaltoDeLinea"};
    case KeyCommand::MangaToggle: return {"MenuMangaDoublePage"};
    case KeyCommand::RotateAllCycle: return {"menuGirarTodasiHorario", "menuGirarTodasAntiHorario"};
    case KeyCommand::ReduceMargins: return {"mnuReduceMargin", "mnuReduceMarginOnlyCb"};
    case KeyCommand::PlayPause: return {"CmdWinampPlay", "CmdWinampPause"};
    case KeyCommand::RemovePageFromList: return {"RemoveSelectedPages"};
    case KeyCommand::DeletePageFile: return {"DeleteSelectedPageFiles"};
    case KeyCommand::RenamePage: return {"RenameShownPages"};
    default: return {rule.item};
  }
}

bool KeyboardDispatch::AnyPlayerConnected() const {
  return target_.PlayerConnected(MediaPlayer::Winamp) || target_.PlayerConnected(MediaPlayer::Spotify) ||
         target_.PlayerConnected(MediaPlayer::WinMedia);
}

void KeyboardDispatch::TrackButton(const char* button, std::int16_t Shift) {
  // Keys sent to that player would carry the modifier still held: give the
  // reader time to let go of it.
  if (target_.PlayerConnected(MediaPlayer::Spotify) && Shift != 0 && Shift != 2) target_.PauseWithEvents(1.5);
  if (AnyPlayerConnected() && !target_.ItemChecked("mnuWinampNone")) target_.ClickButton(button);
}

void KeyboardDispatch::PlayPause(std::int16_t Shift) {
  if (target_.ItemChecked("mnuWinampNone")) return;
  if (target_.PlayerConnected(MediaPlayer::Spotify) && Shift != 0) target_.PauseWithEvents(1.5);
  if (!AnyPlayerConnected()) {
    target_.ClickButton("CmdWinampPlay");
    return;
  }
  target_.RefreshMediaStrip();
  const bool playing = target_.ButtonHighlighted("CmdWinampPlay");
  const bool paused = target_.ButtonHighlighted("CmdWinampPause");
  if (!playing && !paused) {
    target_.ClickButton("CmdWinampPlay");
  } else if (paused && target_.PlayerConnected(MediaPlayer::Spotify)) {
    target_.ClickButton("CmdWinampPlay");
  } else {
    target_.ClickButton("CmdWinampPause");
  }
}

// At the end of the vertical range (or on a page that does not scroll that
// way) a press is counted, and the page turns once the configured number of
// presses is spent; a page that does not scroll turns at once.
void KeyboardDispatch::ArrowKey(std::int16_t KeyCode) {
  // One step is a twentieth of the screen in the page's scroll units, plus
  // one; the window's shared step does the moving, the counting of presses
  // at the end and the page turn.
  if (KeyCode == kKeyUp || KeyCode == kKeyDown) {
    const double unit = target_.VerticalScrollUnit();
    const long long step = unit > 0 ? ArrowStep(target_.ScreenHeightTwips(), unit) : 0;
    target_.StepVertical(KeyCode == kKeyDown, static_cast<int>(step + 1));
    return;
  }
  // Left and Right only scroll; they never turn the page.
  const double unit = target_.HorizontalScrollUnit();
  if (unit <= 0) return;
  const long long step = ArrowStep(target_.ScreenWidthTwips(), unit);
  target_.StepHorizontal(KeyCode == kKeyRight, static_cast<int>(step + 1));
}

void KeyboardDispatch::KeyUp(std::int16_t KeyCode, std::int16_t Shift) {
  if (KeyCode == kKeyAlt && Shift == 0) {
    if (target_.FullScreen() && m_bAltAlone && !m_bAltCombination && target_.MenuBarHidden()) {
      target_.ShowMenuBarOpeningFirstMenu();
    }
    m_bAltAlone = false;
    m_bAltCombination = false;
  }
}

}  // namespace folivant
