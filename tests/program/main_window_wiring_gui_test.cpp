// The program's main-window services on a real main window: the hook and
// hand-off receiver installed at load and removed at unload, and the wheel
// driving the window's own menu commands.
#include "program/main_window_wiring.h"

#include <QAction>
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "app/run_flags.h"
#include "platform/temp_root.h"
#include "tests/mainwindow/main_window_harness.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::Exists;
using folivant::testing::MainWindowHarness;
using folivant::testing::TempDir;

// Drives a real frmMain with its program services attached and checks what reaches the viewer's
// side. Load builds the window on the fixture's services and runs Form_Load; a test then sends a
// path from another thread, or mouse and wheel events, and reads what the hooks and the recording
// document opener noted down. The hooks read fixture fields when they are called, so a test can
// change the viewer's state between two events. Wheel tests edit the shared configuration store in
// place and put their copy back at the end.
constexpr WindowHandle kHandle = 4321;

// Stands in for the document side and turns each call to open a document into one line of text, so
// that a test can compare all arguments at once.
class RecordingDocuments final : public DocumentOpening {
 public:
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    int page, bool append) override {
    // The three values after the path run together: "011 page 6 0" reads as not from this window,
    // brought to front, image mode 1, page 6, not appended.
    opened.push_back(path + " " + std::to_string(from_this_window) + std::to_string(bring_to_front) +
                     std::to_string(image_mode) + " page " + std::to_string(page) + " " +
                     std::to_string(append));
    // Copied during the call because the global flag is expected to be false again once the
    // hand-off is over.
    from_other_instance_while_opening = DocumentFromOtherInstance;
  }
  // A fixed page other than 0 or 1, so "page 6" in the recorded line shows that the remembered
  // page was asked for and passed on.
  int GetRememberedPage(const std::string&) override { return 6; }
  void StartGdiPlus() override {}
  void RemindNewVersion() override {}
  int RunPreExtraction(const PreExtractArguments&) override { return 0; }

  std::vector<std::string> opened;
  bool from_other_instance_while_opening = false;
};

// Runs `send` on a second thread while this one keeps processing events. The receiver is served by
// this thread's event loop, so a sender waiting for its answer here would block the very loop that
// has to give it.
template <class F>
auto WhilePumpingEvents(F send) {
  auto done = std::async(std::launch::async, send);
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (done.wait_for(0ms) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents returns at once when nothing is pending; the short sleep keeps the loop from
    // spinning.
    QThread::msleep(1);
    if (std::chrono::steady_clock::now() > give_up) {
      // The function returns a value, so the fatal ASSERT macros, which need a void function,
      // cannot be used here.
      ADD_FAILURE() << "sender hangs";
      break;
    }
  }
  return done.get();
}

class MainWindowWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(platform::PrivateTempRoot().empty());
    // Starts from no published handle, so that one seen later comes from the test's own steps.
    WithdrawActiveWindowHandle();
    harness_.WriteConfiguration({});
  }
  void TearDown() override {
    // The window's context points at services_, which is declared after harness_ and so destroyed
    // before it. Resetting the window here ends it while the services still exist.
    harness_.window.reset();
    // Unloading ends the program with QCoreApplication::exit, which leaves
    // every event loop started afterwards (a modal dialog's in a later test
    // of this process) returning at once. Running the application's loop
    // once, ended by a queued exit, clears that again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  // The services go into the context before the window is built, and the scroll unit is set before
  // Form_Load. The returned reference is good until TearDown resets the window.
  frmMain& Load() {
    MainWindowContext context = harness_.Context();
    context.services = &services_;
    harness_.window = std::make_unique<frmMain>(std::move(context));
    // The document side's scroll unit, as the viewer would give it.
    harness_.window->scroll_unit = [this](Qt::Orientation orientation) {
      // Read anew at each call, so a test may change the field after loading; the horizontal unit
      // stays 0.
      return orientation == Qt::Vertical ? vertical_scroll_unit_ : 0.0;
    };
    harness_.window->Form_Load();
    return *harness_.window;
  }

  // A delta of 120 is one notch of a common wheel, positive when turned away from the user.
  // sendEvent delivers before it returns, so results can be checked on the next line.
  void Wheel(QWidget& target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
  }

  // Members are built in this order: each directory exists before the variable naming it is set,
  // and both variables are set before the harness and services are built.
  TempDir runtime_;
  folivant::testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path()};
  TempDir cache_;
  folivant::testing::ScopedEnv cache_env_{"XDG_CACHE_HOME", cache_.path()};
  MainWindowHarness harness_;
  RecordingDocuments documents_;
  int background_extraction_stops_ = 0;
  std::vector<std::string> reading_memory_calls_;
  bool page_change_busy_ = false;
  bool layout_busy_ = false;
  double vertical_scroll_unit_ = 0;
  std::vector<std::string> page_mouse_;
  // Declared last, so the documents and the fields its hooks use are built before it and outlive
  // it. The hooks are matched by position, so their order matters.
  ProgramMainWindowServices services_{
      documents_, kHandle,
      ViewerHooks{[this] { ++background_extraction_stops_; }, [this] { return page_change_busy_; },
                  [this] { return layout_busy_; },
                  [this] { reading_memory_calls_.push_back("save page"); },
                  [this] { reading_memory_calls_.push_back("reading state"); },
                  [this](HookedView view, int button, double x, double y) {
                    // Coordinates are cut to whole numbers: button 5 at (7, 9) ends in "b5 @7,9".
                    page_mouse_.push_back("down " + std::to_string(static_cast<int>(view)) + " b" +
                                          std::to_string(button) + " @" + std::to_string(static_cast<int>(x)) +
                                          "," + std::to_string(static_cast<int>(y)));
                  },
                  [this](HookedView view) {
                    page_mouse_.push_back("double " + std::to_string(static_cast<int>(view)));
                  },
                  {}}};
};

