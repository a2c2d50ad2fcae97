// Quarter and half turns of page pictures, through the filter library and
// through the program's own loop, and the turn table of cached pages.
#include "imaging/picture_rotation.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/page_pixels.h"
#include "platform/message_box.h"
#include "tests/imaging/page_picture_fixtures.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::AbsentFilterLibrary;
using testing::BuiltFilterLibrary;
using testing::PictureOf;
using testing::PixelsOf;
using Pixels = std::vector<std::uint32_t>;

// a b c
// d e f
constexpr std::uint32_t a = 0x102030, b = 0x405060, c = 0x708090, d = 0xA0B0C0, e = 0xD0E0F0,
                        f = 0xFF0001;
const Pixels kSmall = {a, b, c, d, e, f};

enum class Path { kLibrary, kOwnLoopOnly, kLibraryAbsent };

struct GoldenTurn {
  int code;
  int width, height;
  Pixels expected;
};

const GoldenTurn kGoldenTurns[] = {
    {kTurnAnticlockwise, 2, 3, {c, f, b, e, a, d}},
    {kTurnClockwise, 2, 3, {d, a, e, b, f, c}},
    {kTurnHalf, 3, 2, {f, e, d, c, b, a}},
};

TEST(RotatePicture, GivesTheGoldenPixelsOnEveryPath) {
  for (Path path : {Path::kLibrary, Path::kOwnLoopOnly, Path::kLibraryAbsent}) {
    FilterLibrary library(path == Path::kLibraryAbsent ? AbsentFilterLibrary()
                                                       : std::vector<std::string>{BuiltFilterLibrary()});
    for (const GoldenTurn& turn : kGoldenTurns) {
      ScopedMessageBoxAnswerer boxes;
      const QImage source = PictureOf(3, 2, kSmall);
      QImage target;
      ASSERT_TRUE(RotatePicture(source, target, turn.code, path == Path::kOwnLoopOnly, false, library))
          << "path " << static_cast<int>(path) << " code " << turn.code;
      EXPECT_EQ(target.format(), QImage::Format_RGB32);
      EXPECT_EQ(target.width(), turn.width);
      EXPECT_EQ(target.height(), turn.height);
      EXPECT_EQ(PixelsOf(target), turn.expected) << "path " << static_cast<int>(path) << " code " << turn.code;
      EXPECT_EQ(PixelsOf(source), kSmall);  // the source is never changed
      EXPECT_TRUE(boxes.shown().empty());
    }
    // The library was used where it could be, and only there.
    EXPECT_EQ(library.loaded_path(), path == Path::kLibrary ? BuiltFilterLibrary() : "");
  }
}

TEST(RotatePicture, ReadsTheColourWithoutTheAlphaByte) {
  // A translucent pixel of an ARGB32 picture turns as its colour; the
  // result is an opaque RGB32 picture.
  QImage source(2, 1, QImage::Format_ARGB32);
  source.setPixel(0, 0, 0x40123456);
  source.setPixel(1, 0, 0xFF654321);
  FilterLibrary library({BuiltFilterLibrary()});
  QImage target;
  ASSERT_TRUE(RotatePicture(source, target, kTurnHalf, false, true, library));
  EXPECT_EQ(target.pixel(0, 0), 0xFF654321u);
  EXPECT_EQ(target.pixel(1, 0), 0xFF123456u);
}

TEST(RotatePicture, FailuresLeaveTheTargetUnturned) {
  struct Case {
    const char* name;
    QImage source;
    int code;
    std::string description;
  };
  QImage sixteen_bit = PictureOf(3, 2, kSmall).convertToFormat(QImage::Format_RGB16);
  const Case cases[] = {
      {"unknown code", PictureOf(3, 2, kSmall), 4, kCannotRotateError},
      {"16-bit picture", sixteen_bit, kTurnClockwise, kColourDepthError},
  };
  FilterLibrary library({BuiltFilterLibrary()});
  for (const Case& test : cases) {
    for (bool silent : {false, true}) {
      ScopedMessageBoxAnswerer boxes;
      QImage target = PictureOf(1, 1, {0});
      EXPECT_FALSE(RotatePicture(test.source, target, test.code, false, silent, library)) << test.name;
      EXPECT_EQ(target, test.source) << test.name;
      // The retry with the own loop shows no box of its own: one at most.
      if (silent) {
        EXPECT_TRUE(boxes.shown().empty()) << test.name;
      } else {
        ASSERT_EQ(boxes.shown().size(), 1u) << test.name;
        EXPECT_EQ(boxes.shown()[0].text, test.description);
        EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
      }
    }
  }
}

