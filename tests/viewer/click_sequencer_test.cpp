// The press and double-click ordering of the page view, on a clock the
// tests move by hand, and the halves of the view each control's press
// falls into.
#include "viewer/click_sequencer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace folivant {
namespace {

constexpr std::int64_t kWait = 550;  // 1.1 x a 500 ms double-click time

std::string Describe(const PressOutcome& o) {
  const char* kind = o.kind == PressOutcome::Kind::SingleClick    ? "single"
                     : o.kind == PressOutcome::Kind::DoubleClick ? "double"
                                                                  : "double-ended";
  return std::string(kind) + " b" + std::to_string(o.button) + " s" + std::to_string(o.side) + " @" +
         std::to_string(static_cast<int>(o.x)) + "," + std::to_string(static_cast<int>(o.y));
}

class Sequence : public ::testing::Test {
 protected:
  // Moves the clock to `t` and lets the sequencer end what is due.
  void At(std::int64_t t) {
    now = t;
    sequencer->Tick();
  }
  bool Press(int button, int side = 0, double x = 0, double y = 0, PressControl control = PressControl::Page,
             bool sliding = false) {
    return sequencer->Press(control, button, side, x, y, sliding);
  }

  std::int64_t now = 0;
  std::vector<std::string> log;
  std::unique_ptr<ClickSequencer> sequencer = std::make_unique<ClickSequencer>(
      [this] { return now; }, kWait, [this](const PressOutcome& o) { log.push_back(Describe(o)); });
};

TEST_F(Sequence, ASingleClickActsWhenItsWaitEndsNotBefore) {
  Press(2, 0, 10, 20);
  At(549);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(sequencer->NextDeadline(), 550);
  At(550);
  EXPECT_EQ(log, (std::vector<std::string>{"single b2 s0 @10,20"}));
  EXPECT_FALSE(sequencer->Waiting());
  EXPECT_DOUBLE_EQ(sequencer->LastPressX(), 10);
}

TEST_F(Sequence, ADoubleClickClaimsThePressAndEndsItsWaitAtOnce) {
  Press(1, 0, 30, 40);
  now = 200;
  sequencer->DoubleClick(PressControl::Page);
  // The double action, then at once the end of the claimed press at its
  // own point; the single action never runs.
  EXPECT_EQ(log, (std::vector<std::string>{"double b1 s0 @0,0", "double-ended b1 s0 @30,40"}));
  At(5000);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Sequence, ADoubleClickAfterTheWaitEndedDoesNothing) {
  Press(1);
  At(550);
  sequencer->DoubleClick(PressControl::Page);
  EXPECT_EQ(log, (std::vector<std::string>{"single b1 s0 @0,0"}));
}

TEST_F(Sequence, ADoubleClickActsForTheLastPressAndCarriesTheLastEndedPoint) {
  Press(4, 1, 5, 6, PressControl::Background);
  At(600);
  Press(4, 0, 70, 80, PressControl::Background);
  sequencer->DoubleClick(PressControl::Background);
  EXPECT_EQ(log, (std::vector<std::string>{"single b4 s1 @5,6", "double b4 s0 @5,6", "double-ended b4 s0 @70,80"}));
}

TEST_F(Sequence, ARightPressDuringALeftWaitActsFirst) {
  Press(1, 0, 1, 1);
  At(100);
  Press(2, 1, 2, 2);
  At(560);  // the left wait's time is up, but the right press waits inside it
  EXPECT_TRUE(log.empty());
  At(650);
  // The left press acts after the right one, with the side of the latest press.
  EXPECT_EQ(log, (std::vector<std::string>{"single b2 s1 @2,2", "single b1 s1 @1,1"}));
}

TEST_F(Sequence, ASecondPressOfTheSameButtonTakesOver) {
  Press(1, 0, 1, 1);
  At(520);  // after the double-click time, so no double click is reported
  Press(1, 0, 9, 9);
  At(1069);
  EXPECT_TRUE(log.empty());
  At(1070);
  EXPECT_EQ(log, (std::vector<std::string>{"single b1 s0 @9,9"}));
  EXPECT_FALSE(sequencer->Waiting());
}

TEST_F(Sequence, TheClaimedEndIsReportedOnceWhenTwoPressesOfTheButtonWait) {
  Press(1, 0, 1, 1);
  At(520);
  Press(1, 0, 9, 9);
  sequencer->DoubleClick(PressControl::Page);
  EXPECT_EQ(log, (std::vector<std::string>{"double b1 s0 @0,0", "double-ended b1 s0 @9,9"}));
}

TEST_F(Sequence, ALeftPressOnThePageAreaWhileTheBarSlidesChangesNothing) {
  Press(2, 1);
  At(550);
  log.clear();
  struct Case {
    PressControl control;
    int button;
    bool accepted;
  };
  const Case cases[] = {
      {PressControl::Page, 1, false},
      {PressControl::Background, 1, false},
      {PressControl::MagnifierFrame, 1, true},
      {PressControl::Page, 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sequencer->Press(c.control, c.button, 0, 0, 0, true), c.accepted) << c.button;
    if (!c.accepted) {
      EXPECT_EQ(sequencer->LastButton(), 2);
      EXPECT_EQ(sequencer->LastSide(), 1);
      EXPECT_FALSE(sequencer->Waiting());
    }
    At(now + kWait);
  }
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Sequence, MagnifierPressesDoNotRecordThePressedPoint) {
  Press(2, 0, 11, 12, PressControl::Page);
  At(550);
  Press(2, 0, 99, 99, PressControl::MagnifierPicture);
  At(1100);
  EXPECT_DOUBLE_EQ(sequencer->LastPressX(), 11);
  EXPECT_DOUBLE_EQ(sequencer->LastPressY(), 12);
}

TEST_F(Sequence, AnActionThatDestroysTheSequencerEndsTheRun) {
  sequencer = std::make_unique<ClickSequencer>([this] { return now; }, kWait, [this](const PressOutcome& o) {
    log.push_back(Describe(o));
    sequencer.reset();  // the window closes from the action
  });
  Press(1);
  At(100);
  Press(2);
  At(700);  // both are due; the first action closes everything
  EXPECT_EQ(log, (std::vector<std::string>{"single b2 s0 @0,0"}));
  EXPECT_EQ(sequencer, nullptr);
}

TEST_F(Sequence, AnActionThatPressesAgainStartsAFreshWait) {
  bool pressed = false;
  sequencer = std::make_unique<ClickSequencer>([this] { return now; }, kWait, [&](const PressOutcome& o) {
    log.push_back(Describe(o));
    if (!pressed) {
      pressed = true;
      sequencer->Press(PressControl::Page, 2, 0, 3, 3, false);
    }
  });
  Press(1);
  At(550);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(sequencer->NextDeadline(), 1100);
  At(1100);
  EXPECT_EQ(log, (std::vector<std::string>{"single b1 s0 @0,0", "single b2 s0 @3,3"}));
}

TEST(PressSide, EachControlMeasuresItsOwnWay) {
  PressGeometry g;
  g.viewport_left = 600;
  g.viewport_width = 12000;
  g.page_left = 1500;
  g.lens_left = 4000;
  g.lens_picture_left = 300;
  g.twips_per_pixel_x = 15;
  struct Case {
    PressControl control;
    double x;
    double position;
  };
  const Case cases[] = {
      {PressControl::Page, 300, 1500 + 4500},
      {PressControl::Background, 5400, 600 + 5400},
      {PressControl::MagnifierFrame, 2000, 4000 + 2000},
      {PressControl::MagnifierPicture, 100, 4000 + 300 + 1500},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(PressPositionTwips(c.control, g, c.x), c.position) << static_cast<int>(c.control);
  }
}

TEST(PressSide, TheRightHalfCountsOnlyWhileHalvesAreToldApart) {
  struct Case {
    double position;
    bool by_half;
    int side;
  };
  const Case cases[] = {
      {6000, true, 0},  // exactly on the line: left
      {6001, true, 1},
      {0, true, 0},
      {11999, false, 0},
      {-50, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PressSide(c.position, 12000, c.by_half), c.side) << c.position << " " << c.by_half;
  }
}

}  // namespace
}  // namespace folivant
