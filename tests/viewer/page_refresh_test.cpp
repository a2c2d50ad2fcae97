// The repaint after a layout: the automatic background colour measured by
// the filter library and kept per picture, and the high-quality resampling
// of enlargements.
#include "viewer/page_refresh.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QPainter>

#include "imaging/filter_library.h"
#include "tests/imaging/page_picture_fixtures.h"

namespace folivant {
namespace {

using testing::BuiltFilterLibrary;

// QRgb holds red in the high colour byte, while the window colours in these tests hold it in the
// low one, so kRed is expected back as 0x0000FF and kBlue as 0xFF0000.
constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A page of `inner` with a `border` pixels wide frame of `frame`.
QImage FramedPage(int width, int height, QRgb frame, int border, QRgb inner) {
  QImage page(width, height, QImage::Format_RGB32);
  // The frame is what remains of this fill once the inner rectangle is painted over it; a border
  // of 0 leaves a plain page of `inner`.
  page.fill(frame);
  QPainter painter(&page);
  painter.fillRect(border, border, width - 2 * border, height - 2 * border, QColor::fromRgb(inner));
  return page;
}

// Stands in for the window and records each call, so that tests can check the colours, the order
// of hiding and showing, the draws and the reports afterwards.
class FakeRefreshWindow : public PageRefreshWindow {
 public:
  void SetBackColour(BackColourPart part, std::uint32_t colour) override {
    colours[part] = colour;
    // Parts other than frmMain must be coloured while the viewport is hidden. A breach adds an
    // extra event, which breaks the exact hide, show comparison in BorderColourInWindowOrder.
    if (part != BackColourPart::frmMain && viewport_visible)
      events.push_back("coloured while the viewport shows");
  }
  std::uint32_t BackColour(BackColourPart part) const override { return colours.at(part); }
  void SetViewportVisible(bool visible) override {
    viewport_visible = visible;
    events.push_back(visible ? "show" : "hide");
  }
  void DrawPages(double scale_x, double scale_y, bool high_quality) override {
    draws.push_back({scale_x, scale_y, high_quality});
  }
  void ReportBackColourFailure(const std::string& description) override {
    reports.push_back(description);
  }

  // Differs from every colour the tests expect to be set, so finding it in all parts proves that
  // nothing was recoloured.
  static constexpr std::uint32_t kHandPicked = 0x123456;
  std::map<BackColourPart, std::uint32_t> colours = {
      {BackColourPart::frmMain, kHandPicked},   {BackColourPart::pctImageVisible, kHandPicked},
      {BackColourPart::ImageVisible, kHandPicked}, {BackColourPart::pctLupa, kHandPicked},
      {BackColourPart::ImageLupa, kHandPicked}};
  bool viewport_visible = true;
  std::vector<std::string> events;
  struct Draw {
    double x, y;
    bool high_quality;
  };
  std::vector<Draw> draws;
  std::vector<std::string> reports;

  // Every part has `colour`.
  bool AllColoured(std::uint32_t colour) const {
    // Goes through the map, so a part that was never set still holds kHandPicked and makes the
    // check fail.
    for (const auto& [part, c] : colours)
      if (c != colour) return false;
    return true;
  }
};

// The real library, with every measurement counted.
class RefreshTest : public ::testing::Test {
 protected:
  // The meter gets a lambda in place of the library, so measurements_ rises only when a page is
  // really measured and not when a kept colour is used. The lambda reaches library_ and
  // measurements_ through `this`; both are declared before meter_ and so are constructed first.
  RefreshTest()
      : library_({BuiltFilterLibrary()}),
        meter_([this](const QImage& page, bool margin_crop) {
          ++measurements_;
          return ComputeAverageBackColour(page, margin_crop, library_);
        }) {
    state_.auto_back_colour = "1";
    state_.document_kind = 2;
    state_.first = FramedPage(120, 160, kWhite, 10, kBlue);
  }
  // Sets both flags that bring the second page into the average; clearing double_page afterwards
  // takes it out again.
  void ShowPair(const QImage& second) {
    state_.second = second;
    state_.arrangement.second_shown = true;
    state_.arrangement.double_page = true;
  }

