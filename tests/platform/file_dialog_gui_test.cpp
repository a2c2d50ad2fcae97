/*
 * Tests ShowOpenFileDialog along its two routes. While a ScopedOpenFileDialogAnswerer is in scope,
 * calls take its scripted answers and their requests are recorded. Otherwise a FileChooserDialog
 * opens and the call blocks, so a callback run by WhileDialogIsUp reads the widgets and presses
 * the key that ends it.
 */
#include "platform/file_dialog/open_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "platform/file_dialog/file_chooser_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

using testing::WhileDialogIsUp;

TEST(OpenFileDialog, AnswererRecordsAndAnswersInOrder) {
  ScopedOpenFileDialogAnswerer answers({"/a/first", ""});
  OpenFileDialogRequest request;
  request.title = "Pick";
  request.filter_pattern = "7z*";
  EXPECT_EQ(ShowOpenFileDialog(request), "/a/first");
  EXPECT_EQ(ShowOpenFileDialog(request), "");
  // A third call with only two answers scripted still yields an empty path and is still recorded,
  // hence three entries below.
  EXPECT_EQ(ShowOpenFileDialog(request), "");
  ASSERT_EQ(answers.shown().size(), 3u);
  EXPECT_EQ(answers.shown()[0].title, "Pick");
  EXPECT_EQ(answers.shown()[0].filter_pattern, "7z*");
}

// Without an answerer the real dialog comes up with the request's title,
// filter and folder; choosing a file returns its path, cancelling nothing.
TEST(OpenFileDialog, RealDialogReturnsTheChosenFileOrNothing) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("7zz"), "program");
  OpenFileDialogRequest request;
  request.title = "Where is it";
  request.filter_description = "7z*";
  request.filter_pattern = "7z*";
  request.start_folder = dir.path();

  for (const bool choose : {true, false}) {
    SCOPED_TRACE(choose);
    QString title;
    QStringList filters;
    QString folder;
    const auto answer = [&](FileChooserDialog& dialog) {
      title = dialog.windowTitle();
      auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
      // A missing combo leaves filters empty, so the comparison after the dialog fails instead of
      // dereferencing null here.
      for (int i = 0; types != nullptr && i < types->count(); ++i) filters.push_back(types->itemText(i));
      folder = QString::fromStdString(dialog.Folder());
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      if (name == nullptr) {
        ADD_FAILURE() << "the dialog has no file name field";
        // Without this the blocking call would not return.
        dialog.close();
      } else if (choose) {
        // A bare name, resolved against the start folder: 7zz becomes dir.File("7zz").
        name->setText("7zz");
        QTest::keyClick(name, Qt::Key_Return);
      } else {
        QTest::keyClick(name, Qt::Key_Escape);
      }
    };
    // Differs from the empty string a cancel returns, so a call that never assigned is noticed.
    std::string chosen = "not answered";
    WhileDialogIsUp<FileChooserDialog>([&] { chosen = ShowOpenFileDialog(request); }, answer);
    EXPECT_EQ(chosen, choose ? dir.File("7zz") : "");
    EXPECT_EQ(title, "Where is it");
    EXPECT_EQ(filters, QStringList{"7z* (7z*)"});
    EXPECT_EQ(folder.toStdString(), dir.path());
  }
}

}  // namespace
}  // namespace folivant::platform
