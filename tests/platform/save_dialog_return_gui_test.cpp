// The save dialog as a reader meets it: in a process of its own
// (tests/fixtures/save_dialog_probe.cpp) on a private X server with no
// window manager, typed into with real key events through the X server
// (xdotool, XTEST) at whatever window has the focus. This sees what a test
// inside one process cannot: a key press that two handlers act on, the
// focus the dialog gets when it maps, the process's own output and end.
// Every wait is bounded; the probe and the server end with the test.
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/program_on_display.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display.h"

namespace folivant {
namespace {

using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::XDisplay;

constexpr const char* kXdotool = "/usr/bin/xdotool";

class SaveDialogReturnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kXdotool, X_OK) != 0) GTEST_SKIP() << "xdotool (package xdotool) is not installed";
    if (!display_.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
  }

  void TearDown() override {
    if (probe_.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(probe_.processId()), SIGKILL);
      probe_.waitForFinished(5000);
    }
  }

  // Starts the probe's dialog on `folder`, proposing `name`, and waits
  // until its window shows and has the keyboard focus; that window, or 0.
  unsigned long StartDialog(const std::string& folder, const std::string& name) {
    probe_.setProcessEnvironment(folivant::testing::ProgramEnvironmentOnDisplay(dir_.File("run"), display_.name()));
    probe_.start(FOLIVANT_SAVE_DIALOG_PROBE, {QString::fromStdString(folder), QString::fromStdString(name)});
    if (!probe_.waitForStarted(10000)) return 0;
    unsigned long window = 0;
    const bool focused = WaitUntil(
        [&] {
          window = 0;
          for (const unsigned long w : display_.ViewableWindowsOf(static_cast<pid_t>(probe_.processId()))) {
            if (display_.Title(w) == "Save probe") window = w;
          }
          return window != 0 && display_.FocusWindow() == window;
        },
        std::chrono::seconds(15));
    return focused ? window : 0;
  }

  // Runs xdotool on the test's display: its keys go through the X server
  // to the window that has the focus, as the keyboard's would.
  void Xdotool(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display_.name()));
    env.remove("XAUTHORITY");
    tool.setProcessEnvironment(env);
    tool.start(kXdotool, arguments);
    ASSERT_TRUE(tool.waitForFinished(10000)) << "xdotool " << arguments.join(' ').toStdString() << " hung";
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  }

  // Replaces what the focused field shows by `text`, as a reader selecting
  // it all and typing over it, then presses Return.
  void TypeOverAndReturn(const QString& text) {
    Xdotool({"key", "--clearmodifiers", "ctrl+a"});
    Xdotool({"type", "--delay", "10", text});
    Xdotool({"key", "Return"});
  }

  XDisplay display_;
  TempDir dir_;
  QProcess probe_;
};

// Return on a folder's name enters the folder and does nothing else: the
// dialog stays up and nothing is chosen. Return on a file's name then saves
// under it in that folder, once. A dialog whose name field and default
// button both act on the key would save at the first Return already.
TEST_F(SaveDialogReturnTest, ReturnOnAFolderNameEntersItAndReturnOnAFileNameSavesOnce) {
  const std::string folder = dir_.File("docs");
  std::filesystem::create_directories(folder + "/sub");
  const unsigned long window = StartDialog(folder, "book.cbz");
  ASSERT_NE(window, 0u) << "the dialog did not show with the keyboard focus";

  TypeOverAndReturn("sub");
  // The probe would end at once had the key saved.
  EXPECT_FALSE(probe_.waitForFinished(1000)) << "the dialog closed on a folder's name";
  EXPECT_EQ(probe_.readAllStandardOutput().toStdString(), "") << "a path was chosen on a folder's name";
  ASSERT_EQ(probe_.state(), QProcess::Running);
  ASSERT_EQ(display_.FocusWindow(), window) << "the dialog lost the keyboard focus";

  TypeOverAndReturn("book.cbz");
  ASSERT_TRUE(probe_.waitForFinished(10000)) << "the dialog did not close on a file's name";
  EXPECT_EQ(probe_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe_.readAllStandardOutput().toStdString(), folder + "/sub/book.cbz\n");
}

}  // namespace
}  // namespace folivant
