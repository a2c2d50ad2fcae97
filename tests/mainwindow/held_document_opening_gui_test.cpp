// A document on a mount that does not answer, opened by every road to the
// opening engine through the real main window offscreen: the window keeps
// answering with the busy pointer while the path is asked on a worker; the
// document opens once the mount answers, and Escape given meanwhile gives
// the open up.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "program/main_window_wiring.h"
#include "app/remembered_lists.h"
#include "app/run_flags.h"
#include "app/window_helpers.h"
#include "containers/document_watch.h"
#include "imaging/viewing_state.h"
#include "containers/engine_document_opening.h"
#include "platform/answering/mount_queue.h"
#include "platform/answering/not_answering.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using platform::ScopedMessageBoxAnswerer;

constexpr WindowHandle kReceivingHandle = 24683;

class HeldDocumentOpeningTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    ShowForReading();
    // Reading positions are remembered (the default): the page a road
    // looks up reads the file too.
    harness.store.ConfigLines[CfgRememberReadingPosition] = "1";
    documents_ = std::make_unique<EngineDocumentOpening>(
        EngineDocumentOpening::Parts{engine.get(), &harness.store, &lists_, {}});
    wiring_ = std::make_unique<ProgramMainWindowServices>(*documents_, kReceivingHandle);
    wiring_->HookWindows(*window);
    ASSERT_NE(wiring_->Hook(), nullptr);
    ASSERT_TRUE(testing::MakeZip(docs.File("comic.cbz"), testing::NumberedPages(2, [](int i) {
                                   return testing::PlainPngPage(20, 30, qRgb(40 * i, 0, 0));
                                 })));
    comic_ = testing::ReadBytes(docs.File("comic.cbz"));
  }

  void TearDown() override {
    if (window != nullptr && wiring_) wiring_->UnhookWindows(*window);
    wiring_.reset();
    RealOpeningTest::TearDown();
  }

  // A file on the held part of the mount, in a folder of its own, under a
  // name of its own: nothing the kernel kept of another case answers for it.
  std::string HeldFile(const std::string& name, const std::string& bytes) {
    const std::string relative = "slow/case" + std::to_string(++cases_) + "/" + name;
    mount.AddFile(relative, bytes);
    return mount.Root() + "/" + relative;
  }
  std::string HeldComic(const std::string& name) { return HeldFile(name, comic_); }

  static std::string SmallPicture() { return testing::PlainPngPage(8, 8, qRgb(9, 9, 9)); }
  std::string HeldPicture() { return HeldFile("held.png", SmallPicture()); }

  // A burst of pictures handed over by other launches: the first on the
  // held mount, then p1.png … p3.png of the disk.
  std::vector<std::string> HeldBurst() {
    std::vector<std::string> burst = {HeldPicture()};
    for (const char* name : {"p1.png", "p2.png", "p3.png"}) {
      burst.push_back(docs.File(name));
      testing::WriteBytes(burst.back(), SmallPicture());
    }
    return burst;
  }

  // Comic 1.cbz … Comic `count`.cbz on the held part of the mount, in a
  // folder of their own.
  std::vector<std::string> HeldShelf(int count) {
    const std::string folder = "slow/case" + std::to_string(++cases_) + "/";
    std::vector<std::string> comics;
    for (int i = 1; i <= count; ++i) {
      const std::string relative = folder + "Comic " + std::to_string(i) + ".cbz";
      mount.AddFile(relative, comic_);
      comics.push_back(mount.Root() + "/" + relative);
    }
    return comics;
  }

  bool DropFile(const std::string& file) { return DropFiles({file}); }

  bool DropFiles(const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    data.setUrls(urls);
    const QPoint at = window->ImageVisible->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->ImageVisible, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->ImageVisible, &drop);
    return enter.isAccepted();
  }

  void Trigger(const char* item, int index) {
    QAction* action = window->Item(item, index);
    action->setEnabled(true);
    action->trigger();
  }

  // What the window did while the road's open waited for the mount.
  struct Waited {
    bool waited = false;
    bool busy_pointer = false;
    std::chrono::milliseconds longest{0};
  };

  // Holds the mount (with `hold`, the whole of "slow" unless told) and
  // takes `road`; once a request of the mount waits (the open's question),
  // the window is watched for a while and `end` (a release or Escape) runs,
  // inside the wait.
  Waited TakeHeld(const std::function<void()>& road, const std::function<void()>& end,
                  const std::function<void()>& hold = {}) {
    Waited seen;
    testing::InterfaceLatency latency;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (mount.Waiting() == 0) return;
      watch.stop();
      seen.waited = true;
      // Watched for the whole look: a request of the work before the road
      // (the hand-off's read of a picture, on a loaded machine) may reach
      // the mount before the road's own wait begins.
      latency.Reset();
      QElapsedTimer looked;
      looked.start();
      do {
        seen.busy_pointer = seen.busy_pointer || window->cursor().shape() == Qt::BusyCursor;
        QTest::qWait(5);
      } while (looked.elapsed() < 300);
      seen.longest = latency.Longest();
      end();
    });
    if (hold) {
      hold();
    } else {
      mount.Hold();
    }
    watch.start();
    road();
    watch.stop();
    return seen;
  }

  // The roads, each with the container it opens (made here) and the
  // document on view before it.
  struct Road {
    const char* name;
    std::function<std::string()> prepare;  // gives the path the road opens
    std::function<void(const std::string& path)> take;
  };

  std::vector<Road> Roads() {
    const auto plain = [this] { return HeldComic("comic.cbz"); };
    return {
        {"recent file",
         [this] {
           const std::string path = HeldComic("recent.cbz");
           harness.store.ConfigLines[CfgRecentFile1] = path;
           return path;
         },
         [this](const std::string&) { Trigger("MenuReciente", 0); }},
        {"bookmark",
         [this] {
           const std::string path = HeldComic("marked.cbz");
           harness.store.ConfigLines[CfgBookmarkPath1] = path;
           harness.store.ConfigLines[CfgBookmarkPage1] = "1";
           return path;
         },
         [this](const std::string&) { Trigger("menuGetBookmark", 0); }},
        {"drop", plain, [this](const std::string& path) { EXPECT_TRUE(DropFile(path)); }},
        {"hand-off", plain, [this](const std::string& path) { wiring_->Hook()->OpenHandedOverPath(path); }},
        {"start", plain,
         [this](const std::string& path) {
           documents_->OpenDocument(path, false, true, kImageModeQueue, 1, false);
         }},
        {"command line at its remembered page", plain,
         [this](const std::string& path) {
           documents_->OpenDocumentAtRememberedPage(path, false, true, kImageModeQueue, false);
         }},
        {"next container",
         [this] {
           // The container on view lies beside it, opened before the hold.
           const std::string next = HeldComic("b.cbz");
           const std::string open = next.substr(0, next.size() - 5) + "a.cbz";
           mount.AddFile(open.substr(mount.Root().size() + 1), comic_);
           Open(open);
           EXPECT_EQ(pages.Tag(), open);
           return next;
         },
         [this](const std::string&) { QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier); }},
    };
  }

  // How the mount stops answering: every request, or, as a server gone
  // whose attributes are still cached, only the opens and reads (a stat
  // answers).
  struct HoldKind {
    const char* name;
    std::function<void()> hold;
  };
  std::vector<HoldKind> HoldKinds() {
    return {{"everything held", [this] { mount.Hold(); }}, {"reads held", [this] { mount.HoldContents(); }}};
  }

  void OpenOnASlowShare(int side);

  void Home() {
    opening->CloseDocument();
    QApplication::processEvents();
  }

  testing::HungMount mount;
  RememberedLists lists_;
  std::unique_ptr<EngineDocumentOpening> documents_;
  std::unique_ptr<ProgramMainWindowServices> wiring_;
  std::string comic_;
  int cases_ = 0;
};

