// The mapping between rotation states (clockwise quarter turns) and the
// rotation codes of the filter library, checked against real turned pixels.
#include "imaging/rotation_numbering.h"

#include <gtest/gtest.h>

#include <climits>

#include "imaging/picture_rotation.h"
#include "tests/imaging/page_picture_fixtures.h"

namespace folivant {
namespace {

using testing::PictureOf;

TEST(RotationNumbering, TurnsAreTakenModuloFourTheMathematicalWay) {
  const struct {
    int turns, state;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0}, {5, 1}, {-1, 3}, {-2, 2}, {-4, 0}, {-5, 3}, {-6, 2},
               {INT_MAX, 3}, {INT_MIN, 0}, {INT_MIN + 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(WrapQuarterTurns(c.turns), c.state) << c.turns;
}

TEST(RotationNumbering, CodesAndQuarterTurnsMeetInOneMapping) {
  EXPECT_EQ(CodeOfQuarterTurns(1), kTurnClockwise);
  EXPECT_EQ(CodeOfQuarterTurns(-1), kTurnAnticlockwise);
  EXPECT_EQ(CodeOfQuarterTurns(2), kTurnHalf);
  EXPECT_EQ(CodeOfQuarterTurns(4), 0);
  EXPECT_EQ(QuarterTurnsOfCode(0), 0);
  EXPECT_EQ(QuarterTurnsOfCode(4), 0);
  for (int turns = -9; turns <= 9; ++turns)
    EXPECT_EQ(QuarterTurnsOfCode(CodeOfQuarterTurns(turns)), WrapQuarterTurns(turns)) << turns;
  EXPECT_EQ(StateAfterTurn(0, kTurnAnticlockwise), 3);
  EXPECT_EQ(StateAfterTurn(3, kTurnClockwise), 0);
  EXPECT_EQ(StateAfterTurn(3, kTurnHalf), 1);
}

// Turning a picture in state s by a code shows what turning the upright
// picture straight to StateAfterTurn(s, code) shows.
TEST(RotationNumbering, StateAfterATurnMatchesTheTurnedPixels) {
  const QImage upright = PictureOf(3, 2, {1, 2, 3, 4, 5, 6});
  // The upright picture turned to each state, clockwise quarter by quarter.
  QImage by_state[4] = {upright};
  for (int s = 1; s < 4; ++s)
    ASSERT_TRUE(RotatePicture(by_state[s - 1], by_state[s], kTurnClockwise, true, true));
  for (int state = 0; state < 4; ++state) {
    for (int code : {kTurnAnticlockwise, kTurnClockwise, kTurnHalf}) {
      QImage turned;
      ASSERT_TRUE(RotatePicture(by_state[state], turned, code, true, true));
      EXPECT_EQ(turned, by_state[StateAfterTurn(state, code)]) << "state " << state << " code " << code;
    }
  }
}

}  // namespace
}  // namespace folivant
