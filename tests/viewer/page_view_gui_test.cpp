// The page picture as a widget: grabs of what the reader sees with the
// automatic background colour, pairs in both orders and of different
// heights, and enlargements drawn from windows of the resampled page, made
// on page workers while the paint draws the stretched page.
#include "viewer/page_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "imaging/background_work.h"
#include "platform/answering/answer_wait.h"
#include "imaging/bicubic_resampler.h"
#include "imaging/filter_library.h"
#include "platform/bgr_colour.h"
#include "tests/imaging/page_picture_fixtures.h"
#include "tests/support/test_support.h"
#include "viewer/page_layout.h"
#include "viewer/page_refresh.h"

namespace folivant {
namespace {

constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kGreen = 0xFF00FF00;

QImage FramedPage(int width, int height, QRgb frame, int border, QRgb inner) {
  QImage page(width, height, QImage::Format_RGB32);
  page.fill(frame);
  QPainter painter(&page);
  painter.fillRect(border, border, width - 2 * border, height - 2 * border, QColor::fromRgb(inner));
  return page;
}

QImage Flat(int width, int height, QRgb colour) { return FramedPage(width, height, colour, 0, colour); }

std::uint32_t At(const QImage& grab, int x, int y) { return grab.pixel(x, y) & 0xFFFFFFu; }

void SetWidgetColour(QWidget& widget, std::uint32_t colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, ColourFromBgr(colour));
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

// The main window's parts that take the automatic colour: the window, its
// 400 x 400 viewport and the page picture inside it.
class ViewWindow : public PageRefreshWindow {
 public:
  ViewWindow() {
    main.resize(400, 400);
    viewport.setObjectName("pctImageVisible");
    viewport.setGeometry(0, 0, 400, 400);
    view = new PageView(&viewport);
    SetBackColour(BackColourPart::frmMain, 0x123456);
    SetBackColour(BackColourPart::pctImageVisible, 0x123456);
  }
  void SetBackColour(BackColourPart part, std::uint32_t colour) override {
    colours[static_cast<int>(part)] = colour;
    if (part == BackColourPart::frmMain) SetWidgetColour(main, colour);
    if (part == BackColourPart::pctImageVisible) SetWidgetColour(viewport, colour);
    if (part == BackColourPart::ImageVisible) view->SetBackColour(colour);
  }
  std::uint32_t BackColour(BackColourPart part) const override {
    return colours[static_cast<int>(part)];
  }
  void SetViewportVisible(bool visible) override { viewport.setVisible(visible); }
  void DrawPages(double scale_x, double scale_y, bool high_quality) override {
    view->SetZoom(scale_x, scale_y, high_quality);
  }
  void ReportBackColourFailure(const std::string&) override {}

  // Shows `state`'s pages at its zoom in a page picture of `size`, centred
  // in the viewport, and grabs the viewport.
  QImage Show(PageRefreshState& state, QSize size, BackColourMeter& meter) {
    view->SetPages(state.first, state.second, state.arrangement);
    view->setGeometry((400 - size.width()) / 2, (400 - size.height()) / 2, size.width(),
                      size.height());
    RefreshPages(*this, state, meter);
    return viewport.grab().toImage();
  }

