/*
 * Tests the helpers that act on the program's windows: stacking level, raising, attention alerts,
 * icons, opacity and timed waits. The helpers reach the desktop through a DesktopWindows object,
 * which many tests replace with a recording one, so the requests can be compared in order. They
 * find the main window through a registered pointer and take their decisions from its menu actions
 * and two process-wide flags, which the fixture sets before each of its tests and clears after it.
 * Where event order matters, a zero timer is queued before the call, and what it saw or did shows
 * whether the helper ran the event loop.
 */
#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "app/run_flags.h"
#include "app/window_helpers.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// One stacking request. The window pointer is only compared, not owned, and the defaulted equality
// lets whole lists of calls be matched at once.
struct TopmostCall {
  QWidget* window;
  bool on;
  friend bool operator==(const TopmostCall&, const TopmostCall&) = default;
};

// Records what the helpers ask of the desktop; stacking requests are also
// passed on to the real implementation unless told otherwise.
class RecordingDesktop : public DesktopWindows {
 public:
  // The request is noted before it is passed on, so the list shows what was asked for even when
  // the real window is left as it is.
  void SetStaysOnTop(QWidget* window, bool on) override {
    topmost.push_back({window, on});
    if (apply_stacking) DesktopWindows::SetStaysOnTop(window, on);
  }
  // Keeps only the duration; which window was meant is not recorded.
  void Alert(QWidget* window, int duration_ms) override { alerts.push_back(duration_ms); }
  void StopAlert(QWidget* window) override { ++stops; }
  // Hands out whatever the test has put in program_icon. That starts out as a null icon, which
  // stands for a program without one.
  QIcon LoadProgramIcon() override {
    ++icon_loads;
    return program_icon;
  }
  void KeepScreenAwake() override { ++keep_awake; }

  // When false, requests are only written down and the real window flags do not change.
  bool apply_stacking = true;
  std::vector<TopmostCall> topmost;
  std::vector<int> alerts;
  int stops = 0;
  int icon_loads = 0;
  int keep_awake = 0;
  QIcon program_icon;
};

// Reads the flag Qt holds for the window, not the order in which the desktop really stacks it.
bool OnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// A main window with the two menu actions the helpers read.
class HelpersFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both flags are global to the process, so a value left by another test would change which
    // branch the helpers take.
    IsExtractionChild = false;
    DocumentFromOtherInstance = false;
    main_ = std::make_unique<QMainWindow>();
    main_->setObjectName("frmMain");
    QMenu* view = main_->menuBar()->addMenu("View");
    always_on_top_ = view->addAction("Always on top");
    always_on_top_->setObjectName("mnuSiempreEncima");
    always_on_top_->setCheckable(true);
    auto_show_ = view->addAction("Automatic");
    auto_show_->setObjectName("menuAutoShow");
    auto_show_->setCheckable(true);
    // Only the window is handed over, so the helpers have to reach the two actions through it.
    SetMainWindowForHelpers(main_.get());
  }
  void TearDown() override {
    // Unregistered while main_ still exists; the window itself is destroyed later, together with
    // the fixture.
    SetMainWindowForHelpers(nullptr);
    // The frame installed by one test would otherwise still wrap the message boxes of later ones.
    platform::SetMessageBoxFrameHook(nullptr);
    IsExtractionChild = false;
    DocumentFromOtherInstance = false;
  }

  std::unique_ptr<QMainWindow> main_;
  // Both actions belong to the menu and die with the main window, so these pointers dangle once
  // main_ is reset.
  QAction* always_on_top_ = nullptr;
  QAction* auto_show_ = nullptr;
};

using SuspendAlwaysOnTopGui = HelpersFixture;

