// The page cache: which slot GetCacheSlot answers or fills (with the
// preload window read with wrap-around), the rotation state a loaded page
// takes, and slots that keep what they held when a load fails.
#include "imaging/page_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "imaging/picture_rotation.h"
#include "tests/imaging/page_load_fixtures.h"

namespace folivant {
namespace {

using namespace folivant::testing;

class FakeTurnMenus : public TurnAllMenus {
 public:
  bool TurnAllClockwiseChecked() const override { return clockwise; }
  bool TurnAllAnticlockwiseChecked() const override { return anticlockwise; }
  bool clockwise = false;
  bool anticlockwise = false;
};

// A 100-page container whose entries the scripted back-end extracts as one
// small PNG page each.
class PageCacheTest : public ::testing::Test, public LoadingSetup {
 protected:
  PageCacheTest() {
    backend_.contents = [page = Encoded(TwoHalvesPage(), "png")](const std::string&) { return page; };
    env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &backend_;
    for (int i = 1; i <= 100; ++i) list_.names.push_back("page" + std::to_string(i) + ".png");
    list_.tag = "/books/comic.cbz";
    for (int i = 0; i < kPageCacheSlots; ++i) cache_[static_cast<std::size_t>(i)].Init(static_cast<std::int16_t>(i + 1));
  }

  // Fills the slots with the given pages (-1 leaves a slot empty).
  void Fill(const std::array<int, kPageCacheSlots>& pages) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      cache_[i].Reset();
      if (pages[i] == -1) continue;
      ASSERT_TRUE(cache_[i].LoadPct(static_cast<std::int16_t>(pages[i]), list_, false, 0, cache_env_));
    }
    backend_.calls.clear();
  }

  std::array<int, kPageCacheSlots> Held() const {
    std::array<int, kPageCacheSlots> held{};
    for (std::size_t i = 0; i < held.size(); ++i) held[i] = cache_[i].mPagNumber;
    return held;
  }

  ScriptedBackend backend_;
  PageNameList list_;
  PageCacheArray cache_;
  FakeTurnMenus menus_;
  PageCacheEnvironment cache_env_{env, &menus_};
};

