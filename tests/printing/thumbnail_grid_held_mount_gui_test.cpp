// The thumbnails window over a ZIP container on a mount that stops
// answering, its pages read as the program reads them (the page loader over
// back-ends behind a document watch, as the opening engine hands them out),
// with a host that records what the window asks of the main window. OK and
// the page commands act at once while the loader's thread waits on the
// mount, and nothing of the redraw they gave up arrives later; a thread left
// on the mount when the window and the viewer's readers went uses none of
// them once the mount answers.
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "containers/document_watch.h"
#include "containers/page_list_control.h"
#include "containers/zip_backend.h"
#include "imaging/page_loading.h"
#include "printing/frm_preview.h"
#include "printing/frm_slideshow_times.h"
#include "printing/page_thumbnails.h"
#include "tests/support/fixture_bytes.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPages = 3;

// A back-end of the viewer's that notes every call it gets once the viewer
// has gone (`gone` set): a thread left behind must never call it.
class NotedBackend final : public ContainerBackend {
 public:
  struct Calls {
    std::mutex mutex;
    bool gone = false;
    int after_gone = 0;
  };

  NotedBackend(ContainerBackend& inner, std::shared_ptr<Calls> calls) : inner_(inner), calls_(std::move(calls)) {}

  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override {
    Note();
    return inner_.List(archive, pages, request);
  }
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override {
    Note();
    return inner_.Extract(archive, entry, dest_folder, dest_name, report_errors);
  }
  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override {
    Note();
    return inner_.ExtractStart(archive, entry, dest_folder, dest_name, max_bytes);
  }

 private:
  void Note() {
    const std::lock_guard lock(calls_->mutex);
    if (calls_->gone) ++calls_->after_gone;
  }

  ContainerBackend& inner_;
  std::shared_ptr<Calls> calls_;
};

// What the opening engine owns of the viewer's readers: the back-end it
// puts in front of the ZIP one, and the watch of the container on view
// (inside the allocation, as inside the engine, so that a use after it went
// is seen as such by the address sanitizer rather than as a lock held).
struct EngineReaders {
  EngineReaders(const std::string& archive, ContainerBackend& inner) : watched(inner, watch) {
    watch.Watch(archive, DocumentWatch::Identify(archive));
  }
  WatchedBackend watched;
  DocumentWatch watch;
};

struct GridHost final : ThumbnailGridHost {
  int PageCount() const override { return list.ListCount(); }
  int CurrentPage() const override { return 1; }
  ThumbnailSource Thumbnails() override { return DetachedPageThumbnails(list, env); }
  void GoToPage(int page) override { gone_to.push_back(page); }
  bool ItemEnabled(std::string_view) const override { return true; }
  QString ItemText(std::string_view item) const override { return QString::fromUtf8(item.data(), item.size()); }
  void RunPageCommand(GridPageCommand command, int page) override { commands.emplace_back(command, page); }
  void SetHideAfterPreviews() override {}
  const ConfigLineArray& ConfigLines() const override { return lines; }

  VectorPageList list;
  PageLoadEnvironment env;
  ConfigLineArray lines;
  std::vector<int> gone_to;
  std::vector<std::pair<GridPageCommand, int>> commands;
};

class ThumbnailGridHeldMountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    QStringList arguments = {"-c",
                             "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                             "    for path in sys.argv[2:]: z.write(path, path.rsplit('/', 1)[1])\n",
                             QString::fromStdString(staging.File("comic.cbz"))};
    for (int page = 1; page <= kPages; ++page) {
      const std::string name = "p0" + std::to_string(page) + ".png";
      testing::WriteBytes(staging.File(name), testing::OneColourPicture(20, 30, qRgb(60 * page, 0, 0)));
      arguments.push_back(QString::fromStdString(staging.File(name)));
      host.list.AddItem(name);
    }
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", arguments), 0);
    mount.AddFile("slow/comic.cbz", testing::ReadBytes(staging.File("comic.cbz")));
    archive = mount.Slow() + "/comic.cbz";
    host.list.SetTag(archive);

    // The document is open: the viewer's ZIP reader holds its directory.
    PageEntries listed;
    ListRequest request;
    request.allow_prompt = false;
    request.report_errors = false;
    ASSERT_TRUE(zip.List(archive, listed, request));
    ASSERT_EQ(listed, host.list.Items());
    viewer = std::make_unique<EngineReaders>(archive, noted);
    work_folder = work.path() + "/";
    host.env.document_kind = kDocumentContainer;
    host.env.container_format = ContainerFormat::Zip;
    host.env.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &viewer->watched;
    host.env.run_work_folder = &work_folder;
    host.env.config = &store;
  }

  void TearDown() override { mount.Release(); }

  // Shows the window with the mount held and runs `inside` once it is up
  // and its worker waits on the mount. The mount is let go after a while
  // from another thread, so that a window that waits on it still ends (and
  // the test fails on what it measured).
  void WithGridOnHeldMount(const std::function<void(frmPreview&)>& inside) {
    mount.Hold();
    asked_before = mount.FromInterfaceThread();
    std::mutex ended_lock;
    std::condition_variable ended_changed;
    bool ended = false;
    std::thread releaser([&] {
      std::unique_lock<std::mutex> lock(ended_lock);
      if (!ended_changed.wait_for(lock, std::chrono::seconds(6), [&] { return ended; })) mount.Release();
    });
    QWidget owner;
    QTimer::singleShot(0, [&] {
      auto* grid = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
      ASSERT_NE(grid, nullptr);
      worker_waited = mount.WaitForWaiting(1);
      inside(*grid);
      if (grid->isVisible()) grid->reject();
    });
    ShowThumbnailGrid(owner, host);
    {
      const std::lock_guard<std::mutex> lock(ended_lock);
      ended = true;
    }
    ended_changed.notify_all();
    releaser.join();
  }

  // Runs the event loop until `done` holds, at most 20 s.
  static bool RunUntil(const std::function<bool()>& done) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (Clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
  }

  static void RunFor(milliseconds time) {
    const Clock::time_point end = Clock::now() + time;
    while (Clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  // Lets the mount go and waits for every thread the test left on it.
  void ReleaseAndWaitForThreads(int threads_before) {
    mount.Release();
    EXPECT_TRUE(testing::WaitUntil([&] { return testing::ThreadCount() <= threads_before; }))
        << "the loader's thread did not end once the mount answered";
  }

  static bool AllDrawn(const frmPreview& grid) {
    for (int cell = 0; cell < kPages; ++cell) {
      if (!grid.CellDrawn(cell)) return false;
    }
    return true;
  }

  testing::HungMount mount;
  // HOME and the XDG folders of the test's own: nothing of the machine's
  // is read or written.
  testing::PrivateDesktopFolders desktop;
  testing::TempDir staging;
  testing::TempDir work;
  std::string work_folder;
  std::string archive;
  ConfigStore store;
  std::shared_ptr<NotedBackend::Calls> calls = std::make_shared<NotedBackend::Calls>();
  // The viewer's ZIP back-end, noting its calls; it outlives the test's
  // threads, so that a call made after the viewer went is counted.
  ZipBackend zip;
  NotedBackend noted{zip, calls};
  std::unique_ptr<EngineReaders> viewer;
  GridHost host;
  int asked_before = 0;
  bool worker_waited = false;
};

TEST_F(ThumbnailGridHeldMountTest, OkAndThePageCommandsActAtOnceAndTheRedrawGivenUpSendsNothingLater) {
  struct Case {
    const char* name;
    std::optional<GridPageCommand> command;  // none: OK
  };
  const std::vector<Case> cases = {
      {"OK", std::nullopt},
      {"extract", GridPageCommand::Extract},
      {"extract directly", GridPageCommand::ExtractDirect},
      {"remove", GridPageCommand::Remove},
      {"delete from disk", GridPageCommand::DeleteFromDisk},
      {"rename", GridPageCommand::Rename},
      {"rename all", GridPageCommand::RenameAll},
  };
  for (const Case& step : cases) {
    SCOPED_TRACE(step.name);
    host.gone_to.clear();
    host.commands.clear();
    worker_waited = false;
    testing::InterfaceLatency latency;
    const int threads_before = testing::ThreadCount();
    milliseconds acting{};
    bool still_open = false;
    bool caught_up = false;
    bool filled = false;
    unsigned generation = 0;
    unsigned finished = 0;
    WithGridOnHeldMount([&](frmPreview& grid) {
      // The second page is selected: the command acts on it.
      QTest::keyClick(&grid, Qt::Key_Right);
      ASSERT_EQ(grid.SelectedPage(), 2);
      latency.Reset();
      const Clock::time_point before = Clock::now();
      if (step.command) {
        grid.MenuItems[static_cast<std::size_t>(*step.command)]->trigger();
      } else {
        QTest::keyClick(&grid, Qt::Key_Return);
      }
      acting = std::chrono::duration_cast<milliseconds>(Clock::now() - before);
      still_open = grid.isVisible();
      if (!still_open) return;
      // The mount answers: the page given up is finished and dropped, and
      // the cells it left waiting are made anew.
      mount.Release();
      caught_up = RunUntil([&] { return grid.RedrawsFinished() && AllDrawn(grid); });
      filled = AllDrawn(grid);
      // Anything the redraw given up still sent would arrive by now.
      RunFor(milliseconds(200));
      generation = grid.Generation();
      finished = grid.FinishedRedraws();
    });
    EXPECT_TRUE(worker_waited) << "the loader's thread never waited on the mount";
    EXPECT_LT(acting, testing::kInterfaceLatencyBound) << "the command waited for the loader's thread";
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
    EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0);
    ReleaseAndWaitForThreads(threads_before);
    if (!step.command) {
      EXPECT_FALSE(still_open) << "OK left the window open";
      EXPECT_EQ(host.gone_to, std::vector<int>{2});
      EXPECT_TRUE(host.commands.empty());
      continue;
    }
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(host.gone_to.empty());
    EXPECT_EQ(host.commands, (std::vector<std::pair<GridPageCommand, int>>{{*step.command, 2}}));
    EXPECT_TRUE(caught_up);
    EXPECT_TRUE(filled) << "the cells left waiting were not made after the command";
    // Every redraw ended exactly once: the one given up sent no second end.
    EXPECT_EQ(finished, generation);
    EXPECT_GE(generation, 2u) << "the cells were not loaded anew after the command";
  }
}