// A turn that really turns (the own loop) and records its codes; it fails
// from call number `fail_from` (1-based) on. Turning that does not stop
// after a failure is ended by an exception, which fails the test.
struct RecordingTurn {
  std::vector<int> codes;
  int fail_from = 1000;
  bool operator()(const QImage& source, QImage& target, int code) {
    if (codes.size() >= 16) throw std::runtime_error("the turning does not end");
    codes.push_back(code);
    if (static_cast<int>(codes.size()) >= fail_from) return false;
    return RotatePicture(source, target, code, true, true);
  }
};

// The small picture turned clockwise `quarters` times.
QImage TurnedClockwise(int quarters) {
  QImage picture = PictureOf(3, 2, kSmall);
  for (int i = 0; i < quarters; ++i) {
    QImage turned;
    EXPECT_TRUE(RotatePicture(picture, turned, kTurnClockwise, true, true));
    picture = turned;
  }
  return picture;
}

TEST(ApplyCachedRotation, FollowsTheTurnTable) {
  const int cw = kTurnClockwise, acw = kTurnAnticlockwise;
  struct Row {
    int from, to;
    std::vector<int> codes;
  };
  const Row table[] = {
      {0, 1, {cw}},      {0, 2, {cw, cw}},   {0, 3, {acw}},      {1, 0, {acw}},
      {1, 2, {cw}},      {1, 3, {cw, cw}},   {2, 0, {acw, acw}}, {2, 1, {acw}},
      {2, 3, {cw}},      {3, 0, {cw}},       {3, 1, {cw, cw}},   {3, 2, {acw}},
      {2, 2, {}},
  };
  for (const Row& row : table) {
    RecordingTurn turn;
    QImage picture = TurnedClockwise(row.from);
    std::uint8_t state = 99;
    ApplyCachedRotation(row.from, row.to, picture, state, std::ref(turn));
    EXPECT_EQ(turn.codes, row.codes) << row.from << " -> " << row.to;
    EXPECT_EQ(state, row.to) << row.from << " -> " << row.to;
    EXPECT_EQ(picture, TurnedClockwise(row.to)) << row.from << " -> " << row.to;
  }
}

TEST(ApplyCachedRotation, AFailedTurnEndsTheTurningAndTheStateReachedIsRecorded) {
  struct Row {
    int from, to, fail_from;
    int attempts, reached;
  };
  const Row table[] = {
      {0, 2, 2, 2, 1},  // the second clockwise turn fails
      {1, 3, 1, 1, 1},  // the first one fails
      {2, 0, 2, 2, 1},  // the second anticlockwise turn fails
      {3, 1, 2, 2, 0},  // 3 -> 0 made, 0 -> 1 failed
      {0, 3, 1, 1, 0},  // the anticlockwise turn fails: no clockwise turns after it
  };
  for (const Row& row : table) {
    RecordingTurn turn;
    turn.fail_from = row.fail_from;
    QImage picture = TurnedClockwise(row.from);
    std::uint8_t state = 99;
    ApplyCachedRotation(row.from, row.to, picture, state, std::ref(turn));
    EXPECT_EQ(turn.codes.size(), static_cast<std::size_t>(row.attempts)) << row.from << " -> " << row.to;
    EXPECT_EQ(state, row.reached) << row.from << " -> " << row.to;
    EXPECT_EQ(picture, TurnedClockwise(row.reached)) << row.from << " -> " << row.to;
  }
}

TEST(ApplyCachedRotation, StatesCountQuarterTurnsModuloFour) {
  // A wanted state outside 0-3 is reached in at most two turns; the state
  // recorded is the one the picture shows.
  RecordingTurn turn;
  QImage picture = TurnedClockwise(0);
  std::uint8_t state = 99;
  ApplyCachedRotation(0, 7, picture, state, std::ref(turn));
  EXPECT_EQ(turn.codes, (std::vector<int>{kTurnAnticlockwise}));
  EXPECT_EQ(state, 3);
  EXPECT_EQ(picture, TurnedClockwise(3));
}

TEST(ApplyCachedRotation, ShowsTheMessageOfAFailedTurn) {
  // A 16-bit picture cannot be turned: one message, no turn, state kept.
  ScopedMessageBoxAnswerer boxes;
  QImage picture = PictureOf(3, 2, kSmall).convertToFormat(QImage::Format_RGB16);
  const QImage before = picture;
  std::uint8_t state = 99;
  ApplyCachedRotation(1, 3, picture, state);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(picture, before);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, kColourDepthError);
}

}  // namespace
}  // namespace folivant