  QWidget main;
  QWidget viewport{&main};
  PageView* view;
  std::uint32_t colours[5] = {};
};

class PageViewTest : public ::testing::Test {
 protected:
  PageViewTest() : library_({testing::BuiltFilterLibrary()}), meter_(library_) {
    state_.auto_back_colour = "1";
    state_.document_kind = 2;
    state_.zoom_x = state_.zoom_y = 0.5;
    state_.arrangement.screen_width = 1920;
    state_.arrangement.screen_height = 1080;
  }
  void ShowPair() {
    state_.arrangement.double_page = true;
    state_.arrangement.side_by_side = true;
    state_.arrangement.second_shown = true;
    state_.arrangement.separation = true;
  }
  FilterLibrary library_;
  BackColourMeter meter_;
  PageRefreshState state_;
  ViewWindow window_;
};

TEST_F(PageViewTest, WhiteBorderedPageOnWhite) {
  state_.first = FramedPage(200, 300, kWhite, 20, kGreen);
  const QImage grab = window_.Show(state_, {100, 150}, meter_);
  EXPECT_EQ(window_.view->objectName(), "ImageVisible");
  EXPECT_EQ(At(grab, 5, 5), 0xFFFFFFu);      // the viewport around the page
  EXPECT_EQ(At(grab, 395, 395), 0xFFFFFFu);
  EXPECT_EQ(At(grab, 200, 200), 0x00FF00u);  // the page's inside
}

TEST_F(PageViewTest, RedBorderedPageOnTheWindowColourOfRed) {
  state_.first = FramedPage(200, 300, kRed, 20, kGreen);
  const QImage grab = window_.Show(state_, {100, 150}, meter_);
  EXPECT_EQ(window_.BackColour(BackColourPart::frmMain), 0x0000FFu);  // window order
  EXPECT_EQ(window_.view->BackColour(), 0x0000FFu);
  EXPECT_EQ(At(grab, 5, 5), 0xFF0000u);  // red on screen
  EXPECT_EQ(At(grab, 200, 200), 0x00FF00u);
}

TEST_F(PageViewTest, RedAndBluePairOnTheirMixedColour) {
  // Different heights: the shorter page shows the colour above and below.
  ShowPair();
  state_.zoom_x = state_.zoom_y = 1;
  state_.first = FramedPage(100, 200, kRed, 10, kGreen);
  state_.second = FramedPage(80, 100, kBlue, 10, kGreen);
  const QImage grab = window_.Show(state_, {188, 200}, meter_);  // gap 8
  EXPECT_EQ(window_.BackColour(BackColourPart::frmMain), 0x800080u);
  const int left = (400 - 188) / 2, top = 100;
  EXPECT_EQ(At(grab, 5, 5), 0x800080u);
  EXPECT_EQ(At(grab, left + 104, top + 100), 0x800080u);  // the gap
  EXPECT_EQ(At(grab, left + 150, top + 49), 0x800080u);   // above the shorter page
  EXPECT_EQ(At(grab, left + 150, top + 50), 0x0000FFu);   // its top frame
  EXPECT_EQ(At(grab, left + 150, top + 149), 0x0000FFu);
  EXPECT_EQ(At(grab, left + 150, top + 150), 0x800080u);  // below it
  EXPECT_EQ(At(grab, left, top), 0xFF0000u);
}

TEST_F(PageViewTest, MangaPairMirrored) {
  ShowPair();
  state_.zoom_x = state_.zoom_y = 1;
  state_.auto_back_colour = "0";
  state_.first = Flat(100, 100, kRed);
  state_.second = Flat(100, 100, kBlue);
  const int left = (400 - 208) / 2, top = 150;
  QImage grab = window_.Show(state_, {208, 100}, meter_);
  EXPECT_EQ(At(grab, left + 50, top + 50), 0xFF0000u);
  EXPECT_EQ(At(grab, left + 158, top + 50), 0x0000FFu);
  state_.arrangement.manga = true;
  grab = window_.Show(state_, {208, 100}, meter_);
  EXPECT_EQ(At(grab, left + 50, top + 50), 0x0000FFu);
  EXPECT_EQ(At(grab, left + 158, top + 50), 0xFF0000u);
}

TEST_F(PageViewTest, ShrunkCopiesAreMadeOncePerLayout) {
  state_.first = testing::ColourfulPage(400, 600);
  QImage grab = window_.Show(state_, {200, 300}, meter_);
  EXPECT_EQ(window_.view->CopiesMade(), 1);
  grab = window_.viewport.grab().toImage();
  window_.view->repaint();
  EXPECT_EQ(window_.view->CopiesMade(), 1);
  // The copy is the smooth shrink of the page.
  const QImage expected =
      state_.first.scaled(200, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_EQ(At(grab, 100 + 37, 50 + 91), expected.pixel(37, 91) & 0xFFFFFFu);
  state_.zoom_x = state_.zoom_y = 0.25;
  grab = window_.Show(state_, {100, 150}, meter_);
  EXPECT_EQ(window_.view->CopiesMade(), 2);
  EXPECT_EQ(window_.view->HeldBytes(), 100 * 150 * 4);
}

// A view 12 times a page's size inside a 400 x 400 viewport, scrolled to
// `offset` (page picture coordinates).
struct Enlarged {
  QWidget viewport;
  PageView* view = new PageView(&viewport);
  QImage page = testing::ColourfulPage(300, 200);
  Enlarged(bool high_quality, QPoint offset) {
    viewport.resize(400, 400);
    view->SetPages(page, QImage(), BlitArrangement{});
    view->setGeometry(-offset.x(), -offset.y(), 3600, 2400);
    view->SetZoom(12, 12, high_quality);
  }
  QImage Grab() { return viewport.grab().toImage(); }
};

// Lets the windows being made on workers arrive.
void AwaitWindows(const PageView& view) {
  folivant::platform::WaitOnInterface([&] { return !view.WindowsPending(); }, folivant::platform::kWindowPaintingOnly);
}

TEST(PageViewEnlarged, HighQualityDrawsExactlyTheResampledPageFromAWindow) {
  Enlarged e(true, {1700, 900});
  e.Grab();
  AwaitWindows(*e.view);
  const QImage grab = e.Grab();
  const QImage whole = BicubicResize(e.page, 3600, 2400);
  for (const QPoint p : {QPoint(0, 0), QPoint(399, 399), QPoint(123, 321), QPoint(250, 7)})
    EXPECT_EQ(At(grab, p.x(), p.y()), whole.pixel(p + QPoint(1700, 900)) & 0xFFFFFFu) << p.x();
  // The window is the viewport plus its border, not the enlarged page.
  EXPECT_LE(e.view->HeldBytes(), std::int64_t{656} * 656 * 4);
  EXPECT_EQ(e.view->CopiesMade(), 1);
  // A small scroll stays inside the window; a long one makes another.
  e.view->move(-1750, -950);
  e.Grab();
  EXPECT_FALSE(e.view->WindowsPending());
  EXPECT_EQ(e.view->CopiesMade(), 1);
  e.view->move(-100, -100);
  e.Grab();
  AwaitWindows(*e.view);
  const QImage far = e.Grab();
  EXPECT_EQ(e.view->CopiesMade(), 2);
  EXPECT_EQ(At(far, 10, 20), whole.pixel(110, 120) & 0xFFFFFFu);
  // Only the new window is held.
  EXPECT_LE(e.view->HeldBytes(), std::int64_t{656} * 656 * 4);
}

// A resizer that holds every call until the test opens it, then gives the
// bicubic window. It outlives the view (the jobs hold it by value).
class ResizerGate {
 public:
  static PageView::RegionResizer Resizer(const std::shared_ptr<ResizerGate>& gate) {
    return [gate](const QImage& page, QSize drawn, const QRect& region) {
      {
        std::unique_lock lock(gate->mutex_);
        gate->regions_.push_back(region);
        gate->changed_.notify_all();
        // Bounded, so that a view that waited for its window fails the
        // test instead of hanging it.
        gate->changed_.wait_for(lock, std::chrono::seconds(20), [&] { return gate->open_; });
      }
      return BicubicResampler().ResizeRegion(page, drawn.width(), drawn.height(), region);
    };
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<QRect> Regions() {
    std::lock_guard lock(mutex_);
    return regions_;
  }
  // Waits (the window painting) until `count` calls have started.
  void AwaitCalls(std::size_t count) {
    folivant::platform::WaitOnInterface([&] { return Regions().size() >= count; }, folivant::platform::kWindowPaintingOnly);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  std::vector<QRect> regions_;
};

// The resampled pixels a 400 x 400 viewport shows at `offset` of the page
// enlarged to `drawn`, from the resampler's own output.
QImage ResampledView(const QImage& page, QSize drawn, QPoint offset) {
  return BicubicResampler().ResizeRegion(page, drawn.width(), drawn.height(),
                                         QRect(offset, QSize(400, 400)));
}

QImage Rgb(const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB32); }

// Records the paints of a widget.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QWidget* widget) { widget->installEventFilter(this); }
  std::vector<QRect> painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }
};

TEST(PageViewEnlargedOnWorkers, FirstPaintIsTheStretchThenTheArrivingWindowIsRepainted) {
  auto gate = std::make_shared<ResizerGate>();
  Enlarged e(true, {1700, 900});
  e.view->SetResizer(ResizerGate::Resizer(gate));
  e.viewport.show();
  // The resizer is held shut: a paint that waited for it could not end.
  const QImage first = e.Grab();
  Enlarged stretched(false, {1700, 900});
  EXPECT_EQ(Rgb(first), Rgb(stretched.Grab()));
  EXPECT_EQ(e.view->CopiesMade(), 0);
  gate->AwaitCalls(1);
  EXPECT_TRUE(e.view->WindowsPending());
  // One window: the exposure plus its border.
  EXPECT_EQ(gate->Regions().at(0), QRect(1700 - 128, 900 - 128, 656, 656));

  PaintWatcher watcher(e.view);
  gate->Open();
  AwaitWindows(*e.view);
  QApplication::processEvents();
  ASSERT_FALSE(watcher.painted.empty());
  EXPECT_TRUE(watcher.painted.back().contains(QRect(1700, 900, 400, 400)))
      << watcher.painted.back().x() << "," << watcher.painted.back().y();
  EXPECT_EQ(e.view->CopiesMade(), 1);
  const QImage after = e.Grab();
  EXPECT_EQ(Rgb(after), Rgb(ResampledView(e.page, {3600, 2400}, {1700, 900})));
  EXPECT_NE(Rgb(after), Rgb(first));
}

TEST(PageViewEnlargedOnWorkers, WhileTheNextWindowIsMadeTheOldOneKeepsWhatItCovers) {
  Enlarged e(true, {1700, 900});
  e.Grab();
  AwaitWindows(*e.view);
  // A scroll by 200 pixels: the old window (1572 ... 2227 across) still
  // covers the left of the view. The new window arrives only through the
  // event loop, so this paint has the old one alone.
  e.view->move(-1900, -900);
  const QImage grab = Rgb(e.Grab());
  EXPECT_TRUE(e.view->WindowsPending());
  const QImage resampled = Rgb(ResampledView(e.page, {3600, 2400}, {1900, 900}));
  Enlarged stretched(false, {1900, 900});
  const QImage plain = Rgb(stretched.Grab());
  const int edge = 1572 + 656 - 1900;
  EXPECT_EQ(grab.copy(0, 0, edge, 400), resampled.copy(0, 0, edge, 400));
  EXPECT_EQ(grab.copy(edge, 0, 400 - edge, 400), plain.copy(edge, 0, 400 - edge, 400));
  EXPECT_NE(resampled.copy(edge, 0, 400 - edge, 400), plain.copy(edge, 0, 400 - edge, 400));
  AwaitWindows(*e.view);
  EXPECT_EQ(Rgb(e.Grab()), resampled);
  EXPECT_EQ(e.view->CopiesMade(), 2);
}

TEST(PageViewEnlargedOnWorkers, OneWindowInTheMakingPerPageAndOnlyTheLatestExposureNext) {
  auto gate = std::make_shared<ResizerGate>();
  Enlarged e(true, {0, 0});
  e.view->SetResizer(ResizerGate::Resizer(gate));
  e.Grab();
  gate->AwaitCalls(1);
  // Three long scrolls while the first window is being made.
  for (const QPoint at : {QPoint(1000, 0), QPoint(2000, 1000), QPoint(3000, 1900)}) {
    e.view->move(-at);
    e.Grab();
  }
  gate->Open();
  AwaitWindows(*e.view);
  const std::vector<QRect> regions = gate->Regions();
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[1], QRect(3000 - 128, 1900 - 128, 656, 628));  // clipped at the page's foot
  EXPECT_EQ(Rgb(e.Grab()), Rgb(ResampledView(e.page, {3600, 2400}, {3000, 1900})));
  EXPECT_LE(e.view->HeldBytes(), std::int64_t{656} * 656 * 4);
}

TEST(PageViewEnlargedOnWorkers, StripsExposedMeanwhileAreMadeTogetherAsFarAsTheyStillShow) {
  // A scroll repaints only the strips it uncovers. Each strip drawn
  // stretched while a window is being made must get its resampled pixels,
  // but not a strip scrolled out of sight again.
  struct Scroll {
    QPoint at;
    std::vector<QRect> strips;
  };
  struct Case {
    const char* name;
    std::vector<Scroll> scrolls;
    QPoint last;
    QRect next_window;
  };
  const Case cases[] = {
      {"two strips of one view",
       {{{1700, 900}, {{1700, 900, 400, 200}, {1700, 1100, 400, 200}}}},
       {1700, 900},
       {1700 - 128, 900 - 128, 656, 656}},
      {"a view scrolled away from",
       {{{1700, 900}, {{1700, 900, 400, 200}, {1700, 1100, 400, 200}}},
        {{100, 950}, {{100, 950, 400, 100}, {100, 1050, 400, 300}}}},
       {100, 950},
       {0, 950 - 128, 100 + 400 + 128, 656}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<ResizerGate>();
    Enlarged e(true, {1700, 300});
    e.view->SetResizer(ResizerGate::Resizer(gate));
    QImage screen(3600, 2400, QImage::Format_RGB32);
    QPainter painter(&screen);
    e.view->PaintArea(painter, {1700, 300, 400, 400}, PageView::WindowMaking::OnWorker);
    gate->AwaitCalls(1);
    for (const Scroll& scroll : c.scrolls) {
      e.view->move(-scroll.at);
      for (const QRect& strip : scroll.strips)
        e.view->PaintArea(painter, strip, PageView::WindowMaking::OnWorker);
    }
    gate->Open();
    AwaitWindows(*e.view);
    const std::vector<QRect> regions = gate->Regions();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[1], c.next_window);
    EXPECT_EQ(Rgb(e.Grab()), Rgb(ResampledView(e.page, {3600, 2400}, c.last)));
    EXPECT_FALSE(e.view->WindowsPending());
  }
}

TEST(PageViewEnlargedOnWorkers, ANewWindowAlsoCoversWhatTheOldOneStillShows) {
  // A scroll by 200 pixels exposes only the strip below the old window's
  // reach; the new window replaces the old one, so it must also cover the
  // rest of the view for a later repaint of the whole view.
  auto gate = std::make_shared<ResizerGate>();
  gate->Open();
  Enlarged e(true, {1700, 900});
  e.view->SetResizer(ResizerGate::Resizer(gate));
  e.Grab();
  AwaitWindows(*e.view);
  e.view->move(-1700, -1100);
  QImage screen(400, 400, QImage::Format_RGB32);
  QPainter painter(&screen);
  painter.translate(-1700, -1100);
  e.view->PaintArea(painter, {1700, 1300, 400, 200}, PageView::WindowMaking::OnWorker);
  AwaitWindows(*e.view);
  ASSERT_EQ(gate->Regions().size(), 2u);
  EXPECT_EQ(gate->Regions()[1], QRect(1700 - 128, 1100 - 128, 656, 656));
  EXPECT_EQ(Rgb(e.Grab()), Rgb(ResampledView(e.page, {3600, 2400}, {1700, 1100})));
  EXPECT_EQ(gate->Regions().size(), 2u);
}

// What changes between the window's start and its arrival.
struct LateWindowCase {
  const char* name;
  std::function<void(Enlarged&)> change;
  QSize drawn;  // the enlarged page after the change
};

TEST(PageViewEnlargedOnWorkers, AWindowForOldPagesOrZoomIsDropped) {
  const LateWindowCase cases[] = {
      {"new page",
       [](Enlarged& e) {
         e.page = e.page.mirrored(true, true);
         e.view->SetPages(e.page, QImage(), BlitArrangement{});
       },
       {3600, 2400}},
      {"new zoom",
       [](Enlarged& e) {
         e.view->setGeometry(-1700, -900, 3000, 2000);
         e.view->SetZoom(10, 10, true);
       },
       {3000, 2000}},
      {"high quality off and on",
       [](Enlarged& e) {
         e.view->SetZoom(12, 12, false);
         e.view->SetZoom(12, 12, true);
       },
       {3600, 2400}},
  };
  for (const LateWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto gate = std::make_shared<ResizerGate>();
    Enlarged e(true, {1700, 900});
    e.view->SetResizer(ResizerGate::Resizer(gate));
    e.Grab();
    gate->AwaitCalls(1);
    c.change(e);
    gate->Open();
    AwaitWindows(*e.view);
    EXPECT_EQ(e.view->CopiesMade(), 0);
    EXPECT_EQ(e.view->HeldBytes(), 0);
    // The next paint has the window of the new state made.
    e.Grab();
    AwaitWindows(*e.view);
    EXPECT_EQ(gate->Regions().size(), 2u);
    EXPECT_EQ(Rgb(e.Grab()), Rgb(ResampledView(e.page, c.drawn, {1700, 900})));
  }
}

TEST(PageViewEnlargedOnWorkers, AViewDestroyedWhileItsWindowIsMadeIsLeftAlone) {
  auto gate = std::make_shared<ResizerGate>();
  QImage page = testing::ColourfulPage(300, 200);
  {
    Enlarged e(true, {1700, 900});
    e.page = page;
    e.view->SetPages(page, QImage(), BlitArrangement{});
    e.view->SetResizer(ResizerGate::Resizer(gate));
    e.Grab();
    gate->AwaitCalls(1);
  }
  gate->Open();
  WaitForPageWorkers();
  QApplication::processEvents();
  QApplication::processEvents();
  // The job and its result are gone with their copies of the page.
  EXPECT_TRUE(page.isDetached());
  EXPECT_EQ(gate->Regions().size(), 1u);
}

// A pair painted at once (as for the clipboard): the second page cannot be
// resampled, so the first is not resampled either.
TEST(PageViewEnlarged, AFailedResampleStretchesEveryPage) {
  QWidget viewport;
  viewport.resize(400, 400);
  PageView* view = new PageView(&viewport);
  const QImage first = testing::ColourfulPage(30, 40);
  const QImage second = testing::ColourfulPage(30, 40).mirrored(true, false);
  BlitArrangement pair;
  pair.double_page = pair.side_by_side = pair.second_shown = true;
  view->SetPages(first, second, pair);
  view->setGeometry(0, 0, 300, 400);
  view->SetZoom(5, 5, true);
  view->SetResizer([&](const QImage& page, QSize drawn, const QRect& region) {
    if (page.cacheKey() == second.cacheKey()) return QImage();
    return BicubicResampler().ResizeRegion(page, drawn.width(), drawn.height(), region);
  });
  const auto paint_at_once = [](PageView& painted) {
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painted.PaintArea(painter, painted.rect());
    return picture;
  };
  const QImage grab = paint_at_once(*view);
  EXPECT_FALSE(view->WindowsPending());
  EXPECT_EQ(view->HeldBytes(), 0);

  // The same pair with resampling off is what the reader sees.
  QWidget plain_viewport;
  plain_viewport.resize(400, 400);
  PageView* plain = new PageView(&plain_viewport);
  plain->SetPages(first, second, pair);
  plain->setGeometry(0, 0, 300, 400);
  plain->SetZoom(5, 5, false);
  EXPECT_EQ(grab, paint_at_once(*plain));
  // And it differs from the resampled first page.
  const QImage resampled = BicubicResize(first, 150, 200);
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 150; ++x) differing += At(grab, x, y) != (resampled.pixel(x, y) & 0xFFFFFFu);
  EXPECT_GT(differing, 1000);
}

