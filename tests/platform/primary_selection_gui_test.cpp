// The middle click's paste (X11's primary selection) keeps a name's bytes
// as the clipboard's paste does: text selected in a field that shows a
// name which is not UTF-8 is that name when middle-clicked back, and text
// another program selected is its UTF-8, whatever the clipboard holds.
//
// Qt's offscreen platform has no primary selection (supportsSelection() is
// false there and a middle click pastes nothing), so the cases run in a
// child process of this program on a private X server (Xvfb) through Qt's
// xcb platform, whose clipboard has one: the open dialog's name field gets
// real key and mouse events, and "another program" is an X client of the
// test's own that owns the selection.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/message_box.h"
#include "tests/support/child_test.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"
#include "tests/support/x_display.h"
#include "tests/support/x_selection_owner.h"

namespace folivant::platform {
namespace {

using testing::ClickChooserRow;

// Folders whose names show alike, "caf" and U+FFFD, and a third: Latin-1,
// the UTF-8 of U+FFFD itself, and CP437's "caf\x82" ("café").
const std::string kLatin1 = "caf\xE9";
const std::string kLookAlike = "caf\xEF\xBF\xBD";
const std::string kCp437 = "caf\x82";

void Key(QLineEdit& field, Qt::Key key, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QTest::keyClick(&field, key, keys);
}

void MiddleClick(QLineEdit& field) { QTest::mouseClick(&field, Qt::MiddleButton, {}, field.rect().center()); }

TEST(PrimarySelection, KeepsANamesBytesAsTheClipboardDoesOnARealXServer) {
  testing::XDisplay display;
  if (!display.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
  const testing::TempDir dir;
  const testing::ChildTestRun run =
      testing::RunTestInChild("PrimarySelection.DISABLED_OnTheXServer",
                              {{"QT_QPA_PLATFORM", "xcb"},
                               {"DISPLAY", display.name()},
                               // No session bus: nothing waits on one.
                               {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.File("no-bus")}},
                              120000);
  EXPECT_TRUE(run.passed) << run.output;
}

// Run by the test above, in a child process on its X server.
TEST(PrimarySelection, DISABLED_OnTheXServer) {
  ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection()) << "not on an X server";
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  testing::TempDir dir;
  for (const std::string& folder : {kLatin1, kLookAlike, kCp437}) {
    std::filesystem::create_directory(dir.File(folder));
    testing::WriteBytes(dir.File(folder + "/x.cbz"), "");
  }
  struct Case {
    const char* what;
    std::function<void(FileChooserDialog&, QLineEdit&)> edit;  // leaves the field empty, then middle-clicks
    std::string opened;                                        // the folder x.cbz is opened from
  };
  const Case cases[] = {
      {"the field's own selection pasted back",
       [](FileChooserDialog& dialog, QLineEdit& name) {
         ASSERT_TRUE(ClickChooserRow(dialog, kLatin1));
         Key(name, Qt::Key_End);
         Key(name, Qt::Key_Home, Qt::ShiftModifier);
         Key(name, Qt::Key_End);
         for (int i = 0; i < 4; ++i) Key(name, Qt::Key_Backspace);
         ASSERT_EQ(name.text(), "");
         MiddleClick(name);
       },
       kLatin1},
      {"one name copied, another selected and pasted",
       [](FileChooserDialog& dialog, QLineEdit& name) {
         ASSERT_TRUE(ClickChooserRow(dialog, kLatin1));
         Key(name, Qt::Key_A, Qt::ControlModifier);
         Key(name, Qt::Key_C, Qt::ControlModifier);
         ASSERT_TRUE(ClickChooserRow(dialog, kCp437));
         Key(name, Qt::Key_A, Qt::ControlModifier);
         Key(name, Qt::Key_Backspace);
         MiddleClick(name);
       },
       kCp437},
      {"another program's selection after a name copied",
       [&display](FileChooserDialog& dialog, QLineEdit& name) {
         ASSERT_TRUE(ClickChooserRow(dialog, kLatin1));
         Key(name, Qt::Key_A, Qt::ControlModifier);
         Key(name, Qt::Key_C, Qt::ControlModifier);
         Key(name, Qt::Key_Backspace);
         const testing::XSelectionOwner other(display, kLookAlike);
         ASSERT_TRUE(other.ok());
         ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsSelection(); }, 10000));
         MiddleClick(name);
         ASSERT_EQ(name.text(), QString::fromStdString(kLookAlike));
       },
       kLookAlike},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedMessageBoxAnswerer said;
    OpenFilesDialogRequest open;
    open.title = "Open";
    open.filters = {{"Comics", "*.cbz"}};
    open.start_folder = dir.path();
    OpenFilesDialogResult opened;
    testing::WhileDialogIsUp<FileChooserDialog>([&] { opened = ShowOpenFilesDialog(open); },
                                                [&](FileChooserDialog& dialog) {
                                                  testing::WaitListed(dialog);
                                                  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                                                  ASSERT_NE(name, nullptr);
                                                  c.edit(dialog, *name);
                                                  EXPECT_EQ(name->text(), QString::fromUtf8("caf\xEF\xBF\xBD"));
                                                  QTest::keyClicks(name, "/x.cbz");
                                                  Key(*name, Qt::Key_Return);
                                                });
    EXPECT_EQ(opened.paths, std::vector<std::string>{dir.File(c.opened + "/x.cbz")});
    EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
  }
}

}  // namespace
}  // namespace folivant::platform
