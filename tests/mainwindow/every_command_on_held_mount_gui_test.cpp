// Every command of the main window's command table, run in the real window
// with everything it may ask about on a mount that does not answer: the
// document on view, the remembered folders and files (recent documents,
// bookmarks, favourite folders, the dialogs' last folders) and the
// configured outside programs. For each command the interface thread asks
// the mount nothing itself, and keeps answering within the latency bound.
// The dialogs a command opens are rejected, its message boxes answered No,
// and a command still waiting after a while is given Escape.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_lines.h"
#include "app/shared_document_lists.h"
#include "mainwindow/command_table.h"
#include "mainwindow/frm_main.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using std::chrono::milliseconds;

// Commands the test cannot run in a window of its own, with why.
const std::map<std::string_view, std::string_view> kSkipped = {
    {"MenuSalir", "closes the window and ends the program"},
};

// EXPECTED FAILURES: commands that still ask the mount from the interface
// thread, or wait on it there, with the road each one takes. To be emptied
// as the roads are mended; each one that passes is printed at the end, so
// that the list stays true.
const std::map<std::string_view, std::string_view> kExpectedFailures = {
};

class EveryCommandTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    QImage page(8, 8, QImage::Format_RGB32);
    page.fill(Qt::white);
    std::string png;
    {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      page.save(&buffer, "PNG");
      png = bytes.toStdString();
    }
    for (const char* name : {"book/p1.png", "book/p2.png", "pictures/a.png"}) {
      mount.AddFile(std::string("slow/") + name, png);
    }
    mount.AddFolder("slow/programs");
    const std::string comic = PlainComicBytes(3, 40);
    ASSERT_FALSE(comic.empty());
    mount.AddFile("slow/comics/comic.cbz", comic);
    mount.AddFile("slow/comics/next.cbz", comic);
    document = mount.Slow() + "/comics/comic.cbz";

    ConfigStore& store = harness.store;
    const std::string slow = mount.Slow();
    for (const int line : {CfgLastOpenedFolder, CfgLastImageDialogFolder, CfgLastContainerFolder,
                           CfgLastCreateFolder, CfgLastPdfFolder, CfgDirectExtractFolder}) {
      store.ConfigLines[line] = slow + "/book";
    }
    store.ConfigLines[CfgRarProgramPath] = slow + "/programs/rar";
    store.ConfigLines[CfgSevenZipPath] = slow + "/programs/7zz";
    store.ConfigLines[CfgPdfToHtmlPath] = slow + "/programs/pdftohtml";
    store.ConfigLines[CfgComplexPdfToHtmlPath] = slow + "/programs/pdftohtml";
    store.ConfigLines[CfgLastDocumentPath] = document;
    for (int slot = 0; slot < kBookmarkCount; ++slot) {
      StoreBookmark(store, &harness.settings, slot, slow + "/comics/next.cbz", 2);
    }
    for (int slot = 0; slot < kFavouriteFolderCount; ++slot) {
      StoreFavouriteFolder(store, &harness.settings, slot, slow + "/book");
    }
    ShowForReading();
    window->AñadirReciente(slow + "/comics/next.cbz");
    window->AñadirReciente(slow + "/book");
    window->ActualizarBookmarks();
  }

  void TearDown() override {
    mount.Release();
    RealOpeningTest::TearDown();
  }

  // Opens the document on the mount while it answers.
  void OpenDocumentOnTheMount() {
    mount.Release();
    Open(document);
  }

  testing::HungMount mount;
  // HOME and the XDG folders of the test's own: nothing of the machine's
  // is read or written.
  testing::PrivateDesktopFolders desktop;
  std::string document;
};

// What one command did while the mount was held.
struct CommandRun {
  int asked = 0;
  milliseconds longest{};
  bool escaped = false;
  // Let go from another thread: a command may hold the interface thread
  // itself while it waits.
  std::atomic<bool> released{false};
};

TEST_F(EveryCommandTest, NoCommandAsksTheMountFromTheInterfaceThreadOrHoldsTheWindow) {
  CommandTable& table = window->Table();
  std::set<std::string> names;
  for (const std::string& item : window->CommandItemNames()) names.insert(item);
  for (const std::string& button : window->ButtonNames()) names.insert(button);
  for (std::string_view step : CommandTable::StepEntries()) names.insert(std::string(step));

  platform::ScopedMessageBoxAnswerer boxes({platform::MsgResult::No});
  std::vector<std::string> failed;
  std::vector<std::string> unexpectedly_passed;
  for (const std::string& name : names) {
    if (kSkipped.contains(name)) continue;
    if (window == nullptr || window->IsUnloaded()) break;
    if (pages.Tag() != document) OpenDocumentOnTheMount();
    SCOPED_TRACE(name);
    mount.Hold();
    const int asked_before = mount.FromInterfaceThread();
    CommandRun run;
    testing::InterfaceLatency latency;
    QDeadlineTimer escape_at(1500);
    // Still waiting a while after Escape: the mount is let go, and the test
    // goes on.
    std::mutex ended_lock;
    std::condition_variable ended_changed;
    bool ended = false;
    std::thread releaser([&] {
      std::unique_lock<std::mutex> lock(ended_lock);
      if (!ended_changed.wait_for(lock, std::chrono::seconds(5), [&] { return ended; })) {
        run.released = true;
        mount.Release();
      }
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
          dialog->reject();
        } else {
          modal->close();
        }
      }
      if (!run.escaped && escape_at.hasExpired()) {
        run.escaped = true;
        run.longest = latency.Longest();
        QTest::keyClick(window, Qt::Key_Escape);
      }
    });
    closer.start(20);
    if (window->Button(name) != nullptr) {
      table.Run(name);
    } else {
      table.Click(name);
    }
    closer.stop();
    {
      const std::lock_guard<std::mutex> lock(ended_lock);
      ended = true;
    }
    ended_changed.notify_all();
    releaser.join();
    if (!run.escaped) run.longest = latency.Longest();
    run.asked = mount.FromInterfaceThread() - asked_before;
    mount.Release();
    // What the command left behind: dialogs, popups, full screen.
    QApplication::processEvents();
    if (window != nullptr && window->m_bFullScreen) window->menuFullScreen_Click();
    // A slide show started by one command would turn pages in the later
    // ones' waits: each command is measured alone.
    if (window != nullptr && window->ItemChecked("menuAutoShow")) window->Item("menuAutoShow")->trigger();
    // A command may wait for the mount as long as the window answers
    // meanwhile (the gate's busy pointer): that is no fault.
    const bool ok = run.asked == 0 && run.longest < testing::kInterfaceLatencyBound;
    if (kExpectedFailures.contains(name)) {
      if (ok) unexpectedly_passed.push_back(name);
      continue;
    }
    if (!ok) {
      failed.push_back(name + " (asked " + std::to_string(run.asked) + ", longest " +
                       std::to_string(run.longest.count()) + " ms" +
                       (run.released ? ", let go after a wait" : "") + ")");
    }
  }
  EXPECT_EQ(failed, std::vector<std::string>{}) << "commands that asked the mount or held the window";
  // Said, not failed: a road that waits only now and then may pass.
  if (!unexpectedly_passed.empty()) {
    std::string list;
    for (const std::string& name : unexpectedly_passed) list += " " + name;
    std::printf("expected failures that pass now:%s\n", list.c_str());
  }
}

}  // namespace
}  // namespace folivant
