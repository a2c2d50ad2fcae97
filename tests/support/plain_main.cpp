// Test main for suites that need no widgets: a core application gives them
// an event loop for timers and processes.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/test_mount_table.h"
#include "tests/support/test_support.h"
#include "tests/support/test_watchdog.h"

int main(int argc, char** argv) {
  const folivant::testing::PrivateDesktopFolders desktop;
  const folivant::testing::PrivateMountTable mounts;
  ::testing::InitGoogleTest(&argc, argv);
  folivant::testing::KeepTheShardToThisProcess();
  folivant::testing::WatchForHungTests();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
