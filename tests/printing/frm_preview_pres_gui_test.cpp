// The slide-show preview player: its preload order and slot reuse, its
// ticks on a ticker the test fires, wrap-around, its keys, and the time
// editor's preview button that opens it.
#include "printing/frm_preview_pres.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "settings/picture_box.h"
#include "settings/slideshow_edit_state.h"
#include "text/language.h"

namespace folivant {
namespace {

// Stands in for the player's clock, so no real time passes: the player hands over its callback
// through Start, and the test runs it with Fire. The public fields let a test read the interval
// asked for and whether the player has stopped it.
class FakeTicker final : public PlayerTicker {
 public:
  void Start(int interval_ms, std::function<void()> tick) override {
    interval = interval_ms;
    tick_ = std::move(tick);
    running = true;
  }
  // Only the flag changes and the callback is kept, so a tick may stop the ticker while that same
  // callback is still running.
  void Stop() override { running = false; }
  bool Running() const override { return running; }
  // `count` ticks, each only while the ticker runs.
  void Fire(int count) {
    // The flag is read again before each tick, so a tick that stops the ticker ends the loop.
    // Before Start it is false, and the empty callback is not called.
    for (int i = 0; i < count && running; ++i) tick_();
  }
  int interval = 0;
  bool running = false;

 private:
  std::function<void()> tick_;
};

// Gives neighbouring pages different colours, so a pixel tells which page is drawn: page 1 is (9,
// 200, 5), page 2 is (18, 200, 10).
QRgb Colour(int page) { return qRgb(page * 9 % 256, 200, page * 5 % 256); }

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(0); }

  // Builds and shows a player over the fixture's ticker, times and load records. Pages listed in
  // `missing` fail to load.
  std::unique_ptr<frmPreviewPres> Player(int pages, bool loop, std::vector<int> missing = {}) {
    // Entries are indexed by page number, so times[1] belongs to page 1. Each call puts the whole
    // table back to 2 seconds.
    times.assign(10000, 2.0);
    SlideshowPlayerParts parts;
    parts.page_count = pages;
    // The player gets the address of the fixture's table, which lets a test change a page's time
    // after the player is open.
    parts.times = &times;
    parts.loop = loop;
    parts.ticker = &ticker;
    // `pages` and `missing` are captured by value because the player calls this loader after
    // Player() has returned.
    parts.pictures = [this, pages, missing](int page, std::int32_t size, QImage& picture) {
      // Recorded before the check, so `loads` also holds requests that fail, while `sizes` holds
      // only those that succeed.
      loads.push_back(page);
      if (page < 1 || page > pages || std::find(missing.begin(), missing.end(), page) != missing.end()) return false;
      sizes.push_back(size);
      picture = QImage(40, 80, QImage::Format_RGB32);
      picture.fill(Colour(page));
      return true;
    };
    auto player = std::make_unique<frmPreviewPres>(std::move(parts), &owner);
    player->show();
    QApplication::processEvents();
    return player;
  }

  std::vector<int> Slots(const frmPreviewPres& player) const {
    std::vector<int> pages;
    for (int slot = 0; slot < kPlayerSlots; ++slot) pages.push_back(player.SlotPage(slot));
    return pages;
  }

  QWidget owner;
  FakeTicker ticker;
  std::vector<double> times;
  std::vector<int> loads;
  std::vector<std::int32_t> sizes;
};

TEST_F(PlayerTest, TheFirstPageAndItsNeighboursFillTheSlotsInOrder) {
  auto player = Player(25, false);
  // The shown page comes first, then one ahead, one back, two ahead and two back. Going back from
  // page 1 wraps to 25 and 24 even though this show does not loop.
  EXPECT_EQ(loads, (std::vector<int>{1, 2, 25, 3, 24}));
  EXPECT_EQ(Slots(*player), (std::vector<int>{1, 2, 25, 3, 24}));
  // The number is padded to the digits of the page count: 25 pages give "01", while the 4-page
  // show below gives "4".
  EXPECT_EQ(player->Label1->text(), "01");
  EXPECT_EQ(player->txtTime->text(), "2");
  EXPECT_EQ(player->windowTitle().toStdString(), LanguageCatalogue().GetString("FRMPREVIEWPRESENTATION"));
  // Pictures come at the frame's size (2000 twips at 15 to the pixel).
  EXPECT_EQ(sizes.front(), 133);
  const QImage shown = player->Picture1->grab().toImage();
  // Both alpha bytes are forced to opaque, so only red, green and blue are compared.
  EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) | 0xFF000000u, Colour(1) | 0xFF000000u);
  EXPECT_NEAR(player->Picture1->height(), 2.0 * player->Picture1->width(), 2.0);
  EXPECT_FALSE(player->cmdAnt->isEnabled()) << "page 1 of a show that does not loop";
  EXPECT_TRUE(player->cmdSig->isEnabled());
}

TEST_F(PlayerTest, MovingOnReusesTheSlotOfThePageThatLeftTheWindow) {
  auto player = Player(40, false);
  for (int page = 2; page <= 10; ++page) QTest::keyClick(player.get(), Qt::Key_PageDown);
  ASSERT_EQ(player->ShownPage(), 10);
  const std::vector<int> before = Slots(*player);
  const auto slot_of = [&](int page) { return std::find(before.begin(), before.end(), page) - before.begin(); };
  // At page 10 the window is pages 8 to 12. A page in no slot would give the index kPlayerSlots,
  // which this rules out before the index is used below.
  ASSERT_LT(slot_of(8), kPlayerSlots);
  loads.clear();
  QTest::mouseClick(player->cmdSig, Qt::LeftButton);
  EXPECT_EQ(player->ShownPage(), 11);
  // The window moves from 8-12 to 9-13, so one page is new, and it must take the slot that page 8
  // gave up.
  EXPECT_EQ(loads, std::vector<int>{13}) << "pages 11, 10, 12 and 9 were cached";
  EXPECT_EQ(player->SlotPage(static_cast<int>(slot_of(8))), 13);
}