  FilterLibrary library_;
  int measurements_ = 0;
  BackColourMeter meter_;
  PageRefreshState state_;
  FakeRefreshWindow window_;
};

TEST_F(RefreshTest, BorderColourInWindowOrder) {
  const struct {
    const char* name;
    QRgb first_frame;
    bool pair;
    QRgb second_frame;
    std::uint32_t expected;
  } cases[] = {
      {"white margin", kWhite, false, 0, 0xFFFFFF},
      {"pure red border", kRed, false, 0, 0x0000FF},
      // (255 + 0) / 2 = 127.5 -> 128 in both red and blue.
      {"red and blue pair", kRed, true, kBlue, 0x800080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRefreshWindow window;
    // state_ is shared by all cases, and ShowPair leaves its flags set. The pair therefore has to
    // stay the last case, or a single page after it would be averaged with the old second page.
    state_.first = FramedPage(200, 300, c.first_frame, 20, 0xFF30A050);
    if (c.pair) ShowPair(FramedPage(180, 240, c.second_frame, 20, 0xFF30A050));
    EXPECT_EQ(ApplyAutoBackColour(window, state_, meter_), BackColourOutcome::Coloured);
    EXPECT_TRUE(window.AllColoured(c.expected)) << std::hex << window.colours[BackColourPart::frmMain];
    // One hide and one show for the whole recolouring, with no part coloured in between while the
    // viewport was visible.
    EXPECT_EQ(window.events, (std::vector<std::string>{"hide", "show"}));
  }
}

TEST_F(RefreshTest, SecondPageIgnoredWithoutTheDoublePageView) {
  state_.first = FramedPage(200, 300, kRed, 20, kWhite);
  ShowPair(FramedPage(200, 300, kBlue, 20, kWhite));
  // second_shown stays true here, so double_page alone decides. Were the blue page counted, the
  // result would be 0x800080 with two measurements.
  state_.arrangement.double_page = false;
  EXPECT_EQ(ApplyAutoBackColour(window_, state_, meter_), BackColourOutcome::Coloured);
  EXPECT_TRUE(window_.AllColoured(0x0000FF));
  EXPECT_EQ(measurements_, 1);
}

TEST_F(RefreshTest, OffOrNothingOpenChangesNothing) {
  const struct {
    const char* line;
    int document_kind;
    BackColourOutcome expected;
  } cases[] = {{"0", 2, BackColourOutcome::Off},
               {"1", -1, BackColourOutcome::Off},
               {"2", 2, BackColourOutcome::Coloured},
               {"", 1, BackColourOutcome::Coloured}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("line 232 \"") + c.line + "\" kind " + std::to_string(c.document_kind));
    FakeRefreshWindow window;
    state_.auto_back_colour = c.line;
    state_.document_kind = c.document_kind;
    // The count carries over from case to case because the fixture is shared, so an Off case is
    // compared with the value just before its own call.
    const int before = measurements_;
    EXPECT_EQ(RefreshPages(window, state_, meter_), c.expected);
    if (c.expected == BackColourOutcome::Off) {
      EXPECT_EQ(measurements_, before);
      EXPECT_TRUE(window.AllColoured(FakeRefreshWindow::kHandPicked));
      EXPECT_TRUE(window.events.empty());
    } else {
      EXPECT_TRUE(window.AllColoured(0xFFFFFF));
    }
    EXPECT_EQ(window.draws.size(), 1u);  // the pages are drawn either way
  }
}

TEST_F(RefreshTest, MarginCropMeasuresTheOnePixelRingInsideTheEdge) {
  // Edge black, then a green ring, then a blue ring, then white. Cutting
  // margins reads only the green ring; otherwise the ring is two pixels
  // thick (0.01 of 200) at inset 1 (0.008 of 200) and mixes green and blue.
  QImage page = FramedPage(200, 200, 0xFF000000, 1, 0xFF00FF00);
  {
    // The inner block ends this painter before the page is copied into state_.first.
    QPainter painter(&page);
    painter.fillRect(2, 2, 196, 196, QColor::fromRgb(kBlue));
    painter.fillRect(3, 3, 194, 194, QColor::fromRgb(kWhite));
  }
  state_.first = page;
  state_.margin_crop = true;
  ApplyAutoBackColour(window_, state_, meter_);
  EXPECT_TRUE(window_.AllColoured(0x00FF00));
  // The picture is the same as before, so a colour kept without regard to the margin rule would
  // wrongly return the green again.
  state_.margin_crop = false;
  ApplyAutoBackColour(window_, state_, meter_);
  const std::uint32_t mixed = window_.colours[BackColourPart::frmMain];
  EXPECT_NE(mixed, 0x00FF00u);
  // Two rings of nearly equal length put green and blue each near half of 255, about 0x80. The
  // bound of 0x60 leaves room for how the ring is sampled.
  EXPECT_GT(mixed & 0xFF0000, 0x600000u) << std::hex << mixed;  // blue in window order
  EXPECT_GT(mixed & 0x00FF00, 0x006000u) << std::hex << mixed;
}

TEST_F(RefreshTest, ARepaintDoesNotMeasureTheSamePageAgain) {
  ShowPair(FramedPage(100, 100, kRed, 5, kWhite));
  RefreshPages(window_, state_, meter_);
  // One measurement for each page of the pair; the two repaints that follow add none, though each
  // still draws.
  EXPECT_EQ(measurements_, 2);
  RefreshPages(window_, state_, meter_);
  RefreshPages(window_, state_, meter_);
  EXPECT_EQ(measurements_, 2);
  EXPECT_EQ(window_.draws.size(), 3u);
  // Changed pixels are a different picture; so is the other margin rule.
  state_.first.setPixel(0, 0, kRed);
  RefreshPages(window_, state_, meter_);
  // Only the first page changed, so the second page's colour is reused and the count goes from 2
  // to 3.
  EXPECT_EQ(measurements_, 3);
  state_.margin_crop = true;
  RefreshPages(window_, state_, meter_);
  // The margin rule applies to both pages, so both are measured again: 3 + 2 = 5.
  EXPECT_EQ(measurements_, 5);
}

TEST(RefreshFailure, MissingLibraryKeepsTheColourReportsOnceAndStillDraws) {
  FilterLibrary absent(testing::AbsentFilterLibrary());
  BackColourMeter meter(absent);
  FakeRefreshWindow window;
  PageRefreshState state;
  state.auto_back_colour = "1";
  state.document_kind = 2;
  state.first = FramedPage(50, 50, kRed, 5, kWhite);
  // The two zooms differ so that swapped axes would show, and both are exact in binary, which
  // allows the plain equality checks below.
  state.zoom_x = 0.5;
  state.zoom_y = 0.75;
  EXPECT_EQ(RefreshPages(window, state, meter), BackColourOutcome::Failed);
  EXPECT_TRUE(window.AllColoured(FakeRefreshWindow::kHandPicked));
  // With no colour to apply, the viewport is not even hidden.
  EXPECT_TRUE(window.events.empty());
  ASSERT_EQ(window.reports.size(), 1u);
  EXPECT_NE(window.reports[0], "");
  ASSERT_EQ(window.draws.size(), 1u);
  EXPECT_EQ(window.draws[0].x, 0.5);
  EXPECT_EQ(window.draws[0].y, 0.75);
  // Another page, the same missing library: not told again.
  state.first = FramedPage(60, 60, kRed, 5, kWhite);
  // Window, state and meter are the same as before, so the failure is still returned and the page
  // still drawn, but reports stays at one entry.
  EXPECT_EQ(RefreshPages(window, state, meter), BackColourOutcome::Failed);
  EXPECT_EQ(window.reports.size(), 1u);
  EXPECT_EQ(window.draws.size(), 2u);
}

// Resampling needs the setting "1" and a scale above 1. It counts as done only if every shown page
// succeeds, so a failure on the second page gives false even though the first was resized.
TEST(ResizePagesHighQuality, ResamplesOnlyEnlargementsWithTheSettingOn) {
  const struct {
    const char* name;
    const char* line;
    double scale;
    bool pair;
    bool second_fails;
    int expected_calls;
    bool expected_resampled;
  } cases[] = {
      {"enlarged", "1", 1.2, false, false, 1, true},
      {"enlarged pair", "1", 1.2, true, false, 2, true},
      {"natural size", "1", 1, false, false, 0, false},
      {"shrunk", "1", 0.8, false, false, 0, false},
      {"second page fails", "1", 1.2, true, true, 2, false},
      {"setting 0", "0", 1.2, false, false, 0, false},
      {"setting 2", "2", 2, true, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever the path, both pages end up drawn at the scale.
    QImage first = FramedPage(50, 40, kRed, 0, kRed);
    QImage second = FramedPage(50, 40, kBlue, 0, kBlue);
    BlitArrangement arrangement;
    arrangement.double_page = true;
    arrangement.side_by_side = true;
    arrangement.second_shown = c.pair;
    int calls = 0;
    std::vector<QSize> sizes;
    // Wraps the real bicubic resizer to count calls, note the result sizes and fail on demand.
    const PictureResizer resize = [&](const QImage& page, double sx, double sy) {
      ++calls;
      // Copies of a QImage share its cacheKey until one is modified, so this recognises the second
      // page even when it is passed on as a copy. The null image stands for a failed resize.
      if (c.second_fails && page.cacheKey() == second.cacheKey()) return QImage();
      const QImage resized = BicubicPictureResizer()(page, sx, sy);
      sizes.push_back(resized.size());
      return resized;
    };
    // Room for two 50 pixel wide pages side by side, with 0.5 added to round to nearest: scale 1.2
    // gives 120 x 48 and 0.8 gives 80 x 32.
    QImage target(static_cast<int>(100 * c.scale + 0.5), static_cast<int>(40 * c.scale + 0.5),
                  QImage::Format_RGB32);
    target.fill(kWhite);
    QPainter painter(&target);
    EXPECT_EQ(ResizePagesHighQuality(first, second, painter, target.size(), c.scale, c.scale, 1, 1,
                                     arrangement, c.line, resize),
              c.expected_resampled);
    painter.end();
    EXPECT_EQ(calls, c.expected_calls);
    if (c.expected_resampled) {
      // 50 x 40 at 1.2 is 60 x 48 for either page.
      for (const QSize& size : sizes) EXPECT_EQ(size, QSize(60, 48));
    }
    // Sampled one pixel in from the edge at mid height. The pages are solid, so the exact colour
    // must survive both resampling and plain drawing.
    EXPECT_EQ(target.pixel(1, target.height() / 2), kRed);
    if (c.pair) {
      // At scale 1.2 this is x = 118, inside the second page, which starts at 60.
      EXPECT_EQ(target.pixel(target.width() - 2, target.height() / 2), kBlue);
    }
  }
}

}  // namespace
}  // namespace folivant