TEST_F(MainWindowWiringTest, LoadTakesHandOffsAndUnloadStops) {
  frmMain& window = Load();
  EXPECT_EQ(GetActiveWindowHandle(), kHandle);
  ASSERT_NE(services_.Hook(), nullptr);
  EXPECT_TRUE(services_.Hook()->IsTakingHandoffs());

  // Cleared first, so the later check for false does not depend on an earlier test.
  DocumentFromOtherInstance = false;
  EXPECT_EQ(WhilePumpingEvents([] { return SendPathToRunningInstance(kHandle, "/p/cover.jpg"); }),
            HandoffResult::kDelivered);
  // Opened as a request from outside at its remembered page, marked as
  // coming from another instance while it opened; nothing queued keeps the
  // mark afterwards.
  EXPECT_EQ(documents_.opened, std::vector<std::string>{"/p/cover.jpg 011 page 6 0"});
  EXPECT_TRUE(documents_.from_other_instance_while_opening);
  EXPECT_FALSE(DocumentFromOtherInstance);

  // Still zero before unloading, so the single stop below comes from Form_Unload.
  EXPECT_EQ(background_extraction_stops_, 0);
  window.Form_Unload();
  EXPECT_EQ(background_extraction_stops_, 1) << "the pre-extraction child is told to stop";
  EXPECT_EQ(reading_memory_calls_, (std::vector<std::string>{"save page", "reading state"}))
      << "the container on view is remembered, its position first";
  EXPECT_EQ(GetActiveWindowHandle(), 0);
  EXPECT_FALSE(services_.Hook()->IsTakingHandoffs());
  EXPECT_FALSE(Exists(HandoffSocketPath(kHandle)));
}

TEST_F(MainWindowWiringTest, UnloadLeavesAnotherViewersPublication) {
  frmMain& window = Load();
  // Another handle replaces 4321 while this window is open. Unloading may withdraw only its own,
  // so 777 has to survive.
  SaveActiveWindowHandle(777);
  window.Form_Unload();
  EXPECT_EQ(GetActiveWindowHandle(), 777);
}

TEST_F(MainWindowWiringTest, ExtraButtonsReachThePageViewsMouseActions) {
  frmMain& window = Load();
  QTest::mousePress(window.ImageVisible, Qt::ForwardButton, Qt::NoModifier, QPoint(7, 9));
  QTest::mouseRelease(window.ImageVisible, Qt::ForwardButton, Qt::NoModifier, QPoint(7, 9));
  // Sent as a lone double-click event, built by hand with the Back button.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(7, 9), window.ImageVisible->mapToGlobal(QPointF(7, 9)),
                  Qt::BackButton, Qt::BackButton, Qt::NoModifier);
  QApplication::sendEvent(window.ImageVisible, &dbl);
  // Stops here when too little was recorded, since front() and back() need a non-empty list. Only
  // the first and last entries are fixed; others may lie between them.
  ASSERT_GE(page_mouse_.size(), 2u);
  EXPECT_EQ(page_mouse_.front(), "down " + std::to_string(static_cast<int>(HookedView::ImageVisible)) + " b5 @7,9");
  EXPECT_EQ(page_mouse_.back(), "double " + std::to_string(static_cast<int>(HookedView::ImageVisible)));
}