TEST_F(PlayerTest, APageTurnsOnTheTickAfterItsTime) {
  auto player = Player(3, false);
  times[1] = 2;
  times[2] = 0.1;
  EXPECT_EQ(ticker.interval, 100);
  // At 100 ms a tick, 2 s is 20 ticks, and the page turns only once the count is greater than
  // that.
  ticker.Fire(20);
  EXPECT_EQ(player->ShownPage(), 1) << "2 s are 20 ticks: not yet past";
  ticker.Fire(1);
  EXPECT_EQ(player->ShownPage(), 2) << "the 21st tick";
  EXPECT_EQ(player->TickCount(), 0);
  EXPECT_EQ(player->txtTime->text(), "0.1");
  ticker.Fire(1);
  EXPECT_EQ(player->ShownPage(), 2);
  ticker.Fire(1);
  EXPECT_EQ(player->ShownPage(), 3) << "0.1 s turns on the second tick";
  // The last page of a show that does not loop stays; the ticks go on.
  EXPECT_FALSE(player->cmdSig->isEnabled());
  ticker.Fire(500);
  EXPECT_EQ(player->ShownPage(), 3);
  EXPECT_TRUE(ticker.running);
  QTest::keyClick(player.get(), Qt::Key_Escape);
  EXPECT_FALSE(player->isVisible());
  EXPECT_FALSE(ticker.running);
}

TEST_F(PlayerTest, ALoopingShowWrapsAndAOnePageShowDoesNot) {
  auto looping = Player(4, true);
  EXPECT_TRUE(looping->cmdAnt->isEnabled());
  QTest::keyClick(looping.get(), Qt::Key_PageUp);
  EXPECT_EQ(looping->ShownPage(), 4);
  EXPECT_EQ(looping->Label1->text(), "4");
  QTest::keyClick(looping.get(), Qt::Key_PageDown);
  EXPECT_EQ(looping->ShownPage(), 1);

  loads.clear();
  // This player shares the ticker and `loads` with the looping one, which is why the records were
  // cleared just before.
  auto single = Player(1, false);
  EXPECT_EQ(loads, std::vector<int>{1}) << "the neighbours are page 1 itself";
  EXPECT_FALSE(single->cmdAnt->isEnabled());
  EXPECT_FALSE(single->cmdSig->isEnabled());
  auto single_loop = Player(1, true);
  EXPECT_TRUE(single_loop->cmdSig->isEnabled());
  QTest::mouseClick(single_loop->cmdSig, Qt::LeftButton);
  EXPECT_EQ(single_loop->ShownPage(), 1);
}

TEST_F(PlayerTest, AMissingPageKeepsThePreviousNumberAndTime) {
  auto player = Player(5, false, {2});
  // Page 1 gets a different time from page 2, so the 21 ticks below tell them apart: they are
  // enough for 2 s, but 3 s would need 31.
  times[1] = 3;
  QTest::keyClick(player.get(), Qt::Key_PageDown);
  EXPECT_EQ(player->ShownPage(), 2);
  EXPECT_TRUE(player->Picture1->isHidden());
  EXPECT_EQ(player->Label1->text(), "1");
  // Its own time is counted: 2 s.
  ticker.Fire(21);
  EXPECT_EQ(player->ShownPage(), 3);
  EXPECT_FALSE(player->Picture1->isHidden());
  EXPECT_EQ(player->Label1->text(), "3");
}

TEST_F(PlayerTest, TheEditorsPreviewButtonPlaysTheEditedTimes) {
  ConfigGlobals globals;
  for (int page = 1; page <= 6; ++page) globals.PageTimes[page] = 4;
  SlideshowEditGlobals edit;
  std::vector<int> shown;
  SlideshowPreview preview = MakeSlideshowPreview(edit, [] { return 6; }, [&](int page, std::int32_t, QImage& picture) {
    shown.push_back(page);
    picture = QImage(30, 30, QImage::Format_RGB32);
    picture.fill(Colour(page));
    return true;
  });
  bool played = false;
  // ShowSlideshowTimesEditor blocks until the editor closes, so the steps are queued beforehand
  // and run inside its modal event loop.
  QTimer::singleShot(0, [&] {
    auto* editor = qobject_cast<frmSlideshowTimes*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    // A new common interval for every page.
    editor->txtTime[frmSlideshowTimes::kCommonBox]->setText("7");
    editor->txtTime_Validate(frmSlideshowTimes::kCommonBox);
    // Queued before the click on the preview button, because that click does not return until the
    // player closes. The Escape sent here closes the player, and the one after the click closes
    // the editor.
    QTimer::singleShot(0, [&] {
      auto* player = qobject_cast<frmPreviewPres*>(QApplication::activeModalWidget());
      ASSERT_NE(player, nullptr);
      EXPECT_EQ(player->txtTime->text(), "7");
      EXPECT_EQ(player->Label1->text(), "1");
      played = true;
      QTest::keyClick(player, Qt::Key_Escape);
    });
    QTest::mouseClick(editor->cmdPreview, Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_Escape);
  });
  ShowSlideshowTimesEditor(owner, globals, edit, 6, preview);
  // Shows that the innermost step ran to its end; without it, a player that did not open could go
  // unnoticed.
  EXPECT_TRUE(played);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 6, 3, 5}));
}

}  // namespace
}  // namespace folivant
