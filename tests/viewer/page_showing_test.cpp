/*
 * Checks how ShowPages puts one or two cached pages on screen, and how PlanSnapshot picks the part
 * of the old view a transition starts from. The fixture joins a real PageLayout and ConfigStore to
 * a fake window; a test fills cache slots, calls Show, then reads back the window, the layout
 * state and the viewer globals. The fake logs its calls in order, so the tests pin the sequence of
 * steps as well as the end result. Geometry is in twips at 15 to the pixel, which lets the
 * expected numbers be worked out by hand from page, viewport and screen sizes.
 */
#include "viewer/page_showing.h"

#include <gtest/gtest.h>

#include <QTransform>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "tests/viewer/fake_layout_window.h"

namespace folivant {
namespace {

using testing::FakeLayoutWindowOf;
using testing::PageIcon;

// The layout fake with what showing pages adds, each call logged in order.
class FakeShowingWindow : public FakeLayoutWindowOf<PageShowingWindow> {
 public:
  // Stands in for the picture control: the pixel sizes become twips here, so a 1000 x 800 page is
  // laid out as 15000 x 12000. The rotation is read from the viewer globals at the moment of the
  // call, not passed in.
  void SetPairPictures(const QImage& first, const QImage& second) override {
    log.push_back("SetPairPictures");
    pair_first = first;
    pair_second = second;
    pages = {first.width() * 15, first.height() * 15, !second.isNull(), second.width() * 15,
             second.height() * 15, viewer != nullptr ? viewer->FirstPageRotation : 0};
  }
  int PagePictureLeft() const override { return page_left; }
  int PagePictureTop() const override { return page_top; }
  // 1440 twips make an inch, so 15 per pixel means a 96 dpi screen. The pixel sizes in the test
  // tables rely on this value.
  int TwipsPerPixelX() const override { return 15; }
  int TwipsPerPixelY() const override { return 15; }
  void ShowSnapshot(const SnapshotCopy& copy) override {
    log.push_back("ShowSnapshot");
    snapshots.push_back(copy);
  }
  bool MagnifierVisible() const override { return magnifier; }
  void SetMagnifierVisible(bool visible) override {
    log.push_back(visible ? "ShowMagnifier" : "HideMagnifier");
    magnifier = visible;
  }
  // The magnifier's state is copied at this moment because it is shown again after the transition;
  // looking at it once ShowPages has returned could not tell whether it was hidden meanwhile.
  void RunPageTransition(const TransitionRequest& request) override {
    log.push_back("RunPageTransition");
    transitions.push_back(request);
    magnifier_during_transition = magnifier;
  }
  void RevealNewView() override {
    log.push_back("RevealNewView");
    page_visible = true;
  }
  void YieldOnce() override { log.push_back("YieldOnce"); }
  void StartPointerHidingTimerIfStopped() override { log.push_back("StartPointerHidingTimer"); }

  // Borrowed from the fixture; while null, pages are reported with rotation 0.
  const ViewerGlobals* viewer = nullptr;
  QImage pair_first, pair_second;
  std::vector<std::string> log;
  std::vector<SnapshotCopy> snapshots;
  std::vector<TransitionRequest> transitions;
  bool magnifier = false;
  bool magnifier_during_transition = false;
};

// Plain white pages differ only in size, so the tests tell pictures and turns apart by width and
// height.
QImage Page(int width, int height) {
  QImage page(width, height, QImage::Format_RGB32);
  page.fill(Qt::white);
  return page;
}

class ShowPagesTest : public ::testing::Test {
 protected:
  // The state is filled with pointers to the fixture's own members before it is copied into
  // parts_; a pointer set on state_ after that copy would not reach ShowPages.
  ShowPagesTest() {
    state_.DocumentKind = &kind_;
    state_.CurrentPage = &current_;
    state_.SecondPage = &second_;
    state_.globals = &globals_;
    state_.folders = &folders_;
    state_.store = &config_;
    state_.viewer = &viewer_;
    // Transitions are off and reading runs left to right unless a test changes these lines.
    // Direction 1 and speed 6 come back in the transition tests as the configured values.
    config_.ConfigLines[CfgTransitionType] = "0";
    config_.ConfigLines[CfgTransitionDirection] = "1";
    config_.ConfigLines[CfgTransitionSpeed] = "6";
    config_.ConfigLines[CfgMangaDirection] = "0";
    // The window looks at the layout's live state, so both sides see the same scroll units and
    // busy flags.
    window_.state = &layout_.State();
    window_.viewer = &viewer_;
    parts_.window = &window_;
    parts_.layout = &layout_;
    parts_.cache = &cache_;
    parts_.state = state_;
    // Really turns the picture, so a quarter turn swaps width and height, and records the code: 2
    // is 90 degrees clockwise, 1 is 90 degrees anticlockwise, anything else a half turn.
    parts_.turn = [this](const QImage& source, QImage& target, int code) {
      turns_.push_back(code);
      QTransform transform;
      transform.rotate(code == 2 ? 90 : code == 1 ? -90 : 180);
      target = source.transformed(transform);
      return true;
    };
    // Slots are numbered from 1 in Init, while Cache and Show take the index from 0.
    for (std::size_t i = 0; i < cache_.size(); ++i) cache_[i].Init(static_cast<std::int16_t>(i + 1));
  }

