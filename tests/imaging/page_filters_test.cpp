// The image-improvement step of page loading: which chain runs for which
// settings (pixels checked against the reference filters), the margin crop,
// out-of-range settings, and switching the improvement off when the filter
// library cannot be reached.
#include "imaging/page_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document_state.h"
#include "imaging/page_pixels.h"
#include "imaging/picture_rotation.h"
#include "platform/message_box.h"
#include "tests/filters/reference_crop.h"
#include "tests/filters/reference_filters.h"
#include "tests/imaging/page_picture_fixtures.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::AbsentFilterLibrary;
using testing::BuiltFilterLibrary;
using testing::ColourfulPage;
using testing::PictureOf;
using testing::PixelsOf;
using Pixels = std::vector<std::uint32_t>;

// The main window's side: the tick of mnuNormColor and what was switched off.
class FakeControls : public PageFilterControls {
 public:
  bool ColourImprovementTicked() const override { return colour_ticked; }
  void UntickMarginCrop() override { margin_crop_unticked = true; }
  void SwitchOffColourImprovement() override {
    colour_ticked = false;
    colour_switched_off = true;
  }
  bool colour_ticked = true;
  bool margin_crop_unticked = false;
  bool colour_switched_off = false;
};

// One page to improve with its settings, window and library.
struct PageSetup {
  PageSetup() : library_({BuiltFilterLibrary()}) {
    catalogue_.SetLanguageSelected(0);
    // Improvement on, every colour setting neutral, no margin crop.
    const std::pair<int, const char*> neutral[] = {
        {CfgColourImprovement, "1"}, {CfgNormaliseLevel, "0"}, {CfgContrastLevel, "0"},
        {CfgSmoothLevel, "0"},       {CfgBrightness, "5"},     {CfgSaturation, "5"},
        {CfgAutoBackColour, "0"},    {CfgReduceMargins, "0"}};
    for (const auto& [line, text] : neutral) config_.ConfigLines[line] = text;
  }

  PageFilterContext Context(int palette_mode = 0) {
    return PageFilterContext{config_, controls_, catalogue_, library_, palette_mode,
                             kDocumentContainer, "/books/comic.cbz"};
  }

  ConfigStore config_;
  FakeControls controls_;
  CLanguage catalogue_;
  FilterLibrary library_;
  const QImage page_ = ColourfulPage(23, 17);
  const Pixels pixels_ = PixelsOf(page_);
};

class PageFilters : public ::testing::Test, public PageSetup {};

TEST_F(PageFilters, EachChainGivesTheReferencePixels) {
  namespace ref = reference;
  const int w = page_.width(), h = page_.height();
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> lines;
    int palette_mode;
    Pixels expected;
  };
  const Case cases[] = {
      // Smoothing alone with a saturation: smoothed with radius 2, then
      // saturated with factor 0.75.
      {"smoothing 2 + saturation 8",
       {{CfgSmoothLevel, "2"}, {CfgSaturation, "8"}},
       0,
       ref::ChangeSaturation(ref::Smooth(2, w, h, pixels_), 0.75)},
      {"brightness 0", {{CfgBrightness, "0"}}, 0,
       ref::NormalizeColorsBrightSaturation(1.0, -50, 0.0, 0.0, 0.0, 1.0, pixels_)},
      {"brightness 10", {{CfgBrightness, "10"}}, 0,
       ref::NormalizeColorsBrightSaturation(1.0, 50, 0.0, 0.0, 0.0, 1.0, pixels_)},
      // The saturation runs inside the normalisation; smoothing and the
      // palette follow.
      {"strongest: normalise 3, contrast 3, brightness 10, saturation 10, smoothing 3, grey",
       {{CfgNormaliseLevel, "3"}, {CfgContrastLevel, "3"}, {CfgBrightness, "10"},
        {CfgSaturation, "10"}, {CfgSmoothLevel, "3"}},
       1,
       ref::GreyScale(ref::Smooth(4, w, h,
                                  ref::NormalizeColorsBrightSaturation(1.9, 50, 1.25, 0.16, 0.16,
                                                                       1.8, pixels_)))},
      // No normalisation and no smoothing: the palette, then the saturation.
      {"grey + saturation 2", {{CfgSaturation, "2"}}, 1,
       ref::ChangeSaturation(ref::GreyScale(pixels_), -0.6)},
      {"black and white", {}, 2, ref::BlackWhite(pixels_)},
      {"saturation 0", {{CfgSaturation, "0"}}, 0, ref::ChangeSaturation(pixels_, -1.0)},
      {"contrast 1 alone", {{CfgContrastLevel, "1"}}, 0,
       ref::NormalizeColorsBrightSaturation(1.15, 0, 0.0, 0.0, 0.0, 1.0, pixels_)},
  };
  for (const Case& test : cases) {
    PageSetup fresh;
    for (const auto& [line, text] : test.lines) fresh.config_.ConfigLines[line] = text;
    QImage picture = fresh.page_;
    ScopedMessageBoxAnswerer boxes;
    EXPECT_TRUE(ApplyPageFilters(picture, fresh.Context(test.palette_mode))) << test.name;
    EXPECT_EQ(picture.format(), QImage::Format_RGB32) << test.name;
    EXPECT_EQ(PixelsOf(picture), test.expected) << test.name;
    EXPECT_NE(PixelsOf(picture), pixels_) << test.name;  // the case really changes the page
    EXPECT_TRUE(boxes.shown().empty()) << test.name;
    EXPECT_FALSE(fresh.config_.ConfigDirty) << test.name;
  }
}

