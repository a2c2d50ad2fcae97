#include "app/shortcut_tables.h"

#include <optional>

#include "app/value_helpers.h"

namespace folivant {

const std::array<ShortcutDefault, 48> kShortcutDefaults = {{
    {"1", "13"},  // 0 open one picture: Ctrl+A
    {"1", "31"},  // 1 open a list of pictures: Ctrl+S
    {"1", "16"},  // 2 open a folder: Ctrl+D
    {"0", "0"},   // 3 no command
    {"1", "35"},  // 4 open a comic container: Ctrl+W
    {"1", "18"},  // 5 library search: Ctrl+F
    {"1", "29"},  // 6 create a container: Ctrl+Q
    {"1", "17"},  // 7 extract to a folder: Ctrl+E
    {"1", "15"},  // 8 copy the page: Ctrl+C
    {"0", "3"},   // 9 previous page: F3
    {"0", "53"},  // 10 previous page: PageUp
    {"0", "4"},   // 11 next page: F4
    {"0", "52"},  // 12 next page: PageDw
    {"0", "50"},  // 13 first page: Home
    {"0", "51"},  // 14 last page: End
    {"0", "5"},   // 15 slide show: F5
    {"1", "14"},  // 16 previous container: Ctrl+B
    {"1", "26"},  // 17 next container: Ctrl+N
    {"0", "6"},   // 18 full screen: F6
    {"3", "54"},  // 19 full screen: Alt+Enter
    {"0", "7"},   // 20 thumbnails: F7
    {"0", "8"},   // 21 zoom out: F8
    {"0", "9"},   // 22 zoom in: F9
    {"0", "10"},  // 23 100 %: F10
    {"0", "11"},  // 24 fit width: F11
    {"0", "12"},  // 25 fit width and height: F12
    {"0", "55"},  // 26 line jump: Space
    {"0", "54"},  // 27 line jump: Enter
    {"1", "1"},   // 28 image-improvement settings: Ctrl+F1
    {"1", "2"},   // 29 image improvement on or off: Ctrl+F2
    {"0", "24"},  // 30 side page list: L
    {"0", "2"},   // 31 rename the page file: F2
    {"0", "25"},  // 32 reduce margins: M
    {"2", "49"},  // 33 delete the page file: Shift+Del
    {"0", "49"},  // 34 remove the page from the list: Del
    {"1", "53"},  // 35 media player previous: Ctrl+PageUp
    {"1", "52"},  // 36 media player next: Ctrl+PageDw
    {"1", "28"},  // 37 media player play or pause: Ctrl+P
    {"0", "36"},  // 38 boss key: X
    {"3", "4"},   // 39 exit: Alt+F4
    {"1", "25"},  // 40 manga double page: Ctrl+M
    {"2", "30"},  // 41 rotate clockwise: Shift+R
    {"2", "32"},  // 42 rotate anticlockwise: Shift+T
    {"0", "16"},  // 43 double page: D
    {"0", "0"},   // 44 rotate all pages: no default key
    {"0", "17"},  // 45 swap the double-page pairs: E
    {"1", "24"},  // 46 line-jump settings: Ctrl+L
    {"2", "17"},  // 47 extract directly: Shift+E
}};

namespace {

bool IndexLineInRange(const std::string& text, std::int32_t highest) {
  const std::optional<std::int32_t> value = ParseLong(text);
  return value && *value >= 0 && *value <= highest;
}

bool RowLinesValid(const ConfigLineArray& lines, int row) {
  return IndexLineInRange(lines[ShortcutModifierLine(row)], 3) &&
         IndexLineInRange(lines[ShortcutKeyLine(row)], 55);
}

void SetRow(ConfigLineArray& lines, int row, std::string_view modifier, std::string_view key) {
  lines[ShortcutModifierLine(row)] = modifier;
  lines[ShortcutKeyLine(row)] = key;
}

bool RowIsEmpty(const ConfigLineArray& lines, int row) {
  return lines[ShortcutModifierLine(row)] == "0" && lines[ShortcutKeyLine(row)] == "0";
}

// Compared as stored text: "01" and "1" are different rows.
bool RowsEqual(const ConfigLineArray& lines, int a, int b) {
  return lines[ShortcutModifierLine(a)] == lines[ShortcutModifierLine(b)] &&
         lines[ShortcutKeyLine(a)] == lines[ShortcutKeyLine(b)];
}

// A configuration text read as a 16-bit whole number; 0 when it is none.
std::int32_t ToIndexOrZero(std::string_view text) {
  const std::optional<std::int32_t> value = ParseLong(text);
  if (!value || *value < -32768 || *value > 32767) return 0;
  return *value;
}

std::string KeyName(std::int32_t key) {
  if (key >= 1 && key <= 12) return "F" + std::to_string(key);
  if (key >= 13 && key <= 38) return std::string(1, static_cast<char>(key + 52));
  if (key >= 39 && key <= 48) return std::string(1, static_cast<char>(key + 9));
  switch (key) {
    case 49:
      return "Del";
    case 50:
      return "Home";
    case 51:
      return "End";
    case 52:
      return "PageDw";
    case 53:
      return "PageUp";
    case 54:
      return "Enter";
    case 55:
      return "Space";
    default:
      return "";
  }
}

}  // namespace

bool IsShortcutEntryValid(const ConfigLineArray& lines, int row) {
  return row >= 0 && row < kFirstExtraShortcutRow && RowLinesValid(lines, row);
}

bool IsExtraShortcutEntryValid(const ConfigLineArray& lines, int row) {
  return row >= 0 && row < kShortcutRowCount - kFirstExtraShortcutRow &&
         RowLinesValid(lines, kFirstExtraShortcutRow + row);
}

std::string GetShortcutText(std::string_view modifier_index, std::string_view key_index,
                            bool bracketed) {
  const std::int32_t key = ToIndexOrZero(key_index);
  if (key == 0) return "";
  std::string text;
  switch (ToIndexOrZero(modifier_index)) {
    case 1:
      text = "Ctrl+";
      break;
    case 2:
      text = "Shift+";
      break;
    case 3:
      text = "Alt+";
      break;
    default:
      break;
  }
  text += KeyName(key);
  if (bracketed) text = " (" + text + ")";
  return text;
}

void ApplyShortcutDefaults(ConfigLineArray& lines, std::int32_t PreviousProgramVersion) {
  // Row 3 has no command; clearing it makes the walk below reset it to 0 / 0.
  lines[CfgShortcutModifier3].clear();
  lines[CfgShortcutKey3].clear();

  for (int row = 0; row < kFirstExtraShortcutRow; ++row) {
    if (row == 32 && PreviousProgramVersion < 231) {
      // Version 2.31 gave the margin command its key M: older files get it.
      lines[CfgShortcutModifier32].clear();
      lines[CfgShortcutKey32].clear();
    }
    if (!IsShortcutEntryValid(lines, row)) {
      SetRow(lines, row, kShortcutDefaults[row].modifier, kShortcutDefaults[row].key);
    }
    if (row == 17 && PreviousProgramVersion < 225) {
      // Before 2.25 the keys of previous (B) and next (N) container were the
      // other way round; a file that still has the old pair gets them swapped.
      if (ParseLong(lines[CfgShortcutKey16]) == 26 && ParseLong(lines[CfgShortcutKey17]) == 14) {
        lines[CfgShortcutKey16] = "14";
        lines[CfgShortcutKey17] = "26";
      }
    }
  }

  if (!IsExtraShortcutEntryValid(lines, 0)) SetRow(lines, 46, "1", "24");
  if (!IsExtraShortcutEntryValid(lines, 1)) SetRow(lines, 47, "2", "17");

  // Of two equal rows the first keeps the shortcut.
  for (int row = 1; row < kFirstExtraShortcutRow; ++row) {
    if (RowIsEmpty(lines, row)) continue;
    for (int earlier = 0; earlier < row; ++earlier) {
      if (RowsEqual(lines, row, earlier)) {
        SetRow(lines, row, "0", "0");
        break;
      }
    }
  }
  // The second block gives way to its own earlier rows and to the whole first block.
  for (int row = kFirstExtraShortcutRow; row < kShortcutRowCount; ++row) {
    if (RowIsEmpty(lines, row)) continue;
    bool duplicate = false;
    for (int earlier = kFirstExtraShortcutRow; earlier < row && !duplicate; ++earlier) {
      duplicate = RowsEqual(lines, row, earlier);
    }
    for (int other = 0; other < kFirstExtraShortcutRow && !duplicate; ++other) {
      duplicate = RowsEqual(lines, row, other);
    }
    if (duplicate) SetRow(lines, row, "0", "0");
  }
}

KeyEventCode KeyEventFromQt(int qt_key, Qt::KeyboardModifiers modifiers) {
  KeyEventCode event;
  if (modifiers.testFlag(Qt::ShiftModifier)) event.Shift |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) event.Shift |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) event.Shift |= 4;
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);

  auto code = [](int value) { return static_cast<std::int16_t>(value); };
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) {
    event.KeyCode = code(112 + (qt_key - Qt::Key_F1));
  } else if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
    event.KeyCode = code(qt_key);  // Qt's letter keys carry the upper-case character code
  } else if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
    event.KeyCode = code((keypad ? 96 : 48) + (qt_key - Qt::Key_0));
  } else {
    switch (qt_key) {
      case Qt::Key_Backspace:
        event.KeyCode = 8;
        break;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        event.KeyCode = 9;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        event.KeyCode = 13;
        break;
      case Qt::Key_Shift:
        event.KeyCode = 16;
        break;
      case Qt::Key_Control:
        event.KeyCode = 17;
        break;
      case Qt::Key_Alt:
        event.KeyCode = 18;
        break;
      case Qt::Key_Pause:
        event.KeyCode = 19;
        break;
      case Qt::Key_CapsLock:
        event.KeyCode = 20;
        break;
      case Qt::Key_Escape:
        event.KeyCode = 27;
        break;
      case Qt::Key_Space:
        event.KeyCode = 32;
        break;
      case Qt::Key_PageUp:
        event.KeyCode = 33;
        break;
      case Qt::Key_PageDown:
        event.KeyCode = 34;
        break;
      case Qt::Key_End:
        event.KeyCode = 35;
        break;
      case Qt::Key_Home:
        event.KeyCode = 36;
        break;
      case Qt::Key_Left:
        event.KeyCode = 37;
        break;
      case Qt::Key_Up:
        event.KeyCode = 38;
        break;
      case Qt::Key_Right:
        event.KeyCode = 39;
        break;
      case Qt::Key_Down:
        event.KeyCode = 40;
        break;
      case Qt::Key_Insert:
        event.KeyCode = 45;
        break;
      case Qt::Key_Delete:
        event.KeyCode = 46;
        break;
      case Qt::Key_Asterisk:
        event.KeyCode = keypad ? 106 : 0;
        break;
      case Qt::Key_Plus:
        event.KeyCode = keypad ? 107 : 187;
        break;
      case Qt::Key_Equal:
        event.KeyCode = keypad ? 0 : 187;
        break;  // the "= +" key
      case Qt::Key_Minus:
        event.KeyCode = keypad ? 109 : 189;
        break;
      case Qt::Key_Underscore:
        event.KeyCode = keypad ? 0 : 189;
        break;
      case Qt::Key_Period:
        event.KeyCode = keypad ? 110 : 190;
        break;
      case Qt::Key_Comma:
        event.KeyCode = keypad ? 110 : 188;
        break;  // the keypad's decimal key
      case Qt::Key_Slash:
        event.KeyCode = keypad ? 111 : 191;
        break;
      default:
        event.KeyCode = 0;
        break;
    }
  }
  return event;
}

}  // namespace folivant
