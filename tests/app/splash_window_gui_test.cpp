/*
 * Checks a splash window that fades in, brings up the main window behind it and then hands control
 * over. A pure function maps each tick to an action and is tested on its own. The window tests
 * stop the real timer and call the tick handler by hand, with fakes that record host calls and
 * opacities in order. The last test lets the real timer run against a real main window. Nothing
 * spins the event loop in the hand-driven tests, so deferred deletion has to be flushed
 * explicitly.
 */
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/splash_window.h"
#include "app/window_helpers.h"

namespace folivant {
namespace {

// Logs each command as one word, so a test can compare the whole order of calls at once. The two
// const queries leave no trace in the log; they answer from public fields that a test may change
// between ticks.
class RecordingHost final : public SplashHost {
 public:
  void ShowMainWindow() override { log.push_back("show"); }
  void SetMainWindowEnabled(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
  void FocusMainWindow() override { log.push_back("focus"); }
  void RemindNewVersion() override { log.push_back("remind"); }
  bool OpenLibraryAtStart() const override { return open_library_at_start; }
  int DocumentKind() const override { return document_kind; }
  void OpenLibraryDialog() override { log.push_back("library"); }

  bool open_library_at_start = false;
  // -1 stands for no document open, the state in which the library may open at the end.
  int document_kind = -1;
  std::vector<std::string> log;
};

// Records the opacities set, as the whole numbers asked for.
class OpacityRecorder final : public DesktopWindows {
 public:
  // Forwards to the real implementation after recording, so the window's opacity still changes
  // while the exact integer is kept without a round trip through a double.
  void SetOpacity(QWidget* window, int alpha) override {
    alphas.push_back(alpha);
    DesktopWindows::SetOpacity(window, alpha);
  }
  std::vector<int> alphas;
};

// The opacity after each tick 1..60: fade in, opaque, fade out to 13 (never
// 0), and no change at 60.
const std::vector<int> kAlphaAfterTick = {
    17,  34,  51,  68,  85,  102, 119, 136, 153, 170, 187, 204, 221, 238, 255,  // 1-15
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 16-30
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255,                           // 31-40
    242, 230, 217, 204, 191, 178, 166, 153, 140, 128,                           // 41-50
    115, 102, 89,  76,  64,  51,  38,  26,  13,  13};                           // 51-60

TEST(SplashActionForTick, IntervalsMainWindowAndHandOverFallOnTheirTicks) {
  for (int tick = 1; tick <= 70; ++tick) {
    const SplashTickAction a = SplashActionForTick(tick);
    EXPECT_EQ(a.show_main_window, tick == 25) << tick;
    EXPECT_EQ(a.hand_over, tick > 60) << tick;
    // The slow interval covers only the opaque stretch: ticks 16 to 35 at 45 ms hold the picture
    // for about 900 ms, while both fades step every 8 ms.
    const std::optional<int> interval = tick == 15 ? std::optional<int>(45)
                                        : tick == 35 ? std::optional<int>(8)
                                                     : std::nullopt;
    EXPECT_EQ(a.interval_ms, interval) << tick;
    // From 36 to 40 an alpha is set although it is still 255. Tick 60 sets none, which is why the
    // window stays at 13 instead of reaching 0.
    const bool sets_alpha = (tick >= 1 && tick <= 15) || (tick >= 36 && tick <= 59);
    EXPECT_EQ(a.alpha.has_value(), sets_alpha) << tick;
  }
  // A later end of the fade moves the hand-over with it.
  EXPECT_FALSE(SplashActionForTick(61, 80).hand_over);
  EXPECT_TRUE(SplashActionForTick(81, 80).hand_over);
  // The number fits a fade that starts at tick 40 whatever its end: 20 of 40 ticks are left, and
  // 255 * 20 / 40 = 127.5. Tick 46 of the table above shows the rounding better: 255 * 14 / 20 =
  // 178.5 becomes 178, not 179.
  EXPECT_EQ(SplashActionForTick(60, 80).alpha, std::optional<int>(128));  // 127.5, halves to even
}

class SplashWindowGui : public ::testing::Test {
 protected:
  // A splash whose timer is stopped, so the test gives the ticks.
  QPointer<SplashWindow> MakeSplash(RecordingHost* host) {
    // The QPointer returned does not own the window. It is deleted by the test or by its own
    // hand-over, and the pointer then reads null. The host is passed as a plain pointer, so the
    // tests declare it before the splash.
    auto* splash = new SplashWindow(host);
    timer(splash)->stop();
    return splash;
  }
  static QTimer* timer(SplashWindow* splash) { return splash->findChild<QTimer*>("Timer1"); }
  // Qt keeps opacity as a fraction from 0 to 1; rounding after scaling gives back the whole alpha.
  static int Alpha(const QWidget* w) { return qRound(w->windowOpacity() * 255); }
};

TEST_F(SplashWindowGui, LoadsTransparentCentredWithItsTexts) {
  RecordingHost host;
  QPointer<SplashWindow> splash = MakeSplash(&host);
  EXPECT_EQ(splash->objectName(), "frmsplash1");
  EXPECT_EQ(splash->SplashTick(), 0);
  EXPECT_EQ(splash->SplashFadeEnd(), 60);
  EXPECT_EQ(Alpha(splash), 0);
  EXPECT_EQ(timer(splash)->interval(), 8);
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(splash->findChild<QLabel*>("Label3")->text(), "v2.31 r01  ");
  EXPECT_EQ(splash->findChild<QLabel*>("Label2")->text(), "https://folivant.example.org");
  const QWidget* picture = splash->findChild<QWidget*>("Image1");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->geometry(), QRect(QPoint(0, 0), splash->size()));
  // 5685 x 3615 twips at the screen's twips per pixel, in the middle of it.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A twip is 1/1440 inch. At 96 dpi that makes 15 twips per pixel, so the window is 379 x 241
  // pixels; the tolerance of 1 absorbs rounding at other resolutions.
  const double tpp = 1440.0 / screen->logicalDotsPerInchX();
  EXPECT_NEAR(splash->width(), 5685 / tpp, 1);
  EXPECT_NEAR(splash->height(), 3615 / tpp, 1);
  EXPECT_NEAR(splash->geometry().center().x(), screen->geometry().center().x(), 1);
  EXPECT_NEAR(splash->geometry().center().y(), screen->geometry().center().y(), 1);
  EXPECT_TRUE(host.log.empty());
  // No tick was given, so the hand-over that would delete the window never came.
  delete splash;
}

TEST_F(SplashWindowGui, RunsTheWholeSequenceTickByTick) {
  RecordingHost host;
  host.open_library_at_start = true;
  OpacityRecorder desktop;
  // Must be in place before the splash is built, because the constructor already sets opacity 0
  // and the check below expects that value.
  ScopedDesktopWindowsOverride use(&desktop);
  QPointer<SplashWindow> splash = MakeSplash(&host);
  ASSERT_EQ(desktop.alphas, std::vector<int>{0});  // loaded fully transparent
  std::vector<int> alphas;
  for (int tick = 1; tick <= 60; ++tick) {
    splash->Timer1_Timer();
    // On ticks that set no opacity this repeats the last value, which gives the run of 255 and the
    // second 13 in the expected table.
    alphas.push_back(desktop.alphas.back());
    if (tick == 15) {
      EXPECT_EQ(timer(splash)->interval(), 45);
    }
    if (tick == 35) {
      EXPECT_EQ(timer(splash)->interval(), 8);
    }
    if (tick == 24) {
      EXPECT_TRUE(host.log.empty());
    }
    if (tick == 25) {
      EXPECT_EQ(host.log, (std::vector<std::string>{"show", "disable"}));
    }
  }
  EXPECT_EQ(host.log.size(), 2u);  // nothing more until the hand-over
  EXPECT_EQ(alphas, kAlphaAfterTick);
  QPointer<QTimer> splash_timer = timer(splash);
  // MakeSplash stopped the timer, so it is restarted here; otherwise the check that the hand-over
  // stops it would pass without proving anything.
  splash_timer->start();
  splash->Timer1_Timer();  // 61: hand-over
  EXPECT_TRUE(splash_timer.isNull() || !splash_timer->isActive());
  EXPECT_EQ(host.log, (std::vector<std::string>{"show", "disable", "enable", "focus", "remind", "library"}));
  // A deleteLater() takes effect only when its event is delivered, and no event loop runs here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
}

TEST_F(SplashWindowGui, OpensTheLibraryOnlyWhenAskedAndNoDocumentArrived) {
  const struct {
    const char* what;
    bool open_library_at_start;
    int document_kind;
    bool library;
  } cases[] = {
      {"asked, nothing open", true, -1, true},
      {"not asked", false, -1, false},
      {"document handed over during the splash", true, 2, false},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    host.open_library_at_start = c.open_library_at_start;
    QPointer<SplashWindow> splash = MakeSplash(&host);
    for (int tick = 1; tick <= 61; ++tick) {
      // Tick 40 lies between showing the main window (25) and the hand-over (61), so the third
      // case passes only if the document kind is asked for at the hand-over and not earlier.
      if (tick == 40) host.document_kind = c.document_kind;
      splash->Timer1_Timer();
    }
    const bool opened = !host.log.empty() && host.log.back() == "library";
    EXPECT_EQ(opened, c.library) << c.what;
    // The reminder comes in every case: last in the log, or last but one when the library follows
    // it.
    EXPECT_EQ(host.log[host.log.size() - (c.library ? 2 : 1)], "remind") << c.what;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The offscreen platform has no compositor and says so at every opacity
// change of a shown window.
QtMessageHandler g_previous_handler = nullptr;
// Drops only this one notice and passes everything else to the handler that was installed before.
void DropOpacityNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("does not support setting window opacity")) return;
  g_previous_handler(type, context, message);
}

// The real timer with a real main window: shown and unusable from tick 25,
// usable again only after the hand-over; clicks in between do nothing.
TEST(SplashWindowEndToEnd, MainWindowIsShownDisabledThenHandedOver) {
  ConfigStore& store = GetConfigStore();
  // The store outlives this test, so the line is saved here and put back at the end.
  const std::string saved_line = store.ConfigLines[CfgOpenLibraryAtStart];
  store.ConfigLines[CfgOpenLibraryAtStart] = "1";

  QMainWindow main_window;
  auto* button = new QPushButton("Open", &main_window);
  main_window.setCentralWidget(button);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  int reminders = 0;
  int libraries = 0;
  // The callbacks are, in order, the reminder, the document kind (-1, nothing open) and the
  // library dialog.
  MainWindowSplashHost host(&main_window, {[&] { ++reminders; }, [] { return -1; }, [&] { ++libraries; }});

  g_previous_handler = qInstallMessageHandler(DropOpacityNotices);
  QPointer<SplashWindow> splash = new SplashWindow(&host);
  splash->show();
  // qWaitFor runs the event loop, which lets the real timer tick. Tick 25 is due after about 15 *
  // 8 + 10 * 45 = 570 ms, well inside the limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return main_window.isVisible(); }, 5000));
  // At least 25, not exactly: more ticks may pass before the wait notices the window.
  EXPECT_GE(splash->SplashTick(), 25);
  EXPECT_FALSE(main_window.isEnabled());
  // Disabling the main window disables its children too, so the button ignores this click.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(reminders, 0);

  // Waits for the window to be destroyed, not just hidden, so the hand-over has fully run before
  // the counts are checked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
  EXPECT_TRUE(main_window.isEnabled());
  EXPECT_EQ(reminders, 1);
  EXPECT_EQ(libraries, 1);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  qInstallMessageHandler(g_previous_handler);
  store.ConfigLines[CfgOpenLibraryAtStart] = saved_line;
}

}  // namespace
}  // namespace folivant