TEST_F(SuspendAlwaysOnTopGui, TakesEveryProgramWindowOffTheTopLevelAndBack) {
  always_on_top_->setChecked(true);
  main_->show();
  // Never shown, yet it must follow the level too, or it would come up on the wrong one when
  // opened later.
  QDialog hidden_dialog;  // loaded, never shown
  QWidget shown_tool(nullptr, Qt::Tool);
  shown_tool.show();
  QMenu popup;  // a pop-up menu is not one of the program's windows
  // Asking for the id makes Qt create the native window, so the menu is a real top-level window
  // that the helper has to pass over.
  popup.winId();
  const Qt::WindowFlags popup_flags = popup.windowFlags();

  SuspendAlwaysOnTop(true);
  for (QWidget* w : std::initializer_list<QWidget*>{main_.get(), &hidden_dialog, &shown_tool}) {
    EXPECT_FALSE(OnTop(w)) << w->metaObject()->className();
  }
  // None of the three had its own flag set by the test. They all come back on top because the
  // checked menu action asks for it.
  SuspendAlwaysOnTop(false);
  for (QWidget* w : std::initializer_list<QWidget*>{main_.get(), &hidden_dialog, &shown_tool}) {
    EXPECT_TRUE(OnTop(w)) << w->metaObject()->className();
  }
  // The level changes in place: shown windows stay shown, hidden ones hidden.
  EXPECT_TRUE(main_->isVisible());
  // Changing window flags through QWidget hides a shown widget, so a helper that did it that way
  // without showing the window again would fail here.
  EXPECT_TRUE(shown_tool.isVisible());
  EXPECT_FALSE(hidden_dialog.isVisible());
  EXPECT_EQ(popup.windowFlags(), popup_flags);
}

TEST_F(SuspendAlwaysOnTopGui, LeavesWindowsAloneWhenAlwaysOnTopIsOff) {
  // The flag is set by hand while the menu action stays unchecked. The action decides, so neither
  // call may touch the level.
  main_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  QDialog other;
  RecordingDesktop desktop;
  ScopedDesktopWindowsOverride use(&desktop);
  SuspendAlwaysOnTop(true);
  SuspendAlwaysOnTop(false);
  EXPECT_TRUE(desktop.topmost.empty());
  EXPECT_TRUE(OnTop(main_.get()));
  EXPECT_FALSE(OnTop(&other));
}