  // Slot and page number are independent. The rotation is only a label on the entry: the picture
  // is made with the given width and height and is not turned to match.
  void Cache(int slot, int page, int width, int height, int rotation = 0) {
    PictureCache& entry = cache_[static_cast<std::size_t>(slot)];
    entry.mPictureData = Page(width, height);
    entry.mPagNumber = static_cast<std::int16_t>(page);
    entry.mGirada = static_cast<std::int16_t>(rotation);
  }

  // With the defaults this is a plain redraw: no saved scroll position, no direction of turning
  // and no chosen effect.
  void Show(int first, int second, bool restore = false, bool forward = false, bool backward = false,
            const TransitionOverride& transition = {}) {
    ShowPages(parts_, first, second, restore, forward, backward, transition);
  }

  int kind_ = kDocumentContainer;
  int current_ = 0;
  // -1 means that no second page is shown.
  int second_ = -1;
  ConfigGlobals globals_;
  RunFolders folders_;
  ConfigStore config_;
  ViewerGlobals viewer_;
  ViewingState state_;
  PageCacheArray cache_;
  FakeShowingWindow window_;
  // Takes window_ when built, so it has to be declared after it.
  PageLayout layout_{window_};
  PageShowingParts parts_;
  std::vector<int> turns_;
};

// Slot 2 holds page 7, so the expected 7 can only come from the entry's page number. The second
// page starts as 4 to show that it is reset to -1.
TEST_F(ShowPagesTest, OnePageIsShownAloneAndKeepsTheSecondRotation) {
  Cache(2, 7, 1000, 800, 1);
  viewer_.SecondPageRotation = 3;
  second_ = 4;
  Show(2, -1);
  EXPECT_EQ(current_, 7);
  EXPECT_EQ(second_, -1);
  EXPECT_EQ(viewer_.FirstPageRotation, 1);
  EXPECT_EQ(viewer_.SecondPageRotation, 3);
  EXPECT_EQ(window_.pair_first.size(), QSize(1000, 800));
  EXPECT_TRUE(window_.pair_second.isNull());
  EXPECT_TRUE(turns_.empty());
}

TEST_F(ShowPagesTest, SecondPageIsTurnedToTheFirstPagesRotation) {
  Cache(0, 3, 600, 900, 1);
  Cache(1, 4, 600, 900, 0);
  Show(0, 1);
  EXPECT_EQ(current_, 3);
  EXPECT_EQ(second_, 4);
  EXPECT_EQ(turns_, std::vector<int>{2});  // one quarter turn clockwise
  EXPECT_EQ(cache_[1].mGirada, 1);
  EXPECT_EQ(viewer_.SecondPageRotation, 1);
  EXPECT_EQ(window_.pair_second.size(), QSize(900, 600));
  EXPECT_TRUE(window_.pages.second_shown);
}

// The pixels stay unturned, so both records must keep 0, the rotation they really have, and not
// the 2 that was asked for.
TEST_F(ShowPagesTest, AFailedTurnRecordsTheStateReached) {
  Cache(0, 3, 600, 900, 2);
  Cache(1, 4, 600, 900, 0);
  parts_.turn = [](const QImage&, QImage&, int) { return false; };
  Show(0, 1);
  EXPECT_EQ(cache_[1].mGirada, 0);
  EXPECT_EQ(viewer_.SecondPageRotation, 0);
}

// The page at 100 % in a 27000 x 15000 viewport on a 28800 x 16200 screen.
struct ScrollCase {
  const char* name;
  int width, height;  // pixels, 15 twips each
  bool restore;
  // Shares of the bar's maximum: 0.5 of 208 gives 104, and 0.25 of 156 gives 39.
  double saved_v, saved_h;
  const char* centre_item;  // nullptr: none
  const char* manga;
  bool full_screen;
  // The two values are compared only when their bar is expected to be enabled.
  int v_max, v_value, h_max, h_value;
  bool v_on, h_on;
  bool v_visible, h_visible;
};

// Any name other than the first two means centring both ways, so a new menu item needs its own
// branch here.
LayoutMenu Item(const std::string& name) {
  if (name == "menuVCentrarZoom") return LayoutMenu::menuVCentrarZoom;
  if (name == "menuHCentrarZoom") return LayoutMenu::menuHCentrarZoom;
  return LayoutMenu::menuHVCentrarZoom;
}

TEST_F(ShowPagesTest, ScrollBarsStartWhereTheReaderExpects) {
  // 3000 x 4000 px = 45000 x 60000 twips: vertical maximum 60000 x 56.25 /
  // 16200 = 208.3 -> 208, horizontal 45000 x 100 / 28800 = 156.25 -> 156.
  const ScrollCase cases[] = {
      {"top left", 3000, 4000, false, 0, 0, nullptr, "0", false, 208, 0, 156, 0, true, true, true, true},
      {"manga starts at the right edge", 3000, 4000, false, 0, 0, nullptr, "1", false, 208, 0, 156, 156, true,
       true, true, true},
      {"restored ratios", 3000, 4000, true, 0.5, 0.25, nullptr, "1", false, 208, 104, 156, 39, true, true, true,
       true},
      {"restored end", 3000, 4000, true, 1.0, 1.0, nullptr, "0", false, 208, 208, 156, 156, true, true, true, true},
      {"centred vertically", 3000, 4000, false, 0, 0, "menuVCentrarZoom", "1", false, 208, 104, 156, 156, true,
       true, true, true},
      {"centred horizontally", 3000, 4000, false, 0, 0, "menuHCentrarZoom", "0", false, 208, 0, 156, 78, true,
       true, true, true},
      {"centred both ways", 3000, 4000, false, 0, 0, "menuHVCentrarZoom", "1", false, 208, 104, 156, 78, true,
       true, true, true},
      {"full screen: enabled, not shown", 3000, 4000, false, 0, 0, nullptr, "0", true, 208, 0, 156, 0, true,
       true, false, false},
      // 1800 x 1000 px is the viewport exactly: unit 0, no bars.
      {"as large as the viewport", 1800, 1000, false, 0, 0, nullptr, "0", false, 52, 0, 94, 0, false, false,
       false, false},
      // 200 000 px high: 3,000,000 twips x 56.25 / 16200 = 10416.7.
      {"very tall", 1000, 200000, false, 0, 0, nullptr, "0", false, 10417, 0, 52, 0, true, false, true, false},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One window serves all the cases, so bars and ticked menu items left by the case before would
    // otherwise carry over.
    window_.vbar = {};
    window_.hbar = {};
    window_.checked.clear();
    if (c.centre_item) window_.checked[Item(c.centre_item)] = true;
    window_.full_screen = c.full_screen;
    config_.ConfigLines[CfgMangaDirection] = c.manga;
    viewer_.SavedVerticalScrollRatio = c.saved_v;
    viewer_.SavedHorizontalScrollRatio = c.saved_h;
    Cache(0, 1, c.width, c.height);
    Show(0, -1, c.restore);
    EXPECT_EQ(window_.vbar.max, c.v_max);
    EXPECT_EQ(window_.hbar.max, c.h_max);
    EXPECT_EQ(window_.vbar.enabled, c.v_on);
    EXPECT_EQ(window_.hbar.enabled, c.h_on);
    EXPECT_EQ(window_.vbar.visible, c.v_visible);
    EXPECT_EQ(window_.hbar.visible, c.h_visible);
    if (c.v_on) {
      EXPECT_EQ(window_.vbar.value, c.v_value);
      // The page sits where the bar says.
      EXPECT_EQ(window_.page_top, WholeTwips(-c.v_value * layout_.State().VerticalScrollUnit));
      // One step moves the page by its overflow divided by the maximum: (60000 - 15000) / 208 is
      // about 216.3 twips, so at 208 the page's bottom edge meets the viewport's.
      EXPECT_DOUBLE_EQ(layout_.State().VerticalScrollUnit, (c.height * 15.0 - 15000) / c.v_max);
    }
    if (c.h_on) {
      EXPECT_EQ(window_.hbar.value, c.h_value);
      EXPECT_EQ(window_.page_left, WholeTwips(-c.h_value * layout_.State().HorizontalScrollUnit));
      // A visible vertical bar takes 240 twips, 16 pixels, from the horizontal one. In full screen
      // the bars are enabled but hidden, and the full 27000 remains.
      EXPECT_EQ(window_.hbar_width, c.v_visible ? 27000 - 240 : 27000);
    }
    EXPECT_FALSE(layout_.State().ScrollChangedByProgram);
    EXPECT_FALSE(layout_.State().LayoutBusy);
  }
}

TEST_F(ShowPagesTest, RestoringHalfOfFiveGoesToThree) {
  // A page 1440 twips high on a square 28800-twip screen: maximum 5, and
  // 5 x 0.5 + 0.3 = 2.8 -> 3.
  window_.screen_width = 28800;
  window_.screen_height = 28800;
  // The page must overflow to get a bar at all: 1440 twips in a viewport of 1000 leaves 440 to
  // scroll. Without the added 0.3 the restored value would be 2.5, a tie that hangs on the
  // rounding rule.
  window_.viewport_height = 1000;
  viewer_.SavedVerticalScrollRatio = 0.5;
  Cache(0, 1, 100, 96);  // 1440 twips: 1440 x 100 / 28800 = 5
  Show(0, -1, true);
  EXPECT_EQ(window_.vbar.max, 5);
  EXPECT_EQ(window_.vbar.value, 3);
}

TEST_F(ShowPagesTest, APageThatFitsIsCentredWithTheArrowUnlessThePointerIsHidden) {
  for (PageIcon icon : {PageIcon::OpenHand, PageIcon::EmptyCursor}) {
    SCOPED_TRACE(icon == PageIcon::OpenHand ? "hand" : "hidden");
    window_.page_icon = icon;
    window_.page_pointer = PointerShape::Custom;
    // Both bars start on, so the test fails if a page that fits merely leaves them as they were.
    window_.vbar = {1, 0, true, true};
    window_.hbar = {1, 0, true, true};
    Cache(0, 1, 600, 400);
    Show(0, -1);
    EXPECT_FALSE(window_.vbar.visible || window_.vbar.enabled || window_.hbar.visible || window_.hbar.enabled);
    EXPECT_EQ(window_.page_left, (27000 - 9000) / 2);
    EXPECT_EQ(window_.page_top, (15000 - 6000) / 2);
    // A hidden pointer keeps its custom shape; setting the default arrow would bring it back into
    // view.
    EXPECT_EQ(window_.page_pointer, icon == PageIcon::OpenHand ? PointerShape::Default : PointerShape::Custom);
  }
}

TEST_F(ShowPagesTest, TheOpenHandComesOnlyWhenTheLeftButtonDrags) {
  for (int action : {3, 1}) {
    SCOPED_TRACE(action);
    window_.page_icon = PageIcon::Ordinary;
    window_.page_pointer = PointerShape::Default;
    window_.left_click_action = action;
    // At 45000 x 60000 twips the page overflows both ways, so there is something to drag and only
    // the click action decides the pointer.
    Cache(0, 1, 3000, 4000);
    Show(0, -1);
    EXPECT_EQ(window_.page_icon == PageIcon::OpenHand, action == 3);
    EXPECT_EQ(window_.page_pointer, action == 3 ? PointerShape::Custom : PointerShape::Default);
  }
}

TEST_F(ShowPagesTest, TransitionPlaysFromASnapshotOnlyForAPageChangeWithTransitionsOn) {
  struct Case {
    const char* name;
    const char* type;
    bool forward, backward;
    bool plays;
  };
  const Case cases[] = {
      {"forward", "4", true, false, true},
      {"backward", "12", false, true, true},
      {"transitions off", "0", true, false, false},
      {"redraw after a turn", "4", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_.ConfigLines[CfgTransitionType] = c.type;
    window_.log.clear();
    window_.transitions.clear();
    // Starts visible so that hiding and showing it appear in the log; when nothing plays, it is
    // not touched.
    window_.magnifier = true;
    // The old view: a pair whose picture sits 600 twips left of the viewport.
    second_ = 9;
    window_.page_left = -600;
    window_.page_top = 300;
    window_.page_width = 30000;
    window_.page_height = 12000;
    Cache(0, 1, 1000, 800);
    Show(0, -1, false, c.forward, c.backward);
    const std::vector<std::string> expected =
        c.plays ? std::vector<std::string>{"SetPairPictures", "ShowSnapshot", "HideMagnifier", "RunPageTransition",
                                           "ShowMagnifier", "RevealNewView", "StartPointerHidingTimer"}
                : std::vector<std::string>{"SetPairPictures", "RevealNewView", "StartPointerHidingTimer"};
    EXPECT_EQ(window_.log, expected);
    if (!c.plays) continue;
    ASSERT_EQ(window_.transitions.size(), 1u);
    const TransitionRequest& r = window_.transitions[0];
    // Page 9 was the second page before the call and Show(0, -1) clears it, so this holds only if
    // the old view is noted before the new page numbers are stored.
    EXPECT_TRUE(r.old_was_pair);
    EXPECT_EQ(r.old_left, -600);
    EXPECT_EQ(r.old_top, 300);
    EXPECT_EQ(r.old_width, 30000);
    EXPECT_EQ(r.old_height, 12000);
    EXPECT_EQ(r.forward, c.forward);
    EXPECT_EQ(r.backward, c.backward);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.speed, 6);
    EXPECT_EQ(r.type, std::stoi(c.type));
    EXPECT_FALSE(window_.magnifier_during_transition);
    // The snapshot came before the layout resized the page picture.
    const SnapshotCopy& s = window_.snapshots.back();
    // 600 twips hidden on the left are 40 pixels to skip. The old picture's right edge, at 29400,
    // is cut at the viewport's 27000, leaving 1800 pixels; its bottom, at 12300, fits, so all 800
    // rows are copied.
    EXPECT_EQ(s.source_x, 40);
    EXPECT_EQ(s.dest_y, 20);
    EXPECT_EQ(s.width, (27000 + 600) / 15 - 40);
    EXPECT_EQ(s.height, 800);
  }
}

TEST_F(ShowPagesTest, AChosenEffectPlaysInPlaceOfTheConfiguredOneAndLeavesTheLinesAlone) {
  struct Case {
    const char* name;
    const char* type;
    bool forward;
    TransitionChoice chosen;
    bool plays;
  };
  const Case cases[] = {
      {"over no transition", "0", true, {4, 1, 9}, true},
      {"over another transition", "12", false, {4, 0, 9}, true},
      {"a redraw plays nothing", "0", false, {4, 1, 9}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_.ConfigLines[CfgTransitionType] = c.type;
    config_.ConfigLines[CfgTransitionDirection] = "1";
    config_.ConfigLines[CfgTransitionSpeed] = "6";
    // The changed marks and the dirty flag are compared too, so a chosen effect that rewrote a
    // line with its old value but marked it changed would still fail.
    const ConfigStore before = config_;
    window_.transitions.clear();
    Cache(0, 1, 1000, 800);
    // A case that plays without going forward is sent as a backward turn; the redraw passes
    // neither direction.
    Show(0, -1, false, c.forward, !c.forward && c.plays, c.chosen);
    EXPECT_EQ(config_.ConfigLines, before.ConfigLines);
    EXPECT_EQ(config_.ConfigLineChanged, before.ConfigLineChanged);
    EXPECT_EQ(config_.ConfigDirty, before.ConfigDirty);
    if (!c.plays) {
      EXPECT_TRUE(window_.transitions.empty());
      continue;
    }
    ASSERT_EQ(window_.transitions.size(), 1u);
    const TransitionRequest& r = window_.transitions[0];
    EXPECT_EQ(r.type, c.chosen.type);
    EXPECT_EQ(r.direction, c.chosen.direction);
    EXPECT_EQ(r.speed, c.chosen.speed);
  }
}

TEST_F(ShowPagesTest, YieldsOnceOnlyAfterTheFirstDocument) {
  for (bool shown_before : {false, true}) {
    viewer_.DocumentShownBefore = shown_before;
    window_.log.clear();
    Cache(0, 1, 100, 100);
    Show(0, -1);
    // With transitions off, a redraw logs three calls; the yield is the fourth. The flag is set by
    // hand in each round.
    EXPECT_EQ(window_.log.size(), shown_before ? 4u : 3u);
    EXPECT_EQ(window_.log.back(), "StartPointerHidingTimer");
  }
}

TEST_F(ShowPagesTest, AFailingLayoutLeavesTheViewShownAndNotBusy) {
  // The exception is thrown from inside the layout and must not leave ShowPages, or the test
  // itself would fail. The page number is still recorded.
  window_.on_refresh = [] { throw std::runtime_error("no filter library"); };
  Cache(0, 1, 3000, 4000);
  Show(0, -1);
  EXPECT_FALSE(layout_.State().LayoutBusy);
  EXPECT_TRUE(window_.page_visible);
  EXPECT_EQ(current_, 1);
}

// The old picture's place and size are in twips, the expected copy in pixels.
struct SnapshotCase {
  const char* name;
  int left, top, width, height;
  SnapshotCopy expected;
};

// Hidden twips become a source offset and a visible margin becomes a destination offset: at left
// 1500 the copy starts at pixel 100 and keeps 1800 - 100 = 1700 columns. A picture ending left of
// the viewport gets width 0, not a negative one, while its height stays 1000. Offsets of 22 and 37
// twips come to whole pixels 1 and 2.
TEST(PlanSnapshotTest, CopiesTheVisiblePartOfTheOldPagePicture) {
  // A 27000 x 15000 twip viewport at 15 twips per pixel (1800 x 1000 px).
  const SnapshotCase cases[] = {
      {"inside", 1500, 750, 9000, 6000, {0, 0, 100, 50, 600, 400}},
      {"scrolled left and up", -1500, -3000, 45000, 60000, {100, 200, 0, 0, 1800, 1000}},
      {"reaching past the right edge", 1500, 0, 30000, 15000, {0, 0, 100, 0, 1700, 1000}},
      {"exactly the viewport", 0, 0, 27000, 15000, {0, 0, 0, 0, 1800, 1000}},
      {"left of the viewport", -9000, 0, 6000, 15000, {600, 0, 0, 0, 0, 1000}},
      {"parts of a pixel", 22, 37, 300, 300, {0, 0, 1, 2, 20, 20}},
  };
  for (const SnapshotCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SnapshotCopy s = PlanSnapshot(c.left, c.top, c.width, c.height, 27000, 15000, 15, 15);
    EXPECT_EQ(s.source_x, c.expected.source_x);
    EXPECT_EQ(s.source_y, c.expected.source_y);
    EXPECT_EQ(s.dest_x, c.expected.dest_x);
    EXPECT_EQ(s.dest_y, c.expected.dest_y);
    EXPECT_EQ(s.width, c.expected.width);
    EXPECT_EQ(s.height, c.expected.height);
  }
}

}  // namespace
}  // namespace folivant
