// A page turn that waits for its page, read by a page worker from a mount
// whose reads do not answer, in the real main window offscreen: once the
// wait takes longer than a moment the busy pointer shows over the whole
// window (the page too), the window answers, the keys given meanwhile are
// held and given back after the wait in the order they came, and Escape
// gives the turn up, leaving the page on view; the next turn works.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "mainwindow/frm_main.h"
#include "mainwindow/page_wait.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

class PageWaitHeldTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    // Each page job opens the file afresh, which drops what the kernel
    // kept of it: every page is read from the mount.
    ASSERT_NO_FATAL_FAILURE(OpenPlainComicOnSlow(mount, 6, 40));
    ASSERT_FALSE(CachedPicture(2).isNull());
    // The files' contents wait from now on; their names and sizes answer.
    mount.HoldContents();
    // Page 2 is in the cache already; page 3, its neighbour, is started on
    // a worker, which waits in the mount.
    Press(Qt::Key_PageDown);
    ASSERT_EQ(CurrentPage, 2);
    ASSERT_TRUE(mount.WaitForWaiting(1)) << "page 3 was never read";
    before_ = Caption();
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  void Press(Qt::Key key) { QTest::keyClick(window, key); }

  static bool Busy(const QWidget* widget) { return widget->cursor().shape() == Qt::BusyCursor; }

  struct Seen {
    // The busy pointer showed over the window and over the page.
    bool busy_window = false;
    bool busy_page = false;
    // The page on view while the turn waited.
    int page_during = 0;
    std::chrono::milliseconds longest{0};
    // The turn ended with the mount still held.
    bool ended_held = false;
  };

  // Turns to page 3, whose page waits in the mount. Once the busy pointer
  // shows (or 3 s passed without it), runs `during` inside the wait; then
  // lets the mount answer at once (`release`), or 5 s later should the turn
  // still wait.
  Seen TurnToHeldPage(const std::function<void()>& during, bool release) {
    Seen seen;
    bool released = false;
    const auto let_go = [&] {
      released = true;
      mount.Release();
    };
    testing::InterfaceLatency latency;
    const QDeadlineTimer no_pointer(3000);
    QTimer late;
    late.setSingleShot(true);
    late.setInterval(5000);
    QObject::connect(&late, &QTimer::timeout, let_go);
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!GetViewerGlobals().PageChangeBusy) return;
      seen.busy_window = Busy(window);
      seen.busy_page = Busy(window->ImageVisible);
      if (!seen.busy_window && !no_pointer.hasExpired()) return;
      watch.stop();
      seen.page_during = CurrentPage;
      latency.Reset();
      during();
      if (release) {
        let_go();
      } else {
        late.start();
      }
    });
    watch.start();
    Press(Qt::Key_PageDown);
    seen.longest = latency.Longest();
    seen.ended_held = !released;
    watch.stop();
    late.stop();
    return seen;
  }

  testing::HungMount mount;
  std::string before_;
};

TEST_F(PageWaitHeldTest, EscapeGivesTheTurnUpAndTheNextTurnWorks) {
  platform::ScopedMessageBoxAnswerer boxes;
  const int asked_here = mount.FromInterfaceThread();
  const Seen seen = TurnToHeldPage([&] { Press(Qt::Key_Escape); }, false);
  EXPECT_TRUE(seen.busy_window) << "no busy pointer while the page waited";
  EXPECT_TRUE(seen.busy_page) << "no busy pointer over the page while it waited";
  EXPECT_EQ(seen.page_during, 2);
  EXPECT_LT(seen.longest, testing::kInterfaceLatencyBound) << "the window did not answer while the page waited";
  ASSERT_TRUE(seen.ended_held) << "Escape did not give the turn up";
  // Given up, the turn leaves the page it had, with its caption.
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(Caption(), before_);
  EXPECT_FALSE(Busy(window)) << "the busy pointer stayed";
  EXPECT_FALSE(Busy(window->ImageVisible)) << "the busy pointer stayed over the page";
  // The next turn, to a page in the cache, goes on with the mount held.
  Press(Qt::Key_PageUp);
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread read the held mount";
  // Once the mount answers, the page given up arrives and turns nothing.
  mount.Release();
  QTest::qWait(200);
  EXPECT_EQ(CurrentPage, 1);
  // Turns onward read their pages again.
  Press(Qt::Key_PageDown);
  Press(Qt::Key_PageDown);
  EXPECT_EQ(CurrentPage, 3);
  EXPECT_FALSE(CachedPicture(3).isNull());
  EXPECT_TRUE(boxes.shown().empty()) << "a message came for a turn given up";
}

