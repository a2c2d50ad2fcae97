// The open commands' file dialog, shown for real
// offscreen and answered through their controls.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/open_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

using testing::WhileDialogIsUp;

// The dialog opens on the second filter and is switched to the first before it is accepted, so the
// index returned must come from the combo box and not from the request.
TEST(OpenFilesDialog, ChoosesSeveralFilesAndTellsTheFilterLeftSelected) {
  testing::TempDir dir;
  for (const char* name : {"a.cbz", "b.cbr", "notes.txt"}) testing::WriteBytes(dir.File(name), "x");
  OpenFilesDialogRequest request;
  request.title = "Open";
  request.filters = {{"Comics", "*.cbz;*.cbr"}, {"All files(*.*)", "*.*"}};
  // Counted from 1, while combo rows count from 0: 2 here is row 1, "All files", and row 0 picked
  // below comes back as 1.
  request.filter_index = 2;
  request.start_folder = dir.path();
  request.multiple = true;

  QStringList filters;
  QString first_filter;
  OpenFilesDialogResult result;
  WhileDialogIsUp<FileChooserDialog>([&] { result = ShowOpenFilesDialog(request); }, [&](FileChooserDialog& dialog) {
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    for (int i = 0; i < types->count(); ++i) filters.push_back(types->itemText(i));
    first_filter = types->currentText();
    types->setCurrentIndex(0);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // Quotes part the names; both are relative and resolve against the start folder, giving two
    // full paths in the order typed.
    name->setText("\"a.cbz\" \"b.cbr\"");
    QTest::keyClick(name, Qt::Key_Return);
  });
  // The label is followed by its patterns, with ";" shown as a space and "*.*" as "*", even when
  // the label already names a pattern.
  EXPECT_EQ(filters, (QStringList{"Comics (*.cbz *.cbr)", "All files(*.*) (*)"}));
  EXPECT_EQ(first_filter, "All files(*.*) (*)");
  EXPECT_EQ(result.paths, (std::vector<std::string>{dir.File("a.cbz"), dir.File("b.cbr")}));
  EXPECT_EQ(result.folder, dir.path());
  EXPECT_EQ(result.filter_index, 1);
}

}  // namespace
}  // namespace folivant::platform
