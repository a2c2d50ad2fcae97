/*
 * Drives a real hook with synthetic Qt mouse, wheel and close events, and with paths sent from a
 * second thread, then checks which calls reach the main window's side. That side is a recorder
 * that turns calls into text lines; a test sends events, takes the lines and compares them in
 * order. The recorder also keeps a live scroll bar, so one wheel event starts where the previous
 * one ended. Settings go through the shared config store, so the wheel tests first set the lines
 * they depend on.
 */
#include "app/main_window_hook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/temp_root.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::Exists;
using folivant::testing::TempDir;
using Log = std::vector<std::string>;

// The names serve both as the widgets' object names and as the prefix of logged calls. The final
// return covers a value outside the enumeration.
const char* ViewName(HookedView v) {
  switch (v) {
    case HookedView::pctImageVisible:
      return "pctImageVisible";
    case HookedView::ImageVisible:
      return "ImageVisible";
    case HookedView::ImageLupa:
      return "ImageLupa";
    case HookedView::pctLupa:
      return "pctLupa";
  }
  return "?";
}

// Prints without trailing zeros, so 150.0 becomes `150`. Expected coordinates pass through it too,
// so both sides are rounded alike to six significant digits.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The main window's side of the hook, recording every call as a line.
class RecordingMainWindow : public PageViewHandlers, public WheelTarget, public HandoffOpener {
 public:
  Log log;
  VerticalScrollBar bar{30, 0, 48, 4};
  double scroll_unit = 1;
  bool queued_picture_waits = false;
  int remembered_page = 7;

  void MouseDown(HookedView view, int button, int shift, double x, double y) override {
    log.push_back(std::string(ViewName(view)) + "_MouseDown " + std::to_string(button) + " " +
                  std::to_string(shift) + " " + Num(x) + " " + Num(y));
  }
  void DblClick(HookedView view) override { log.push_back(std::string(ViewName(view)) + "_DblClick"); }

  bool PageChangeBusy() const override { return false; }
  bool LayoutBusy() const override { return false; }
  double VerticalScrollUnit() const override { return scroll_unit; }
  VerticalScrollBar VScroll1() const override { return bar; }
  void SetVScroll1Value(int value) override {
    bar.Value = value;
    log.push_back("Value " + std::to_string(value));
  }
  void SetSavedVerticalScrollRatio(double ratio) override { log.push_back("ratio " + Num(ratio)); }
  bool IsCommandEnabled(WheelCommand) const override { return true; }
  // A page turn also moves the bar to the opposite end; otherwise it would still stand at the edge
  // where the turn began.
  void RunCommand(WheelCommand c) override {
    switch (c) {
      case WheelCommand::MenuAnterior:
        log.push_back("MenuAnterior");
        bar.Value = bar.Max;  // the previous page shows its bottom
        break;
      case WheelCommand::MenuSiguiente:
        log.push_back("MenuSiguiente");
        bar.Value = bar.Min;
        break;
      case WheelCommand::MenuAumentar:
        log.push_back("MenuAumentar");
        break;
      case WheelCommand::MenuReducir:
        log.push_back("MenuReducir");
        break;
    }
  }

  void SetDocumentFromOtherInstance(bool value) override {
    log.push_back(std::string("DocumentFromOtherInstance ") + (value ? "True" : "False"));
  }
  int GetRememberedPage(const std::string& path) override {
    log.push_back("GetRememberedPage " + path);
    return remembered_page;
  }
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode, int page,
                    bool append) override {
    log.push_back("OpenDocument " + path + " " + std::to_string(from_this_window) + " " +
                  std::to_string(bring_to_front) + " " + std::to_string(image_mode) + " " + std::to_string(page) +
                  " " + std::to_string(append));
  }
  bool QueuedPicturesTimerEnabled() const override { return queued_picture_waits; }

  // Empties the log as it hands it out, so each comparison covers just the calls since the
  // previous one.
  Log Take() { return std::exchange(log, {}); }
};

