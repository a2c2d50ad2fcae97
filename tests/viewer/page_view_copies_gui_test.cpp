// Shrunk copies of the pages the next turn shows, made on page workers
// ahead of the turn: used at the new pages' first paint only while the
// pixels, the drawn size, the zoom, the arrangement and the view's size are
// those they were made for, and always drawing the same pixels as the copy
// the paint makes itself.
#include "viewer/page_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QApplication>
#include <QPainter>

#include "imaging/background_work.h"
#include "platform/answering/answer_wait.h"
#include "tests/support/held_page_workers.h"
#include "imaging/page_copy.h"
#include "tests/imaging/page_picture_fixtures.h"

namespace folivant {
namespace {

// A pair of 400 x 600 pages side by side, shrunk to a quarter.
BlitArrangement Pair() {
  BlitArrangement arrangement;
  arrangement.double_page = true;
  arrangement.side_by_side = true;
  arrangement.second_shown = true;
  arrangement.screen_width = 1920;
  arrangement.screen_height = 1080;
  return arrangement;
}

constexpr double kZoom = 0.25;
const QSize kViewSize(200, 150);

// Pages of the same size and different pixels.
QImage Page(int seed) {
  QImage page = testing::ColourfulPage(400, 600);
  QPainter painter(&page);
  painter.fillRect(30 * seed, 50, 120, 200, QColor::fromRgb(0xFF102030u + 0x111111u * static_cast<unsigned>(seed)));
  return page;
}

struct PairView {
  PageView view;
  PairView(const QImage& first, const QImage& second) {
    view.resize(kViewSize);
    view.SetPages(first, second, Pair());
    view.SetZoom(kZoom, kZoom, false);
  }
  // What a paint of the whole view draws now.
  QImage Paint() {
    QImage canvas(view.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    view.PaintArea(painter, view.rect());
    return canvas;
  }
};

// What the view draws for `first` and `second` without any copy made ahead.
QImage PaintedWithoutCopies(const QImage& first, const QImage& second, const BlitArrangement& arrangement,
                            double zoom, QSize size) {
  PageView view;
  view.resize(size);
  view.SetPages(first, second, arrangement);
  view.SetZoom(zoom, zoom, false);
  QImage canvas(size, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  view.PaintArea(painter, view.rect());
  return canvas;
}

void AwaitCopies(const PageView& view) {
  folivant::platform::WaitOnInterface([&] { return !view.CopiesPending(); }, folivant::platform::kWindowPaintingOnly);
}

TEST(PageViewCopiesAhead, TheNextPairIsDrawnFromItsCopiesWithTheSamePixels) {
  const QImage a = Page(1), b = Page(2), c = Page(3), d = Page(4);
  PairView shown(a, b);
  shown.Paint();
  shown.view.PrepareNextPages(c, d);
  AwaitCopies(shown.view);
  ASSERT_EQ(shown.view.CopiesReady(), 2);
  const int made = shown.view.CopiesMade();

  shown.view.SetPages(c, d, Pair());
  const QImage drawn = shown.Paint();
  // Both copies were taken, none made at the paint.
  EXPECT_EQ(shown.view.CopiesReady(), 0);
  EXPECT_EQ(shown.view.CopiesMade(), made + 2);
  EXPECT_EQ(drawn, PaintedWithoutCopies(c, d, Pair(), kZoom, kViewSize));
  // A repaint reuses the kept copies.
  EXPECT_EQ(shown.Paint(), drawn);
  EXPECT_EQ(shown.view.CopiesMade(), made + 2);
}

TEST(PageViewCopiesAhead, ACopyForALayoutThatChangedIsNotUsed) {
  struct Case {
    std::string name;
    std::function<void(PageView&)> change;
    double zoom;
    QSize size;
    BlitArrangement arrangement;
  };
  BlitArrangement manga = Pair();
  manga.manga = true;
  const Case cases[] = {
      {"zoom", [](PageView& view) { view.SetZoom(0.2, 0.2, false); }, 0.2, kViewSize, Pair()},
      {"view size", [](PageView& view) { view.resize(260, 150); }, kZoom, QSize(260, 150), Pair()},
      {"arrangement", [](PageView&) {}, kZoom, kViewSize, manga},
  };
  const QImage a = Page(1), b = Page(2), c = Page(3), d = Page(4);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PairView shown(a, b);
    shown.view.PrepareNextPages(c, d);
    AwaitCopies(shown.view);
    ASSERT_EQ(shown.view.CopiesReady(), 2);
    k.change(shown.view);
    shown.view.SetPages(c, d, k.arrangement);
    const int made = shown.view.CopiesMade();
    const QImage drawn = shown.Paint();
    // The paint made its own copies (those made ahead stay unused); the
    // pixels are those of the plain path.
    EXPECT_EQ(shown.view.CopiesReady(), 2);
    EXPECT_EQ(shown.view.CopiesMade(), made + 2);
    EXPECT_EQ(drawn, PaintedWithoutCopies(c, d, k.arrangement, k.zoom, k.size));
  }
}

TEST(PageViewCopiesAhead, OnlyTheSamePixelsUseACopy) {
  const QImage a = Page(1), b = Page(2), c = Page(3), d = Page(4);
  PairView shown(a, b);
  shown.view.PrepareNextPages(c, d);
  AwaitCopies(shown.view);
  // Other pixels of the same size (a page changed in place, or another
  // page) in place of c: its copy is not drawn, d's is.
  QImage changed = c;
  changed.setPixel(10, 10, 0xFF000000u);
  shown.view.SetPages(changed, d, Pair());
  const QImage drawn = shown.Paint();
  EXPECT_EQ(drawn, PaintedWithoutCopies(changed, d, Pair(), kZoom, kViewSize));
  EXPECT_EQ(shown.view.CopiesReady(), 0);
  EXPECT_EQ(shown.view.HeldBytes(), 2 * 100 * 150 * 4);
}

TEST(PageViewCopiesAhead, PagesOfAnotherSizeOrNotShrunkGetNoCopy) {
  const QImage a = Page(1), b = Page(2);
  PairView shown(a, b);
  shown.view.PrepareNextPages(testing::ColourfulPage(300, 600), QImage());
  EXPECT_FALSE(shown.view.CopiesPending());
  EXPECT_EQ(shown.view.CopiesReady(), 0);
  EXPECT_TRUE(shown.view.PlanCopy(0).Wanted());
  // Enlarged: drawn from windows or stretched, never from a shrunk copy.
  shown.view.SetZoom(2, 2, false);
  shown.view.PrepareNextPages(Page(3), Page(4));
  EXPECT_FALSE(shown.view.CopiesPending());
  EXPECT_FALSE(shown.view.PlanCopy(0).Wanted());
  EXPECT_FALSE(shown.view.PlanCopy(1).Wanted());
}

TEST(PageViewCopiesAhead, CopiesOfPagesNoLongerComingAreDroppedOnArrival) {
  const QImage a = Page(1), b = Page(2), c = Page(3), d = Page(4);
  PairView shown(a, b);
  {
    testing::HeldPageWorkers blocked(/*wait_when_gone=*/true);
    shown.view.PrepareNextPages(c, d);
    EXPECT_TRUE(shown.view.CopiesPending());
    // Another document: other pages are shown while the copies are made.
    shown.view.SetPages(Page(5), Page(6), Pair());
    EXPECT_FALSE(shown.view.CopiesPending());
  }
  QApplication::processEvents();
  EXPECT_EQ(shown.view.CopiesReady(), 0);
  EXPECT_EQ(shown.view.HeldBytes(), 0);

  // The zoom changed while they were made: they arrive for nothing.
  {
    testing::HeldPageWorkers blocked(/*wait_when_gone=*/true);
    shown.view.PrepareNextPages(c, d);
    shown.view.SetZoom(0.2, 0.2, false);
  }
  QApplication::processEvents();
  EXPECT_EQ(shown.view.CopiesReady(), 0);
}

TEST(PageViewCopiesAhead, AViewClosedWhileItsCopiesAreMadeIsLeftAlone) {
  QImage c = Page(3), d = Page(4);
  {
    testing::HeldPageWorkers blocked(/*wait_when_gone=*/true);
    PairView shown(Page(1), Page(2));
    shown.view.PrepareNextPages(c, d);
    EXPECT_TRUE(shown.view.CopiesPending());
  }
  WaitForPageWorkers();
  QApplication::processEvents();
  QApplication::processEvents();
  // The jobs and their results are gone with their references to the pages.
  EXPECT_TRUE(c.isDetached());
  EXPECT_TRUE(d.isDetached());
}

TEST(PageViewCopiesAhead, ACopyMadeByAPlanIsUsedOnlyWhileItsLayoutHolds) {
  const QImage a = Page(1), b = Page(2), c = Page(3), d = Page(4);
  PairView shown(a, b);
  const PageCopyPlan first = shown.view.PlanCopy(0);
  const PageCopyPlan second = shown.view.PlanCopy(1);
  ASSERT_TRUE(first.Wanted());
  EXPECT_EQ(first.page_size, QSize(400, 600));
  EXPECT_EQ(first.drawn, QSize(100, 150));
  // Made as a page worker makes it; the second arrives after a zoom change.
  shown.view.AdoptCopy(c, first, ShrunkPageCopy(c, first.drawn));
  EXPECT_EQ(shown.view.CopiesReady(), 1);
  shown.view.SetZoom(0.2, 0.2, false);
  shown.view.AdoptCopy(d, second, ShrunkPageCopy(d, second.drawn));
  EXPECT_EQ(shown.view.CopiesReady(), 1);
  shown.view.SetZoom(kZoom, kZoom, false);
  // A copy of the wrong size, or of a page of another size, is never kept.
  shown.view.AdoptCopy(d, shown.view.PlanCopy(1), ShrunkPageCopy(d, QSize(99, 150)));
  shown.view.AdoptCopy(testing::ColourfulPage(300, 600), shown.view.PlanCopy(1), ShrunkPageCopy(d, QSize(100, 150)));
  EXPECT_EQ(shown.view.CopiesReady(), 1);

  shown.view.SetPages(c, d, Pair());
  ASSERT_EQ(shown.view.CopiesReady(), 1);
  const int made = shown.view.CopiesMade();
  // c is drawn from its copy (taken), d from the paint's own.
  EXPECT_EQ(shown.Paint(), PaintedWithoutCopies(c, d, Pair(), kZoom, kViewSize));
  EXPECT_EQ(shown.view.CopiesMade(), made + 2);
  EXPECT_EQ(shown.view.CopiesReady(), 0);
}

// The page shown alone before the pair: the same zoom and view size as
// the pair view here would not hold for it, so other ones.
BlitArrangement Alone() {
  BlitArrangement arrangement = Pair();
  arrangement.second_shown = false;
  return arrangement;
}

// The layout the turn to the pair will have, as the main window works it
// out.
PageView::NextLayout PairComing() {
  PageView::NextLayout next;
  next.first = next.second = QSize(400, 600);
  next.arrangement = Pair();
  next.zoom_x = next.zoom_y = kZoom;
  next.view_size = kViewSize;
  return next;
}

// A page shown alone in a view of its own size and zoom.
struct AloneView {
  PageView view;
  explicit AloneView(const QImage& page) {
    view.resize(120, 180);
    view.SetPages(page, QImage(), Alone());
    view.SetZoom(0.3, 0.3, false);
  }
  // The turn to the pair `first`, `second` laid out as PairComing says, and
  // what its first paint draws.
  QImage TurnTo(const QImage& first, const QImage& second, const PageView::NextLayout& next) {
    view.resize(next.view_size);
    view.SetPages(first, second, next.arrangement);
    view.SetZoom(next.zoom_x, next.zoom_y, false);
    QImage canvas(view.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    view.PaintArea(painter, view.rect());
    return canvas;
  }
};

TEST(PageViewCopiesAhead, APairAfterAPageAloneIsDrawnFromCopiesMadeForItsOwnLayout) {
  const QImage c = Page(3), d = Page(4);
  const QImage plain = PaintedWithoutCopies(c, d, Pair(), kZoom, kViewSize);
  // Made with the pages by their plans, or by the view once they are in
  // the cache.
  for (const bool planned : {true, false}) {
    SCOPED_TRACE(planned ? "planned with the pages" : "made once the pages are there");
    AloneView shown(Page(1));
    if (planned) {
      const PageCopyPlan first = shown.view.PlanCopy(0, PairComing());
      const PageCopyPlan second = shown.view.PlanCopy(1, PairComing());
      ASSERT_TRUE(first.Wanted() && second.Wanted());
      EXPECT_EQ(first.drawn, QSize(100, 150));
      EXPECT_EQ(second.drawn, QSize(100, 150));
      // The current layout would not draw the pages at that size.
      EXPECT_NE(shown.view.PlanCopy(0).drawn, first.drawn);
      EXPECT_FALSE(shown.view.PlanCopy(1).Wanted());
      shown.view.AdoptCopy(c, first, ShrunkPageCopy(c, first.drawn));
      shown.view.AdoptCopy(d, second, ShrunkPageCopy(d, second.drawn));
    } else {
      shown.view.PrepareNextPages(c, d, PairComing());
      AwaitCopies(shown.view);
    }
    ASSERT_EQ(shown.view.CopiesReady(), 2);
    const int made = shown.view.CopiesMade();
    EXPECT_EQ(shown.TurnTo(c, d, PairComing()), plain);
    EXPECT_EQ(shown.view.CopiesReady(), 0) << "both copies drawn";
    EXPECT_EQ(shown.view.CopiesMade(), made + 2);
  }
}

TEST(PageViewCopiesAhead, CopiesForATurnLaidOutOtherwiseThanWorkedOutAreNotUsed) {
  struct Case {
    std::string name;
    std::function<void(PageView::NextLayout&)> change;
  };
  // The reader zoomed, resized the window, chose the right-to-left order
  // or turned double-page view off before turning.
  const Case cases[] = {
      {"zoom", [](PageView::NextLayout& n) { n.zoom_x = n.zoom_y = 0.2; }},
      {"view size", [](PageView::NextLayout& n) { n.view_size = QSize(260, 150); }},
      {"arrangement", [](PageView::NextLayout& n) { n.arrangement.manga = true; }},
      {"one page", [](PageView::NextLayout& n) { n.arrangement = Alone(); }},
  };
  const QImage c = Page(3), d = Page(4);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AloneView shown(Page(1));
    shown.view.PrepareNextPages(c, d, PairComing());
    shown.view.AdoptCopy(c, shown.view.PlanCopy(0, PairComing()), ShrunkPageCopy(c, QSize(100, 150)));
    AwaitCopies(shown.view);
    ASSERT_EQ(shown.view.CopiesReady(), 2);
    PageView::NextLayout actual = PairComing();
    k.change(actual);
    const QImage second = actual.arrangement.second_shown ? d : QImage();
    const int made = shown.view.CopiesMade();
    const QImage drawn = shown.TurnTo(c, second, actual);
    EXPECT_EQ(drawn, PaintedWithoutCopies(c, second, actual.arrangement, actual.zoom_x, actual.view_size));
    EXPECT_EQ(shown.view.CopiesMade(), made + (second.isNull() ? 1 : 2));
    EXPECT_GE(shown.view.CopiesReady(), 1) << "the copies made ahead stay unused";
  }
}

TEST(PageViewCopiesAhead, APaintWhileTheCopiesAreMadeDrawsTheSamePixelsAndLeavesNothingBehind) {
  const QImage c = Page(3), d = Page(4);
  AloneView shown(Page(1));
  shown.view.PrepareNextPages(c, d, PairComing());
  // The turn comes before the copies arrived: each is waited for or made
  // again, and what arrives later is dropped.
  EXPECT_EQ(shown.TurnTo(c, d, PairComing()), PaintedWithoutCopies(c, d, Pair(), kZoom, kViewSize));
  EXPECT_FALSE(shown.view.CopiesPending());
  WaitForPageWorkers();
  QApplication::processEvents();
  EXPECT_EQ(shown.view.CopiesReady(), 0);
  EXPECT_EQ(shown.view.HeldBytes(), 2 * 100 * 150 * 4);
}

}  // namespace
}  // namespace folivant
