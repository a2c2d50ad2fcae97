// The program's file dialog and folder picker shown for real offscreen, over
// a folder whose names are not all UTF-8: each is listed once, and choosing
// one gives its exact bytes, whatever another name shows alike.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_chooser_dialog.h"
#include "platform/file_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/folder_dialog.h"
#include "platform/message_box.h"
#include "platform/save_file_dialog.h"
#include "platform/shown_text.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

const std::string kLatin1 = "caf\xE9.jpg";
const std::string kReplacement = "caf\xEF\xBF\xBD.jpg";  // shows as kLatin1 does
const std::string kShiftJis = "\x83\x65\x83\x58\x83\x67.jpg";
const std::string kFolder = "caf\xE9";

using testing::WhileDialogIsUp;

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QTreeWidget& List(QDialog& dialog) { return *dialog.findChild<QTreeWidget*>("fileList"); }
QLineEdit& NameField(QDialog& dialog) { return *dialog.findChild<QLineEdit*>("fileNameEdit"); }

// The rows listed: their names' bytes, a "/" after a folder's.
std::vector<std::string> Rows(QDialog& dialog) {
  std::vector<std::string> rows;
  QTreeWidget& list = List(dialog);
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list.topLevelItem(i);
    rows.push_back(BytesOf(row->text(0), row->data(0, FileChooserDialog::kNameBytesRole)) +
                   (row->data(0, FileChooserDialog::kFolderRole).toBool() ? "/" : ""));
  }
  return rows;
}

QTreeWidgetItem* Row(QDialog& dialog, const std::string& name) {
  QTreeWidget& list = List(dialog);
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list.topLevelItem(i);
    if (BytesOf(row->text(0), row->data(0, FileChooserDialog::kNameBytesRole)) == name) return list.topLevelItem(i);
  }
  return nullptr;
}

// Clicks the row named `name` as the reader does.
void ClickRow(QDialog& dialog, const std::string& name, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QTreeWidgetItem* row = Row(dialog, name);
  ASSERT_NE(row, nullptr) << name;
  QTreeWidget& list = List(dialog);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, list.visualItemRect(row).center());
}

void DoubleClickRow(QDialog& dialog, const std::string& name) {
  QTreeWidgetItem* row = Row(dialog, name);
  ASSERT_NE(row, nullptr) << name;
  QTreeWidget& list = List(dialog);
  const QPoint where = list.visualItemRect(row).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, where);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, where);
}

void PressReturn(QDialog& dialog) { QTest::keyClick(&NameField(dialog), Qt::Key_Return); }

class FileChooserTest : public ::testing::Test {
 protected:
  FileChooserTest() {
    testing::WriteBytes(dir.File(kLatin1), "latin1");
    testing::WriteBytes(dir.File(kReplacement), "replacement");
    testing::WriteBytes(dir.File(kShiftJis), "shift-jis");
    testing::WriteBytes(dir.File("notes.txt"), "not a picture");
    std::filesystem::create_directory(dir.File(kFolder));
    testing::WriteBytes(dir.File(kFolder + "/" + kLatin1), "inner");
    open.title = "Open";
    open.filters = {{"Pictures", "*.jpg"}, {"All files", "*.*"}};
    open.start_folder = dir.path();
  }

  OpenFilesDialogResult RunOpen(const std::function<void(FileChooserDialog&)>& answer) {
    OpenFilesDialogResult result;
    WhileDialogIsUp<FileChooserDialog>([&] { result = ShowOpenFilesDialog(open); }, answer);
    return result;
  }

  testing::TempDir dir;
  OpenFilesDialogRequest open;
  ScopedMessageBoxAnswerer no_boxes;
};