TEST_F(HeldDocumentOpeningTest, EveryRoadWaitsWithTheWindowAnsweringAndOpensOnceTheMountAnswers) {
  for (const HoldKind& kind : HoldKinds()) {
    for (const Road& road : Roads()) {
      SCOPED_TRACE(std::string(kind.name) + ", " + road.name);
      Home();
      ScopedMessageBoxAnswerer boxes;
      const std::string path = road.prepare();
      const int asked_here = mount.FromInterfaceThread();
      const Waited seen = TakeHeld([&] { road.take(path); }, [&] { mount.Release(); }, kind.hold);
      mount.Release();
      EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
      EXPECT_TRUE(seen.waited) << "the open never waited for the mount";
      EXPECT_TRUE(seen.busy_pointer) << "no busy pointer while it waited";
      EXPECT_LT(seen.longest, testing::kInterfaceLatencyBound) << "the window did not answer while the mount was held";
      EXPECT_TRUE(QTest::qWaitFor([&] { return pages.Tag() == path; }, 5000)) << "the document never opened";
      EXPECT_EQ(DocumentKind, kDocumentContainer);
      // Its first page is on view.
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return CurrentPage == 1 && !window->timerVerImagEncoladas->isActive(); }, 5000));
      EXPECT_EQ(pages.ListCount(), 2);
      for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    }
  }
}

