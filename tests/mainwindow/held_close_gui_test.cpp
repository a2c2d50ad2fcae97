// A comic left for the next one on a share whose closes hang (a flush that
// waits, as an SMB or NFSv4 share that goes away makes a close wait), in
// the real main window offscreen: the RAR and ACE back-ends keep readers of
// the comic on view, and letting go of them closes its file. The next
// comic (Ctrl+N) shows and turns while the closes wait, the interface
// thread closes nothing on the share, and once the share answers the
// comic left holds no descriptor.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/background_work.h"
#include "mainwindow/frm_main.h"
#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/posted_events.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::DescriptorsOn;

constexpr int kPages = 4;

class HeldCloseTest : public testing::RealOpeningTest {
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

  static testing::PageFiles Pages(int red_step) {
    return testing::NumberedPages(kPages, [red_step](int i) {
      return testing::PlainPngPage(20, 30, qRgb(red_step * i, 0, 0));
    });
  }

  static std::string RarComic() {
    std::vector<testing::Rar5Member> members;
    for (const auto& [name, bytes] : Pages(50)) members.push_back(testing::Rar5Member::File(name, bytes));
    testing::Rar5WriteOptions solid;
    solid.solid = true;
    return testing::WriteRar5Archive(members, solid);
  }

  static std::string AceComic() {
    std::vector<testing::AceTestMember> members;
    for (const auto& [name, bytes] : Pages(50)) members.emplace_back(name, bytes);
    return testing::BuildAce(members);
  }

  std::string ZipComic() {
    const std::string path = staging.File("next.cbz");
    EXPECT_TRUE(testing::MakeZip(path, Pages(60)));
    return testing::ReadBytes(path);
  }

  // Lets every page job end and what they posted run.
  static void Settle() {
    for (int round = 0; round < 3; ++round) {
      WaitForPageWorkers();
      ASSERT_TRUE(testing::RunEventsPostedSoFar());
    }
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window, key, modifiers);
  }

  testing::HungMount mount;
  // HOME and the XDG folders of the test's own: nothing of the machine's
  // is read or written.
  testing::PrivateDesktopFolders desktop;
  testing::TempDir staging;
};

TEST_F(HeldCloseTest, TheNextComicShowsAndTurnsWhileTheClosesOfTheOneLeftWait) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string next_bytes = ZipComic();
  for (const Case& c : {Case{"a.cbr", RarComic()}, Case{"a.cba", AceComic()}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = std::string("slow/") + c.name + "-folder/";
    mount.AddFile(folder + c.name, c.bytes);
    mount.AddFile(folder + "b.cbz", next_bytes);
    const std::string left = mount.Root() + "/" + folder + c.name;
    const std::string next = mount.Root() + "/" + folder + "b.cbz";

    Open(left);
    ASSERT_EQ(pages.Tag(), left);
    Press(Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentPage == 2; }, 10000)) << "page 2 never showed";
    Settle();
    ASSERT_GT(DescriptorsOn(left), 0) << "no reader of the comic is kept";

    platform::ScopedMessageBoxAnswerer boxes;
    const int asked_before = mount.FromInterfaceThread();
    mount.HoldCloses();
    // A window held in a close cannot go on: the closes are then let go
    // from here, and the test fails on the latency.
    std::mutex ended_lock;
    std::condition_variable ended_changed;
    bool ended = false;
    bool released_late = false;
    std::thread releaser([&] {
      std::unique_lock<std::mutex> lock(ended_lock);
      if (!ended_changed.wait_for(lock, std::chrono::seconds(8), [&] { return ended; })) {
        released_late = true;
        mount.Release();
      }
    });
    testing::InterfaceLatency latency;
    Press(Qt::Key_N, Qt::ControlModifier);
    const bool shown = QTest::qWaitFor([&] { return pages.Tag() == next && CurrentPage == 1; }, 5000);
    Press(Qt::Key_PageDown);
    const bool turned = QTest::qWaitFor([] { return CurrentPage == 2; }, 5000);
    const std::chrono::milliseconds longest = latency.Longest();
    // The close of the comic left was made, off the interface thread, and
    // waits in the share.
    const bool close_waits = mount.Waiting() > 0;
    {
      const std::lock_guard<std::mutex> lock(ended_lock);
      ended = true;
    }
    ended_changed.notify_all();
    releaser.join();

    EXPECT_TRUE(shown) << "the next comic did not show while the closes waited; on view: " << pages.Tag();
    EXPECT_TRUE(turned) << "the next comic did not turn while the closes waited; on page " << CurrentPage;
    EXPECT_FALSE(released_late) << "the window waited for the closes";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound) << "the window did not answer while the closes waited";
    EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0) << "the interface thread closed a file on the share";
    EXPECT_TRUE(close_waits) << "no close of the comic left was made";
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;

    // Once the share answers, the closes end: the comic left is held open
    // by nothing.
    mount.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0 && DescriptorsOn(left) == 0; }, 10000))
        << DescriptorsOn(left) << " descriptors of the comic left are still open";
    Settle();
    EXPECT_EQ(pages.Tag(), next);
    EXPECT_EQ(CurrentPage, 2);
  }
}

}  // namespace
}  // namespace folivant
