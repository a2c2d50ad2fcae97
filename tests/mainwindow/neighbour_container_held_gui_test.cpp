// The previous and next container of a container on a mount that stops
// answering while the command waits for the folder's listing, with a change
// of the open container noticed just before: the change is handled from the
// wait's event loop. The window keeps answering, the interface thread asks
// the mount nothing, and once the mount answers the changed container is
// opened again (its notice shown) and then the same neighbour opens as on
// a mount that answers, non-containers skipped.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "mainwindow/command_table.h"
#include "mainwindow/frm_main.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

class HeldNeighbourTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    // Issue 2, 10 and 11 by their numbers; a text file and a folder named
    // like a container lie between them and are no neighbours.
    for (const char* name : {"Issue 2.cbz", "Issue 10.cbz", "Issue 11.cbz"}) {
      mount.AddFile(std::string("slow/comics/") + name, Comic(3));
    }
    mount.AddFile("slow/comics/Issue 9.txt", "notes");
    mount.AddFolder("slow/comics/Issue 3.cbz");
    ShowForReading();
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  // The bytes of a comic of `count` pages.
  std::string Comic(int count) {
    const std::string path = staging.File("comic" + std::to_string(count) + ".cbz");
    EXPECT_TRUE(testing::MakeZip(path, testing::NumberedPages(count, [](int i) {
                                   return testing::PlainPngPage(20, 30, qRgb(40 * i, 0, 0));
                                 })));
    return testing::ReadBytes(path);
  }

  std::string Folder() const { return mount.Slow() + "/comics/"; }

  testing::HungMount mount;
  // HOME and the XDG folders of the test's own: nothing of the machine's
  // is read or written.
  testing::PrivateDesktopFolders desktop;
  testing::TempDir staging;
};

TEST_F(HeldNeighbourTest, AChangeHandledWhileTheListingIsHeldWaitsItsTurn) {
  struct Case {
    const char* command;
    bool contents_only;  // lookups answer, reads wait
    const char* opened;
  };
  for (const Case& c : {Case{"mnuPrevCBFile", false, "Issue 2.cbz"}, Case{"mnuPrevCBFile", true, "Issue 2.cbz"},
                        Case{"mnuNextCBFile", false, "Issue 11.cbz"}, Case{"mnuNextCBFile", true, "Issue 11.cbz"}}) {
    SCOPED_TRACE(std::string(c.command) + (c.contents_only ? ", contents held" : ", held"));
    const std::string open = Folder() + "Issue 10.cbz";
    mount.AddFile("slow/comics/Issue 10.cbz", Comic(3));
    Open(open);
    ASSERT_EQ(pages.Tag(), open);
    ASSERT_EQ(DocumentKind, kDocumentContainer);
    // The file is replaced and the viewer's look notices it: the change is
    // handled from the next turn of the event loop, the command's wait.
    mount.AddFile("slow/comics/Issue 10.cbz", Comic(4));
    ASSERT_EQ(engine->LookAtDocument(open), DocumentLook::kChanged);

    platform::ScopedMessageBoxAnswerer boxes({platform::MsgResult::Ok});
    const int asked_before = mount.FromInterfaceThread();
    if (c.contents_only) {
      mount.HoldContents();
    } else {
      mount.Hold();
    }
    testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    bool busy = false;
    // A window held by a wait on the mount cannot run the steps below: the
    // mount is then let go from here, and the test fails on the latency.
    std::mutex ended_lock;
    std::condition_variable ended_changed;
    bool ended = false;
    std::thread releaser([&] {
      std::unique_lock<std::mutex> lock(ended_lock);
      if (!ended_changed.wait_for(lock, std::chrono::seconds(4), [&] { return ended; })) mount.Release();
    });
    QDeadlineTimer held_for;
    QTimer steps;
    int step = 0;
    QObject::connect(&steps, &QTimer::timeout, [&] {
      if (step == 0 && mount.Waiting() > 0) {
        held_for.setRemainingTime(400);
        step = 1;
      } else if (step == 1 && held_for.hasExpired()) {
        busy = window->cursor().shape() == Qt::BusyCursor;
        longest = latency.Longest();
        mount.Release();
        step = 2;
      }
    });
    steps.start(5);
    window->Table().Click(c.command);
    steps.stop();
    {
      const std::lock_guard<std::mutex> lock(ended_lock);
      ended = true;
    }
    ended_changed.notify_all();
    releaser.join();
    if (step < 2) longest = latency.Longest();
    mount.Release();

    EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0) << "the interface thread asked the mount itself";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(step, 2) << "the command never waited for the mount, or held the window";
    EXPECT_TRUE(busy) << "no busy pointer while the folder was asked";
    EXPECT_EQ(pages.Tag(), Folder() + c.opened);
    EXPECT_EQ(DocumentKind, kDocumentContainer);
    // The changed container was opened again first, and said so.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown().front().text.find(LanguageCatalogue().GetString("MSGBOX_DOCUMENTCHANGED")),
              std::string::npos)
        << boxes.shown().front().text;
  }
}

}  // namespace
}  // namespace folivant