TEST_F(HeldDocumentOpeningTest, EscapeWhileTheMountIsHeldGivesTheOpenUp) {
  for (const HoldKind& kind : HoldKinds()) {
    for (const Road& road : Roads()) {
      SCOPED_TRACE(std::string(kind.name) + ", " + road.name);
      Home();
      ScopedMessageBoxAnswerer boxes;
      const std::string path = road.prepare();
      const std::string before = pages.Tag();
      const int asked_here = mount.FromInterfaceThread();
      const Waited seen =
          TakeHeld([&] { road.take(path); }, [&] { QTest::keyClick(window, Qt::Key_Escape); }, kind.hold);
      EXPECT_TRUE(seen.waited) << "the open never waited for the mount";
      EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
      mount.Release();
      // The late answer opens nothing.
      QTest::qWait(200);
      EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
      EXPECT_EQ(pages.Tag(), before);
      EXPECT_TRUE(boxes.shown().empty()) << "a message came for an open given up";
    }
  }
}

// Opens asked while one waits for the mount keep their order and none is
// lost: a burst of pictures handed over by other launches, the first on the
// held mount, all arrive in the order sent.
TEST_F(HeldDocumentOpeningTest, OpensAskedWhileOneWaitsRunInOrderAfterIt) {
  ScopedMessageBoxAnswerer boxes;
  const std::vector<std::string> burst = HeldBurst();
  int shown_while_held = -1;
  const Waited seen = TakeHeld([&] { wiring_->Hook()->OpenHandedOverPath(burst[0]); },
                               [&] {
                                 for (std::size_t i = 1; i < burst.size(); ++i) {
                                   wiring_->Hook()->OpenHandedOverPath(burst[i]);
                                 }
                                 shown_while_held = pages.ListCount();
                                 mount.Release();
                               });
  ASSERT_TRUE(seen.waited);
  EXPECT_EQ(shown_while_held, 0) << "a picture opened before the held one";
  ASSERT_TRUE(QTest::qWaitFor([&] { return pages.ListCount() == 4 && !window->timerVerImagEncoladas->isActive(); },
                              5000));
  EXPECT_EQ(pages.Items(), burst);
  EXPECT_TRUE(boxes.shown().empty());
}

// Opens given up one after another while their mount hangs each leave a
// question that hangs. Past the bound of those, the mount queue refuses the
// next ones: the gate gives such an open up as one whose mount does not
// answer, and never asks its path from the interface thread instead; it
// opens nothing and says only that the path does not answer.
TEST_F(HeldDocumentOpeningTest, OpensPastTheBoundOfQuestionsThatHangAreGivenUpNotAskedHere) {
  constexpr int kCeiling = 2;
  constexpr int kOpens = 12;
  const platform::MountQueueLimits old = platform::SetMountQueueLimits(platform::MountQueueLimits{30ms, kCeiling});
  const std::shared_ptr<void> restore(nullptr, [old](void*) { platform::SetMountQueueLimits(old); });
  ScopedMessageBoxAnswerer boxes;
  std::vector<std::string> held;
  for (int i = 0; i < kOpens; ++i) held.push_back(HeldPicture());
  const std::string before = pages.Tag();
  const int asked_here = mount.FromInterfaceThread();
  // Escape for each open once its question hangs on the mount.
  int escapes = 0;
  int hanging = 0;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (window->cursor().shape() != Qt::BusyCursor || mount.Waiting() <= hanging) return;
    hanging = mount.Waiting();
    ++escapes;
    QTest::keyClick(window, Qt::Key_Escape);
  });
  mount.Hold();
  watch.start();
  for (const std::string& path : held) {
    wiring_->Hook()->OpenHandedOverPath(path);
    // Past the grace time of the questions that hang now.
    QTest::qWait(40);
  }
  watch.stop();
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
  EXPECT_GE(escapes, 1);
  EXPECT_LE(escapes, platform::kMountRunning + kCeiling) << "more questions hang than the queue holds";
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);
  mount.Release();
  // The late answers open nothing.
  QTest::qWait(200);
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here);
  EXPECT_EQ(pages.Tag(), before);
  // An open refused is said not to answer; nothing else is said.
  for (const platform::MessageBoxRequest& box : boxes.shown()) {
    EXPECT_NE(box.text.find(platform::NotAnsweringText("", ETIMEDOUT).substr(1)), std::string::npos)
        << "message: " << box.text;
  }
}

