// Placing the shown page or pair: order, arrangement, gap and centring, the
// joined picture for printing, and the smooth drawing over the plans.
#include "viewer/page_blit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QPainter>

namespace folivant {
namespace {

// Element 0 is 100 x 200, element 1 80 x 150. The screen is 1920 x 1080, so
// the gap is 8 pixels side by side and 4 stacked (15 and 9 at divisor 125).
constexpr PageSize kFirst{100, 200};
constexpr PageSize kSecond{80, 150};

BlitArrangement Pair() {
  BlitArrangement a;
  a.double_page = true;
  a.side_by_side = true;
  a.separation = true;
  a.second_shown = true;
  a.screen_width = 1920;
  a.screen_height = 1080;
  return a;
}

struct BlitCase {
  std::string name;
  BlitArrangement arrangement;
  int target_width, target_height;
  double scale_x, scale_y, gap_x, gap_y;
  std::vector<PagePlacement> expected;  // drawing order
};

BlitArrangement With(void (*change)(BlitArrangement&)) {
  BlitArrangement a = Pair();
  change(a);
  return a;
}

std::vector<BlitCase> BlitCases() {
  return {
      {"OnePageFillsTheTarget", With([](BlitArrangement& a) { a.second_shown = false; }), 300, 400,
       2, 2, 1, 1, {{0, 0, 0, 300, 400}}},
      {"DoublePageOffDrawsOnlyTheFirst", With([](BlitArrangement& a) { a.double_page = false; }),
       300, 400, 0.5, 0.5, 1, 1, {{0, 0, 0, 300, 400}}},
      {"SideBySideEachCentredDown", Pair(), 188, 200, 1, 1, 1, 1,
       {{0, 0, 0, 100, 200}, {1, 108, 25, 80, 150}}},
      {"MangaPutsTheSecondPageLeft", With([](BlitArrangement& a) { a.manga = true; }), 188, 200, 1,
       1, 1, 1, {{1, 0, 25, 80, 150}, {0, 88, 0, 100, 200}}},
      {"NoSeparationTouching", With([](BlitArrangement& a) { a.separation = false; }), 180, 200, 1,
       1, 1, 1, {{0, 0, 0, 100, 200}, {1, 100, 25, 80, 150}}},
      {"MarginCropDoublesTheGap", With([](BlitArrangement& a) { a.gap_divisor = 125; }), 195, 200,
       1, 1, 1, 1, {{0, 0, 0, 100, 200}, {1, 115, 25, 80, 150}}},
      // A quarter turn of the first page stacks a side-by-side pair.
      {"QuarterTurnStacksFirstOnTop", With([](BlitArrangement& a) { a.first_rotation = 1; }), 100,
       354, 1, 1, 1, 1, {{0, 0, 0, 100, 200}, {1, 10, 204, 80, 150}}},
      {"HalfTurnWithMangaCancels",
       With([](BlitArrangement& a) {
         a.first_rotation = 2;
         a.manga = true;
       }),
       188, 200, 1, 1, 1, 1, {{0, 0, 0, 100, 200}, {1, 108, 25, 80, 150}}},
      {"HalfTurnReversesTheOrder", With([](BlitArrangement& a) { a.first_rotation = 2; }), 188,
       200, 1, 1, 1, 1, {{1, 0, 25, 80, 150}, {0, 88, 0, 100, 200}}},
      {"ThreeQuarterTurnSwapsAndReverses", With([](BlitArrangement& a) { a.first_rotation = 3; }),
       100, 354, 1, 1, 1, 1, {{1, 10, 0, 80, 150}, {0, 0, 154, 100, 200}}},
      {"StackedTurnedBackSideBySide",
       With([](BlitArrangement& a) {
         a.side_by_side = false;
         a.first_rotation = 3;
       }),
       188, 200, 1, 1, 1, 1, {{1, 0, 25, 80, 150}, {0, 88, 0, 100, 200}}},
      {"StackedEachCentredAcross", With([](BlitArrangement& a) { a.side_by_side = false; }), 100,
       354, 1, 1, 1, 1, {{0, 0, 0, 100, 200}, {1, 10, 204, 80, 150}}},
      // 1920 x 2 / 250 = 15.36 -> 15; (100 - 75) / 2 = 12.5 -> 12.
      {"ScaledWithGapFactor", Pair(), 105, 100, 0.5, 0.5, 2, 1,
       {{0, 0, 0, 50, 100}, {1, 65, 12, 40, 75}}},
      // (201 - 150) / 2 = 25.5 -> 26 and (201 - 200) / 2 = 0.5 -> 0: halves to even.
      {"HalvesToEven", Pair(), 188, 201, 1, 1, 1, 1, {{0, 0, 0, 100, 200}, {1, 108, 26, 80, 150}}},
      // The stacked gap uses the screen height and the vertical factor:
      // 1080 x 3 / 250 = 12.96 -> 13.
      {"StackedGapFromHeight", With([](BlitArrangement& a) { a.side_by_side = false; }), 100, 363,
       1, 1, 7, 3, {{0, 0, 0, 100, 200}, {1, 10, 213, 80, 150}}},
  };
}

TEST(PlanBlitPages, TableOfArrangements) {
  for (const BlitCase& c : BlitCases()) {
    SCOPED_TRACE(c.name);
    const BlitPlan plan = PlanBlitPages(kFirst, kSecond, c.arrangement, c.target_width,
                                        c.target_height, c.scale_x, c.scale_y, c.gap_x, c.gap_y);
    ASSERT_EQ(plan.count, static_cast<int>(c.expected.size()));
    for (int i = 0; i < plan.count; ++i) {
      const PagePlacement& got = plan.pages[i];
      const PagePlacement& want = c.expected[i];
      EXPECT_EQ(got.element, want.element) << "page " << i;
      EXPECT_EQ(got.x, want.x) << "page " << i;
      EXPECT_EQ(got.y, want.y) << "page " << i;
      EXPECT_EQ(got.width, want.width) << "page " << i;
      EXPECT_EQ(got.height, want.height) << "page " << i;
    }
  }
}

TEST(DoublePageGap, ShareOfTheScreenOrNothing) {
  EXPECT_EQ(DoublePageGap(1920, 1, 250, true), 8);    // 7.68
  EXPECT_EQ(DoublePageGap(1920, 1, 125, true), 15);   // 15.36
  EXPECT_EQ(DoublePageGap(1920, 1, 250, false), 0);
  EXPECT_EQ(DoublePageGap(1000, 1, 400, true), 2);    // 2.5 -> 2
  EXPECT_EQ(DoublePageGap(1400, 1, 400, true), 4);    // 3.5 -> 4
}

QImage Filled(int width, int height, QRgb colour) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

// A page of one colour whose last column has another, to see it complete.
QImage WithLastColumn(int width, int height, QRgb colour, QRgb last) {
  QImage picture = Filled(width, height, colour);
  for (int y = 0; y < height; ++y) picture.setPixel(width - 1, y, last);
  return picture;
}

constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

TEST(ComposeDoublePage, SideBySideIsTheGapWiderAndTheSecondPageComplete) {
  const QImage first = Filled(100, 200, kRed);
  const QImage second = WithLastColumn(80, 150, kBlue, kGreen);
  const QImage joined = ComposeDoublePage(true, first, second, Pair());
  ASSERT_EQ(joined.size(), QSize(188, 200));
  EXPECT_EQ(joined.pixel(99, 100), kRed);
  EXPECT_EQ(joined.pixel(100, 100), kWhite);  // the gap, white
  EXPECT_EQ(joined.pixel(107, 100), kWhite);
  EXPECT_EQ(joined.pixel(108, 100), kBlue);
  EXPECT_EQ(joined.pixel(187, 25), kGreen);   // the second page's last column
  EXPECT_EQ(joined.pixel(187, 174), kGreen);
  EXPECT_EQ(joined.pixel(150, 24), kWhite);   // above the centred shorter page
  EXPECT_EQ(joined.pixel(150, 175), kWhite);  // and below it
}

TEST(ComposeDoublePage, MangaFirstAndRotationIgnored) {
  BlitArrangement a = Pair();
  a.manga = true;
  a.first_rotation = 1;  // would stack the pair on screen, not here
  a.separation = false;
  const QImage joined = ComposeDoublePage(true, Filled(100, 200, kRed), Filled(80, 150, kBlue), a);
  ASSERT_EQ(joined.size(), QSize(180, 200));
  EXPECT_EQ(joined.pixel(0, 100), kBlue);
  EXPECT_EQ(joined.pixel(79, 100), kBlue);
  EXPECT_EQ(joined.pixel(80, 100), kRed);
  EXPECT_EQ(joined.pixel(179, 0), kRed);
}

TEST(ComposeDoublePage, StackedUsesTheScreenHeight) {
  BlitArrangement a = Pair();
  a.side_by_side = false;
  const ComposePlan plan = PlanComposeDoublePage(true, kFirst, kSecond, a);
  EXPECT_EQ(plan.width, 100);
  EXPECT_EQ(plan.height, 354);
  EXPECT_EQ(plan.pages.pages[1].x, 10);
  EXPECT_EQ(plan.pages.pages[1].y, 204);
}

TEST(ComposeDoublePage, OnePageIsThatPicture) {
  const QImage first = Filled(70, 90, kRed);
  const QImage joined = ComposeDoublePage(false, first, Filled(80, 150, kBlue), Pair());
  EXPECT_EQ(joined.cacheKey(), first.cacheKey());
  EXPECT_EQ(joined.size(), QSize(70, 90));
}

TEST(BlitPages, DrawsEachPageWhereThePlanSaysAndKeepsTheRest) {
  QImage target = Filled(188, 201, kGreen);  // what the caller prepared
  BlitArrangement a = Pair();
  a.manga = true;
  {
    QPainter painter(&target);
    BlitPages(Filled(100, 200, kRed), Filled(80, 150, kBlue), painter, target.size(), 1, 1, 1, 1, a);
  }
  EXPECT_EQ(target.pixel(0, 26), kBlue);    // element 1 at the left in manga order
  EXPECT_EQ(target.pixel(79, 175), kBlue);
  EXPECT_EQ(target.pixel(0, 25), kGreen);   // untouched above it
  EXPECT_EQ(target.pixel(84, 100), kGreen);  // the gap keeps the background
  EXPECT_EQ(target.pixel(88, 0), kRed);
  EXPECT_EQ(target.pixel(187, 199), kRed);
  EXPECT_EQ(target.pixel(187, 200), kGreen);
}

TEST(BlitPages, ShrinkingAveragesEverySourcePixel) {
  // Columns black, white, white, white: a quarter-size copy is 3/4 white
  // everywhere. Point or bilinear sampling would land on white columns.
  QImage page(400, 40, QImage::Format_RGB32);
  for (int x = 0; x < page.width(); ++x)
    for (int y = 0; y < page.height(); ++y) page.setPixel(x, y, x % 4 == 0 ? 0xFF000000 : kWhite);
  QImage target = Filled(100, 10, kGreen);
  BlitArrangement single;
  {
    QPainter painter(&target);
    BlitPages(page, QImage(), painter, target.size(), 0.25, 0.25, 1, 1, single);
  }
  for (int x = 1; x < 99; ++x) {
    EXPECT_NEAR(qRed(target.pixel(x, 5)), 191, 3) << x;
    EXPECT_NEAR(qGreen(target.pixel(x, 5)), 191, 3) << x;
  }
}

}  // namespace
}  // namespace folivant