// Every stored word of an RGB32 picture keeps its top byte at 0xFF
// (QImage::pixel would add it on reading).
bool TopBytesOpaque(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if ((row[x] >> 24) != 0xFFu) return false;
  }
  return true;
}

// Buffers kept by the caller across pages of different sizes, the result
// written into the loader's own picture band by band, a picture that
// something else still shares, and a layout the library cannot read in
// place: each gives the reference pixels and leaves other holders alone.
TEST_F(PageFilters, KeptBuffersAndThePicturesOwnMemoryGiveTheReferencePixels) {
  namespace ref = reference;
  for (const auto& [line, text] : {std::pair{CfgNormaliseLevel, "3"}, {CfgContrastLevel, "3"},
                                   {CfgBrightness, "10"}, {CfgSaturation, "10"},
                                   {CfgSmoothLevel, "3"}})
    config_.ConfigLines[line] = text;
  auto strongest = [](const QImage& page) {
    return ref::GreyScale(ref::Smooth(
        4, page.width(), page.height(),
        ref::NormalizeColorsBrightSaturation(1.9, 50, 1.25, 0.16, 0.16, 1.8, PixelsOf(page))));
  };
  PageFilterBuffers buffers;
  PageFilterContext context = Context(1);
  context.buffers = &buffers;
  // 300 x 250 takes three bands, the last one short; the smaller page after
  // it reuses the larger buffers.
  for (const QSize size : {QSize(300, 250), QSize(31, 7), QSize(300, 250)}) {
    const QImage page = ColourfulPage(size.width(), size.height());
    const Pixels expected = strongest(page);
    QImage own = page.copy();
    const uchar* own_bits = own.constBits();
    ASSERT_TRUE(ApplyPageFilters(own, context)) << size.width();
    EXPECT_EQ(own.constBits(), own_bits) << "written in place";
    EXPECT_EQ(PixelsOf(own), expected) << size.width();
    EXPECT_TRUE(TopBytesOpaque(own)) << size.width();

    QImage shared = page;
    ASSERT_TRUE(ApplyPageFilters(shared, context)) << size.width();
    EXPECT_EQ(PixelsOf(shared), expected) << size.width();
    EXPECT_TRUE(TopBytesOpaque(shared)) << size.width();
    EXPECT_EQ(PixelsOf(page), PixelsOf(ColourfulPage(size.width(), size.height())))
        << "the other holder keeps its pixels";
  }
  // Translucent ARGB32 is read with its top byte cleared and comes back as
  // RGB32.
  QImage translucent = page_.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < translucent.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(translucent.scanLine(y));
    for (int x = 0; x < translucent.width(); ++x) row[x] = (row[x] & 0x00FFFFFFu) | 0x40000000u;
  }
  ASSERT_TRUE(ApplyPageFilters(translucent, context));
  EXPECT_EQ(translucent.format(), QImage::Format_RGB32);
  EXPECT_EQ(PixelsOf(translucent), strongest(page_));
}

// A page of over a million pixels shares the last steps between threads
// (when the machine has two processors or more); every band, the short last
// one included, must come out as in one piece, in place and into a new
// picture alike.
TEST_F(PageFilters, ALargePageSharedBetweenThreadsGivesTheReferencePixels) {
  config_.ConfigLines[CfgSaturation] = "2";
  const QImage page = ColourfulPage(1100, 1003);
  const Pixels expected = reference::ChangeSaturation(reference::GreyScale(PixelsOf(page)), -0.6);
  PageFilterBuffers buffers;
  PageFilterContext context = Context(1);
  context.buffers = &buffers;
  QImage own = page.copy();
  ASSERT_TRUE(ApplyPageFilters(own, context));
  EXPECT_EQ(PixelsOf(own), expected);
  EXPECT_TRUE(TopBytesOpaque(own));
  QImage shared = page;
  ASSERT_TRUE(ApplyPageFilters(shared, context));
  EXPECT_EQ(PixelsOf(shared), expected);
}

