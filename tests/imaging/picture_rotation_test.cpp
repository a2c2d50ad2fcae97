// Quarter and half turns of page pictures, through the filter library and
// through the program's own loop, and the turn table of cached pages.
#include "imaging/picture_rotation.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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

// The stored words of a picture, rows from the top (top byte included).
Pixels WordsOf(const QImage& picture) {
  Pixels words;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    words.insert(words.end(), row, row + picture.width());
  }
  return words;
}

// The turn pixel by pixel: source (x, y) lands at (h - 1 - y, x) clockwise,
// (y, w - 1 - x) anticlockwise and (w - 1 - x, h - 1 - y) in a half turn,
// with its colour and the top byte 0xFF.
Pixels ReferenceTurn(const QImage& source, int code) {
  const int w = source.width(), h = source.height();
  const int out_width = code == kTurnHalf ? w : h;
  Pixels out(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      int ox = w - 1 - x, oy = h - 1 - y;
      if (code == kTurnClockwise) {
        ox = h - 1 - y;
        oy = x;
      } else if (code == kTurnAnticlockwise) {
        ox = y;
        oy = w - 1 - x;
      }
      out[static_cast<std::size_t>(oy) * out_width + ox] = 0xFF000000u | (row[x] & 0x00FFFFFFu);
    }
  }
  return out;
}

// Every turn on every path, on odd sizes, thin strips and sizes past the
// library's tiles, from RGB32 and from translucent ARGB32, into a fresh
// target and into the source itself: the reference words exactly.
TEST(RotatePicture, MatchesThePixelByPixelTurnForEverySizeAndLayout) {
  const QSize sizes[] = {{1, 1}, {1, 7}, {7, 1}, {5, 3}, {4, 4}, {13, 9}, {131, 67}, {66, 259}};
  for (Path path : {Path::kLibrary, Path::kOwnLoopOnly, Path::kLibraryAbsent}) {
    FilterLibrary library(path == Path::kLibraryAbsent ? AbsentFilterLibrary()
                                                       : std::vector<std::string>{BuiltFilterLibrary()});
    for (const QSize size : sizes) {
      Pixels colours;
      for (int i = 0; i < size.width() * size.height(); ++i) colours.push_back((i * 2654435761u) & 0x00FFFFFFu);
      QImage translucent = PictureOf(size.width(), size.height(), colours).convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < translucent.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(translucent.scanLine(y));
        for (int x = 0; x < translucent.width(); ++x) row[x] = (row[x] & 0x00FFFFFFu) | ((x * 37u + y) << 24);
      }
      for (const QImage& source : {PictureOf(size.width(), size.height(), colours), translucent}) {
        for (int code : {kTurnAnticlockwise, kTurnClockwise, kTurnHalf}) {
          SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(path) << ", " << size.width() << " x "
                                            << size.height() << ", format " << source.format() << ", code " << code);
          const Pixels expected = ReferenceTurn(source, code);
          const Pixels before = WordsOf(source);
          QImage target;
          ASSERT_TRUE(RotatePicture(source, target, code, path == Path::kOwnLoopOnly, true, library));
          EXPECT_EQ(target.format(), QImage::Format_RGB32);
          EXPECT_EQ(target.size(), code == kTurnHalf ? size : size.transposed());
          EXPECT_EQ(WordsOf(target), expected);
          EXPECT_EQ(WordsOf(source), before);
          QImage itself = source.copy();
          ASSERT_TRUE(RotatePicture(itself, itself, code, path == Path::kOwnLoopOnly, true, library));
          EXPECT_EQ(WordsOf(itself), expected);
        }
      }
    }
  }
}

long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A quarter turn writes the turned pixels straight into the result: the
// only fresh memory it touches is the result's. A 3000 x 3000 picture (36
// MB) is above the allocator's largest threshold for mapping blocks of
// their own, so every such block is fresh and each of its pages faults in
// on first touch; a fresh picture of that size filled once is the
// yardstick.
TEST(RotatePicture, AQuarterTurnTouchesNoFreshMemoryBeyondTheResult) {
  FilterLibrary library({BuiltFilterLibrary()});
  QImage warm;
  ASSERT_TRUE(RotatePicture(PictureOf(3, 2, kSmall), warm, kTurnClockwise, false, true, library));  // loaded
  QImage source(3000, 3000, QImage::Format_RGB32);
  source.fill(0xFF123456u);
  source.setPixel(2999, 0, 0xFFABCDEFu);

  long before = MinorPageFaults();
  {
    QImage fresh(3000, 3000, QImage::Format_RGB32);
    fresh.fill(0u);
  }
  const long one_picture = MinorPageFaults() - before;
  ASSERT_GT(one_picture, 0);

  for (int code : {kTurnClockwise, kTurnAnticlockwise}) {
    before = MinorPageFaults();
    QImage target;
    ASSERT_TRUE(RotatePicture(source, target, code, false, true, library));
    const long turn = MinorPageFaults() - before;
    EXPECT_LT(turn, one_picture * 3 / 2) << "code " << code << ": " << turn << " faults, one picture " << one_picture;
    const int corner = code == kTurnClockwise ? 2999 : 0;  // where the top right corner went
    EXPECT_EQ(target.pixel(corner, corner), 0xFFABCDEFu);
  }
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
