// The folder picker's tree on the folder model, shown for real offscreen:
// new folders by the button and the context menu, hidden folders on
// request, folders made and removed while their folder is open, the reason
// a folder cannot be read, a folder whose read hangs, Return acting once,
// and the size kept for the run.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/fs_fault.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

namespace fs = std::filesystem;
using testing::WhileDialogIsUp;

QTreeView& Tree(QDialog& dialog) { return *dialog.findChild<QTreeView*>("tvwFolders"); }
FolderModel& Model(QDialog& dialog) { return *qobject_cast<FolderModel*>(Tree(dialog).model()); }
QLineEdit& PathLine(QDialog& dialog) { return *dialog.findChild<QLineEdit*>("txtBrowseInfo"); }

// The selection, once the picker knows what the paths it asked about are.
std::string Selected(QDialog& dialog) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.property("asking").toBool(); }, 10000));
  return Tree(dialog).currentIndex().data(FolderModel::kPathBytesRole).toByteArray().toStdString();
}

// Whether the tree shows the folder `path` (waiting up to `ms` for it to
// come or go).
bool Shows(QDialog& dialog, const std::string& path) { return Model(dialog).Index(path).isValid(); }
bool WaitShown(QDialog& dialog, const std::string& path, bool shown, int ms = 5000) {
  return QTest::qWaitFor([&] { return Shows(dialog, path) == shown; }, ms);
}

// Opens the folder `path` in the tree and waits for its rows.
void Open(QDialog& dialog, const std::string& path) {
  FolderModel& model = Model(dialog);
  ASSERT_TRUE(WaitShown(dialog, path, true)) << path;
  Tree(dialog).expand(model.Index(path));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsLoading(path); }, 5000)) << path;
}