// A main window with its four page views, hooked as the window's load does.
class MainWindowHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->setObjectName("frmMain");
    window_->resize(800, 600);
    // Must follow the enumerators' numeric order, because View() uses the enumerator as an index
    // into `views_`.
    const HookedView order[] = {HookedView::pctImageVisible, HookedView::ImageVisible, HookedView::ImageLupa,
                              HookedView::pctLupa};
    int x = 0;
    for (HookedView v : order) {
      auto* view = new QWidget(window_.get());
      view->setObjectName(ViewName(v));
      // The views cover x from 0 to 630 (480 + 150) and y up to 150, so a point such as (700, 500)
      // hits the window itself.
      view->setGeometry(x, 0, 150, 150);
      x += 160;
      views_.push_back(view);
    }
    // One recorder plays all three roles, which puts their calls into a single log in the order
    // made. Handle 4242 is the one HandOver() sends to.
    hook_ = std::make_unique<MainWindowHook>(main_, main_, main_, /*handle=*/4242);
    hook_->HookMainWindow(window_.get());
    for (size_t i = 0; i < 4; ++i) hook_->HookPictureBox(views_[i], order[i]);
    window_->show();
  }
  void TearDown() override {
    // The hook goes first, while the window it is attached to still exists.
    hook_.reset();
    window_.reset();
  }

  QWidget* View(HookedView v) { return views_[static_cast<size_t>(v)]; }

  // One wheel event of `units` (120 is a classic notch) sent to `target`.
  static void Wheel(QWidget* target, int units, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Only the angle delta is set; the pixel delta stays empty. sendEvent() delivers
    // synchronously, so the resulting calls are logged when this returns.
    QWheelEvent event(QPointF(20, 20), target->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, units),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  // Hands `path` over from another thread, as a second launch does, while
  // this thread runs the window's events.
  HandoffResult HandOver(const std::string& path) {
    // Sending waits for an answer that this thread's event loop has to give, so it can't run here.
    // The loop below pumps events meanwhile, and its 20 s limit, well above the sender's 5 s,
    // keeps it from spinning forever.
    auto sent = std::async(std::launch::async, [path] { return SendPathToRunningInstance(4242, path, 5s); });
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (sent.wait_for(0ms) != std::future_status::ready && std::chrono::steady_clock::now() < give_up) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    return sent.get();
  }

  // The redirected folders must be in place before SetUp() builds the hook. Each folder is
  // declared ahead of the variable that points to it, since members are initialized in order.
  TempDir runtime_;
  folivant::testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path()};
  TempDir cache_;
  folivant::testing::ScopedEnv cache_env_{"XDG_CACHE_HOME", cache_.path()};
  RecordingMainWindow main_;
  std::unique_ptr<QWidget> window_;
  std::vector<QWidget*> views_;
  std::unique_ptr<MainWindowHook> hook_;
};

TEST_F(MainWindowHookTest, ExtraButtonsReachTheViewUnderThePointerInItsOwnScale) {
  struct Case {
    HookedView view;
    bool twips;  // pctImageVisible and pctLupa measure in twips
  };
  for (const Case& c : {Case{HookedView::pctImageVisible, true}, Case{HookedView::ImageVisible, false},
                        Case{HookedView::ImageLupa, false}, Case{HookedView::pctLupa, true}}) {
    SCOPED_TRACE(ViewName(c.view));
    QWidget* view = View(c.view);
    // A twip is 1/1440 inch, so at 96 dpi one pixel is 15 twips and the press at (10, 20) is
    // expected as 150 300. The other two views stay in pixels.
    const double tx = c.twips ? 1440.0 / view->logicalDpiX() : 1;
    const double ty = c.twips ? 1440.0 / view->logicalDpiY() : 1;
    const std::string name = ViewName(c.view);

    QTest::mousePress(view, Qt::ForwardButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseRelease(view, Qt::ForwardButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mousePress(view, Qt::BackButton, Qt::ShiftModifier, QPoint(3, 4));
    QTest::mouseRelease(view, Qt::BackButton, Qt::ShiftModifier, QPoint(3, 4));
    // Forward arrives as button 5 and Back as 6. The second press holds Shift, yet the shift
    // argument is still 0.
    EXPECT_EQ(main_.Take(), (Log{name + "_MouseDown 5 0 " + Num(10 * tx) + " " + Num(20 * ty),
                                 name + "_MouseDown 6 0 " + Num(3 * tx) + " " + Num(4 * ty)}));

    QTest::mouseDClick(view, Qt::BackButton, Qt::NoModifier, QPoint(10, 20));
    // A simulated double click sends a press first, which logs a MouseDown, so only the last line
    // is compared.
    const Log log = main_.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), name + "_DblClick");

    // The ordinary buttons are the view's own business.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseDClick(view, Qt::RightButton, Qt::NoModifier, QPoint(10, 20));
    EXPECT_EQ(main_.Take(), Log{});
  }
}