// One Escape gives up every open asked before it, also those the road had
// not yet handed to the engine: a drop hands its files over one at a time,
// each once the one before has had its answer. What is asked after the
// Escape opens as usual.
TEST_F(HeldDocumentOpeningTest, EscapeGivesUpAWholeDropAndADropAfterItOpens) {
  ScopedMessageBoxAnswerer boxes;
  Home();
  const std::vector<std::string> dropped = {HeldComic("one.cbz"), HeldComic("two.cbz"), HeldComic("three.cbz")};
  const Waited seen = TakeHeld([&] { EXPECT_TRUE(DropFiles(dropped)); },
                               [&] {
                                 QTest::keyClick(window, Qt::Key_Escape);
                                 mount.Release();
                               });
  ASSERT_TRUE(seen.waited);
  QTest::qWait(200);
  EXPECT_EQ(DocumentKind, kDocumentNone);
  EXPECT_EQ(pages.Tag(), "") << "an open of the drop given up ran";
  EXPECT_TRUE(boxes.shown().empty());

  const std::string after = HeldComic("after.cbz");
  EXPECT_TRUE(DropFile(after));
  EXPECT_TRUE(QTest::qWaitFor([&] { return pages.Tag() == after; }, 5000)) << "the drop after the Escape never opened";
}

// The same for hand-offs from other launches: those that came while the
// first waited go with it; one that comes after the Escape opens.
TEST_F(HeldDocumentOpeningTest, EscapeGivesUpABurstOfHandOffsAndAHandOffAfterItOpens) {
  ScopedMessageBoxAnswerer boxes;
  Home();
  const std::vector<std::string> burst = HeldBurst();
  const Waited seen = TakeHeld([&] { wiring_->Hook()->OpenHandedOverPath(burst[0]); },
                               [&] {
                                 wiring_->Hook()->OpenHandedOverPath(burst[1]);
                                 wiring_->Hook()->OpenHandedOverPath(burst[2]);
                                 QTest::keyClick(window, Qt::Key_Escape);
                                 mount.Release();
                               });
  ASSERT_TRUE(seen.waited);
  QTest::qWait(300);
  EXPECT_EQ(pages.ListCount(), 0) << "a picture of the burst given up opened";
  EXPECT_FALSE(window->timerVerImagEncoladas->isActive());

  // A picture handed over alone shows in its folder.
  wiring_->Hook()->OpenHandedOverPath(burst[3]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pages.ListCount() > 0 && !window->timerVerImagEncoladas->isActive(); },
                              5000));
  EXPECT_EQ(pages.List(CurrentPage - 1), burst[3]);
  EXPECT_TRUE(boxes.shown().empty());
  DocumentFromOtherInstance = false;
}

// A hand-off that waits behind another open raises the window when it
// opens, as one that opens at once does.
TEST_F(HeldDocumentOpeningTest, AHandOffQueuedBehindAWaitingOpenRaisesTheWindow) {
  class RecordingDesktop final : public DesktopWindows {
   public:
    void SetStaysOnTop(QWidget*, bool on) override { raised += on ? 1 : 0; }
    int raised = 0;
  } desktop;
  const ScopedDesktopWindowsOverride use(&desktop);
  ScopedMessageBoxAnswerer boxes;
  Home();
  const std::string held = HeldPicture();
  const std::string handed_over = docs.File("handed over.cbz");
  testing::WriteBytes(handed_over, comic_);
  const Waited seen = TakeHeld([&] { EXPECT_TRUE(DropFile(held)); },
                               [&] {
                                 wiring_->Hook()->OpenHandedOverPath(handed_over);
                                 EXPECT_EQ(desktop.raised, 0);
                                 mount.Release();
                               });
  ASSERT_TRUE(seen.waited);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pages.Tag() == handed_over; }, 5000)) << "the hand-off never opened";
  EXPECT_GE(desktop.raised, 1) << "the window was not raised for the hand-off";
  EXPECT_FALSE(DocumentFromOtherInstance);
  EXPECT_TRUE(boxes.shown().empty());
  DocumentFromOtherInstance = false;
}

