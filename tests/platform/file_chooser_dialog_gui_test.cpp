// The program's file dialog and folder picker shown for real offscreen, over
// a folder whose names are not all UTF-8: each is listed once, and choosing
// one gives its exact bytes, whatever another name shows alike. Return acts
// once wherever it is pressed, and the dialog is up and answers while its
// folder is still being read.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/message_box.h"
#include "platform/file_dialog/save_dialog.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

const std::string kLatin1 = "caf\xE9.jpg";
const std::string kReplacement = "caf\xEF\xBF\xBD.jpg";  // shows as kLatin1 does
const std::string kShiftJis = "\x83\x65\x83\x58\x83\x67.jpg";
const std::string kFolder = "caf\xE9";

using testing::ChooserList;
using testing::ChooserRows;
using testing::ClickChooserRow;
using testing::DoubleClickChooserRow;
using testing::WhileDialogIsUp;

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QLineEdit& NameField(QDialog& dialog) { return *dialog.findChild<QLineEdit*>("fileNameEdit"); }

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

  testing::PrivateDesktopFolders desktop;
  testing::TempDir dir;
  OpenFilesDialogRequest open;
  ScopedMessageBoxAnswerer no_boxes;
};

// Folders first, then the files the filter passes, each name once with its
// bytes, shown for the reader with U+FFFD. Another filter lists again what
// was read, without reading the folder again.
TEST_F(FileChooserTest, ListsEachNameOnceWithItsBytes) {
  testing::HeldFolderReads reads;
  std::vector<std::string> rows, all_rows;
  QStringList shown;
  RunOpen([&](FileChooserDialog& dialog) {
    rows = ChooserRows(dialog);
    QTreeView& list = ChooserList(dialog);
    for (int r = 0; r < list.model()->rowCount(list.rootIndex()); ++r) {
      shown.push_back(list.model()->index(r, 0, list.rootIndex()).data().toString());
    }
    dialog.findChild<QComboBox*>("fileTypeCombo")->setCurrentIndex(1);
    all_rows = ChooserRows(dialog);
  });
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.front(), kFolder + "/");
  std::vector<std::string> files(rows.begin() + 1, rows.end());
  EXPECT_EQ(Sorted(files), Sorted({kShiftJis, kLatin1, kReplacement}));
  EXPECT_EQ(shown.count(QString::fromUtf8("caf\uFFFD.jpg")), 2) << "both show alike";
  EXPECT_EQ(all_rows.size(), 5u) << "every file with the second filter";
  EXPECT_NE(std::find(all_rows.begin(), all_rows.end(), "notes.txt"), all_rows.end());
  EXPECT_EQ(reads.Reads(dir.path()), 1);
}

// A row clicked, then Return: the file chosen is the row's, byte for byte.
TEST_F(FileChooserTest, OpeningOneGivesTheExactBytesOfTheRowChosen) {
  for (const std::string& name : {kLatin1, kReplacement, kShiftJis}) {
    SCOPED_TRACE(name);
    // The open dialogs of one filter and of several.
    OpenFileDialogRequest one{"Where is it", "Pictures", "*.jpg", dir.path()};
    std::string chosen;
    WhileDialogIsUp<FileChooserDialog>([&] { chosen = ShowOpenFileDialog(one); }, [&](FileChooserDialog& dialog) {
      ClickChooserRow(dialog, name);
      PressReturn(dialog);
    });
    EXPECT_EQ(chosen, dir.File(name));

    const OpenFilesDialogResult result =
        RunOpen([&](FileChooserDialog& dialog) { DoubleClickChooserRow(dialog, name); });
    EXPECT_EQ(result.paths, std::vector<std::string>{dir.File(name)});
    EXPECT_EQ(result.folder, dir.path());
  }
  EXPECT_TRUE(no_boxes.shown().empty());
}