// Folders first, then the files the filter passes, each name once with its
// bytes, shown for the reader with U+FFFD.
TEST_F(FileChooserTest, ListsEachNameOnceWithItsBytes) {
  std::vector<std::string> rows, all_rows;
  QStringList shown;
  RunOpen([&](FileChooserDialog& dialog) {
    rows = Rows(dialog);
    for (int i = 0; i < List(dialog).topLevelItemCount(); ++i) shown.push_back(List(dialog).topLevelItem(i)->text(0));
    dialog.findChild<QComboBox*>("fileTypeCombo")->setCurrentIndex(1);
    all_rows = Rows(dialog);
  });
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.front(), kFolder + "/");
  std::vector<std::string> files(rows.begin() + 1, rows.end());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, Sorted({kShiftJis, kLatin1, kReplacement}));
  EXPECT_EQ(shown.count(QString::fromUtf8("caf\uFFFD.jpg")), 2) << "both show alike";
  EXPECT_EQ(all_rows.size(), 5u) << "every file with the second filter";
  EXPECT_NE(std::find(all_rows.begin(), all_rows.end(), "notes.txt"), all_rows.end());
}

// A row clicked, then Return: the file chosen is the row's, byte for byte.
TEST_F(FileChooserTest, OpeningOneGivesTheExactBytesOfTheRowChosen) {
  for (const std::string& name : {kLatin1, kReplacement, kShiftJis}) {
    SCOPED_TRACE(name);
    // The open dialogs of one filter and of several.
    OpenFileDialogRequest one{"Where is it", "Pictures", "*.jpg", dir.path()};
    std::string chosen;
    WhileDialogIsUp<FileChooserDialog>([&] { chosen = ShowOpenFileDialog(one); }, [&](FileChooserDialog& dialog) {
      ClickRow(dialog, name);
      PressReturn(dialog);
    });
    EXPECT_EQ(chosen, dir.File(name));

    const OpenFilesDialogResult result = RunOpen([&](FileChooserDialog& dialog) { DoubleClickRow(dialog, name); });
    EXPECT_EQ(result.paths, std::vector<std::string>{dir.File(name)});
    EXPECT_EQ(result.folder, dir.path());
  }
  EXPECT_TRUE(no_boxes.shown().empty());
}

TEST_F(FileChooserTest, OpeningSeveralGivesEachRowsBytes) {
  open.multiple = true;
  const OpenFilesDialogResult result = RunOpen([&](FileChooserDialog& dialog) {
    ClickRow(dialog, kLatin1);
    ClickRow(dialog, kReplacement, Qt::ControlModifier);
    ClickRow(dialog, kShiftJis, Qt::ControlModifier);
    PressReturn(dialog);
  });
  std::vector<std::string> paths = result.paths;
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, Sorted({dir.File(kShiftJis), dir.File(kLatin1), dir.File(kReplacement)}));
}

// The folder so named is entered by a double-click, by its name in the
// field, or typed as a path; its files are listed and chosen by their bytes,
// and the parent button comes back.
TEST_F(FileChooserTest, EnteringTheFolderSoNamedListsItsFiles) {
  const std::string inner = dir.File(kFolder + "/" + kLatin1);
  for (const char* how : {"double-click", "field", "parent", "typed path"}) {
    SCOPED_TRACE(how);
    std::vector<std::string> rows, back;
    const OpenFilesDialogResult result = RunOpen([&](FileChooserDialog& dialog) {
      const std::string way = how;
      if (way == "field") {
        ClickRow(dialog, kFolder);
        PressReturn(dialog);
      } else if (way == "typed path") {
        // A typed path is the reader's UTF-8 text: here the folder above.
        DoubleClickRow(dialog, kFolder);
        auto* folder = dialog.findChild<QLineEdit*>("folderEdit");
        folder->setText(QString::fromStdString(dir.path()));
        QTest::keyClick(folder, Qt::Key_Return);
        back = Rows(dialog);
        DoubleClickRow(dialog, kFolder);
      } else {
        DoubleClickRow(dialog, kFolder);
      }
      if (way == "parent") {
        dialog.findChild<QToolButton*>("parentButton")->click();
        back = Rows(dialog);
        DoubleClickRow(dialog, kFolder);
      }
      rows = Rows(dialog);
      DoubleClickRow(dialog, kLatin1);
    });
    EXPECT_EQ(rows, std::vector<std::string>{kLatin1});
    if (!back.empty()) {
      EXPECT_EQ(back.size(), 4u);
    }
    EXPECT_EQ(result.paths, std::vector<std::string>{inner});
    EXPECT_EQ(result.folder, dir.File(kFolder));
  }
}