TEST_F(MainWindowWiringTest, WheelRunsTheWindowsEnabledCommands) {
  frmMain& window = Load();
  ConfigStore& global = GetConfigStore();
  // A full copy, restored on the last line. The checks in between are EXPECTs, which do not leave
  // the test early, so a failing one still reaches the restore.
  const ConfigStore saved = global;
  global.ConfigLines[CfgWheelChangesPage] = "1";
  global.ConfigLines[CfgWheelJump] = "1";
  global.ConfigLines[CfgScrollAttemptsToTurn] = "0";

  int zoom_in = 0;
  int next = 0;
  QObject::connect(window.Item("MenuAumentar"), &QAction::triggered, [&] { ++zoom_in; });
  QObject::connect(window.Item("MenuSiguiente"), &QAction::triggered, [&] { ++next; });

  // The same notch is sent twice with only the enabled state changed, so the count going from 0 to
  // 1 depends on that alone.
  window.Item("MenuAumentar")->setEnabled(false);
  Wheel(window, 120, Qt::ControlModifier);
  EXPECT_EQ(zoom_in, 0) << "a disabled command does not run";
  window.Item("MenuAumentar")->setEnabled(true);
  Wheel(window, 120, Qt::ControlModifier);
  EXPECT_EQ(zoom_in, 1);

  // Over a page view as well: the wheel belongs to the main window.
  window.Item("MenuSiguiente")->setEnabled(true);
  Wheel(*window.pctImageVisible, -120);
  EXPECT_EQ(next, 1);

  // While a page change is under way the wheel turns no page.
  page_change_busy_ = true;
  Wheel(*window.pctImageVisible, -120);
  EXPECT_EQ(next, 1);
  page_change_busy_ = false;
  // The notch refused while busy is not made up for later: this one takes the count from 1 to 2,
  // not 3.
  Wheel(*window.pctImageVisible, -120);
  EXPECT_EQ(next, 2);

  global = saved;
}

TEST_F(MainWindowWiringTest, WheelFollowsTheViewersLayoutAndScrollUnit) {
  frmMain& window = Load();
  ConfigStore& global = GetConfigStore();
  const ConfigStore saved = global;
  global.ConfigLines[CfgWheelChangesPage] = "1";
  global.ConfigLines[CfgWheelJump] = "1";
  global.ConfigLines[CfgScrollAttemptsToTurn] = "0";
  int zoom_in = 0;
  int next = 0;
  QObject::connect(window.Item("MenuAumentar"), &QAction::triggered, [&] { ++zoom_in; });
  QObject::connect(window.Item("MenuSiguiente"), &QAction::triggered, [&] { ++next; });
  window.Item("MenuAumentar")->setEnabled(true);
  window.Item("MenuSiguiente")->setEnabled(true);
  // A scroll bar clamps its value to its range, so the bar needs room below the start for the two
  // steps expected further down.
  window.VScroll1->setRange(0, 48);
  window.VScroll1->setValue(0);

  // While the layout runs, Ctrl and the wheel do not zoom.
  layout_busy_ = true;
  Wheel(window, 120, Qt::ControlModifier);
  EXPECT_EQ(zoom_in, 0);
  layout_busy_ = false;
  Wheel(window, 120, Qt::ControlModifier);
  EXPECT_EQ(zoom_in, 1);

  // A page that scrolls is scrolled by the wheel, not turned.
  vertical_scroll_unit_ = 100;
  Wheel(*window.pctImageVisible, -120);
  EXPECT_EQ(next, 0);
  // One notch moves the bar by two single steps.
  EXPECT_EQ(window.VScroll1->value(), 2 * window.VScroll1->singleStep());
  // With the unit back at 0 the same notch turns the page, although the bar keeps its range: the
  // reported unit decides, not the bar.
  vertical_scroll_unit_ = 0;
  Wheel(*window.pctImageVisible, -120);
  EXPECT_EQ(next, 1);

  global = saved;
}

}  // namespace
}  // namespace folivant