TEST_F(PageFilters, GreyPixelsKeepTheirLookUnderASaturationChange) {
  config_.ConfigLines[CfgSaturation] = "9";
  QImage picture = page_;
  ASSERT_TRUE(ApplyPageFilters(picture, Context(1)));
  EXPECT_EQ(PixelsOf(picture), reference::GreyScale(pixels_));
}

TEST_F(PageFilters, NothingToDoLeavesThePictureUntouched) {
  struct Case {
    const char* name;
    bool ticked;
    int line;
    const char* text;
  };
  const Case cases[] = {
      {"ticked, all neutral", true, CfgReduceMargins, "0"},
      {"not ticked, settings set", false, CfgSmoothLevel, "3"},
      {"margins 2 with a .zip container", false, CfgReduceMargins, "2"},
  };
  for (const Case& test : cases) {
    PageSetup fresh;
    fresh.controls_.colour_ticked = test.ticked;
    fresh.config_.ConfigLines[test.line] = test.text;
    QImage picture = fresh.page_;
    PageFilterContext context = fresh.Context();
    context.container_path = "/books/comic.zip";
    EXPECT_TRUE(ApplyPageFilters(picture, context)) << test.name;
    EXPECT_EQ(picture.cacheKey(), fresh.page_.cacheKey()) << test.name;
  }
}

TEST(PageFilterSettings, DecodesTheTablesAndReadsAnythingElseAsNeutral) {
  ConfigStore config;
  auto set = [&](const char* l87, const char* l88, const char* l89, const char* l212,
                 const char* l216, const char* l290) {
    config.ConfigLines[CfgNormaliseLevel] = l87;
    config.ConfigLines[CfgContrastLevel] = l88;
    config.ConfigLines[CfgSmoothLevel] = l89;
    config.ConfigLines[CfgBrightness] = l212;
    config.ConfigLines[CfgSaturation] = l216;
    config.ConfigLines[CfgReduceMargins] = l290;
    config.ConfigLines[CfgAutoBackColour] = "1";
    return ReadPageFilterSettings(config, 0);
  };
  PageFilterSettings strongest = set("3", "3", "3", "10", "10", "1");
  EXPECT_EQ(strongest.CutFraction(), 0.16);
  EXPECT_EQ(strongest.MaxGain(), 1.8);
  EXPECT_EQ(strongest.ContrastFactor(), 1.9);
  EXPECT_EQ(strongest.SmoothRadius(), 4);
  EXPECT_EQ(strongest.BrightnessOffset(), 50);
  EXPECT_EQ(strongest.SaturationFactor(), 1.25);
  EXPECT_EQ(strongest.reduce_margins, 1);
  EXPECT_TRUE(strongest.auto_back_colour);
  PageFilterSettings low = set("1", "2", "1", "0", "0", "2");
  EXPECT_EQ(low.CutFraction(), 0.06);
  EXPECT_EQ(low.MaxGain(), 1.2);
  EXPECT_EQ(low.ContrastFactor(), 1.35);
  EXPECT_EQ(low.SmoothRadius(), 1);
  EXPECT_EQ(low.BrightnessOffset(), -50);
  EXPECT_EQ(low.SaturationFactor(), -1.0);
  EXPECT_EQ(set("0", "0", "0", "5", "6", "0").SaturationFactor(), 0.25);

  // Beyond the tables, negative, not numbers, empty, padded: neutral.
  const char* const out_of_range[][6] = {
      {"4", "4", "4", "11", "11", "3"},        {"-1", "-1", "-1", "-1", "-1", "-1"},
      {"99", "255", "2147483648", "100", "55", "9"}, {"x", "1.5", " 1", "5 ", "", "01"},
  };
  for (const auto& lines : out_of_range) {
    const PageFilterSettings s = set(lines[0], lines[1], lines[2], lines[3], lines[4], lines[5]);
    EXPECT_TRUE(s.ColourNeutral()) << lines[0] << " " << lines[3];
    EXPECT_EQ(s.CutFraction(), 0.0);
    EXPECT_EQ(s.MaxGain(), 1.0);
    EXPECT_EQ(s.ContrastFactor(), 1.0);
    EXPECT_EQ(s.SmoothRadius(), 0);
    EXPECT_EQ(s.BrightnessOffset(), 0);
    EXPECT_EQ(s.SaturationFactor(), 0.0);
    EXPECT_EQ(s.reduce_margins, 0);
  }
  EXPECT_EQ(ReadPageFilterSettings(config, 3).palette_mode, 0);
}

