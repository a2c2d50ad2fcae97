#include "app/shortcut_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "app/config_lines.h"

namespace folivant {
namespace {

struct Row {
  std::string modifier;
  std::string key;
  bool operator==(const Row&) const = default;
};

Row RowOf(const ConfigLineArray& lines, int row) {
  return {lines[ShortcutModifierLine(row)], lines[ShortcutKeyLine(row)]};
}

void SetRow(ConfigLineArray& lines, int row, const std::string& modifier, const std::string& key) {
  lines[ShortcutModifierLine(row)] = modifier;
  lines[ShortcutKeyLine(row)] = key;
}

// Every row of an empty configuration after the repair, as "modifier/key".
const char* const kFirstStartRows[48] = {
    "1/13", "1/31", "1/16", "0/0",  "1/35", "1/18", "1/29", "1/17", "1/15", "0/3",  "0/53", "0/4",
    "0/52", "0/50", "0/51", "0/5",  "1/14", "1/26", "0/6",  "3/54", "0/7",  "0/8",  "0/9",  "0/10",
    "0/11", "0/12", "0/55", "0/54", "1/1",  "1/2",  "0/24", "0/2",  "0/25", "2/49", "0/49", "1/53",
    "1/52", "1/28", "0/36", "3/4",  "1/25", "2/30", "2/32", "0/16", "0/0",  "0/17", "1/24", "2/17"};

std::string RowText(const ConfigLineArray& lines, int row) {
  return lines[ShortcutModifierLine(row)] + "/" + lines[ShortcutKeyLine(row)];
}

TEST(ShortcutTables, KeyCodesAndMasksAreTheStoredVirtualKeys) {
  EXPECT_EQ(KeyCodes[0], -1);
  EXPECT_EQ(KeyCodes[1], 112);   // F1
  EXPECT_EQ(KeyCodes[12], 123);  // F12
  EXPECT_EQ(KeyCodes[13], 'A');
  EXPECT_EQ(KeyCodes[31], 'S');
  EXPECT_EQ(KeyCodes[38], 'Z');
  EXPECT_EQ(KeyCodes[39], '0');
  EXPECT_EQ(KeyCodes[48], '9');
  const std::int16_t tail[] = {46, 36, 35, 34, 33, 13, 32};  // Del Home End PgDn PgUp Enter Space
  for (int i = 0; i < 7; ++i) EXPECT_EQ(KeyCodes[49 + i], tail[i]) << 49 + i;
  EXPECT_EQ(ModifierMasks, (std::array<std::int16_t, 4>{0, 2, 1, 4}));
}

TEST(ShortcutTables, RowLinesOfBothBlocks) {
  EXPECT_EQ(ShortcutModifierLine(0), 115);
  EXPECT_EQ(ShortcutKeyLine(0), 161);
  EXPECT_EQ(ShortcutModifierLine(45), 160);
  EXPECT_EQ(ShortcutKeyLine(45), 206);
  EXPECT_EQ(ShortcutModifierLine(46), 250);
  EXPECT_EQ(ShortcutKeyLine(46), 255);
  EXPECT_EQ(ShortcutModifierLine(50), 254);
  EXPECT_EQ(ShortcutKeyLine(50), 259);
}

TEST(ShortcutTables, FirstStartGivesEveryDefault) {
  ConfigLineArray lines;
  ApplyShortcutDefaults(lines, 231);
  for (int row = 0; row < 48; ++row) EXPECT_EQ(RowText(lines, row), kFirstStartRows[row]) << row;
  // Rows 48-50 have no default. Row 48 stays empty; 49 and 50, being equal
  // to it as text, are cleared as duplicates.
  EXPECT_EQ(RowText(lines, 48), "/");
  EXPECT_EQ(RowText(lines, 49), "0/0");
  EXPECT_EQ(RowText(lines, 50), "0/0");
  // Every default has its own key combination, so de-duplication keeps them all.
  for (int row = 0; row < 48; ++row) {
    EXPECT_EQ(std::string(kShortcutDefaults[row].modifier) + "/" +
                  std::string(kShortcutDefaults[row].key),
              kFirstStartRows[row]);
  }
}

TEST(ShortcutTables, AnInvalidLineResetsTheWholeRow) {
  const struct {
    std::string modifier, key;
    bool kept;
  } cases[] = {
      {"2", "13", true},      {"3", "55", true},  {"0", "0", true},   {"4", "13", false},
      {"2", "56", false},     {"", "13", false},  {"2", "", false},   {"-1", "13", false},
      {"2", "x", false},      {" 2", "13", true}, {"2", "1.4", true}, {"3.6", "13", false},
      {"70000", "13", false},
  };
  for (const auto& c : cases) {
    ConfigLineArray lines;
    SetRow(lines, 0, c.modifier, c.key);
    EXPECT_EQ(IsShortcutEntryValid(lines, 0), c.kept) << c.modifier << "/" << c.key;
    ApplyShortcutDefaults(lines, 231);
    const Row expected = c.kept ? Row{c.modifier, c.key} : Row{"1", "13"};
    EXPECT_EQ(RowOf(lines, 0), expected) << c.modifier << "/" << c.key;
  }
  // The second block: rows 46 and 47 are repaired, 48-50 never are.
  ConfigLineArray lines;
  SetRow(lines, 46, "9", "24");
  SetRow(lines, 47, "2", "99");
  SetRow(lines, 48, "junk", "more");
  EXPECT_FALSE(IsExtraShortcutEntryValid(lines, 0));
  EXPECT_FALSE(IsExtraShortcutEntryValid(lines, 2));
  ApplyShortcutDefaults(lines, 231);
  EXPECT_EQ(RowText(lines, 46), "1/24");
  EXPECT_EQ(RowText(lines, 47), "2/17");
  EXPECT_EQ(RowText(lines, 48), "junk/more");
}

TEST(ShortcutTables, RowThreeIsClearedAtEveryStart) {
  ConfigLineArray lines;
  SetRow(lines, 3, "2", "40");
  ApplyShortcutDefaults(lines, 231);
  EXPECT_EQ(RowText(lines, 3), "0/0");
}

TEST(ShortcutTables, MigrationsByPreviousVersion) {
  const struct {
    std::int32_t version;
    std::string key16, key17;
    std::string expected16, expected17;
  } swap_cases[] = {
      {224, "26", "14", "14", "26"}, {100, "26", "14", "14", "26"}, {225, "26", "14", "26", "14"},
      {231, "26", "14", "26", "14"}, {224, "14", "26", "14", "26"},  // already the new order
      {224, "26", "27", "26", "27"},  // only the exact old pair is swapped
  };
  for (const auto& c : swap_cases) {
    ConfigLineArray lines;
    SetRow(lines, 16, "1", c.key16);
    SetRow(lines, 17, "1", c.key17);
    ApplyShortcutDefaults(lines, c.version);
    EXPECT_EQ(lines[CfgShortcutKey16], c.expected16)
        << c.version << " " << c.key16 << "/" << c.key17;
    EXPECT_EQ(lines[CfgShortcutKey17], c.expected17)
        << c.version << " " << c.key16 << "/" << c.key17;
    EXPECT_EQ(lines[CfgShortcutModifier16], "1");
  }
  // The old pair is compared as numbers, and the modifier lines stay as they are.
  ConfigLineArray lines;
  SetRow(lines, 16, "2", " 26");
  SetRow(lines, 17, "3", "14.0");
  ApplyShortcutDefaults(lines, 200);
  EXPECT_EQ(RowText(lines, 16), "2/14");
  EXPECT_EQ(RowText(lines, 17), "3/26");

  // Row 32 takes its new default once, when the file comes from before 2.31.
  for (std::int32_t version : {230, 231}) {
    ConfigLineArray lines32;
    SetRow(lines32, 32, "1", "20");
    ApplyShortcutDefaults(lines32, version);
    EXPECT_EQ(RowText(lines32, 32), version < 231 ? "0/25" : "1/20") << version;
  }
}

TEST(ShortcutTables, TheFirstOfTwoEqualRowsKeepsTheShortcut) {
  ConfigLineArray lines;
  ApplyShortcutDefaults(lines, 231);  // start from the defaults
  SetRow(lines, 20, "1", "13");       // same as row 0 (Ctrl+A)
  SetRow(lines, 30, "01", "13");      // different text: kept
  SetRow(lines, 31, "01", "13");      // equal to row 30: cleared
  SetRow(lines, 47, "1", "17");       // same as row 7 (Ctrl+E) of the first block
  SetRow(lines, 48, "0", "24");       // L: free, as row 30 no longer holds it
  SetRow(lines, 49, "0", "24");       // equal to row 48 of its own block
  SetRow(lines, 50, "0", "0");        // empty rows are never compared
  ApplyShortcutDefaults(lines, 231);
  EXPECT_EQ(RowText(lines, 0), "1/13");
  EXPECT_EQ(RowText(lines, 20), "0/0");
  EXPECT_EQ(RowText(lines, 30), "01/13");
  EXPECT_EQ(RowText(lines, 31), "0/0");
  EXPECT_EQ(RowText(lines, 7), "1/17");
  EXPECT_EQ(RowText(lines, 47), "0/0");
  EXPECT_EQ(RowText(lines, 48), "0/24");
  EXPECT_EQ(RowText(lines, 49), "0/0");
  EXPECT_EQ(RowText(lines, 50), "0/0");
  // A row that shares its key but not its modifier is a different shortcut.
  EXPECT_EQ(RowText(lines, 43), "0/16");
  EXPECT_EQ(RowText(lines, 2), "1/16");

  // A second pass changes nothing.
  ConfigLineArray again = lines;
  ApplyShortcutDefaults(again, 231);
  EXPECT_EQ(again, lines);
}

TEST(ShortcutTables, ShortcutTexts) {
  const struct {
    std::string modifier, key;
    bool bracketed;
    std::string expected;
  } cases[] = {
      {"1", "13", false, "Ctrl+A"},
      {"3", "54", true, " (Alt+Enter)"},
      {"2", "0", false, ""},
      {"2", "0", true, ""},
      {"0", "52", false, "PageDw"},
      {"1", "53", false, "Ctrl+PageUp"},
      {"2", "49", false, "Shift+Del"},
      {"0", "1", false, "F1"},
      {"0", "12", true, " (F12)"},
      {"0", "38", false, "Z"},
      {"0", "39", false, "0"},
      {"0", "48", false, "9"},
      {"0", "50", false, "Home"},
      {"0", "51", false, "End"},
      {"0", "55", false, "Space"},
      {"4", "13", false, "A"},  // an unknown modifier adds nothing
      {"x", "13", false, "A"},  // a text that does not convert counts as 0
      {"1", "x", false, ""},
      {"1", "56", false, "Ctrl+"},  // no key name for 56, the modifier stays
      {" 1 ", "13.2", false, "Ctrl+A"},
      {"1", "70000", false, ""},  // beyond 16 bits: counts as 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetShortcutText(c.modifier, c.key, c.bracketed), c.expected)
        << c.modifier << "/" << c.key << " " << c.bracketed;
  }
}

TEST(ShortcutTables, QtKeyEventsBecomeStoredCodes) {
  using Qt::KeyboardModifiers;
  const struct {
    int key;
    KeyboardModifiers modifiers;
    KeyEventCode expected;
  } cases[] = {
      {Qt::Key_A, Qt::ControlModifier, {65, 2}},
      {Qt::Key_Z, Qt::NoModifier, {90, 0}},
      {Qt::Key_F1, Qt::NoModifier, {112, 0}},
      {Qt::Key_F12, Qt::AltModifier, {123, 4}},
      {Qt::Key_Return, Qt::NoModifier, {13, 0}},
      {Qt::Key_Enter, Qt::KeypadModifier, {13, 0}},
      {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, {13, 4}},
      {Qt::Key_PageDown, Qt::NoModifier, {34, 0}},
      {Qt::Key_PageUp, Qt::ControlModifier, {33, 2}},
      {Qt::Key_Delete, Qt::ShiftModifier, {46, 1}},
      {Qt::Key_Home, Qt::NoModifier, {36, 0}},
      {Qt::Key_End, Qt::NoModifier, {35, 0}},
      {Qt::Key_Space, Qt::NoModifier, {32, 0}},
      {Qt::Key_5, Qt::NoModifier, {53, 0}},
      {Qt::Key_5, Qt::KeypadModifier, {101, 0}},
      {Qt::Key_Escape, Qt::NoModifier, {27, 0}},
      {Qt::Key_Alt, Qt::AltModifier, {18, 4}},
      {Qt::Key_Plus, Qt::KeypadModifier, {107, 0}},
      {Qt::Key_Plus, Qt::ShiftModifier, {187, 1}},
      {Qt::Key_Equal, Qt::NoModifier, {187, 0}},
      {Qt::Key_Minus, Qt::KeypadModifier, {109, 0}},
      {Qt::Key_Minus, Qt::NoModifier, {189, 0}},
      {Qt::Key_Left, Qt::NoModifier, {37, 0}},
      {Qt::Key_Down, Qt::NoModifier, {40, 0}},
      // Meta is not part of the shift state; all three others together are.
      {Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier, {65, 1}},
      {Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, {65, 7}},
      {Qt::Key_VolumeUp, Qt::NoModifier, {0, 0}},
  };
  for (const auto& c : cases) {
    const KeyEventCode code = KeyEventFromQt(c.key, c.modifiers);
    EXPECT_EQ(code.KeyCode, c.expected.KeyCode) << std::hex << c.key;
    EXPECT_EQ(code.Shift, c.expected.Shift) << std::hex << c.key;
  }
}

TEST(ShortcutTables, EveryDefaultRowFiresOnItsQtKey) {
  // The defaults as a user types them: the event's code and shift state must
  // equal the row's KeyCodes entry and mask exactly.
  const struct {
    int row;
    int key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {
      {0, Qt::Key_A, Qt::ControlModifier},     {12, Qt::Key_PageDown, Qt::NoModifier},
      {19, Qt::Key_Return, Qt::AltModifier},   {27, Qt::Key_Enter, Qt::KeypadModifier},
      {33, Qt::Key_Delete, Qt::ShiftModifier}, {39, Qt::Key_F4, Qt::AltModifier},
      {26, Qt::Key_Space, Qt::NoModifier},     {47, Qt::Key_E, Qt::ShiftModifier},
  };
  ConfigLineArray lines;
  ApplyShortcutDefaults(lines, 231);
  for (const auto& c : cases) {
    const KeyEventCode code = KeyEventFromQt(c.key, c.modifiers);
    const int modifier = std::stoi(lines[ShortcutModifierLine(c.row)]);
    const int key = std::stoi(lines[ShortcutKeyLine(c.row)]);
    EXPECT_EQ(code.KeyCode, KeyCodes[key]) << c.row;
    EXPECT_EQ(code.Shift, ModifierMasks[modifier]) << c.row;
  }
}

}  // namespace
}  // namespace folivant
