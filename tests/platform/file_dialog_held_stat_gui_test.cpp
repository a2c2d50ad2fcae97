// The file dialogs and the folder picker ask what a path is off the
// interface thread: offscreen, with the question of one path held as on a
// mount that does not answer, the dialog is up and answers meanwhile, and
// once the answer comes it does what it would have done at once. Also the
// start folder: the first of the folders given that is one, else the
// current directory.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/message_box.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

using testing::WhileDialogIsUp;
using Mode = FileChooserDialog::Mode;

bool WaitHolding(testing::HeldFolderReads& stats) {
  return QTest::qWaitFor([&] { return stats.Holding() == 1; }, 5000);
}

// Lets the held question go and waits until its answer has been handed on.
void ReleaseAndSettle(testing::HeldFolderReads& stats, QDialog& dialog) {
  stats.Release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return stats.Holding() == 0 && !dialog.property("asking").toBool(); }, 10000));
}

template <class W>
W& Control(QWidget& dialog, const char* name) {
  auto* widget = dialog.findChild<W*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return *widget;
}

std::string PickerSelection(QDialog& dialog) {
  return Control<QTreeView>(dialog, "tvwFolders")
      .currentIndex()
      .data(FolderModel::kPathBytesRole)
      .toByteArray()
      .toStdString();
}

class HeldStatTest : public ::testing::Test {
 protected:
  HeldStatTest() {
    std::filesystem::create_directories(dir.File("a"));
    std::filesystem::create_directories(dir.File("b/deep"));
    testing::WriteBytes(dir.File("b/book.jpg"), "x");
    testing::WriteBytes(dir.File("file.jpg"), "x");
  }

  // A chooser up over `start_folders`, as exec shows one.
  std::unique_ptr<FileChooserDialog> Show(Mode mode, const std::vector<std::string>& start_folders) {
    auto dialog = std::make_unique<FileChooserDialog>(mode, "Choose", std::vector<std::pair<std::string, std::string>>{},
                                                      1, start_folders);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }

  testing::PrivateDesktopFolders desktop;
  testing::TempDir dir;
  ScopedMessageBoxAnswerer boxes;
  const std::string current = QDir::currentPath().toStdString();
};