TEST_F(FileChooserTest, OpeningSeveralGivesEachRowsBytes) {
  open.multiple = true;
  const OpenFilesDialogResult result = RunOpen([&](FileChooserDialog& dialog) {
    ClickChooserRow(dialog, kLatin1);
    ClickChooserRow(dialog, kReplacement, Qt::ControlModifier);
    ClickChooserRow(dialog, kShiftJis, Qt::ControlModifier);
    PressReturn(dialog);
  });
  EXPECT_EQ(Sorted(result.paths), Sorted({dir.File(kShiftJis), dir.File(kLatin1), dir.File(kReplacement)}));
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
        ClickChooserRow(dialog, kFolder);
        PressReturn(dialog);
      } else if (way == "typed path") {
        // A typed path is the reader's UTF-8 text: here the folder above.
        DoubleClickChooserRow(dialog, kFolder);
        auto* folder = dialog.findChild<QLineEdit*>("folderEdit");
        folder->setText(QString::fromStdString(dir.path()));
        QTest::keyClick(folder, Qt::Key_Return);
        back = ChooserRows(dialog);
        DoubleClickChooserRow(dialog, kFolder);
      } else {
        DoubleClickChooserRow(dialog, kFolder);
      }
      if (way == "parent") {
        dialog.findChild<QToolButton*>("parentButton")->click();
        back = ChooserRows(dialog);
        DoubleClickChooserRow(dialog, kFolder);
      }
      rows = ChooserRows(dialog);
      DoubleClickChooserRow(dialog, kLatin1);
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
      if (c.into_folder) DoubleClickChooserRow(dialog, kFolder);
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
  EXPECT_TRUE(no_boxes.shown().empty());
}