// A right click on the row of `path`, through the window as the reader's
// click comes, which opens the tree's context menu.
QMenu* RightClick(QDialog& dialog, const std::string& path) {
  QTreeView& tree = Tree(dialog);
  const QModelIndex index = Model(dialog).Index(path);
  tree.scrollTo(index);
  const QPoint at = tree.viewport()->mapTo(&dialog, tree.visualRect(index).center());
  QTest::mouseClick(dialog.windowHandle(), Qt::RightButton, {}, at);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void ClickMenuItem(QMenu& menu, const char* name) {
  for (QAction* action : menu.actions()) {
    if (action->objectName() == QLatin1String(name)) {
      QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
      return;
    }
  }
  ADD_FAILURE() << "no menu item " << name;
}

void Click(QDialog& dialog, const char* button) { dialog.findChild<QPushButton*>(button)->click(); }

class FolderPickerTreeTest : public ::testing::Test {
 protected:
  FolderPickerTreeTest() {
    fs::create_directories(dir.File("comics/inner"));
    fs::create_directories(dir.File("other/deep"));
    request.title = "Select folder";
    request.start_folder = dir.File("comics");
  }

  PickFolderResult Run(const std::function<void(QDialog&)>& answer) {
    PickFolderResult result;
    WhileDialogIsUp<QDialog>([&] { result = PickFolder(request); }, answer, "PickFolderDialog");
    return result;
  }

  testing::TempDir dir;
  PickFolderRequest request;
};

// The folder named in the prompt is made in the selected folder, which
// opens to show it selected; OK then returns it.
TEST_F(FolderPickerTreeTest, NewFolderByTheButtonAndByTheMenu) {
  for (const char* how : {"button", "menu"}) {
    SCOPED_TRACE(how);
    const std::string made = dir.File(std::string("comics/Scans ") + how);
    std::string selected;
    bool open = false;
    bool still_up = false;
    const PickFolderResult result = Run([&](QDialog& dialog) {
      const auto answer_prompt = [&](QInputDialog& prompt) {
        prompt.setTextValue(QString::fromStdString(made.substr(made.rfind('/') + 1)));
        QTest::keyClick(prompt.findChild<QLineEdit*>(), Qt::Key_Return);
      };
      if (std::string(how) == "button") {
        auto* button = dialog.findChild<QPushButton*>("newFolderButton");
        ASSERT_NE(button, nullptr);
        WhileDialogIsUp<QInputDialog>([&] { button->click(); }, answer_prompt, "newFolderPrompt");
      } else {
        QMenu* menu = RightClick(dialog, dir.File("comics"));
        ASSERT_NE(menu, nullptr);
        WhileDialogIsUp<QInputDialog>([&] { ClickMenuItem(*menu, "newFolderAction"); }, answer_prompt,
                                      "newFolderPrompt");
      }
      selected = Selected(dialog);
      open = Tree(dialog).isExpanded(Model(dialog).Index(dir.File("comics")));
      still_up = dialog.isVisible();
      Click(dialog, "cmdOK");
    });
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(selected, made);
    EXPECT_TRUE(open) << "the folder it was made in opens";
    EXPECT_TRUE(still_up);
    EXPECT_EQ(result.folder, made);
  }
}

// Off at first; the context menu's item and Ctrl+H turn hidden folders on
// and off, without reading the folder again.
TEST_F(FolderPickerTreeTest, HiddenFoldersOnRequest) {
  const std::string hidden = dir.File("comics/.secret");
  fs::create_directory(hidden);
  Run([&](QDialog& dialog) {
    Open(dialog, dir.File("comics"));
    ASSERT_TRUE(Shows(dialog, dir.File("comics/inner")));
    EXPECT_FALSE(Shows(dialog, hidden));
    auto* action = dialog.findChild<QAction*>("showHiddenAction");
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isChecked());

    QMenu* menu = RightClick(dialog, dir.File("comics"));
    ASSERT_NE(menu, nullptr);
    ClickMenuItem(*menu, "showHiddenAction");
    EXPECT_TRUE(WaitShown(dialog, hidden, true)) << "shown by the menu";
    EXPECT_TRUE(action->isChecked());

    Tree(dialog).setFocus();
    QTest::keyClick(&Tree(dialog), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(WaitShown(dialog, hidden, false)) << "hidden by Ctrl+H";
    QTest::keyClick(&Tree(dialog), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(WaitShown(dialog, hidden, true)) << "shown by Ctrl+H";
    EXPECT_TRUE(action->isChecked());
  });
}

// A folder made or removed under an open folder comes or goes by itself,
// also under the start folder once the selection has moved elsewhere.
TEST_F(FolderPickerTreeTest, FoldersMadeAndRemovedUnderAnOpenFolderComeAndGo) {
  request.with_recursive_option = true;
  Run([&](QDialog& dialog) {
    Open(dialog, dir.File("comics"));
    Open(dialog, dir.File("other"));
    // Typed, the other folder becomes the selection.
    PathLine(dialog).setFocus();
    PathLine(dialog).selectAll();
    QTest::keyClicks(&PathLine(dialog), QString::fromStdString(dir.File("other/deep")));
    ASSERT_EQ(Selected(dialog), dir.File("other/deep"));

    for (const char* folder : {"comics", "other"}) {
      SCOPED_TRACE(folder);
      const std::string fresh = dir.File(std::string(folder) + "/fresh");
      fs::create_directory(fresh);
      EXPECT_TRUE(WaitShown(dialog, fresh, true, 1000));
      fs::remove(fresh);
      EXPECT_TRUE(WaitShown(dialog, fresh, false, 1000));
    }
  });
}

// The selected or just opened folder's read failed: the line under the
// tree says which folder and why; it goes once a readable folder is
// selected.
TEST_F(FolderPickerTreeTest, SaysWhyAFolderCannotBeRead) {
  const std::string locked = dir.File("comics/locked");
  fs::create_directory(locked);
  fs::create_directory(locked + "/inside");
  const QString said = QString::fromStdString(locked) + '\n' + QString::fromLocal8Bit(std::strerror(EACCES));
  for (const char* how : {"start", "open"}) {
    SCOPED_TRACE(how);
    testing::HeldFolderReads reads;
    reads.Fail(locked, EACCES);
    const bool start = std::string(how) == "start";
    request.start_folder = start ? locked : dir.File("comics");
    Run([&](QDialog& dialog) {
      auto* label = dialog.findChild<QLabel*>("readErrorLabel");
      ASSERT_NE(label, nullptr);
      if (!start) {
        Open(dialog, dir.File("comics"));
        EXPECT_FALSE(label->isVisible());
        Tree(dialog).expand(Model(dialog).Index(locked));
      }
      EXPECT_TRUE(QTest::qWaitFor([&] { return label->isVisible(); }, 5000));
      EXPECT_EQ(label->text(), said);
      ASSERT_TRUE(WaitShown(dialog, dir.File("comics/inner"), true));
      Tree(dialog).setCurrentIndex(Model(dialog).Index(dir.File("comics/inner")));
      EXPECT_FALSE(label->isVisible());
    });
  }
}

// The picker comes up while the start folder's read hangs; the rest of the
// tree is read and chosen from, and Cancel ends the dialog at once.
TEST_F(FolderPickerTreeTest, AReadThatHangsLeavesTheRestUsable) {
  const std::string stuck = dir.File("stuck");
  fs::create_directory(stuck);
  testing::HeldFolderReads reads;
  reads.Hold(stuck);
  request.start_folder = stuck;
  bool held_while_up = false;
  std::string chosen;
  const PickFolderResult result = Run([&](QDialog& dialog) {
    held_while_up = QTest::qWaitFor([&] { return reads.Holding() == 1; }, 5000);
    EXPECT_EQ(Selected(dialog), stuck);
    Open(dialog, dir.File("other"));
    EXPECT_TRUE(Shows(dialog, dir.File("other/deep")));
    const QModelIndex deep = Model(dialog).Index(dir.File("other/deep"));
    Tree(dialog).scrollTo(deep);
    QTest::mouseClick(Tree(dialog).viewport(), Qt::LeftButton, {}, Tree(dialog).visualRect(deep).center());
    chosen = Selected(dialog);
    Click(dialog, "cmdCancel");
  });
  EXPECT_TRUE(held_while_up) << "the dialog came up only once the read was over";
  EXPECT_EQ(chosen, dir.File("other/deep"));
  EXPECT_EQ(result.folder, "");
  reads.Release();
}

// Return in the tree accepts the selection once. In the path line it first
// selects an existing folder that is not the selection (here "~", too
// short to move the selection as it is typed) and the dialog stays; then
// the line names the selection and Return accepts it once.
TEST_F(FolderPickerTreeTest, ReturnActsOnce) {
  const std::string inner = dir.File("comics/inner");
  const testing::ScopedEnv home("HOME", inner);
  struct Case {
    const char* where;
    bool option;
    QString typed;  // typed into the path line, else Return in the tree
    std::string selected_after_first;
    bool up_after_first;
    std::string result;
  };
  const Case cases[] = {
      {"tree", false, {}, dir.File("comics"), false, dir.File("comics")},
      {"tree with the line", true, {}, dir.File("comics"), false, dir.File("comics")},
      {"line naming another folder", true, "~", inner, true, inner},
      {"line naming the selection", true, QString::fromStdString(dir.File("comics")), dir.File("comics"), false,
       dir.File("comics")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    request.with_recursive_option = c.option;
    int accepted = 0;
    int finished = 0;
    std::string selected;
    bool up = false;
    const PickFolderResult result = Run([&](QDialog& dialog) {
      QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
      QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
      QWidget* target = &Tree(dialog);
      if (!c.typed.isNull()) {
        target = &PathLine(dialog);
        PathLine(dialog).setFocus();
        PathLine(dialog).selectAll();
        QTest::keyClicks(&PathLine(dialog), c.typed);
      } else {
        Tree(dialog).setFocus();
      }
      QTest::keyClick(target, Qt::Key_Return);
      selected = Selected(dialog);
      up = dialog.isVisible();
      if (up) {
        EXPECT_EQ(accepted, 0);
        QTest::keyClick(target, Qt::Key_Return);
      }
    });
    EXPECT_EQ(selected, c.selected_after_first);
    EXPECT_EQ(up, c.up_after_first);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(result.folder, c.result);
  }
}

// The path line completes typed folders (folders only). Return takes the
// entry marked in the popup and does nothing more: the folder taken is
// selected and the dialog stays; the next Return accepts it.
TEST_F(FolderPickerTreeTest, ThePathLineCompletesFoldersAndReturnTakesTheCompletionOnly) {
  testing::WriteBytes(dir.File("comics/index.txt"), "");
  fs::create_directory(dir.File("comics/inbox"));
  request.with_recursive_option = true;
  std::vector<std::string> offered;
  std::string line;
  std::string selected;
  bool up = false;
  int accepted = 0;
  const PickFolderResult result = Run([&](QDialog& dialog) {
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    QLineEdit& field = PathLine(dialog);
    auto* popup = dialog.findChild<QAbstractItemView*>("completionPopup");
    ASSERT_NE(popup, nullptr);
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, "/in");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return popup->isVisible() && popup->model()->rowCount(popup->rootIndex()) == 2; }, 5000));
    for (int row = 0; row < 2; ++row) offered.push_back(popup->model()->index(row, 0, popup->rootIndex()).data().toString().toStdString());
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Return);
    line = field.text().toStdString();
    selected = Selected(dialog);
    up = dialog.isVisible();
    if (up) QTest::keyClick(&field, Qt::Key_Return);
  });
  EXPECT_EQ(offered, (std::vector<std::string>{"inbox/", "inner/"})) << "folders only, the file left out";
  EXPECT_EQ(line, dir.File("comics/inner/"));
  EXPECT_EQ(selected, dir.File("comics/inner"));
  EXPECT_TRUE(up);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(result.folder, dir.File("comics/inner"));
}