// Once installed, every box goes between the two calls.
TEST_F(SuspendAlwaysOnTopGui, FramesEveryMessageBox) {
  always_on_top_->setChecked(true);
  RecordingDesktop desktop;
  // Recording is enough here, so the real window keeps its level while the box is up.
  desktop.apply_stacking = false;
  ScopedDesktopWindowsOverride use(&desktop);
  InstallMessageBoxFrame();
  std::vector<TopmostCall> seen_while_open;
  // A real box: looked at while it is up, then closed with Enter.
  QTimer::singleShot(0, [&] {
    // A copy, since the list grows again once the box has closed.
    seen_while_open = desktop.topmost;
    if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(platform::ShowMessageBox("Title", "Text"), platform::MsgResult::Ok);
  // One request, off, while the box is open, and the second, on, only after it has closed. In the
  // opposite order an always-on-top main window could cover the box.
  ASSERT_EQ(seen_while_open.size(), 1u);
  EXPECT_EQ(seen_while_open[0], (TopmostCall{main_.get(), false}));
  ASSERT_EQ(desktop.topmost.size(), 2u);
  EXPECT_EQ(desktop.topmost[1], (TopmostCall{main_.get(), true}));
}

using BringMainWindowToFrontGui = HelpersFixture;

TEST_F(BringMainWindowToFrontGui, RaisesOnceOnlyForAHandedOverDocument) {
  const struct {
    const char* what;
    bool from_other_instance;
    bool always_on_top;
    bool minimised;
    bool pulses;
  } cases[] = {
      {"handed over", true, false, false, true},
      {"opened here", false, false, false, false},
      {"always on top anyway", true, true, false, false},
      {"minimised", true, false, true, false},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case, so calls from the one before do not count.
    RecordingDesktop desktop;
    ScopedDesktopWindowsOverride use(&desktop);
    DocumentFromOtherInstance = c.from_other_instance;
    always_on_top_->setChecked(c.always_on_top);
    // Action and window flag are set together, as they would be in use; the helper must find a
    // consistent state.
    main_->setWindowFlag(Qt::WindowStaysOnTopHint, c.always_on_top);
    if (c.minimised) {
      main_->showMinimized();
    } else {
      main_->showNormal();
    }
    // Another window has the focus before the call.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    // Without this the final focus check would prove nothing, because the main window might have
    // had the focus all along.
    ASSERT_EQ(QGuiApplication::focusWindow(), other.windowHandle());
    // Events queued before the call run inside it.
    bool event_ran = false;
    QTimer::singleShot(0, [&] { event_ran = true; });

    BringMainWindowToFront();

    EXPECT_TRUE(event_ran) << c.what;
    if (c.pulses) {
      // Setting the level and taking it away again lifts the window above the others without
      // leaving it there. Requests are passed on in this test, so the real flag must end up
      // cleared as well.
      EXPECT_EQ(desktop.topmost,
                (std::vector<TopmostCall>{{main_.get(), true}, {main_.get(), false}}))
          << c.what;
      EXPECT_FALSE(OnTop(main_.get())) << c.what;
    } else {
      EXPECT_TRUE(desktop.topmost.empty()) << c.what;
    }
    // A minimised window stays minimised: the document's arrival does not open it.
    EXPECT_EQ(main_->isMinimized(), c.minimised) << c.what;
    if (!c.minimised) {
      QApplication::processEvents();
      EXPECT_EQ(QGuiApplication::focusWindow(), main_->windowHandle()) << c.what;
    }
    // Hidden so that the next case starts by showing it anew.
    main_->hide();
  }
}

TEST_F(BringMainWindowToFrontGui, SurvivesTheMainWindowClosingWhileEventsRun) {
  main_->show();
  // Runs inside the helper's event pass and destroys the window the helper is working on, which
  // must not be used afterwards.
  QTimer::singleShot(0, [this] { main_.reset(); });
  BringMainWindowToFront();
  // Shows that the timer really fired during the call; otherwise the test would pass without
  // trying anything.
  EXPECT_EQ(main_, nullptr);
  // Nobody unregistered the window here, so the stored pointer has to turn null by itself when the
  // window dies.
  EXPECT_EQ(MainWindowForHelpers(), nullptr);
}

using StopAutoShowGui = HelpersFixture;

TEST_F(StopAutoShowGui, RunsTheHandlerOnlyWhileThePageTurningIsOn) {
  int handler_runs = 0;
  // triggered comes from a click or trigger(), not from setChecked(), so the setup lines below do
  // not raise the count.
  QObject::connect(auto_show_, &QAction::triggered, [&] { ++handler_runs; });

  StopAutoShow();  // off: nothing to stop
  EXPECT_EQ(handler_runs, 0);
  EXPECT_FALSE(auto_show_->isChecked());

  auto_show_->setChecked(true);
  StopAutoShow();
  EXPECT_EQ(handler_runs, 1);
  // Triggering a checkable action also flips its check mark, so one run of the handler leaves the
  // action off.
  EXPECT_FALSE(auto_show_->isChecked());

  auto_show_->setChecked(true);
  // In the child the call does nothing at all: the count stays at 1 and the mark stays set.
  IsExtractionChild = true;  // the child never touches the main window
  StopAutoShow();
  EXPECT_EQ(handler_runs, 1);
  EXPECT_TRUE(auto_show_->isChecked());
}

using FlashGui = HelpersFixture;

TEST_F(FlashGui, AsksForAttentionByWindowState) {
  RecordingDesktop desktop;
  ScopedDesktopWindowsOverride use(&desktop);
  main_->showMinimized();
  // Lets the change of window state arrive before the helper reads it.
  QApplication::processEvents();
  FlashMainWindow();
  main_->showNormal();
  QApplication::processEvents();
  FlashMainWindow();
  StopFlashWindow(main_.get());
  // 5000 x 500 ms while minimised, 1000 x 500 ms otherwise.
  EXPECT_EQ(desktop.alerts, (std::vector<int>{2500000, 500000}));
  EXPECT_EQ(desktop.stops, 1);

  // Without a main window the call must return quietly, so the list keeps its two entries.
  SetMainWindowForHelpers(nullptr);
  FlashMainWindow();
  EXPECT_EQ(desktop.alerts.size(), 2u);
}

TEST(WindowIconsGui, LoadsTheProgramIconOnlyWhenAnIconIsMissing) {
  RecordingDesktop desktop;
  ScopedDesktopWindowsOverride use(&desktop);
  // Two colours and two sizes, so the held icons and the program's own cannot be mistaken for each
  // other.
  QPixmap red(16, 16);
  red.fill(Qt::red);
  QPixmap blue(32, 32);
  blue.fill(Qt::blue);
  desktop.program_icon = QIcon(blue);
  QWidget window;

  // Both held already: no new load, the big one is set.
  QIcon big(red), small(red);
  EXPECT_TRUE(SetWindowIconsFromExe(&window, big, small));
  EXPECT_EQ(desktop.icon_loads, 0);
  // Copies of a QIcon share their cache key, so equal keys prove it is the same icon and not just
  // a similar one.
  EXPECT_EQ(window.windowIcon().cacheKey(), big.cacheKey());

  // One missing: both are loaded afresh.
  QIcon only_big(red), none;
  EXPECT_TRUE(SetWindowIconsFromExe(&window, only_big, none));
  // One load serves both variables, and the red icon already held is replaced along with the
  // missing one, so the pair always matches.
  EXPECT_EQ(desktop.icon_loads, 1);
  EXPECT_EQ(only_big.cacheKey(), desktop.program_icon.cacheKey());
  EXPECT_EQ(none.cacheKey(), desktop.program_icon.cacheKey());

  DestroyWindowIcons(only_big, none);
  EXPECT_TRUE(only_big.isNull());
  EXPECT_TRUE(none.isNull());

  // No program icon installed: false, so the caller takes the main window's.
  desktop.program_icon = QIcon();
  // Both are null, so a load is tried, and it brings back a null icon.
  QIcon a, b;
  EXPECT_FALSE(SetWindowIconsFromExe(&window, a, b));
}

// The real desktop reads the icon installed in the hicolor theme of the data
// folders: every bitmap size, or nothing where none is installed.
TEST(WindowIconsGui, TheProgramIconIsTheOneInstalledInTheDataFolders) {
  testing::TempDir dir;
  // Both variables point into the temporary folder, so icons installed on the machine cannot slip
  // into the result.
  const testing::ScopedEnv data_home("XDG_DATA_HOME", dir.File("home"));
  const testing::ScopedEnv data_dirs("XDG_DATA_DIRS", dir.File("system"));
  EXPECT_TRUE(DesktopWindows().LoadProgramIcon().isNull());

  // One size in each of two data folders: the result has both only if the search does not stop at
  // the first folder with a hit.
  for (const auto& [folder, size] : {std::pair{std::string("home"), 16}, std::pair{std::string("system"), 48}}) {
    const std::string apps = dir.File(folder + "/icons/hicolor/" + std::to_string(size) + "x" +
                                      std::to_string(size) + "/apps");
    std::filesystem::create_directories(apps);
    QPixmap picture(size, size);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(apps + "/folivant.png"), "PNG"));
  }
  const QIcon icon = DesktopWindows().LoadProgramIcon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
  // The size list alone could come from folder names; the colour shows that the picture itself was
  // read.
  EXPECT_EQ(icon.pixmap(48, 48).toImage().pixelColor(10, 10), QColor(Qt::green));
}