// The save dialog's proposed name, left as proposed, gives its bytes; a
// name the reader types gives the typed text.
TEST_F(FileChooserTest, SaveKeepsTheProposalsBytesUntilTheReaderTypes) {
  struct Case {
    std::string proposal;
    QString typed;  // empty: the proposal left as it is
    std::string path;
    bool into_folder = false;  // the folder so named entered first
  };
  const Case cases[] = {
      {dir.File("caf\xE9  "), "", dir.File("caf\xE9  ")},
      {"x\xE9", "", dir.File("x\xE9")},
      {dir.File(kFolder + "/x\xE9"), "", dir.File(kFolder + "/x\xE9")},
      {dir.File("caf\xE9  "), "", dir.File(kFolder + "/caf\xE9  "), true},
      {dir.File("caf\xE9  "), QString::fromUtf8("caf\uFFFD"), dir.File("caf\xEF\xBF\xBD")},
      {dir.File("caf\xE9  "), "new", dir.File("new")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposal);
    SaveFileDialogRequest request;
    request.title = "Save";
    request.filters = {{"Comics", " *.cbz"}};
    request.proposed_name = c.proposal;
    request.start_folder = dir.path();
    QString shown;
    SaveFileDialogResult result;
    WhileDialogIsUp<FileChooserDialog>([&] { result = ShowSaveFileDialog(request); }, [&](FileChooserDialog& dialog) {
      shown = NameField(dialog).text();
      if (c.into_folder) DoubleClickRow(dialog, kFolder);
      if (!c.typed.isEmpty()) {
        // As typed (or pasted) over the proposal.
        NameField(dialog).selectAll();
        NameField(dialog).insert(c.typed);
      }
      PressReturn(dialog);
    });
    EXPECT_EQ(result.path, c.path);
    EXPECT_EQ(result.filter_index, 1);
    EXPECT_EQ(shown, QString::fromStdString(c.proposal.substr(c.proposal.rfind('/') + 1)));
  }
}

// The folder picker's tree lists the folder so named once and gives its
// bytes, with the path line and without.
TEST(FolderPickerBytes, ChoosingTheFolderSoNamedGivesItsBytes) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File(kFolder));
  std::filesystem::create_directory(dir.File("caf\xEF\xBF\xBD"));
  for (const bool option : {false, true}) {
    SCOPED_TRACE(option);
    PickFolderRequest request;
    request.title = "Folder";
    request.start_folder = dir.path();
    request.with_recursive_option = option;
    int listed = 0;
    QString line;
    PickFolderResult result;
    WhileDialogIsUp<QDialog>([&] { result = PickFolder(request); }, [&](QDialog& dialog) {
      auto* tree = dialog.findChild<QTreeView*>("tvwFolders");
      const QModelIndex start = tree->currentIndex();
      ASSERT_TRUE(start.isValid());
      tree->expand(start);
      // Its folders arrive from a read in the background.
      ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(start) == 2; }, 5000));
      QModelIndex chosen;
      for (int i = 0; i < tree->model()->rowCount(start); ++i) {
        const QModelIndex child = tree->model()->index(i, 0, start);
        if (child.data().toString() == QString::fromUtf8("caf\uFFFD")) ++listed;
        if (Bytes(child.data(FolderModel::kPathBytesRole)) == dir.File(kFolder)) chosen = child;
      }
      ASSERT_TRUE(chosen.isValid());
      tree->scrollTo(chosen);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(chosen).center());
      line = dialog.findChild<QLineEdit*>("txtBrowseInfo")->text();
      dialog.findChild<QPushButton*>("cmdOK")->click();
    });
    EXPECT_EQ(listed, 2) << "each folder once";
    EXPECT_EQ(line, QString::fromStdString(dir.File(kFolder)));
    EXPECT_EQ(result.folder, dir.File(kFolder));
    EXPECT_EQ(BrowseCurrentPath(), dir.File(kFolder));
  }
}

}  // namespace
}  // namespace folivant::platform