// Steps given while the share holds the first one each step on once it
// answers, from the comic the step before opened.
TEST_F(HeldDocumentOpeningTest, StepsGivenWhileTheShareIsHeldEachStepOnOnceItAnswers) {
  struct Case {
    Qt::Key key;
    const char* name;
    int opened;
  };
  for (const Case& c : {Case{Qt::Key_B, "Ctrl+B twice", 1}, Case{Qt::Key_N, "Ctrl+N twice", 5}}) {
    SCOPED_TRACE(c.name);
    ScopedMessageBoxAnswerer boxes;
    Home();
    const std::vector<std::string> shelf = HeldShelf(5);
    Open(shelf[2]);
    ASSERT_EQ(pages.Tag(), shelf[2]);
    const int asked_here = mount.FromInterfaceThread();
    const Waited seen = TakeHeld([&] { QTest::keyClick(window, c.key, Qt::ControlModifier); },
                                 [&] {
                                   QTest::keyClick(window, c.key, Qt::ControlModifier);
                                   mount.Release();
                                 });
    ASSERT_TRUE(seen.waited);
    const std::string expected = shelf[static_cast<std::size_t>(c.opened - 1)];
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages.Tag() == expected; }, 5000)) << "on view: " << pages.Tag();
    QTest::qWait(150);
    EXPECT_EQ(pages.Tag(), expected);
    EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
  }
}

// How a road meets the mount: held (every request, or only its reads, as a
// server gone whose attributes are still cached) until something of the
// road waits on it, then let go; or slow, each request answered after a
// while, so that every step of the road meets it.
struct MountMode {
  const char* name;
  std::function<void(testing::HungMount& mount)> start;
  bool held;
};

std::vector<MountMode> MountModes() {
  return {{"everything held", [](testing::HungMount& mount) { mount.Hold(); }, true},
          {"reads held", [](testing::HungMount& mount) { mount.HoldContents(); }, true},
          {"slow share", [](testing::HungMount& mount) { mount.Delay(150); }, false}};
}

// What the window did while a road met the mount as its mode has it.
struct Taken {
  bool done = false;          // what the road leads to came
  bool waited = false;        // held: something of the road waited on the mount
  bool busy_pointer = false;  // held: with the busy pointer
  std::chrono::milliseconds longest{0};
  int asked_here = 0;         // requests of the interface thread on the mount
};

class HeldOpenStepsTest : public HeldDocumentOpeningTest {
 protected:
  // Takes `road` with the mount as `mode` has it, then waits for `done`;
  // a held mount is let go once the road waits on it.
  Taken TakeRoad(const MountMode& mode, const std::function<void()>& road, const std::function<bool()>& done) {
    Taken taken;
    const int asked_here = mount.FromInterfaceThread();
    if (mode.held) {
      const Waited seen = TakeHeld(road, [this] { mount.Release(); }, [&] { mode.start(mount); });
      taken.waited = seen.waited;
      taken.busy_pointer = seen.busy_pointer;
      taken.longest = seen.longest;
      mount.Release();
      taken.done = QTest::qWaitFor(done, 5000);
    } else {
      mode.start(mount);
      testing::InterfaceLatency latency;
      road();
      taken.done = QTest::qWaitFor(done, 10000);
      taken.longest = latency.Longest();
    }
    taken.asked_here = mount.FromInterfaceThread() - asked_here;
    mount.Release();
    return taken;
  }

  void ExpectAnswering(const MountMode& mode, const Taken& taken) {
    EXPECT_EQ(taken.asked_here, 0) << "the interface thread asked the mount";
    EXPECT_LT(taken.longest, testing::kInterfaceLatencyBound) << "the window did not answer";
    if (mode.held) {
      EXPECT_TRUE(taken.waited) << "nothing waited for the mount";
      EXPECT_TRUE(taken.busy_pointer) << "no busy pointer while it waited";
    }
  }

  // A folder of pictures on the held part of the mount: a.png and b.png,
  // and c.png in its sub-folder "sub".
  std::string HeldFolder() {
    const std::string folder = "slow/case" + std::to_string(++cases_) + "/book";
    for (const char* name : {"/a.png", "/b.png", "/sub/c.png"}) mount.AddFile(folder + name, SmallPicture());
    return mount.Root() + "/" + folder;
  }

  bool PicturesShown(const std::vector<std::string>& pictures, int page) {
    return DocumentKind == kDocumentImages && pages.Items() == pictures && CurrentPage == page &&
           !window->timerVerImagEncoladas->isActive() && !GetViewerGlobals().PageChangeBusy;
  }
};

