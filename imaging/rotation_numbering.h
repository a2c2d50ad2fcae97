#pragma once
// The two ways the program counts turns of a page, and the one mapping
// between them.
//
// Rotation states (page cache slots, the shown pages): clockwise quarter
// turns from the page as loaded, always 0 to 3; 3 is a quarter turn
// anticlockwise. Rotation codes (the filter library and RotatePicture): 1 a
// quarter turn anticlockwise, 2 a quarter turn clockwise, 3 a half turn.
// Every conversion goes through the functions here.

namespace folivant {

inline constexpr int kTurnAnticlockwise = 1;
inline constexpr int kTurnClockwise = 2;
inline constexpr int kTurnHalf = 3;

// `turns` clockwise quarter turns as a state 0-3, modulo 4 the mathematical
// way: -1 is 3, -6 is 2, 5 is 1.
constexpr int WrapQuarterTurns(int turns) {
  const int rest = turns % 4;
  return rest < 0 ? rest + 4 : rest;
}

// The clockwise quarter turns a code makes (0-3); 0 for a code that turns
// nothing.
constexpr int QuarterTurnsOfCode(int code) {
  switch (code) {
    case kTurnAnticlockwise: return 3;
    case kTurnClockwise: return 1;
    case kTurnHalf: return 2;
    default: return 0;
  }
}

// The code of the single turn by `turns` clockwise quarter turns (any whole
// number, taken modulo 4); 0 when that is no turn at all.
constexpr int CodeOfQuarterTurns(int turns) {
  switch (WrapQuarterTurns(turns)) {
    case 1: return kTurnClockwise;
    case 2: return kTurnHalf;
    case 3: return kTurnAnticlockwise;
    default: return 0;
  }
}

// The state a picture in `state` reaches by the turn `code`.
constexpr int StateAfterTurn(int state, int code) { return WrapQuarterTurns(state + QuarterTurnsOfCode(code)); }

}  // namespace folivant
