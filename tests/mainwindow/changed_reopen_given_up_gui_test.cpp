// A comic on a mount that stops answering is replaced while it is open: the
// page change that notices it opens it again through the opening gate, which
// waits for the mount, and the reader gives the wait up with Escape. The
// window stays usable: the changed comic stays on view with none of the new
// file's pages shown, and the next page change offers the reopen again,
// through the gate, waiting again while the mount still does not answer
// (and given up again), and opening the new file, with its one notice,
// once the mount answers. The window answers throughout and the interface
// thread asks the mount nothing.
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "mainwindow/frm_main.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

const QRgb kOld = qRgb(220, 0, 0);
const QRgb kNew = qRgb(0, 200, 0);

class GivenUpReopenTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    ShowForReading();
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  // The bytes of a comic of `count` pages of one colour.
  std::string Comic(int count, QRgb colour) {
    const std::string path = staging.File("comic" + std::to_string(count) + ".cbz");
    EXPECT_TRUE(testing::MakeZip(path, testing::NumberedPages(count, [colour](int i) {
                                   return testing::PlainPngPage(20 + i, 30, colour);
                                 })));
    return testing::ReadBytes(path);
  }

  // The colour of the first page on the screen.
  std::optional<QRgb> ColourOnScreen() {
    const QImage& shown = opening->ViewerSide().PageDisplay().FirstPicture();
    if (shown.isNull()) return std::nullopt;
    return shown.pixel(5, 5);
  }

  // Runs the window until the reopen waits for the held mount with the busy
  // pointer, gives the wait up with Escape, and runs it until the wait has
  // ended. False when no wait came.
  bool GiveUpTheWait() {
    bool waited = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (waited || window->cursor().shape() != Qt::BusyCursor || mount.Waiting() == 0) return;
      waited = true;
      QTest::qWait(200);
      QTest::keyClick(window, Qt::Key_Escape);
    });
    watch.start();
    const bool ended =
        QTest::qWaitFor([&] { return waited && window->cursor().shape() != Qt::BusyCursor; }, 5000);
    watch.stop();
    return waited && ended;
  }

  std::string Texts(const platform::ScopedMessageBoxAnswerer& boxes) const {
    std::string texts;
    for (const platform::MessageBoxRequest& box : boxes.shown()) texts += "[" + box.text + "] ";
    return texts;
  }

  testing::HungMount mount;
  // HOME and the XDG folders of the test's own: nothing of the machine's
  // is read or written.
  testing::PrivateDesktopFolders desktop;
  testing::TempDir staging;
};

TEST_F(GivenUpReopenTest, TheNextPageChangeOffersTheReopenAgain) {
  // How many times the reader gives the reopen up before the mount answers.
  for (const int give_ups : {1, 2}) {
    SCOPED_TRACE(std::to_string(give_ups) + " give-up(s)");
    const std::string comic = mount.Slow() + "/Comic " + std::to_string(give_ups) + ".cbz";
    const std::string relative = "slow/Comic " + std::to_string(give_ups) + ".cbz";
    mount.AddFile(relative, Comic(3, kOld));
    {
      const platform::ScopedMessageBoxAnswerer quiet;
      Open(comic);
      ASSERT_EQ(pages.Tag(), comic);
      ASSERT_TRUE(QTest::qWaitFor([&] { return ColourOnScreen() == kOld; }, 5000));
      ASSERT_TRUE(quiet.shown().empty()) << Texts(quiet);
    }

    // Replaced by a comic of four pages; the page change notices it (the
    // mount answers its look), and the mount stops answering before the
    // change is handled.
    mount.AddFile(relative, Comic(4, kNew));
    platform::ScopedMessageBoxAnswerer boxes({platform::MsgResult::Ok});
    const int asked_before = mount.FromInterfaceThread();
    testing::InterfaceLatency latency;
    QTest::keyClick(window, Qt::Key_PageDown);
    ASSERT_EQ(engine->LookAtDocument(comic), DocumentLook::kChanged);
    mount.Hold();
    latency.Reset();

    for (int round = 1; round <= give_ups; ++round) {
      SCOPED_TRACE("give-up " + std::to_string(round));
      // The first round's page change was made above; each later one is
      // the reader's next page change.
      if (round > 1) QTest::keyClick(window, Qt::Key_PageDown);
      ASSERT_TRUE(GiveUpTheWait()) << "the reopen never waited for the mount";
      // Given up: the changed comic stays as it was, none of its new pages
      // shown, and nothing was said.
      EXPECT_EQ(pages.Tag(), comic);
      EXPECT_EQ(pages.ListCount(), 3);
      EXPECT_EQ(CurrentPage, 1);
      EXPECT_EQ(ColourOnScreen(), kOld);
      EXPECT_TRUE(boxes.shown().empty()) << Texts(boxes);
    }

    mount.Release();
    // The next page change opens the new file, at the page on view, and
    // says so once.
    QTest::keyClick(window, Qt::Key_PageDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages.ListCount() == 4 && ColourOnScreen() == kNew; }, 5000))
        << "the changed comic was not opened again";
    EXPECT_EQ(pages.Tag(), comic);
    EXPECT_EQ(DocumentKind, kDocumentContainer);
    EXPECT_EQ(CurrentPage, 1);
    ASSERT_EQ(boxes.shown().size(), 1u) << Texts(boxes);
    EXPECT_NE(boxes.shown().front().text.find(LanguageCatalogue().GetString("MSGBOX_DOCUMENTCHANGED")),
              std::string::npos)
        << boxes.shown().front().text;

    // The window reads on as before.
    QTest::keyClick(window, Qt::Key_PageDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CurrentPage == 2; }, 5000));
    EXPECT_EQ(ColourOnScreen(), kNew);
    EXPECT_EQ(boxes.shown().size(), 1u) << Texts(boxes);

    EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0) << "the interface thread asked the mount itself";
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
  }
}

}  // namespace
}  // namespace folivant