TEST(PageViewEnlargedOnWorkers, AFailedWindowStretchesEveryPageUntilTheZoomChanges) {
  QWidget viewport;
  viewport.resize(400, 400);
  PageView* view = new PageView(&viewport);
  const QImage first = testing::ColourfulPage(30, 40);
  const QImage second = testing::ColourfulPage(30, 40).mirrored(true, false);
  BlitArrangement pair;
  pair.double_page = pair.side_by_side = pair.second_shown = true;
  view->SetPages(first, second, pair);
  view->setGeometry(0, 0, 300, 400);
  view->SetZoom(5, 5, true);
  auto calls = std::make_shared<std::atomic<int>>(0);
  view->SetResizer([calls, key = second.cacheKey()](const QImage& page, QSize drawn,
                                                     const QRect& region) {
    ++*calls;
    if (page.cacheKey() == key) return QImage();
    return BicubicResampler().ResizeRegion(page, drawn.width(), drawn.height(), region);
  });
  QWidget plain_viewport;
  plain_viewport.resize(400, 400);
  PageView* plain = new PageView(&plain_viewport);
  plain->SetPages(first, second, pair);
  plain->setGeometry(0, 0, 300, 400);
  plain->SetZoom(5, 5, false);
  const QImage stretched = plain_viewport.grab().toImage();

  viewport.grab();
  AwaitWindows(*view);
  EXPECT_EQ(view->HeldBytes(), 0);
  EXPECT_EQ(viewport.grab().toImage(), stretched);
  // Later paints ask for no window.
  const int made = calls->load();
  view->move(0, -10);
  viewport.grab();
  EXPECT_FALSE(view->WindowsPending());
  EXPECT_EQ(calls->load(), made);
  // A new zoom tries again.
  view->SetZoom(6, 6, true);
  viewport.grab();
  EXPECT_TRUE(view->WindowsPending());
  AwaitWindows(*view);
}

long VmHwmKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

TEST(PageViewEnlarged, ZoomToTheLargestPagePictureAddsLessThan50MiB) {
  // A 24 MP page shown at 100 % on a 3840 x 2160 screen, then zoomed until
  // the page picture is as tall as it may be, with and without resampling.
  QImage page(4000, 6000, QImage::Format_RGB32);
  for (int y = 0; y < page.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < page.width(); ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
  }
  QImage screen(3840, 2160, QImage::Format_RGB32);
  screen.fill(0);
  PageView view;
  view.SetPages(page, QImage(), BlitArrangement{});
  view.resize(4000, 6000);
  view.SetZoom(1, 1, true);
  const auto paint = [&](QPoint at) {
    QPainter painter(&screen);
    painter.translate(-at);
    view.PaintArea(painter, QRect(at, screen.size()));
  };
  paint({0, 0});
  const long before = VmHwmKiB();
  ASSERT_GT(before, 0);

  const int largest = MaxImageHeight / 15;
  const double zoom = static_cast<double>(largest) / 6000;
  view.resize(static_cast<int>(4000 * zoom), largest);
  for (const bool high_quality : {true, false}) {
    view.SetZoom(zoom, zoom, high_quality);
    for (int step = 0; step < 3; ++step) paint({view.width() / 2 + step * 3840, largest / 2});
    // The enlarged page at that zoom would be about 3 TB; one window of it
    // is held while resampling, nothing while stretching.
    if (high_quality) {
      EXPECT_EQ(view.CopiesMade(), 3);
      EXPECT_LT(view.HeldBytes(), std::int64_t{50} << 20);
    } else {
      EXPECT_EQ(view.HeldBytes(), 0);
    }
  }
  const long rise_kib = VmHwmKiB() - before;
  EXPECT_LT(rise_kib, 50 * 1024) << rise_kib << " KiB";
}