// The slide show's time editor shows the same thumbnails: its OK and
// Cancel close it at once while the loader's thread waits on the mount.
TEST_F(ThumbnailGridHeldMountTest, TheTimeEditorsOkAndCancelCloseAtOnce) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ConfigGlobals globals;
    SlideshowEditGlobals edit;
    testing::InterfaceLatency latency;
    const int threads_before = testing::ThreadCount();
    mount.Hold();
    asked_before = mount.FromInterfaceThread();
    std::mutex ended_lock;
    std::condition_variable ended_changed;
    bool ended = false;
    std::thread releaser([&] {
      std::unique_lock<std::mutex> lock(ended_lock);
      if (!ended_changed.wait_for(lock, std::chrono::seconds(6), [&] { return ended; })) mount.Release();
    });
    milliseconds acting{};
    bool waited = false;
    bool closed = false;
    QWidget owner;
    QTimer::singleShot(0, [&] {
      auto* editor = qobject_cast<frmSlideshowTimes*>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      waited = mount.WaitForWaiting(1);
      latency.Reset();
      const Clock::time_point before = Clock::now();
      QTest::mouseClick(ok ? editor->cmdAceptar : editor->cmdCancelar, Qt::LeftButton);
      acting = std::chrono::duration_cast<milliseconds>(Clock::now() - before);
      closed = !editor->isVisible();
    });
    const bool accepted = ShowSlideshowTimesEditor(owner, globals, edit, kPages, nullptr,
                                                   DetachedPageThumbnails(host.list, host.env));
    {
      const std::lock_guard<std::mutex> lock(ended_lock);
      ended = true;
    }
    ended_changed.notify_all();
    releaser.join();
    EXPECT_TRUE(waited) << "the loader's thread never waited on the mount";
    EXPECT_TRUE(closed);
    EXPECT_EQ(accepted, ok);
    EXPECT_LT(acting, testing::kInterfaceLatencyBound) << "the editor waited for the loader's thread";
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound);
    EXPECT_EQ(mount.FromInterfaceThread() - asked_before, 0);
    ReleaseAndWaitForThreads(threads_before);
  }
}

TEST_F(ThumbnailGridHeldMountTest, AThreadLeftOnTheMountUsesNoneOfTheViewersReadersOnceTheyWent) {
  const int threads_before = testing::ThreadCount();
  WithGridOnHeldMount([&](frmPreview& grid) { QTest::keyClick(&grid, Qt::Key_Escape); });
  ASSERT_TRUE(worker_waited) << "the loader's thread never waited on the mount";
  // The window went, its loader's thread still waits on the mount; then the
  // viewer's readers go, as at the program's end, and the mount answers.
  {
    const std::lock_guard lock(calls->mutex);
    calls->gone = true;
  }
  host.env.backends = {};
  viewer.reset();
  // The thread finishes its page and ends; under the address sanitizer a
  // use of what went stops the test here.
  ReleaseAndWaitForThreads(threads_before);
  const std::lock_guard lock(calls->mutex);
  EXPECT_EQ(calls->after_gone, 0) << "the thread left behind used a reader of the viewer's after it went";
}

}  // namespace
}  // namespace folivant