// A data folder whose name is not UTF-8 still gives its icon.
TEST(WindowIconsGui, AnIconInAFolderNamedInOtherBytesIsRead) {
  testing::TempDir dir;
  // A lone E9 byte is an accented e in Latin-1 but not valid UTF-8, and Linux accepts it in a
  // name.
  const std::string home = dir.File("caf\xE9");
  const testing::ScopedEnv data_home("XDG_DATA_HOME", home);
  const testing::ScopedEnv data_dirs("XDG_DATA_DIRS", dir.File("none"));
  const std::string apps = home + "/icons/hicolor/32x32/apps";
  std::filesystem::create_directories(apps);
  QPixmap picture(32, 32);
  picture.fill(Qt::red);
  QByteArray png;
  // Encoded in memory first, because a QString path cannot be relied on to carry that byte; the
  // standard stream below takes the path as raw bytes.
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  // The temporary stream is flushed and closed at the end of this statement, before the icon is
  // looked for.
  std::ofstream(apps + "/folivant.png", std::ios::binary).write(png.constData(), png.size());
  const QIcon icon = DesktopWindows().LoadProgramIcon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(32, 32)}));
  EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(10, 10), QColor(Qt::red));
}

TEST(SetWindowAlphaGui, SetsTheClampedOpacity) {
  QWidget window;
  const struct {
    int in, out;
  } cases[] = {{300, 255}, {128, 128}, {17, 17}, {-5, 0}};
  for (const auto& c : cases) {
    int alpha = c.in;
    // The argument is also an output: 300 comes back as 255 and -5 as 0, so the caller knows the
    // value in force.
    EXPECT_EQ(SetWindowAlpha(&window, alpha), 0);
    EXPECT_EQ(alpha, c.out);
    // Neighbouring alpha steps lie about 0.0039 apart, so the tolerance allows for coarse storage
    // but not for a whole step.
    EXPECT_NEAR(window.windowOpacity(), c.out / 255.0, 0.002) << c.in;
  }
}