TEST_F(PageFilters, OutOfRangeSettingsLeaveThePageAsIs) {
  for (int line : {CfgNormaliseLevel, CfgContrastLevel, CfgSmoothLevel})
    config_.ConfigLines[line] = "7";
  config_.ConfigLines[CfgBrightness] = "12";
  config_.ConfigLines[CfgSaturation] = "250";
  config_.ConfigLines[CfgReduceMargins] = "5";
  QImage picture = page_;
  EXPECT_TRUE(ApplyPageFilters(picture, Context()));
  EXPECT_EQ(PixelsOf(picture), pixels_);
}

// A page with wide white margins around a dark, busy block.
QImage MarginedPage() {
  const int w = 120, h = 90;
  Pixels pixels(static_cast<std::size_t>(w) * h, 0xFFFFFF);
  for (int y = 20; y < 70; ++y)
    for (int x = 25; x < 95; ++x) pixels[y * w + x] = ((x * 7 + y * 3) % 5 == 0) ? 0xF0F0F0 : 0x202020;
  return PictureOf(w, h, pixels);
}

TEST_F(PageFilters, MarginCropRunsBeforeTheColourStage) {
  const QImage page = MarginedPage();
  reference::CropArgs args;
  args.keep = 2;  // line 232 is on
  const reference::CropResult crop = reference::CropMarg(page.width(), page.height(), PixelsOf(page), args);
  ASSERT_EQ(crop.result, 1);
  ASSERT_LT(crop.new_width, page.width());
  const Pixels cropped(crop.destination.begin(),
                       crop.destination.begin() + crop.new_width * crop.new_height);

  config_.ConfigLines[CfgReduceMargins] = "2";
  config_.ConfigLines[CfgAutoBackColour] = "1";
  for (const char* path : {"/books/Comic.CBZ", "/a.b/comic.cbr", "/x/y.cb7", "/x/y.cba"}) {
    QImage picture = page;
    PageFilterContext context = Context();
    context.container_path = path;
    controls_.colour_ticked = true;  // ticked but neutral: the crop alone
    ASSERT_TRUE(ApplyPageFilters(picture, context)) << path;
    EXPECT_EQ(picture.width(), crop.new_width) << path;
    EXPECT_EQ(picture.height(), crop.new_height) << path;
    EXPECT_EQ(PixelsOf(picture), cropped) << path;
  }
  // Loose images and other containers are not cropped under "2".
  for (auto [kind, path] : {std::pair{kDocumentImages, "/books/comic.cbz"},
                            std::pair{kDocumentContainer, "/books.cbz/comic"}}) {
    QImage picture = page;
    PageFilterContext context = Context();
    context.document_kind = kind;
    context.container_path = path;
    ASSERT_TRUE(ApplyPageFilters(picture, context)) << path;
    EXPECT_EQ(picture.size(), page.size()) << path;
  }

  // Cropped, then made grey: the colour steps see the cropped pixels.
  config_.ConfigLines[CfgReduceMargins] = "1";
  QImage picture = page;
  ASSERT_TRUE(ApplyPageFilters(picture, Context(1)));
  EXPECT_EQ(PixelsOf(picture), reference::GreyScale(cropped));

  // Nothing to cut: the page keeps its size.
  QImage plain = PictureOf(40, 30, Pixels(40 * 30, 0xABCDEF));
  ASSERT_TRUE(ApplyPageFilters(plain, Context()));
  EXPECT_EQ(plain.size(), QSize(40, 30));
}

