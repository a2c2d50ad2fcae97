// A key held down on a comic on a share that is slow but answers, in the
// real main window offscreen: while it is down the key repeats (a release
// and a press marked as repeats, some thirty a second), far faster than
// the pages turn, and the repeats come while each turn waits for the share.
// The key turns a page for each turn while it is down, and once it comes
// up the comic stops within a page or two, however many repeats came.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

#include "mainwindow/frm_main.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

// The real releases of Page Down that reached the window past the waits'
// filters: the window has had every key given before them.
class ReleasesReaching : public QObject {
 public:
  explicit ReleasesReaching(QWidget* window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_PageDown && !key->isAutoRepeat()) ++count;
    }
    return QObject::eventFilter(watched, event);
  }
  int count = 0;
};

class HeldKeySlowShareTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    ASSERT_NO_FATAL_FAILURE(OpenPlainComicOnSlow(mount, kPages, 20));
    // Every request on the share is answered a while after it came: each
    // turn waits for its look at the container, with the window's input
    // running.
    mount.Delay(kDelayMs);
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  void SendPageDown(QEvent::Type type, bool repeat) {
    QKeyEvent key(type, Qt::Key_PageDown, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(window, &key);
  }

  static constexpr int kPages = 14;
  static constexpr int kDelayMs = 120;
  // The turns the key is held down through, and the repeats it gives
  // during each.
  static constexpr int kTurnsHeld = 4;
  static constexpr int kRepeatsPerTurn = 12;
  testing::HungMount mount;
};

TEST_F(HeldKeySlowShareTest, AKeyHeldDownTurnsWhileDownAndStopsWithinTwoPagesOfItsRelease) {
  platform::ScopedMessageBoxAnswerer boxes;
  const ReleasesReaching reaching(window);
  // Once in each turn, while it waits with the busy pointer, the key
  // repeats; in the last turn held, it then comes up.
  int turns_seen = 0;
  int last_turn_from = 0;
  int page_at_release = 0;
  bool released = false;
  // Down while no turn runs (a turn's wait the watch did not see), the
  // key repeats as ever, and the repeat turns at once, from the event
  // loop: a turn started inside the watch would not be watched.
  QTimer idle_repeat;
  idle_repeat.setSingleShot(true);
  idle_repeat.setInterval(0);
  QObject::connect(&idle_repeat, &QTimer::timeout, [&] {
    if (released) return;
    SendPageDown(QEvent::KeyRelease, true);
    SendPageDown(QEvent::KeyPress, true);
  });
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (released) return;
    if (window->cursor().shape() != Qt::BusyCursor) {
      if (!GetViewerGlobals().PageChangeBusy && !idle_repeat.isActive()) idle_repeat.start();
      return;
    }
    if (CurrentPage == last_turn_from) return;
    last_turn_from = CurrentPage;
    ++turns_seen;
    for (int i = 0; i < kRepeatsPerTurn; ++i) {
      SendPageDown(QEvent::KeyRelease, true);
      SendPageDown(QEvent::KeyPress, true);
    }
    if (turns_seen < kTurnsHeld) return;
    page_at_release = CurrentPage;
    SendPageDown(QEvent::KeyRelease, false);
    released = true;
  });
  watch.start();
  SendPageDown(QEvent::KeyPress, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, 20000))
      << "the key held down stopped turning on page " << CurrentPage << " after " << turns_seen << " turns";
  watch.stop();
  idle_repeat.stop();
  // A page for each turn while it was down.
  EXPECT_GE(page_at_release, kTurnsHeld);
  // Once the release has gone back to the window, every key before it has
  // acted; a page past the second after it is a runaway.
  const bool settled = QTest::qWaitFor(
      [&] {
        return (reaching.count > 0 && !GetViewerGlobals().PageChangeBusy) || CurrentPage > page_at_release + 2;
      },
      20000);
  ASSERT_TRUE(settled) << "the keys held never all went back; on page " << CurrentPage;
  EXPECT_LE(CurrentPage, page_at_release + 2) << "the comic went on turning after the key came up";
  // The turn under way at the release ends on its page, and the repeats
  // since it began ask for one more.
  EXPECT_EQ(CurrentPage, page_at_release + 2);
  EXPECT_EQ(reaching.count, 1);
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
}

}  // namespace
}  // namespace folivant