TEST_F(MainWindowHookTest, ExtraButtonsOnTheMainWindowItselfGoToTheFirstViewAtZero) {
  QTest::mousePress(window_.get(), Qt::ForwardButton, Qt::NoModifier, QPoint(700, 500));
  QTest::mouseRelease(window_.get(), Qt::ForwardButton, Qt::NoModifier, QPoint(700, 500));
  // No view lies under the pointer, so the call goes to the first one, with 0 0 in place of 700
  // 500.
  EXPECT_EQ(main_.Take(), Log{"pctImageVisible_MouseDown 5 0 0 0"});
  QTest::mouseDClick(window_.get(), Qt::BackButton, Qt::NoModifier, QPoint(700, 500));
  const Log log = main_.Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "pctImageVisible_DblClick");
  QTest::mouseClick(window_.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(700, 500));
  EXPECT_EQ(main_.Take(), Log{});
}

// Lines 32 "1", 33 "2", 244 "4"; SmallChange 4, range 0 to 48, Value 30:
// wheel events over the page and over the window.
TEST_F(MainWindowHookTest, WheelReproducesTheWorkedExample) {
  ConfigStore& config = GetConfigStore();
  config.ConfigLines[CfgWheelChangesPage] = "1";
  config.ConfigLines[CfgWheelJump] = "2";
  config.ConfigLines[CfgScrollAttemptsToTurn] = "4";
  QWidget* page = View(HookedView::ImageVisible);

  Wheel(page, 120);
  // A notch moves 16 here, twice the jump of 2 times SmallChange 4, so 30 becomes 14. The next one
  // would reach -2 and stops at Min, 0.
  EXPECT_EQ(main_.Take(), Log{"Value 14"});
  Wheel(window_.get(), 120);
  EXPECT_EQ(main_.Take(), Log{"Value 0"});
  // At the top, notches are only counted. The attempts setting of 4 lets four pass, and the fifth
  // turns the page.
  for (int i = 0; i < 4; ++i) Wheel(page, 120);
  EXPECT_EQ(main_.Take(), Log{});
  EXPECT_EQ(hook_->WheelNotchCount(), 4);
  Wheel(page, 120);
  EXPECT_EQ(main_.Take(), (Log{"ratio 1", "MenuAnterior"}));
  // The turn left the bar at 48. The first notch after it does nothing; the second scrolls to 48 -
  // 16 = 32.
  Wheel(page, 120);
  EXPECT_EQ(main_.Take(), Log{});
  Wheel(page, 120);
  EXPECT_EQ(main_.Take(), Log{"Value 32"});

  // Ctrl alone zooms.
  Wheel(page, -120, Qt::ControlModifier);
  EXPECT_EQ(main_.Take(), Log{"MenuReducir"});
  // With Shift added, Ctrl no longer zooms and the notch scrolls: 32 + 16 = 48.
  Wheel(page, -120, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(main_.Take(), Log{"Value 48"});
}

TEST_F(MainWindowHookTest, FineWheelsAddUpToOneNotchPer120Units) {
  ConfigStore& config = GetConfigStore();
  config.ConfigLines[CfgWheelChangesPage] = "1";
  config.ConfigLines[CfgWheelJump] = "1";
  config.ConfigLines[CfgScrollAttemptsToTurn] = "4";
  main_.bar = {24, 0, 48, 4};
  QWidget* page = View(HookedView::pctImageVisible);

  // Three events add up to 90 units and do nothing; the fourth completes 120 and moves 2 x 1 x 4 =
  // 8, from 24 to 16.
  for (int i = 0; i < 3; ++i) Wheel(page, 30);
  EXPECT_EQ(main_.Take(), Log{});
  Wheel(page, 30);
  EXPECT_EQ(main_.Take(), Log{"Value 16"});

  // A fraction is dropped when the wheel turns the other way.
  Wheel(page, 90);
  // The 90 units upward are discarded at the first -60, so the two make a full notch down, 16 + 8
  // = 24. Had they been kept, the sum would be -30 and nothing would move.
  Wheel(page, -60);
  Wheel(page, -60);
  EXPECT_EQ(main_.Take(), Log{"Value 24"});

  // A fast spin of three notches in one event is three notches.
  Wheel(window_.get(), -360);
  EXPECT_EQ(main_.Take(), (Log{"Value 32", "Value 40", "Value 48"}));
}

TEST_F(MainWindowHookTest, PathFromASecondLaunchOpensAtItsRememberedPageBeforeTheAnswer) {
  ASSERT_TRUE(hook_->IsTakingHandoffs());
  EXPECT_EQ(HandOver("/home/reader/comics/issue 1.cbz"), HandoffResult::kDelivered);
  // The figures after the path read: not from this window, brought to front, image mode 1,
  // remembered page 7, not appended. The mark is raised before the lookup and lowered after the
  // open.
  EXPECT_EQ(main_.Take(), (Log{"DocumentFromOtherInstance True", "GetRememberedPage /home/reader/comics/issue 1.cbz",
                               "OpenDocument /home/reader/comics/issue 1.cbz 0 1 1 7 0",
                               "DocumentFromOtherInstance False"}));

  // A picture from outside waits in the queue: the mark stays for the timer.
  main_.queued_picture_waits = true;
  main_.remembered_page = 1;
  EXPECT_EQ(HandOver("/home/reader/pictures/a.jpg"), HandoffResult::kDelivered);
  EXPECT_EQ(main_.Take(), (Log{"DocumentFromOtherInstance True", "GetRememberedPage /home/reader/pictures/a.jpg",
                               "OpenDocument /home/reader/pictures/a.jpg 0 1 1 1 0"}));
}

TEST_F(MainWindowHookTest, ClosingUnhooksAndWithdrawsWhicheverHandleIsPublished) {
  SaveActiveWindowHandle(9999);  // published by another viewer
  const std::string socket = HandoffSocketPath(4242);
  // Established first, so that the socket's absence after closing proves its withdrawal.
  ASSERT_TRUE(Exists(socket));

  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(hook_->IsMainWindowHooked());
  // The stored handle is cleared although it was 9999 and not this window's 4242.
  EXPECT_EQ(GetActiveWindowHandle(), 0);
  EXPECT_FALSE(Exists(socket));
  // A second launch now keeps its path.
  EXPECT_EQ(SendPathToRunningInstance(4242, "/p/a.jpg", 500ms), HandoffResult::kNotDelivered);

  // The main window's own events pass untouched; a second unhook is harmless.
  window_->show();
  Wheel(window_.get(), 120);
  QTest::mousePress(window_.get(), Qt::ForwardButton, Qt::NoModifier, QPoint(700, 500));
  EXPECT_EQ(main_.Take(), Log{});
  hook_->UnhookMainWindow();

  // Hooking again works as at the window's load.
  hook_->HookMainWindow(window_.get());
  EXPECT_TRUE(hook_->IsTakingHandoffs());
  QTest::mousePress(window_.get(), Qt::ForwardButton, Qt::NoModifier, QPoint(700, 500));
  EXPECT_EQ(main_.Take(), Log{"pctImageVisible_MouseDown 5 0 0 0"});
}

TEST_F(MainWindowHookTest, SecondHooksChangeNothing) {
  auto other = std::make_unique<QWidget>();
  hook_->HookMainWindow(other.get());  // already hooked: ignored
  QTest::mousePress(other.get(), Qt::ForwardButton, Qt::NoModifier, QPoint(1, 1));
  EXPECT_EQ(main_.Take(), Log{});

  // The unload hooks the views a second time: one press is still one call.
  hook_->HookPictureBox(View(HookedView::ImageLupa), HookedView::ImageLupa);
  QTest::mousePress(View(HookedView::ImageLupa), Qt::ForwardButton, Qt::NoModifier, QPoint(1, 2));
  // ImageLupa measures in pixels, so (1, 2) arrives unscaled; a doubled registration would show as
  // two lines.
  EXPECT_EQ(main_.Take(), Log{"ImageLupa_MouseDown 5 0 1 2"});
}

}  // namespace
}  // namespace folivant
