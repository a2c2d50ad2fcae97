// A page change looks at the container on view first (is it still the file
// opened). With every page of the document already in the cache, that
// look is all a page turn asks of the mount: on a mount that does not
// answer, it waits on a worker with the window answering and the busy
// pointer, turns the page once the mount answers, and Escape gives the
// turn up. The pages of a 7z container, read from its unpack, turn without
// a look.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "mainwindow/command_table.h"
#include "mainwindow/frm_main.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

class PageChangeLookTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    const std::string comic = PlainComicBytes(3, 40);
    ASSERT_FALSE(comic.empty());
    mount.AddFile("slow/comic.cbz", comic);
    ShowForReading();
    // Turned to page 2, the pages before and after it are read too.
    Open(mount.Slow() + "/comic.cbz");
    opening->Viewer().FinishPreparedPages();
    window->Table().Click("MenuSiguiente");
    // Every page in the cache: the turn reads no page.
    opening->Viewer().FinishPreparedPages();
    QApplication::processEvents();
    for (int page = 1; page <= 3; ++page) ASSERT_FALSE(CachedPicture(page).isNull()) << "page " << page;
    ASSERT_EQ(*opening->Viewer().State().CurrentPage, 2);
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  struct Seen {
    bool waited = false;
    bool busy_pointer = false;
    std::chrono::milliseconds longest{0};
  };

  // Turns to the next page with the mount held; once the turn's question
  // waits in the mount and the look has let the window's input run (the
  // busy pointer shows, or a second has passed without it), watches the
  // window a while and runs `end`.
  Seen TurnHeld(const std::function<void()>& end) {
    Seen seen;
    testing::InterfaceLatency latency;
    QTimer watch;
    watch.setInterval(5);
    QElapsedTimer held;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (mount.Waiting() == 0) return;
      if (!held.isValid()) held.start();
      seen.busy_pointer = window->cursor().shape() == Qt::BusyCursor;
      if (!seen.busy_pointer && held.elapsed() < 1000) return;
      watch.stop();
      seen.waited = true;
      latency.Reset();
      QTest::qWait(300);
      seen.longest = latency.Longest();
      end();
    });
    mount.Hold();
    watch.start();
    window->Table().Click("MenuSiguiente");
    watch.stop();
    return seen;
  }

  testing::HungMount mount;
};

TEST_F(PageChangeLookTest, ATurnWaitsForTheLookWithTheWindowAnsweringAndTurnsOnceTheMountAnswers) {
  platform::ScopedMessageBoxAnswerer boxes;
  const int asked_here = mount.FromInterfaceThread();
  const Seen seen = TurnHeld([&] { mount.Release(); });
  EXPECT_TRUE(seen.waited) << "the turn never asked the mount";
  EXPECT_TRUE(seen.busy_pointer);
  EXPECT_LT(seen.longest, testing::kInterfaceLatencyBound);
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
  EXPECT_EQ(*opening->Viewer().State().CurrentPage, 3);
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
  EXPECT_TRUE(boxes.shown().empty()) << "a message came for a container that is there";
}

TEST_F(PageChangeLookTest, EscapeWhileTheLookWaitsGivesTheTurnUp) {
  platform::ScopedMessageBoxAnswerer boxes;
  const int asked_here = mount.FromInterfaceThread();
  const Seen seen = TurnHeld([&] { QTest::keyClick(window, Qt::Key_Escape); });
  EXPECT_TRUE(seen.waited) << "the turn never asked the mount";
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
  mount.Release();
  // The late answer turns nothing.
  QTest::qWait(200);
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
  EXPECT_EQ(*opening->Viewer().State().CurrentPage, 2);
  EXPECT_TRUE(boxes.shown().empty()) << "a message came for a turn given up";
  // The next turn goes on as usual.
  window->Table().Click("MenuSiguiente");
  EXPECT_EQ(*opening->Viewer().State().CurrentPage, 3);
}

// On a share that is slow but answers (each request answered 0.3 s after
// it came), a turn to a page not read yet waits twice: for its look at the
// container, then for its page. A key given while the look waits is held
// there and acts once the turn has ended, not refused by the turn still
// waiting for its page.
class SlowShareTurnTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    ASSERT_NO_FATAL_FAILURE(OpenPlainComicOnSlow(mount, kPages, 30));
    ASSERT_TRUE(CachedPicture(kPages).isNull()) << "the last page was read with the first";
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  static constexpr int kPages = 8;
  testing::HungMount mount;
};