// The start-up measurement line: written once, at the first paint that
// shows a page, and only when the environment asks for it.
TEST(PageViewFirstPageReport, OneLineAtTheFirstPaintOfAPage) {
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    testing::ScopedEnv env(kReportFirstPageVariable, asked ? "1" : nullptr);
    PageView view;
    view.resize(50, 50);
    ::testing::internal::CaptureStderr();
    view.grab();  // no page yet
    const std::string before_page = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(before_page, "");
    view.SetPages(Flat(50, 50, kRed), QImage(), {});
    ::testing::internal::CaptureStderr();
    view.grab();
    view.grab();
    const std::string after_page = ::testing::internal::GetCapturedStderr();
    if (!asked) {
      EXPECT_EQ(after_page, "");
      continue;
    }
    ASSERT_TRUE(after_page.starts_with("FOLIVANT_FIRST_PAGE monotonic=")) << after_page;
    EXPECT_EQ(std::count(after_page.begin(), after_page.end(), '\n'), 1) << after_page;
    const std::size_t rss = after_page.find(" rss_kib=");
    ASSERT_NE(rss, std::string::npos);
    EXPECT_GT(std::stol(after_page.substr(rss + 9)), 0);
    EXPECT_TRUE(after_page.ends_with(" page=50x50\n")) << after_page;
  }
}