// The first folder given that is a folder, else the next, else the current
// directory; a start that proved no folder leaves no step to go back to.
TEST_F(HeldStatTest, TheDialogsStartInTheFirstFolderGivenThatIsOne) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<std::string> then;
    std::string shown;
  };
  const Case cases[] = {
      {"first", dir.File("a"), {dir.File("b")}, dir.File("a")},
      {"first missing", dir.File("gone"), {dir.File("b")}, dir.File("b")},
      {"first a file, second missing", dir.File("file.jpg"), {dir.File("gone"), dir.File("b")}, dir.File("b")},
      {"none", dir.File("gone"), {dir.File("file.jpg")}, current},
      {"nothing given", "", {}, current},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenFilesDialogRequest open;
    open.title = "Open";
    open.start_folder = c.start;
    open.fallback_folders = c.then;
    std::string folder;
    bool can_go_back = true;
    int look_in_rows = 0;
    const OpenFilesDialogResult result =
        [&] {
          OpenFilesDialogResult r;
          WhileDialogIsUp<FileChooserDialog>([&] { r = ShowOpenFilesDialog(open); }, [&](FileChooserDialog& dialog) {
            testing::WaitListed(dialog);
            folder = dialog.Folder();
            can_go_back = Control<QToolButton>(dialog, "backButton").isEnabled();
            look_in_rows = Control<QComboBox>(dialog, "lookInCombo").count();
          });
          return r;
        }();
    EXPECT_EQ(folder, c.shown);
    EXPECT_EQ(result.folder, c.shown);
    EXPECT_FALSE(can_go_back);
    EXPECT_EQ(look_in_rows, 1) << "only the folder shown in the Look in history";

    PickFolderRequest pick;
    pick.title = "Pick";
    pick.start_folder = c.start;
    pick.fallback_folders = c.then;
    std::string selected;
    WhileDialogIsUp<QDialog>([&] { PickFolder(pick); },
                             [&](QDialog& dialog) {
                               EXPECT_TRUE(
                                   QTest::qWaitFor([&] { return !dialog.property("asking").toBool(); }, 10000));
                               selected = PickerSelection(dialog);
                             },
                             "PickFolderDialog");
    EXPECT_EQ(selected, c.shown);
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// The start folder's question hangs: the chooser shows it at once and
// answers meanwhile; once the answer comes, a start that is no folder gives
// way to the next, unless the reader went elsewhere meanwhile.
TEST_F(HeldStatTest, TheChoosersStartFolderHeld) {
  struct Case {
    const char* what;
    std::string start;
    std::function<void(FileChooserDialog&)> meanwhile;
    std::string shown_after;
  };
  const Case cases[] = {
      {"a folder", dir.File("a"), nullptr, dir.File("a")},
      {"missing", dir.File("gone"), nullptr, dir.File("b")},
      {"missing, the reader went up meanwhile", dir.File("gone"),
       [](FileChooserDialog& dialog) { Control<QToolButton>(dialog, "parentButton").click(); }, dir.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HeldFolderReads stats;
    stats.HoldStat(c.start);
    const auto dialog = Show(Mode::OpenOne, {c.start, dir.File("b")});
    ASSERT_TRUE(WaitHolding(stats)) << "the dialog came up only once the question was over";
    EXPECT_EQ(dialog->Folder(), c.start) << "shown at once";
    EXPECT_TRUE(dialog->Asking());
    if (c.meanwhile) c.meanwhile(*dialog);
    ReleaseAndSettle(stats, *dialog);
    EXPECT_EQ(dialog->Folder(), c.shown_after);
  }
  // Cancel answers while the question hangs.
  testing::HeldFolderReads stats;
  stats.HoldStat(dir.File("gone"));
  const auto dialog = Show(Mode::OpenOne, {dir.File("gone"), dir.File("b")});
  ASSERT_TRUE(WaitHolding(stats));
  Control<QPushButton>(*dialog, "cancelButton").click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(stats.Holding(), 1);
}

// A folder typed into "Look in" whose question hangs: the dialog stays
// where it is and answers; the Return acts once the answer comes, once,
// and only if the field still says the same.
TEST_F(HeldStatTest, ATypedLookInHeld) {
  struct Case {
    const char* what;
    std::string typed;
    bool retyped;      // the field changed meanwhile
    int returns;       // Returns pressed while held
    std::string shown_after;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"a folder", dir.File("a"), false, 1, dir.File("a"), 0},
      {"a folder, Return twice", dir.File("a"), false, 2, dir.File("a"), 0},
      {"missing", dir.File("gone"), false, 1, dir.path(), 1},
      {"missing, Return twice", dir.File("gone"), false, 2, dir.path(), 1},
      {"a folder, changed meanwhile", dir.File("a"), true, 1, dir.path(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedMessageBoxAnswerer said;
    testing::HeldFolderReads stats;
    const auto dialog = Show(Mode::OpenOne, {dir.path()});
    testing::WaitListed(*dialog);
    stats.HoldStat(c.typed);
    QLineEdit& field = Control<QLineEdit>(*dialog, "folderEdit");
    field.setText(QString::fromStdString(c.typed));
    for (int i = 0; i < c.returns; ++i) QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(WaitHolding(stats));
    EXPECT_EQ(dialog->Folder(), dir.path());
    // The dialog answers meanwhile.
    Control<QToolButton>(*dialog, "parentButton").click();
    EXPECT_EQ(dialog->Folder(), std::filesystem::path(dir.path()).parent_path().string());
    Control<QToolButton>(*dialog, "backButton").click();
    EXPECT_EQ(dialog->Folder(), dir.path());
    field.setText(QString::fromStdString(c.retyped ? c.typed + "x" : c.typed));
    ReleaseAndSettle(stats, *dialog);
    EXPECT_EQ(dialog->Folder(), c.shown_after);
    EXPECT_EQ(said.shown().size(), c.boxes);
    EXPECT_EQ(stats.Stats(c.typed), 1) << "one question for every Return";
  }
}

// A folder typed into Look in and entered with Return while the rows its
// completion asked for hang: when they come, long after, the text is still
// the folder's, but the reader went on: no popup comes up unasked.
TEST_F(HeldStatTest, ACompletionThatComesAfterReturnShowsNoPopup) {
  testing::HeldFolderReads reads;
  const auto dialog = Show(Mode::OpenOne, {dir.File("a")});
  testing::WaitListed(*dialog);
  reads.Hold(dir.path());
  QLineEdit& field = Control<QLineEdit>(*dialog, "folderEdit");
  field.setFocus();
  field.clear();
  QTest::keyClicks(&field, QString::fromStdString(dir.File("b")));
  ASSERT_TRUE(WaitHolding(reads));
  QTest::keyClick(&field, Qt::Key_Return);
  ASSERT_TRUE(testing::WaitListed(*dialog));
  ASSERT_EQ(dialog->Folder(), dir.File("b"));
  ASSERT_EQ(field.text().toStdString(), dir.File("b"));

  auto* popup = field.findChild<QAbstractItemView*>("completionPopup");
  ASSERT_NE(popup, nullptr);
  reads.Release();
  // The rows of the folder typed in ("b/") arrive; the popup would follow
  // them at the next turn of the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->model()->rowCount(popup->rootIndex()) > 0; }, 5000));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(popup->isVisible());
}

// A name to open or save under whose question hangs: the dialog answers
// meanwhile and accepts once the answer comes, once; Cancel meanwhile ends
// it and the late answer does nothing.
TEST_F(HeldStatTest, ANameToAcceptHeld) {
  struct Case {
    const char* what;
    Mode mode;
    std::string typed;
    std::string held;
    bool cancel;
    std::vector<std::string> chosen;
  };
  const Case cases[] = {
      {"open a typed path", Mode::OpenOne, dir.File("b/book.jpg"), dir.File("b/book.jpg"), false,
       {dir.File("b/book.jpg")}},
      {"save in a typed folder", Mode::Save, dir.File("b/new.cbz"), dir.File("b"), false, {dir.File("b/new.cbz")}},
      {"open, cancelled meanwhile", Mode::OpenOne, dir.File("b/book.jpg"), dir.File("b/book.jpg"), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HeldFolderReads stats;
    const auto dialog = Show(c.mode, {dir.File("a")});
    testing::WaitListed(*dialog);
    int accepted = 0;
    QObject::connect(dialog.get(), &QDialog::accepted, [&] { ++accepted; });
    stats.HoldStat(c.held);
    QLineEdit& name = Control<QLineEdit>(*dialog, "fileNameEdit");
    name.setText(QString::fromStdString(c.typed));
    QTest::keyClick(&name, Qt::Key_Return);
    Control<QPushButton>(*dialog, "acceptButton").click();
    ASSERT_TRUE(WaitHolding(stats));
    EXPECT_TRUE(dialog->isVisible());
    if (c.cancel) Control<QPushButton>(*dialog, "cancelButton").click();
    ReleaseAndSettle(stats, *dialog);
    EXPECT_EQ(accepted, c.chosen.empty() ? 0 : 1);
    EXPECT_EQ(dialog->isVisible(), false);
    EXPECT_EQ(dialog->ChosenPaths(), c.chosen);
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// The picker's start folder's question hangs: the picker is up with the
// start selected and answers (Cancel ends it); once the answer comes, a
// start that is no folder gives way to the next.
TEST_F(HeldStatTest, ThePickersStartFolderHeld) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled meanwhile" : "answered");
    testing::HeldFolderReads stats;
    stats.HoldStat(dir.File("gone"));
    PickFolderRequest pick;
    pick.title = "Pick";
    pick.start_folder = dir.File("gone");
    pick.fallback_folders = {dir.File("b")};
    bool held = false;
    std::string at_first, after;
    bool up_after_cancel = true;
    const PickFolderResult result = [&] {
      PickFolderResult r;
      WhileDialogIsUp<QDialog>([&] { r = PickFolder(pick); },
                               [&](QDialog& dialog) {
                                 held = WaitHolding(stats);
                                 at_first = PickerSelection(dialog);
                                 if (cancel) {
                                   Control<QPushButton>(dialog, "cmdCancel").click();
                                   up_after_cancel = dialog.isVisible();
                                   return;
                                 }
                                 ReleaseAndSettle(stats, dialog);
                                 after = PickerSelection(dialog);
                                 Control<QPushButton>(dialog, "cmdOK").click();
                               },
                               "PickFolderDialog");
      return r;
    }();
    EXPECT_TRUE(held) << "the picker came up only once the question was over";
    EXPECT_EQ(at_first, dir.File("gone"));
    if (cancel) {
      EXPECT_FALSE(up_after_cancel);
      EXPECT_EQ(result.folder, "");
    } else {
      EXPECT_EQ(after, dir.File("b"));
      EXPECT_EQ(result.folder, dir.File("b"));
    }
  }
}

// The path line's typing asks what the line names: with that question
// held the picker answers, a newer typing wins over the held one, and a
// Return given meanwhile selects the folder once the answer comes, and
// only selects it: the picker stays.
TEST_F(HeldStatTest, ThePickersPathLineHeld) {
  struct Case {
    const char* what;
    std::string typed;
    std::string more;  // typed after, while held
    bool press_return;
    std::string selected_after;
    std::string result;  // "" while the picker is up
  };
  const Case cases[] = {
      {"typing", dir.File("b"), "", false, dir.File("b"), ""},
      {"typing on", dir.File("b"), "/deep", false, dir.File("b/deep"), ""},
      {"typing, then Return", dir.File("b"), "", true, dir.File("b"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HeldFolderReads stats;
    stats.HoldStat(c.typed);
    PickFolderRequest pick;
    pick.title = "Pick";
    pick.start_folder = dir.File("a");
    pick.with_recursive_option = true;
    bool held = false;
    std::string during, after;
    int asked = 0;
    bool up_after = false;
    const PickFolderResult result = [&] {
      PickFolderResult r;
      WhileDialogIsUp<QDialog>(
          [&] { r = PickFolder(pick); },
          [&](QDialog& dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.property("asking").toBool(); }, 10000));
            QLineEdit& line = Control<QLineEdit>(dialog, "txtBrowseInfo");
            line.setFocus();
            line.selectAll();
            QTest::keyClick(&line, Qt::Key_Delete);
            QTest::keyClicks(&line, QString::fromStdString(c.typed));
            held = WaitHolding(stats);
            during = PickerSelection(dialog);
            if (!c.more.empty()) QTest::keyClicks(&line, QString::fromStdString(c.more));
            if (c.press_return) QTest::keyClick(&line, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            ReleaseAndSettle(stats, dialog);
            asked = stats.Stats(c.typed);
            up_after = dialog.isVisible();
            if (up_after) after = PickerSelection(dialog);
          },
          "PickFolderDialog");
      return r;
    }();
    EXPECT_TRUE(held);
    EXPECT_EQ(during, dir.File("a")) << "the selection waits for the answer";
    EXPECT_EQ(asked, 1) << "a path that hangs is asked once";
    if (c.result.empty()) {
      EXPECT_TRUE(up_after);
      EXPECT_EQ(after, c.selected_after);
    } else {
      EXPECT_FALSE(up_after);
      EXPECT_EQ(result.folder, c.result);
    }
  }
}

}  // namespace
}  // namespace folivant::platform