// A clock of its own for the waits: 20 ms pass at every tick of a zero
// timer, so the wait's length counts event-loop passes.
TEST(PauseWithEventsGui, KeepsEventsRunningUntilTheTimeHasPassed) {
  platform::FakeClock clock;
  // Started just before midnight: the wall clock plays no part.
  clock.SetNow(std::chrono::system_clock::time_point{} + std::chrono::hours(24) - std::chrono::milliseconds(50));
  platform::ScopedClockOverride use(&clock);
  const std::int64_t start = clock.MonotonicMs();
  int ticks = 0;
  QTimer timer;
  // A zero interval fires once on each pass of the event loop, which is what moves the fake clock.
  // A wait that ran no events would never end.
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    clock.AdvanceMs(20);
  });
  timer.start();
  PauseWithEvents(0.1f);
  timer.stop();
  EXPECT_GE(clock.MonotonicMs() - start, 100);
  // 100 ms take five ticks of 20 ms; the upper bound leaves room for one more tick before the wait
  // notices.
  EXPECT_LE(clock.MonotonicMs() - start, 120);
  EXPECT_GE(ticks, 5);
}

TEST(PauseBusyGui, HandlesNoEventMeanwhile) {
  bool event_ran = false;
  QTimer::singleShot(0, [&] { event_ran = true; });
  PauseBusy(0.05f);
  // The timer was due from the start, so it is the wait that held it back; it runs only once
  // events are processed below.
  EXPECT_FALSE(event_ran);
  QApplication::processEvents();
  EXPECT_TRUE(event_ran);
}

// User and system time of the whole process, all threads together, in seconds.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A wait sleeps between passes instead of spinning on the clock.
TEST(PauseWithEventsGui, DoesNotKeepAProcessorBusy) {
  const double cpu_before = ProcessCpuSeconds();
  PauseWithEvents(0.3f);
  PauseBusy(0.3f);
  // The waits last 0.6 s together. If just one of them spun, it would use up about 0.3 s of
  // processor time by itself and reach the limit.
  EXPECT_LT(ProcessCpuSeconds() - cpu_before, 0.3);
}

TEST(SendZeroMouseMoveGui, KeepsTheScreenAwake) {
  RecordingDesktop desktop;
  ScopedDesktopWindowsOverride use(&desktop);
  SendZeroMouseMove();
  SendZeroMouseMove();
  // Each call makes its own request; the second is not dropped for following closely on the first.
  EXPECT_EQ(desktop.keep_awake, 2);
}

}  // namespace
}  // namespace folivant