// Work put off until the page is on the screen: it runs after the first
// paint that drew a page (not during it, nor after a paint without one),
// once, in the order it was asked for.
TEST(PageViewAfterPagePaint, RunsOnceAfterThePaintThatDrewAPage) {
  PageView view;
  view.resize(40, 40);
  std::vector<int> ran;
  view.RunAfterNextPagePaint([&ran] { ran.push_back(1); });
  view.RunAfterNextPagePaint([&ran] { ran.push_back(2); });
  view.grab();  // no page yet
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran.empty()) << "a paint without a page does not count";

  view.SetPages(Flat(40, 40, kRed), QImage(), {});
  view.grab();
  EXPECT_TRUE(ran.empty()) << "the jobs run after the paint, not inside it";
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  view.grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "each job runs once";

  // Jobs of a view that goes before its page was painted never run.
  {
    PageView gone;
    gone.RunAfterNextPagePaint([&ran] { ran.push_back(3); });
  }
  {
    PageView painted_then_gone;
    painted_then_gone.resize(10, 10);
    painted_then_gone.SetPages(Flat(10, 10, kBlue), QImage(), {});
    painted_then_gone.RunAfterNextPagePaint([&ran] { ran.push_back(4); });
    painted_then_gone.grab();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(PagePictureSize, TwipsToWholePixels) {
  EXPECT_EQ(PagePictureSizeInPixels(28800, 16200, 15, 15), QSize(1920, 1080));
  EXPECT_EQ(PagePictureSizeInPixels(22, 38, 15, 15), QSize(1, 3));  // 1.47, 2.53
  EXPECT_EQ(PagePictureSizeInPixels(0, 16'777'215, 15, 15), QSize(1, 1'118'481));
}

}  // namespace
}  // namespace folivant