// A folder given to open by each road that hands a path to the opening
// (another launch, the command line, a drop, the recent documents): what it
// is and its pictures are asked on a worker, the window answers meanwhile
// with the busy pointer, and the folder opens once the mount answers.
// (Only held: on a slow share the pictures shown are still read on the
// interface thread.)
TEST_F(HeldOpenStepsTest, AFolderGivenToOpenIsReadOffTheInterfaceThread) {
  struct FolderRoad {
    const char* name;
    bool from_this_window;  // read with its sub-folder
    std::function<void(const std::string& folder)> take;
  };
  const std::vector<FolderRoad> roads = {
      {"hand-off", false, [this](const std::string& folder) { wiring_->Hook()->OpenHandedOverPath(folder); }},
      {"start", false,
       [this](const std::string& folder) {
         documents_->OpenDocument(folder, false, true, kImageModeQueue, 1, false);
       }},
      {"drop", true, [this](const std::string& folder) { EXPECT_TRUE(DropFile(folder)); }},
      {"recent document", true,
       [this](const std::string& folder) {
         harness.store.ConfigLines[CfgRecentFile1] = folder;
         Trigger("MenuReciente", 0);
       }},
  };
  for (const MountMode& mode : MountModes()) {
    if (!mode.held) continue;
    for (const FolderRoad& road : roads) {
      SCOPED_TRACE(std::string(mode.name) + ", " + road.name);
      Home();
      ScopedMessageBoxAnswerer boxes;
      const std::string folder = HeldFolder();
      std::vector<std::string> pictures = {folder + "/a.png", folder + "/b.png"};
      if (road.from_this_window) pictures.push_back(folder + "/sub/c.png");
      const Taken taken = TakeRoad(mode, [&] { road.take(folder); }, [&] { return PicturesShown(pictures, 1); });
      ExpectAnswering(mode, taken);
      EXPECT_TRUE(taken.done) << "the folder never opened: " << pages.Items().size() << " pages, page "
                              << CurrentPage;
      for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
      DocumentFromOtherInstance = false;
    }
  }
}

// A single picture handed over opens its folder at it once no other follows
// (the queued-display timer): the folder is read on a worker too.
TEST_F(HeldOpenStepsTest, APictureHandedOverOpensItsFolderReadOffTheInterfaceThread) {
  for (const MountMode& mode : MountModes()) {
    if (!mode.held) continue;
    SCOPED_TRACE(mode.name);
    Home();
    ScopedMessageBoxAnswerer boxes;
    const std::string folder = HeldFolder();
    // Handed over while the mount answers: the folder is read when the
    // timer runs out, with the mount held.
    wiring_->Hook()->OpenHandedOverPath(folder + "/b.png");
    ASSERT_TRUE(window->timerVerImagEncoladas->isActive());
    const std::vector<std::string> pictures = {folder + "/a.png", folder + "/b.png"};
    const Taken taken = TakeRoad(
        mode, [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !window->timerVerImagEncoladas->isActive(); }, 5000)); },
        [&] { return PicturesShown(pictures, 2); });
    ExpectAnswering(mode, taken);
    EXPECT_TRUE(taken.done) << "the folder never opened: " << pages.Items().size() << " pages, page "
                            << CurrentPage;
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    DocumentFromOtherInstance = false;
  }
}

// Escape while a folder's pictures are being read gives its open up: the
// document on view stays, nothing is said, and the late answer opens
// nothing.
TEST_F(HeldOpenStepsTest, EscapeWhileAFolderIsReadGivesItsOpenUp) {
  ScopedMessageBoxAnswerer boxes;
  const std::string comic = HeldComic("on view.cbz");
  Open(comic);
  ASSERT_EQ(pages.Tag(), comic);
  const std::string folder = HeldFolder();
  const int asked_here = mount.FromInterfaceThread();
  // Its attributes answer, its listing waits: the folder's open is under
  // way when Escape comes.
  const Waited seen = TakeHeld([&] { EXPECT_TRUE(DropFile(folder)); }, [&] { QTest::keyClick(window, Qt::Key_Escape); },
                               [this] { mount.HoldContents(); });
  EXPECT_TRUE(seen.waited);
  EXPECT_TRUE(seen.busy_pointer);
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
  mount.Release();
  QTest::qWait(200);
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_TRUE(boxes.shown().empty()) << "a message came for an open given up";
}

// A path from the command line with blanks or quotes around it names
// nothing as it stands: the text is cleaned, and what the cleaned path is,
// asked off the interface thread; the comic opens once the mount answers.
TEST_F(HeldOpenStepsTest, ACommandLinePathThatWasCleanedIsAskedOffTheInterfaceThread) {
  for (const MountMode& mode : MountModes()) {
    for (const char* form : {"blanks", "quotes"}) {
      SCOPED_TRACE(std::string(mode.name) + ", " + form);
      Home();
      ScopedMessageBoxAnswerer boxes;
      const std::string comic = HeldComic("typed.cbz");
      const std::string typed = std::string(form) == "blanks" ? "   " + comic : "\"" + comic + "\"";
      const Taken taken = TakeRoad(
          mode, [&] { documents_->OpenDocument(typed, false, true, kImageModeQueue, 1, false); },
          [&] {
            return pages.Tag() == comic && CurrentPage == 1 && !window->timerVerImagEncoladas->isActive() &&
                   !GetViewerGlobals().PageChangeBusy;
          });
      ExpectAnswering(mode, taken);
      EXPECT_TRUE(taken.done) << "the comic never opened; on view: " << pages.Tag();
      EXPECT_EQ(pages.ListCount(), 2);
      for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
      DocumentFromOtherInstance = false;
    }
  }
}