// Folders "Batman" and "Batman 2": with ".../Batman" typed, the completions
// offer both while the line names the first. A click where OK is, sent to
// the window the screen shows there, is OK's: the completions never cover
// it, and the folder chosen is the one the line names.
TEST_F(FolderPickerTreeTest, AClickOnOkWhileCompletionsShowIsOks) {
  fs::create_directory(dir.File("comics/Batman"));
  fs::create_directory(dir.File("comics/Batman 2"));
  request.with_recursive_option = true;
  bool offered = false;
  int accepted = 0;
  const PickFolderResult result = Run([&](QDialog& dialog) {
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    QLineEdit& field = PathLine(dialog);
    auto* popup = dialog.findChild<QAbstractItemView*>("completionPopup");
    auto* ok = dialog.findChild<QPushButton*>("cmdOK");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(ok, nullptr);
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, "/Batman");
    offered = QTest::qWaitFor(
        [&] { return popup->isVisible() && popup->model()->rowCount(popup->rootIndex()) == 2; }, 5000);
    EXPECT_EQ(Selected(dialog), dir.File("comics/Batman"));
    ASSERT_TRUE(popup->isVisible());
    // The reader's click: to whatever window is on top where OK shows.
    const QPoint at = ok->mapToGlobal(ok->rect().center());
    QWindow* on_top = QGuiApplication::topLevelAt(at);
    ASSERT_NE(on_top, nullptr);
    QTest::mouseClick(on_top, Qt::LeftButton, {}, on_top->mapFromGlobal(at));
    // A click taken by the completions leaves the dialog up: OK once more.
    if (dialog.isVisible()) {
      Selected(dialog);
      Click(dialog, "cmdOK");
    }
  });
  EXPECT_TRUE(offered) << "the completions did not show";
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(result.folder, dir.File("comics/Batman"));
}