TEST_F(PageCacheTest, SlotChoice) {
  struct Case {
    const char* name;
    std::array<int, kPageCacheSlots> before;
    int low, high, page;
    int slot;
    std::array<int, kPageCacheSlots> after;
  } cases[] = {
      {"cached page outside the window is answered without loading", {1, 2, 3, 4, 5, 50}, 1, 3, 50, 5,
       {1, 2, 3, 4, 5, 50}},
      {"every slot inside the window: slot 0", {1, 2, 3, 4, 5, 6}, 1, 7, 7, 0, {7, 2, 3, 4, 5, 6}},
      {"the last empty slot", {-1, 10, -1, 11, 12, 13}, 10, 14, 14, 2, {-1, 10, 14, 11, 12, 13}},
      {"the last slot outside the window", {20, 10, 30, 11, 12, 13}, 10, 14, 14, 2, {20, 10, 14, 11, 12, 13}},
      {"window below page 1 keeps the last pages", {50, 99, 100, 1, 2, 3}, -1, 3, 4, 0, {4, 99, 100, 1, 2, 3}},
      {"window below page 1 drops what lies before it", {98, 99, 100, 1, 2, 3}, -1, 3, 4, 0, {4, 99, 100, 1, 2, 3}},
      {"window past the last page keeps the first pages", {1, 2, 50, 99, 100, 98}, 98, 102, 97, 2,
       {1, 2, 97, 99, 100, 98}},
      {"window past both ends holds every page", {1, 20, 40, 60, 80, 100}, -1, 101, 50, 0, {50, 20, 40, 60, 80, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.before);
    const std::int16_t slot = GetCacheSlot(static_cast<std::int16_t>(c.low), static_cast<std::int16_t>(c.high),
                                           static_cast<std::int16_t>(c.page), cache_, list_, false, 0, cache_env_);
    EXPECT_EQ(slot, c.slot);
    EXPECT_EQ(Held(), c.after);
    const bool cached = c.before[static_cast<std::size_t>(c.slot)] == c.page;
    EXPECT_EQ(backend_.calls.size(), cached ? 0u : 1u);
    EXPECT_EQ(cache_[static_cast<std::size_t>(c.slot)].mPictureData.size(), QSize(40, 30));
  }
}

// A page that cannot be extracted gives -1 and the chosen slot keeps its
// page, picture and state.
TEST_F(PageCacheTest, FailedLoadKeepsTheSlot) {
  menus_.clockwise = true;
  Fill({1, 2, 3, 4, 5, 6});
  const QImage picture = cache_[0].mPictureData;
  backend_.fail = {"page7.png"};
  EXPECT_EQ(GetCacheSlot(1, 7, 7, cache_, list_, false, 0, cache_env_), -1);
  EXPECT_EQ(Held(), (std::array<int, kPageCacheSlots>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(cache_[0].mGirada, 1);
  EXPECT_EQ(cache_[0].mPictureData, picture);
  EXPECT_EQ(cache_[0].mPictureData.constBits(), picture.constBits());

  backend_.throw_error = {"page8.png"};
  EXPECT_THROW(GetCacheSlot(1, 8, 8, cache_, list_, false, 0, cache_env_), std::runtime_error);
  EXPECT_EQ(cache_[0].mPagNumber, 1);
  EXPECT_EQ(cache_[0].mPictureData, picture);
  EXPECT_TRUE(NamesIn(work_folder).empty());
}

// The rotation state of a load: forced, else the turn-all menus, else
// upright; the picture is turned exactly as far as the state says.
TEST_F(PageCacheTest, RotationStateOfALoadedPage) {
  const QImage upright = TwoHalvesPage();
  QImage clockwise, half, anticlockwise;
  ASSERT_TRUE(RotatePicture(upright, clockwise, kTurnClockwise, true, true));
  ASSERT_TRUE(RotatePicture(upright, half, kTurnHalf, true, true));
  ASSERT_TRUE(RotatePicture(upright, anticlockwise, kTurnAnticlockwise, true, true));
  struct Case {
    const char* name;
    bool menu_clockwise, menu_anticlockwise, force;
    int forced_state;
    int state;
    const QImage& picture;
  } cases[] = {
      {"no menu", false, false, false, 0, 0, upright},
      {"turn all clockwise", true, false, false, 0, 1, clockwise},
      {"turn all anticlockwise", false, true, false, 0, 3, anticlockwise},
      {"clockwise wins over anticlockwise", true, true, false, 0, 1, clockwise},
      {"forced state over the menu", true, false, true, 2, 2, half},
      {"forced upright over the menu", false, true, true, 0, 0, upright},
      {"forced anticlockwise", false, false, true, 3, 3, anticlockwise},
      {"a forced state beyond 3 counts in quarter turns", false, false, true, 5, 1, clockwise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menus_.clockwise = c.menu_clockwise;
    menus_.anticlockwise = c.menu_anticlockwise;
    PictureCache& slot = cache_[2];
    slot.Reset();
    ASSERT_TRUE(slot.LoadPct(5, list_, c.force, static_cast<std::uint8_t>(c.forced_state), cache_env_));
    EXPECT_EQ(slot.mGirada, c.state);
    EXPECT_EQ(slot.mGiradaOriginal, 0);
    EXPECT_EQ(slot.mPictureData, c.picture);
    // The ratio is that of the page as loaded, before the turns.
    EXPECT_DOUBLE_EQ(slot.getSizeRatio(), 40.0 / 30.0);
  }
}

// Reset empties the slot but keeps the former page's ratio until the next
// load.
TEST_F(PageCacheTest, ResetKeepsTheSizeRatio) {
  menus_.clockwise = true;
  Fill({-1, -1, 9, -1, -1, -1});
  PictureCache& slot = cache_[2];
  ASSERT_EQ(slot.mGirada, 1);
  slot.Reset();
  EXPECT_EQ(slot.mPagNumber, -1);
  EXPECT_EQ(slot.mGirada, 0);
  EXPECT_TRUE(slot.mPictureData.isNull());
  EXPECT_DOUBLE_EQ(slot.getSizeRatio(), 40.0 / 30.0);
  EXPECT_EQ(slot.Index(), 3);
}

TEST(PageCacheProgram, SixEmptySlotsNumberedFromOne) {
  PageCacheArray& cache = PageCache();
  for (int i = 0; i < kPageCacheSlots; ++i) {
    EXPECT_EQ(cache[static_cast<std::size_t>(i)].Index(), i + 1);
    EXPECT_EQ(cache[static_cast<std::size_t>(i)].mPagNumber, -1);
  }
}

}  // namespace
}  // namespace folivant
