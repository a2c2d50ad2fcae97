#pragma once
// Keyboard shortcuts: the fixed tables that turn stored indexes into what a
// key event carries, the 51 shortcut rows kept in configuration line pairs,
// their start-up repair, and the text that names a shortcut.
//
// The stored numbers are the classic virtual-key codes and shift bits (Shift
// 1, Ctrl 2, Alt 4), so configuration files keep their meaning. KeyEventFromQt
// is the one place where a Qt key event becomes such a code and shift state.
#include <QtCore/qnamespace.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/config_lines.h"

namespace folivant {

// Modifier index (stored in a row's modifier line) to the exact shift state a
// key-down event must carry: none, Ctrl, Shift, Alt.
inline constexpr std::array<std::int16_t, 4> ModifierMasks = {0, 2, 1, 4};

namespace shortcut_detail {
constexpr std::array<std::int16_t, 56> MakeKeyCodes() {
  std::array<std::int16_t, 56> codes{};
  codes[0] = -1;  // no key: no event carries -1, so the row never fires
  for (int i = 1; i <= 12; ++i) codes[i] = static_cast<std::int16_t>(111 + i);       // F1-F12
  for (int i = 13; i <= 38; ++i) codes[i] = static_cast<std::int16_t>(i - 13 + 65);  // A-Z
  for (int i = 39; i <= 48; ++i) codes[i] = static_cast<std::int16_t>(i - 39 + 48);  // 0-9
  codes[49] = 46;                                                                    // Delete
  codes[50] = 36;                                                                    // Home
  codes[51] = 35;                                                                    // End
  codes[52] = 34;                                                                    // Page Down
  codes[53] = 33;                                                                    // Page Up
  codes[54] = 13;                                                                    // Enter
  codes[55] = 32;                                                                    // Space
  return codes;
}
}  // namespace shortcut_detail

// Key index (stored in a row's key line) to the virtual-key code it stands for.
inline constexpr std::array<std::int16_t, 56> KeyCodes = shortcut_detail::MakeKeyCodes();

// Rows 0-45 and 46-50; rows 48-50 have no command and no default.
inline constexpr int kShortcutRowCount = 51;
inline constexpr int kFirstExtraShortcutRow = 46;

// The configuration lines of a row (0-50).
constexpr int ShortcutModifierLine(int row) {
  return row < kFirstExtraShortcutRow ? CfgShortcutModifier0 + row
                                      : CfgShortcutModifier46 + (row - kFirstExtraShortcutRow);
}
constexpr int ShortcutKeyLine(int row) {
  return row < kFirstExtraShortcutRow ? CfgShortcutKey0 + row
                                      : CfgShortcutKey46 + (row - kFirstExtraShortcutRow);
}

struct ShortcutDefault {
  std::string_view modifier;  // modifier index as stored
  std::string_view key;       // key index as stored
};

// Defaults of rows 0-47, in row order.
extern const std::array<ShortcutDefault, 48> kShortcutDefaults;

// Row 0-45: both lines convert to whole numbers, the modifier 0-3 and the
// key 0-55. Blanks around a number and a fraction that rounds into range are
// accepted, as by every number test of the configuration.
bool IsShortcutEntryValid(const ConfigLineArray& lines, int row);
// The same test for row 0-4 of the second block (rows 46-50).
bool IsExtraShortcutEntryValid(const ConfigLineArray& lines, int row);

// The name of a shortcut as menus ("Ctrl+A") and tool tips (" (Ctrl+A)", with
// `bracketed`) show it. Texts that do not convert count as 0; key index 0
// gives the empty text whatever the modifier.
std::string GetShortcutText(std::string_view modifier_index, std::string_view key_index,
                            bool bracketed);

// The start-up repair of the shortcut lines: row 3 cleared, invalid rows set
// to their defaults, the migrations for configurations of older versions
// (`PreviousProgramVersion`, e.g. 225 for 2.25), then duplicates cleared so
// that of two equal rows only the first keeps the shortcut.
void ApplyShortcutDefaults(ConfigLineArray& lines, std::int32_t PreviousProgramVersion);

// A key event as the dispatchers compare it with the rows: the virtual-key
// code (0 for a key that has none) and the shift state.
struct KeyEventCode {
  std::int16_t KeyCode = 0;
  std::int16_t Shift = 0;
  bool operator==(const KeyEventCode&) const = default;
};

// Maps a Qt key and its modifiers. Return and Enter both give 13; keypad
// digits and operators keep their own codes (96-111); the keypad and Meta
// modifiers are not part of the shift state, which holds Shift 1, Ctrl 2 and
// Alt 4 only, so a row compares equal whatever they are.
KeyEventCode KeyEventFromQt(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace folivant
