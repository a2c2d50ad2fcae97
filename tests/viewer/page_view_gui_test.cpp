// The page picture as a widget: grabs of what the reader sees with the
// automatic background colour, pairs in both orders and of different
// heights, and enlargements drawn from windows of the resampled page.
#include "viewer/page_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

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

TEST(PageViewEnlarged, HighQualityDrawsExactlyTheResampledPageFromAWindow) {
  Enlarged e(true, {1700, 900});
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
  EXPECT_EQ(e.view->CopiesMade(), 1);
  e.view->move(-100, -100);
  const QImage far = e.Grab();
  EXPECT_EQ(e.view->CopiesMade(), 2);
  EXPECT_EQ(At(far, 10, 20), whole.pixel(110, 120) & 0xFFFFFFu);
}

TEST(PageViewEnlarged, AFailedResampleStretchesEveryPage) {
  // A pair: the second page cannot be resampled, so the first is not
  // resampled either.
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
  const QImage grab = viewport.grab().toImage();
  EXPECT_EQ(view->HeldBytes(), 0);

  // The same pair with resampling off is what the reader sees.
  QWidget plain_viewport;
  plain_viewport.resize(400, 400);
  PageView* plain = new PageView(&plain_viewport);
  plain->SetPages(first, second, pair);
  plain->setGeometry(0, 0, 300, 400);
  plain->SetZoom(5, 5, false);
  EXPECT_EQ(grab, plain_viewport.grab().toImage());
  // And it differs from the resampled first page.
  const QImage resampled = BicubicResize(first, 150, 200);
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 150; ++x) differing += At(grab, x, y) != (resampled.pixel(x, y) & 0xFFFFFFu);
  EXPECT_GT(differing, 1000);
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