// The kept buffers hold two whole pages and two bands while the colour
// chain runs page after page; the first page that finds the colour
// improvement off (unticked, or switched off by a failure) gives them all
// back, and a margin crop alone still cuts the page right.
TEST_F(PageFilters, KeptBuffersAreReleasedWhenTheColourImprovementIsOff) {
  const QImage margined = MarginedPage();
  struct Case {
    const char* name;
    bool ticked;
    const char* margins;
    QImage page;
    bool result;
  } cases[] = {
      {"unticked, nothing else to do", false, "0", page_, true},
      {"unticked, the margin crop alone", false, "1", margined, true},
      {"switched off by an unreadable page", true, "0", page_.convertToFormat(QImage::Format_RGB16), false},
  };
  const auto held = [](const PageFilterBuffers& buffers) {
    return std::vector<bool>{buffers.first.data() != nullptr, buffers.second.data() != nullptr,
                             buffers.strip_a.data() != nullptr, buffers.strip_b.data() != nullptr};
  };
  const std::vector<bool> all(4, true), none(4, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageSetup fresh;
    // An ARGB32 page is copied into one page buffer and smoothed into the
    // other; grey and a saturation take both bands.
    for (const auto& [line, text] : {std::pair{CfgSmoothLevel, "1"}, {CfgSaturation, "3"}})
      fresh.config_.ConfigLines[line] = text;
    PageFilterBuffers buffers;
    PageFilterContext context = fresh.Context(1);
    context.buffers = &buffers;
    QImage first = fresh.page_.convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(ApplyPageFilters(first, context));
    ASSERT_EQ(held(buffers), all) << "kept while the colour chain runs";

    fresh.controls_.colour_ticked = c.ticked;
    fresh.config_.ConfigLines[CfgReduceMargins] = c.margins;
    ScopedMessageBoxAnswerer boxes;
    QImage next = c.page;
    EXPECT_EQ(ApplyPageFilters(next, context), c.result);
    EXPECT_EQ(held(buffers), none);
    EXPECT_EQ(buffers.first.capacity() + buffers.second.capacity(), 0u);
    if (std::string(c.margins) == "1") {
      EXPECT_LT(next.width(), margined.width()) << "the crop still cuts";
    }
  }
}

TEST_F(PageFilters, WithoutTheLibraryTheFirstFilteredPageSwitchesTheImprovementOff) {
  FilterLibrary absent(AbsentFilterLibrary());
  config_.ConfigLines[CfgSmoothLevel] = "1";
  config_.ConfigLines[CfgReduceMargins] = "1";
  PageFilterContext without{config_, controls_, catalogue_, absent, 0, kDocumentContainer,
                            "/books/comic.cbz"};

  // Rotation still works.
  {
    QImage turned;
    ScopedMessageBoxAnswerer boxes;
    ASSERT_TRUE(RotatePicture(page_, turned, kTurnClockwise, false, false, absent));
    EXPECT_EQ(turned.size(), page_.size().transposed());
    EXPECT_TRUE(boxes.shown().empty());
  }

  ScopedMessageBoxAnswerer boxes;
  QImage picture = page_;
  EXPECT_FALSE(ApplyPageFilters(picture, without));
  EXPECT_EQ(PixelsOf(picture), pixels_);
  ASSERT_EQ(boxes.shown().size(), 1u);
  const std::string description = absent.last_error();
  EXPECT_NE(description.find("libimfx-that-is-not-installed.so"), std::string::npos) << description;
  EXPECT_EQ(boxes.shown()[0].text, "Error Improve image: " + description);
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  // The crop failed, so both the crop and the colour improvement are off.
  EXPECT_TRUE(controls_.margin_crop_unticked);
  EXPECT_TRUE(controls_.colour_switched_off);
  EXPECT_EQ(config_.ConfigLines[CfgReduceMargins], "0");
  EXPECT_EQ(config_.ConfigLines[CfgColourImprovement], "0");
  EXPECT_TRUE(config_.ConfigLineChanged[CfgReduceMargins]);
  EXPECT_TRUE(config_.ConfigLineChanged[CfgColourImprovement]);
  EXPECT_TRUE(config_.ConfigDirty);

  // The next page is loaded without them and without a message.
  QImage next = page_;
  EXPECT_TRUE(ApplyPageFilters(next, without));
  EXPECT_EQ(next.cacheKey(), page_.cacheKey());
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(PageFilters, AnUnreadablePageSwitchesOffWhatApplied) {
  // A 16-bit page cannot be read: with the crop on both go off, with the
  // crop off only the colour improvement.
  const QImage sixteen_bit = page_.convertToFormat(QImage::Format_RGB16);
  for (const char* margins : {"1", "0"}) {
    PageSetup fresh;
    fresh.config_.ConfigLines[CfgReduceMargins] = margins;
    fresh.config_.ConfigLines[CfgSaturation] = "7";
    ScopedMessageBoxAnswerer boxes;
    QImage picture = sixteen_bit;
    EXPECT_FALSE(ApplyPageFilters(picture, fresh.Context()));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, std::string("Error Improve image: ") + kColourDepthError);
    const bool crop = std::string(margins) == "1";
    EXPECT_EQ(fresh.controls_.margin_crop_unticked, crop) << margins;
    EXPECT_EQ(fresh.config_.ConfigLineChanged[CfgReduceMargins], crop) << margins;
    EXPECT_TRUE(fresh.controls_.colour_switched_off);
    EXPECT_EQ(fresh.config_.ConfigLines[CfgColourImprovement], "0");
  }

}

}  // namespace
}  // namespace folivant