// A comic changed on disk while on view is looked at and read again off the
// interface thread: the window answers while its mount is held or slow, and
// the new comic shows once it answers, with the one notice of the change.
TEST_F(HeldOpenStepsTest, AChangedComicIsReadAgainOffTheInterfaceThread) {
  const std::string replacement = [] {
    testing::TempDir made;
    const std::string file = made.File("replacement.cbz");
    EXPECT_TRUE(testing::MakeZip(file, testing::NumberedPages(3, [](int i) {
                                   return testing::PlainPngPage(24, 30, qRgb(0, 40 * i, 200));
                                 })));
    return testing::ReadBytes(file);
  }();
  const std::string notice = LanguageCatalogue().GetString("MSGBOX_DOCUMENTCHANGED");
  for (const MountMode& mode : MountModes()) {
    SCOPED_TRACE(mode.name);
    Home();
    const std::string comic = HeldComic("changing.cbz");
    {
      ScopedMessageBoxAnswerer quiet;
      Open(comic);
      ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPage == 1 && !GetViewerGlobals().PageChangeBusy; }, 5000));
      ASSERT_EQ(pages.ListCount(), 2);
      ASSERT_TRUE(quiet.shown().empty());
    }
    ScopedMessageBoxAnswerer boxes;
    // The file is replaced by one of three pages, and the change noticed
    // while the mount answers; it is handled from the event loop.
    mount.AddFile(comic.substr(mount.Root().size() + 1), replacement);
    ASSERT_EQ(engine->LookAtDocument(comic), DocumentLook::kChanged);
    const Taken taken = TakeRoad(
        mode, [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !opening->DocumentChangeWaiting(); }, 5000)); },
        [&] {
          return !boxes.shown().empty() && pages.Tag() == comic && pages.ListCount() == 3 && CurrentPage == 1 &&
                 !GetViewerGlobals().PageChangeBusy;
        });
    ExpectAnswering(mode, taken);
    EXPECT_TRUE(taken.done) << "the new comic never showed: " << pages.ListCount() << " pages";
    EXPECT_EQ(DocumentKind, kDocumentContainer);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().text, "changing.cbz: " + notice);
  }
}

// Escape while the changed comic is asked about gives its reopening up
// without a message. The comic is left as it was: its change stays known,
// and the next page change offers the reopen again.
TEST_F(HeldOpenStepsTest, EscapeWhileAChangedComicIsAskedAboutLeavesItAsItWas) {
  const std::string comic = HeldComic("changing.cbz");
  {
    ScopedMessageBoxAnswerer quiet;
    Open(comic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentPage == 1 && !GetViewerGlobals().PageChangeBusy; }, 5000));
  }
  const int listed = pages.ListCount();
  ASSERT_GT(listed, 0);
  ScopedMessageBoxAnswerer boxes;
  mount.AddFile(comic.substr(mount.Root().size() + 1), comic_ + "more");
  ASSERT_EQ(engine->LookAtDocument(comic), DocumentLook::kChanged);
  const int asked_here = mount.FromInterfaceThread();
  const Waited seen =
      TakeHeld([&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !opening->DocumentChangeWaiting(); }, 5000)); },
               [&] { QTest::keyClick(window, Qt::Key_Escape); });
  EXPECT_TRUE(seen.waited);
  EXPECT_TRUE(seen.busy_pointer);
  mount.Release();
  QTest::qWait(200);
  EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held mount";
  EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(pages.ListCount(), listed);
  EXPECT_EQ(engine->LookAtDocument(comic), DocumentLook::kChanged);
  EXPECT_TRUE(boxes.shown().empty()) << "a message came for a reopening given up";
}

// A `side` x `side` page of noise that does not pack, `colour` at
// (10, 15): at 256 (a PNG of some 190 KiB), a comic of a few of them is
// larger than what the gate's question reads ahead of its file.
std::string NoisyPage(QRgb colour, int side) {
  QImage page(side, side, QImage::Format_RGB32);
  std::uint32_t seed = colour | 1u;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      page.setPixel(x, y, seed >> 8);
    }
  }
  page.setPixel(10, 15, colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, "PNG");
  return bytes.toStdString();
}