// Return does one thing wherever it is pressed: a folder (a row, a typed
// name, a typed "Look in") is entered and the dialog stays; a file name is
// accepted once; a name that leads nowhere is said in one box. Keypad Enter
// is Return.
TEST_F(FileChooserTest, ReturnActsOnce) {
  std::filesystem::create_directory(dir.File("sub"));
  struct Case {
    const char* what;
    FileChooserDialog::Mode mode;
    std::function<void(FileChooserDialog&)> act;
    std::string folder;                // shown after, while the dialog is up
    std::vector<std::string> chosen = {};  // empty: still up
    std::size_t boxes = 0;
  };
  const auto in_list = [](FileChooserDialog& dialog, const std::string& row, Qt::Key key = Qt::Key_Return) {
    ClickChooserRow(dialog, row);
    QTest::keyClick(&ChooserList(dialog), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  };
  const auto typed = [](FileChooserDialog& dialog, const char* text) {
    NameField(dialog).setText(QString::fromUtf8(text));
    QTest::keyClick(&NameField(dialog), Qt::Key_Return);
  };
  const auto look_in = [](FileChooserDialog& dialog, const std::string& text) {
    auto* folder = dialog.findChild<QLineEdit*>("folderEdit");
    folder->setText(QString::fromStdString(text));
    QTest::keyClick(folder, Qt::Key_Return);
  };
  using Mode = FileChooserDialog::Mode;
  const std::string sub = dir.File("sub");
  const Case cases[] = {
      {"open: folder row", Mode::OpenOne, [&](auto& d) { in_list(d, "sub"); }, sub},
      {"open: folder row, keypad Enter", Mode::OpenOne, [&](auto& d) { in_list(d, "sub", Qt::Key_Enter); }, sub},
      {"open: typed folder name", Mode::OpenOne, [&](auto& d) { typed(d, "sub"); }, sub},
      {"open: typed look in", Mode::OpenOne, [&](auto& d) { look_in(d, sub); }, sub},
      {"open: missing file", Mode::OpenOne, [&](auto& d) { typed(d, "missing.jpg"); }, dir.path(), {}, 1},
      {"open: file row", Mode::OpenOne, [&](auto& d) { in_list(d, kLatin1); }, "", {dir.File(kLatin1)}},
      {"several: rows", Mode::OpenSeveral,
       [&](auto& d) {
         ClickChooserRow(d, kLatin1);
         ClickChooserRow(d, kShiftJis, Qt::ControlModifier);
         QTest::keyClick(&ChooserList(d), Qt::Key_Return);
       },
       "", Sorted({dir.File(kLatin1), dir.File(kShiftJis)})},
      {"several: folder row", Mode::OpenSeveral, [&](auto& d) { in_list(d, "sub"); }, sub},
      {"several: missing file", Mode::OpenSeveral, [&](auto& d) { typed(d, "\"x.jpg\" \"y.jpg\""); }, dir.path(),
       {}, 1},
      {"save: folder row", Mode::Save, [&](auto& d) { in_list(d, "sub"); }, sub},
      {"save: typed folder name", Mode::Save, [&](auto& d) { typed(d, "sub"); }, sub},
      {"save: typed look in", Mode::Save, [&](auto& d) { look_in(d, sub); }, sub},
      {"save: missing look in", Mode::Save, [&](auto& d) { look_in(d, dir.File("nowhere")); }, dir.path(), {}, 1},
      {"save: missing folder", Mode::Save, [&](auto& d) { typed(d, "nowhere/book.cbz"); }, dir.path(), {}, 1},
      {"save: name", Mode::Save, [&](auto& d) { typed(d, "book.cbz"); }, "", {dir.File("book.cbz")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedMessageBoxAnswerer boxes;
    FileChooserDialog dialog(c.mode, "Choose", {{"Pictures", "*.jpg"}}, 1, dir.path());
    // A proposal to save under, which a second action would accept.
    if (c.mode == Mode::Save) dialog.ProposeName("proposed.cbz");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    c.act(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Asking(); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), c.boxes);
    if (c.chosen.empty()) {
      EXPECT_EQ(accepted, 0);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.Folder(), c.folder);
    } else {
      EXPECT_EQ(accepted, 1);
      EXPECT_EQ(Sorted(dialog.ChosenPaths()), c.chosen);
    }
  }
}

// A folder whose read hangs holds only its own list: the dialog is up while
// the read still waits, Back and the places lead out of it to folders that
// list, and Cancel closes the dialog.
TEST_F(FileChooserTest, AFolderThatHangsLeavesTheDialogUsable) {
  std::filesystem::create_directory(dir.File("stuck"));
  testing::HeldFolderReads reads;
  reads.Hold(dir.File("stuck"));
  // Were the dialog to wait for the read, this lets the read go after a
  // while, so that the test fails instead of hanging.
  std::atomic<bool> over = false;
  std::thread late_release([&reads, &over] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!over && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reads.Release();
  });
  struct Seen {
    int held_when_up = -1;
    std::string back_to;
    std::vector<std::string> back_rows;
    std::string place_to;
    std::vector<std::string> place_rows;
    int held_at_cancel = -1;
    bool up_after_cancel = true;
  } seen;
  const std::string home = std::getenv("HOME");
  testing::WriteBytes(home + "/at home.jpg", "");
  open.start_folder = dir.File("stuck");
  const OpenFilesDialogResult result = RunOpen([&](FileChooserDialog& dialog) {
    // The read starts on its own thread: the dialog may be up before it.
    (void)QTest::qWaitFor([&] { return reads.Holding() == 1; }, 2000);
    seen.held_when_up = reads.Holding();
    // Back: the reader came from the folder above.
    dialog.findChild<QLineEdit*>("folderEdit")->setText(QString::fromStdString(dir.path()));
    QTest::keyClick(dialog.findChild<QLineEdit*>("folderEdit"), Qt::Key_Return);
    ChooserRows(dialog);
    DoubleClickChooserRow(dialog, "stuck");
    auto* back = dialog.findChild<QToolButton*>("backButton");
    ASSERT_NE(back, nullptr);
    back->click();
    seen.back_to = dialog.Folder();
    seen.back_rows = ChooserRows(dialog);
    DoubleClickChooserRow(dialog, "stuck");
    // A place leads out of it too; back to it, Cancel still answers.
    testing::ClickChooserPlace(dialog, home);
    seen.place_to = dialog.Folder();
    seen.place_rows = ChooserRows(dialog);
    back->click();
    seen.held_at_cancel = reads.Holding();
    dialog.findChild<QPushButton*>("cancelButton")->click();
    seen.up_after_cancel = dialog.isVisible();
  });
  over = true;
  late_release.join();
  EXPECT_EQ(seen.held_when_up, 1) << "the dialog came up only once the read had ended";
  EXPECT_EQ(seen.back_to, dir.path());
  EXPECT_EQ(seen.back_rows.size(), 5u);
  EXPECT_EQ(seen.place_to, home);
  EXPECT_EQ(seen.place_rows, std::vector<std::string>{"at home.jpg"});
  EXPECT_EQ(seen.held_at_cancel, 1);
  EXPECT_FALSE(seen.up_after_cancel);
  EXPECT_TRUE(result.paths.empty());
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