TEST_F(PageWaitHeldTest, KeysGivenWhileAPageWaitsActAfterItInOrder) {
  platform::ScopedMessageBoxAnswerer boxes;
  int page_after_keys = 0;
  const Seen seen = TurnToHeldPage(
      [&] {
        // To the last page, then one back: page 5, a page neither the turn
        // (3) nor the page before it (2) is. Acted on at once, each would
        // be lost to the turn under way; given back in the other order,
        // they would end on page 6; dropped, on page 3, or on page 2 with
        // the turn given up.
        Press(Qt::Key_End);
        Press(Qt::Key_PageUp);
        page_after_keys = CurrentPage;
      },
      true);
  EXPECT_TRUE(seen.busy_window) << "no busy pointer while the page waited";
  EXPECT_EQ(page_after_keys, 2) << "a key acted while the page waited";
  // The turn ends on its page, and then the keys act.
  EXPECT_TRUE(QTest::qWaitFor([&] { return CurrentPage == 5 && !GetViewerGlobals().PageChangeBusy; }, 5000))
      << "on page " << CurrentPage;
  // Nothing more is given back.
  QTest::qWait(100);
  EXPECT_EQ(CurrentPage, 5);
  EXPECT_TRUE(boxes.shown().empty());
}

// While the page waits, the busy pointer stays over the window and the
// page, whatever the page does with its own pointer meanwhile (it hides it
// after a pause, and shows it again on a move); once the wait ends, the
// page shows the pointer it last set.
TEST_F(PageWaitHeldTest, TheBusyPointerStaysWhileThePageWaitsWhateverThePageSetsMeanwhile) {
  platform::ScopedMessageBoxAnswerer boxes;
  frmResources* resources = window->Context().resources;
  ASSERT_NE(resources, nullptr);
  QTimer& hiding = resources->TimerCursorNull();
  const int pause = hiding.interval();
  bool hidden = false;
  bool busy_once_hidden = false;
  bool moved = false;
  bool busy_once_moved = false;
  const Seen seen = TurnToHeldPage(
      [&] {
        // The pause after which the page hides its pointer ends now.
        hiding.start(1);
        hidden = QTest::qWaitFor([&] { return !hiding.isActive(); }, 5000);
        hiding.setInterval(pause);
        busy_once_hidden = Busy(window) && Busy(window->ImageVisible);
        // A move over the page shows its pointer again, and starts the
        // pause anew.
        QTest::mouseMove(window->ImageVisible, QPoint(5, 5));
        QTest::mouseMove(window->ImageVisible, QPoint(15, 20));
        moved = QTest::qWaitFor([&] { return hiding.isActive(); }, 5000);
        busy_once_moved = Busy(window) && Busy(window->ImageVisible);
      },
      true);
  ASSERT_TRUE(seen.busy_window) << "no busy pointer while the page waited";
  ASSERT_TRUE(hidden) << "the page never hid its pointer";
  EXPECT_TRUE(busy_once_hidden) << "the page hid the busy pointer";
  ASSERT_TRUE(moved) << "the move never reached the page";
  EXPECT_TRUE(busy_once_moved) << "a move over the page took the busy pointer away";
  ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPage == 3 && !GetViewerGlobals().PageChangeBusy; }, 5000))
      << "on page " << CurrentPage;
  EXPECT_FALSE(Busy(window)) << "the busy pointer stayed";
  EXPECT_FALSE(Busy(window->ImageVisible)) << "the busy pointer stayed over the page";
  // The move showed the page's pointer: it is not the hidden one.
  EXPECT_NE(window->ImageVisible->cursor().shape(), Qt::BlankCursor);
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace folivant

namespace folivant {
namespace {

// Once its window is closing, a page wait begun later (the first page of
// the open the close waits for, a key queued before the close) is bounded:
// the close waits for the open under way, which that wait would hold for
// as long as the page's mount does not answer. A page that comes within
// the bound still shows.
TEST(PageWaitClosingTest, AWaitBegunOnceTheWindowIsClosingIsBounded) {
  QWidget window;
  PageWait wait(&window, [] { return false; });
  wait.GiveUp();
  EXPECT_TRUE(wait.Wait([] { return true; }));
  for (const int comes_after_ms : {50, PageWait::kClosingWaitMs + 1000}) {
    SCOPED_TRACE(comes_after_ms);
    bool ready = false;
    QTimer came;
    came.setSingleShot(true);
    QObject::connect(&came, &QTimer::timeout, [&ready] { ready = true; });
    came.start(comes_after_ms);
    const bool shown = wait.Wait([&ready] { return ready; });
    EXPECT_EQ(shown, comes_after_ms < PageWait::kClosingWaitMs);
    EXPECT_EQ(ready, shown);
  }
}

}  // namespace
}  // namespace folivant