// The start folder is selected at once, and stays in sight while the
// folders on the way to it fill in above it.
TEST_F(FolderPickerTreeTest, TheStartFolderStaysInSightAsTheWayToItFillsIn) {
  for (int i = 0; i < 300; ++i) fs::create_directory(dir.File("a" + std::to_string(1000 + i)));
  fs::create_directory(dir.File("zz"));
  request.start_folder = dir.File("zz");
  Run([&](QDialog& dialog) {
    EXPECT_EQ(Selected(dialog), dir.File("zz"));
    FolderModel& model = Model(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsLoading(dir.path()) && !model.IsLoading("/"); }, 5000));
    QTreeView& tree = Tree(dialog);
    ASSERT_EQ(model.rowCount(model.Index(dir.path())), 303);
    EXPECT_EQ(Selected(dialog), dir.File("zz"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()).center()); }, 2000))
        << "the selection is out of sight";
  });
}

// A resizable picker opens at the size the reader last gave one.
TEST_F(FolderPickerTreeTest, AResizablePickerKeepsItsSizeForTheRun) {
  request.new_style = true;
  const QSize given(733, 541);
  Run([&](QDialog& dialog) {
    dialog.resize(given);
    Click(dialog, "cmdCancel");
  });
  QSize reopened;
  Run([&](QDialog& dialog) { reopened = dialog.size(); });
  EXPECT_EQ(reopened, given);
}

}  // namespace
}  // namespace folivant::platform
