// Test main for widget suites: runs on Qt's offscreen platform unless the
// caller chose another (a real X server, for screenshots).
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/test_mount_table.h"
#include "tests/support/test_support.h"
#include "tests/support/test_watchdog.h"

namespace {

// QTest and the application remember which buttons are down for the whole
// process. A test that ends with a button held (a right press that opened a
// menu, a drag cut short) would hand it to every later test, whose presses
// and moves then carry it too: each test starts with all buttons let go,
// on a window of its own.
class ReleaseButtonsBetweenTests : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    const Qt::MouseButtons held = QTestPrivate::qtestMouseButtons | QGuiApplication::mouseButtons();
    if (held == Qt::NoButton) return;
    QWidget scratch;
    scratch.resize(20, 20);
    scratch.show();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
                                   Qt::ForwardButton}) {
      if (held.testFlag(button)) QTest::mouseRelease(scratch.windowHandle(), button, {}, QPoint(10, 10));
    }
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const folivant::testing::PrivateDesktopFolders desktop;
  const folivant::testing::PrivateMountTable mounts;
  ::testing::InitGoogleTest(&argc, argv);
  folivant::testing::KeepTheShardToThisProcess();
  folivant::testing::WatchForHungTests();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseButtonsBetweenTests);
  return RUN_ALL_TESTS();
}
