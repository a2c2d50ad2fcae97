/*
 * Turns mouse configuration lines into tables of action codes, indexed by button and side.
 * BuildMouseActionTables runs two rule lists through ApplyRule, which fills one cell per rule and
 * side and rewrites a line it cannot accept, so that lines and tables agree afterwards.
 * MouseActionButton turns a Qt button into the row to look up.
 */
#include "app/mouse_actions.h"

#include <string>

#include "app/value_helpers.h"

namespace folivant {

namespace {

struct MouseLineRule {
  int line;  // side 0; side 1 adds side_offset
  int side_offset;
  bool double_click;  // MouseDoubleClickActions, else MouseClickActions
  int button;
  bool drag_allowed;  // code 3 accepted
  std::int16_t fallback;
};

// In the order the lines are repaired: 29-31 and 39-41 for both sides, then
// 272, 274, 273, 275 for both sides.
constexpr MouseLineRule kFirstGroup[] = {
    {CfgClickLeftButton, 247, false, kMouseLeft, true, kActionDragImage},
    {CfgClickMiddleButton, 247, false, kMouseMiddle, true, kActionNextPage},
    {CfgClickRightButton, 247, false, kMouseRight, true, kActionContextMenu},
    {CfgDoubleClickLeftButton, 240, true, kMouseLeft, false, kActionFullScreen},
    {CfgDoubleClickMiddleButton, 240, true, kMouseMiddle, false, kActionNothing},
    {CfgDoubleClickRightButton, 240, true, kMouseRight, false, kActionNothing},
};
constexpr MouseLineRule kSecondGroup[] = {
    {CfgClickButton5, 10, false, kMouseExtra5, false, kActionNextPage},
    {CfgDoubleClickButton5, 10, true, kMouseExtra5, false, kActionNothing},
    {CfgClickButton6, 10, false, kMouseExtra6, false, kActionPreviousPage},
    {CfgDoubleClickButton6, 10, true, kMouseExtra6, false, kActionNothing},
};

void ApplyRule(const MouseLineRule& rule, int side, ConfigLineArray& lines,
               MouseActionTables& tables) {
  std::string& text = lines[rule.line + side * rule.side_offset];
  // 0 marks a line that was not accepted, which works because accepted codes start at 1.
  std::int16_t action = 0;
  if (IsValidLong(text, true)) {
    const std::int32_t value = ParseLong(text).value_or(0);
    // A "3" in the click line of kMouseExtra5 is refused here, so the line becomes "1" and the
    // cell kActionNextPage.
    if (value >= 1 && value <= 18 && (rule.drag_allowed || value != kActionDragImage)) {
      action = static_cast<std::int16_t>(value);
    }
  }
  if (action == 0) {
    action = rule.fallback;
    text = std::to_string(rule.fallback);
  }
  MouseActionTable& table =
      rule.double_click ? tables.MouseDoubleClickActions : tables.MouseClickActions;
  table[rule.button][side] = action;
}

}  // namespace

MouseActionTables& GetMouseActionTables() {
  // Created at the first call with all entries 0 and shared by every caller; the entries stay 0
  // until BuildMouseActionTables fills them.
  static MouseActionTables tables;
  return tables;
}

void BuildMouseActionTables(ConfigLineArray& lines, MouseActionTables& tables) {
  for (int side = 0; side < 2; ++side) {
    for (const MouseLineRule& rule : kFirstGroup) ApplyRule(rule, side, lines, tables);
  }
  for (int side = 0; side < 2; ++side) {
    for (const MouseLineRule& rule : kSecondGroup) ApplyRule(rule, side, lines, tables);
  }
}

int MouseActionButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return kMouseLeft;
    case Qt::RightButton:
      return kMouseRight;
    case Qt::MiddleButton:
      return kMouseMiddle;
    case Qt::ForwardButton:
      return kMouseExtra5;
    case Qt::BackButton:
      return kMouseExtra6;
    default:
      // No rule fills row 0, so a lookup for any other button finds kActionNone.
      return 0;
  }
}

}  // namespace folivant