TEST_F(SlowShareTurnTest, AKeyGivenWhileTheLookWaitsActsAfterThePageWaitOfTheSameTurn) {
  platform::ScopedMessageBoxAnswerer boxes;
  mount.Delay(300);
  // Home, given while the look itself waits with the window's input run:
  // the change waits for its look before it marks itself busy, and the
  // page wait, which shows the busy pointer too, only after.
  bool home_given = false;
  int page_at_home = 0;
  const auto look_waits = [&] {
    return opening->Viewer().WaitsForPage() && !GetViewerGlobals().PageChangeBusy &&
           window->cursor().shape() == Qt::BusyCursor && mount.Waiting() > 0;
  };
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (home_given || !look_waits()) return;
    home_given = true;
    page_at_home = CurrentPage;
    QTest::keyClick(window, Qt::Key_Home);
  });
  watch.start();
  QTest::keyClick(window, Qt::Key_End);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !GetViewerGlobals().PageChangeBusy && home_given; }, 10000));
  watch.stop();
  EXPECT_EQ(page_at_home, 1) << "Home was given after the turn";
  // The turn read its page, and then Home went back to the first.
  EXPECT_TRUE(QTest::qWaitFor([&] { return CurrentPage == 1 && !GetViewerGlobals().PageChangeBusy; }, 10000))
      << "on page " << CurrentPage;
  EXPECT_FALSE(CachedPicture(kPages).isNull()) << "the turn to the last page never read it";
  QTest::qWait(100);
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
}

// A 7z container is unpacked whole when it is opened, and its pages are
// read from that unpack: the file as it was opened, whatever becomes of it.
// A turn looks at nothing on its mount: on a mount that does not answer,
// the pages turn on as if it did, the interface thread asks it nothing and
// nothing waits on it.
class UnpackedPagesTurnTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    const std::string comic = staging.File("comic.cb7");
    ASSERT_TRUE(testing::MakeSevenZip(comic, staging.File("pages"), testing::NumberedPages(kPages, [](int i) {
                                        return testing::PlainPngPage(20, 30, qRgb(40 * i, 0, 0));
                                      })));
    mount.AddFile("slow/comic.cb7", testing::ReadBytes(comic));
    ShowForReading();
    Open(mount.Slow() + "/comic.cb7");
    opening->Viewer().FinishPreparedPages();
    QApplication::processEvents();
    ASSERT_EQ(pages.ListCount(), kPages);
    ASSERT_EQ(*opening->Viewer().State().CurrentPage, 1);
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  static constexpr int kPages = 6;
  testing::HungMount mount;
};

TEST_F(UnpackedPagesTurnTest, PagesTurnOnWhileTheMountDoesNotAnswer) {
  platform::ScopedMessageBoxAnswerer boxes;
  // A request that waits on the mount is let go at once (the turn would
  // otherwise wait for it), and noted.
  bool waited = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (mount.Waiting() == 0) return;
    waited = true;
    mount.Release();
  });
  const int asked_here = mount.FromInterfaceThread();
  mount.Hold();
  watch.start();
  // Onward past the pages read with the first one, and back to the first.
  for (const int page : {2, 3, 4, 5, 6, 5, 4, 3, 2, 1}) {
    SCOPED_TRACE(page);
    if (page > *opening->Viewer().State().CurrentPage) {
      window->Table().Click("MenuSiguiente");
    } else {
      window->Table().Click("MenuAnterior");
    }
    opening->Viewer().FinishPreparedPages();
    QApplication::processEvents();
    EXPECT_FALSE(waited) << "the turn asked the mount and waited";
    EXPECT_EQ(*opening->Viewer().State().CurrentPage, page);
    EXPECT_FALSE(CachedPicture(page).isNull());
    EXPECT_EQ(CachedPicture(page).pixel(10, 15) & 0xFFFFFFu, qRgb(40 * page, 0, 0) & 0xFFFFFFu);
  }
  watch.stop();
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
}

}  // namespace
}  // namespace folivant