// On a share that is slow but answers, an open asks the share nothing on
// the interface thread from the command to its first page: the gate's
// worker answers what the path is and reads the file's head and end, and
// the open takes the path's kind, the watch's identity and the remembered
// page's key from that. The window answers meanwhile. `side`: the pages'
// size.
void HeldDocumentOpeningTest::OpenOnASlowShare(int side) {
  constexpr int kDelayMs = 150;
  // Comics of `count` noisy pages, page i with the colour (20 * i, 0, 0)
  // at (10, 15), in a folder of their own on the slow share.
  const auto shelf_of = [this, side](const std::vector<std::string>& names, int count) {
    ++cases_;
    std::vector<std::string> comics;
    for (const std::string& name : names) {
      const std::string made = docs.File("made " + std::to_string(cases_) + name);
      // The pages go to python as files: they are too large for its
      // arguments.
      QStringList arguments = {QString::fromStdString(made)};
      for (int i = 1; i <= count; ++i) {
        const std::string page = docs.File("page " + std::to_string(i) + ".png");
        testing::WriteBytes(page, NoisyPage(qRgb(20 * i, 0, 0), side));
        arguments.push_back(QString::fromStdString(page));
      }
      EXPECT_TRUE(testing::RunPython("import sys, zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                     "  for i, page in enumerate(sys.argv[2:], 1):\n"
                                     "    z.write(page, 'p%02d.png' % i)\n",
                                     arguments));
      const std::string relative = "slow/case" + std::to_string(cases_) + "/" + name;
      mount.AddFile(relative, testing::ReadBytes(made));
      comics.push_back(mount.Root() + "/" + relative);
    }
    return comics;
  };
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // gives the container that opens
    std::function<void()> take;
    int pages;
  };
  const std::vector<Case> cases = {
      {"recent file",
       [&] {
         const std::string path = shelf_of({"twelve.cbz"}, 12).front();
         harness.store.ConfigLines[CfgRecentFile1] = path;
         return path;
       },
       [this] { Trigger("MenuReciente", 0); }, 12},
      {"Ctrl+N",
       [&] {
         const std::vector<std::string> shelf = shelf_of({"Comic 1.cbz", "Comic 2.cbz", "Comic 3.cbz"}, 3);
         Open(shelf[0]);
         EXPECT_EQ(pages.Tag(), shelf[0]);
         return shelf[1];
       },
       [this] { QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home();
    ScopedMessageBoxAnswerer boxes;
    const std::string path = c.prepare();
    const int asked_here = mount.FromInterfaceThread();
    const int asked_before = mount.Asked();
    mount.Delay(kDelayMs);
    testing::InterfaceLatency latency;
    c.take();
    const bool shown = QTest::qWaitFor(
        [&] { return pages.Tag() == path && CurrentPage == 1 && !window->timerVerImagEncoladas->isActive(); }, 10000);
    const std::chrono::milliseconds longest = latency.Longest();
    const int asked_here_after = mount.FromInterfaceThread();
    const int asked_after = mount.Asked();
    mount.Release();
    EXPECT_TRUE(shown) << "on view: " << pages.Tag();
    EXPECT_EQ(asked_here_after, asked_here) << "the interface thread asked the slow share";
    EXPECT_GT(asked_after, asked_before) << "the share was never asked";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound) << "the window did not answer";
    EXPECT_EQ(DocumentKind, kDocumentContainer);
    EXPECT_EQ(pages.ListCount(), c.pages);
    // The first page is on view, read from the file, not a placeholder.
    EXPECT_EQ(CurrentPage, 1);
    const QImage first = CachedPicture(1);
    EXPECT_EQ(first.size(), QSize(side, side));
    if (!first.isNull()) {
      EXPECT_EQ(first.pixel(10, 15) & 0xFFFFFFu, qRgb(20, 0, 0) & 0xFFFFFFu);
    }
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
  }
}

// Pages small enough that the whole comic is in what was read ahead.
TEST_F(HeldDocumentOpeningTest, AnOpenOnASlowShareAsksNothingOnTheInterfaceThread) { OpenOnASlowShare(20); }

// Pages beyond what was read ahead: the page workers extract them, each
// with a reader of its own.
TEST_F(HeldDocumentOpeningTest, AnOpenOnASlowShareReadsItsPagesOnTheWorkers) { OpenOnASlowShare(256); }

}  // namespace
}  // namespace folivant
