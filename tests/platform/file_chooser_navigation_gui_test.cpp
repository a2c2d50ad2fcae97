// Getting about in the program's file dialog, offscreen, through its
// controls and keys: the places, back, forward and parent, the "Look in"
// history, completion, the header that sorts, new folders, hidden files, a
// folder that changes or cannot be read while shown, and the size a dialog
// leaves to the next.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_dialog/save_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/places.h"
#include "platform/message_box.h"
#include "platform/shown_text.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

using testing::ChooserList;
using testing::ChooserRows;
using testing::ClickChooserRow;
using testing::DoubleClickChooserRow;
using testing::WaitListed;
using testing::WhileDialogIsUp;
using Mode = FileChooserDialog::Mode;
using Rows = std::vector<std::string>;

std::string Bytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

template <class W>
W& Control(QWidget& dialog, const char* name) {
  auto* widget = dialog.findChild<W*>(name);
  if (widget == nullptr) {
    ADD_FAILURE() << "no control " << name;
    throw std::runtime_error(name);
  }
  return *widget;
}

class ChooserNavigationTest : public ::testing::Test {
 protected:
  // A dialog up and active over `folder`, as exec shows one.
  std::unique_ptr<FileChooserDialog> Show(Mode mode, const std::string& folder,
                                          std::vector<std::pair<std::string, std::string>> filters = {}) {
    auto dialog = std::make_unique<FileChooserDialog>(mode, "Choose", filters, 1, folder);
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    WaitListed(*dialog);
    return dialog;
  }

  static void Key(QWidget& to, Qt::Key key, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::keyClick(&to, key, keys);
    WaitListed(*to.window());
  }

  static void Click(QWidget& dialog, const char* button) {
    Control<QToolButton>(dialog, button).click();
    WaitListed(dialog);
  }

  static void TypeLookIn(QWidget& dialog, const std::string& text) {
    QLineEdit& field = Control<QLineEdit>(dialog, "folderEdit");
    field.setText(QString::fromStdString(text));
    Key(field, Qt::Key_Return);
  }

  // The list's context menu, opened as a right click opens it.
  static QMenu& OpenListMenu(QWidget& dialog) {
    QTreeView& list = ChooserList(dialog);
    const QPoint where(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, list.viewport()->mapToGlobal(where));
    QApplication::sendEvent(list.viewport(), &event);
    QMenu& menu = Control<QMenu>(dialog, "fileListMenu");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    return menu;
  }

  static void ClickMenuItem(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() != text) continue;
      QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
      return;
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
  }

  testing::PrivateDesktopFolders desktop;
  testing::TempDir dir;
  ScopedMessageBoxAnswerer boxes;
};

// Back and forward retrace the folders shown, by their buttons and by
// Alt+Left and Alt+Right; Alt+Up and Backspace in the list go to the parent;
// "Look in" offers each folder visited once, the latest first, enters the
// one picked, and takes a typed path with "~" for home.
TEST_F(ChooserNavigationTest, BackForwardParentAndLookIn) {
  std::filesystem::create_directories(dir.File("a/inner"));
  std::filesystem::create_directory(dir.File("b"));
  std::filesystem::create_directories(dir.File("home/comics"));
  testing::ScopedEnv home("HOME", dir.File("home"));
  auto dialog = Show(Mode::OpenOne, dir.path());
  QToolButton& back = Control<QToolButton>(*dialog, "backButton");
  QToolButton& forward = Control<QToolButton>(*dialog, "forwardButton");
  EXPECT_FALSE(back.isEnabled());
  EXPECT_FALSE(forward.isEnabled());

  Rows shown;
  const auto at = [&] { shown.push_back(dialog->Folder()); };
  DoubleClickChooserRow(*dialog, "a");
  at();
  Key(Control<QLineEdit>(*dialog, "fileNameEdit"), Qt::Key_Up, Qt::AltModifier);
  at();
  DoubleClickChooserRow(*dialog, "b");
  at();
  ChooserList(*dialog).setFocus();
  Key(ChooserList(*dialog), Qt::Key_Backspace);
  at();
  EXPECT_EQ(shown, (Rows{dir.File("a"), dir.path(), dir.File("b"), dir.path()}));
  EXPECT_FALSE(forward.isEnabled());

  shown.clear();
  Click(*dialog, "backButton");
  at();
  Key(ChooserList(*dialog), Qt::Key_Left, Qt::AltModifier);
  at();
  Key(ChooserList(*dialog), Qt::Key_Left, Qt::AltModifier);
  at();
  EXPECT_TRUE(forward.isEnabled());
  Key(Control<QLineEdit>(*dialog, "fileNameEdit"), Qt::Key_Right, Qt::AltModifier);
  at();
  Click(*dialog, "forwardButton");
  at();
  EXPECT_EQ(shown, (Rows{dir.File("b"), dir.path(), dir.File("a"), dir.path(), dir.File("b")}));
  EXPECT_EQ(ChooserRows(*dialog), Rows{});

  // The history, latest first; picking a row enters it.
  QComboBox& look_in = Control<QComboBox>(*dialog, "lookInCombo");
  QStringList items;
  for (int i = 0; i < look_in.count(); ++i) items.push_back(look_in.itemText(i));
  EXPECT_EQ(items, (QStringList{QString::fromStdString(dir.File("b")), QString::fromStdString(dir.path()),
                                QString::fromStdString(dir.File("a"))}));
  look_in.showPopup();
  QAbstractItemView& popup = *look_in.view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.window()));
  QTest::mouseClick(popup.viewport(), Qt::LeftButton, Qt::NoModifier,
                    popup.visualRect(popup.model()->index(2, 0)).center());
  WaitListed(*dialog);
  EXPECT_EQ(dialog->Folder(), dir.File("a"));
  EXPECT_EQ(ChooserRows(*dialog), Rows{"inner/"});
  EXPECT_EQ(Control<QLineEdit>(*dialog, "folderEdit").text(), QString::fromStdString(dir.File("a")));

  // Typed paths: home, a folder in it, one relative to the folder shown.
  TypeLookIn(*dialog, "~");
  EXPECT_EQ(dialog->Folder(), dir.File("home"));
  TypeLookIn(*dialog, "~/comics");
  EXPECT_EQ(dialog->Folder(), dir.File("home/comics"));
  TypeLookIn(*dialog, "../../a/inner");
  EXPECT_EQ(dialog->Folder(), dir.File("a/inner"));
  EXPECT_TRUE(boxes.shown().empty());
  // At the root there is no parent to go to.
  TypeLookIn(*dialog, "/");
  EXPECT_FALSE(Control<QToolButton>(*dialog, "parentButton").isEnabled());
  Key(ChooserList(*dialog), Qt::Key_Backspace);
  EXPECT_EQ(dialog->Folder(), "/");
}

// The places: a click (or Return) on one enters it, and the place of the
// folder shown is marked, whichever way the reader came there.
TEST_F(ChooserNavigationTest, PlacesAreEnteredAndFollowTheFolder) {
  const std::string home = std::getenv("HOME");
  std::filesystem::create_directory(home + "/comics");
  auto dialog = Show(Mode::OpenOne, dir.path());
  auto& places = Control<QListWidget>(*dialog, "placesList");
  const auto marked = [&] {
    const QList<QListWidgetItem*> rows = places.selectedItems();
    return rows.size() == 1 ? Bytes(rows.front()->data(PlacesView::kPathBytesRole)) : std::string("none");
  };
  EXPECT_EQ(marked(), "none");
  ASSERT_TRUE(testing::ClickChooserPlace(*dialog, home));
  WaitListed(*dialog);
  EXPECT_EQ(dialog->Folder(), home);
  EXPECT_EQ(ChooserRows(*dialog), Rows{"comics/"});
  EXPECT_EQ(marked(), home);
  ASSERT_TRUE(testing::ClickChooserPlace(*dialog, "/"));
  EXPECT_EQ(dialog->Folder(), "/");
  EXPECT_EQ(marked(), "/");
  // Back by key to home: its place is marked again.
  Key(ChooserList(*dialog), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(dialog->Folder(), home);
  EXPECT_EQ(marked(), home);
  DoubleClickChooserRow(*dialog, "comics");
  EXPECT_EQ(marked(), "none");
  // Return on a place enters it and does nothing more.
  places.setCurrentItem(testing::ChooserPlace(*dialog, home));
  Key(places, Qt::Key_Return);
  EXPECT_EQ(dialog->Folder(), home);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(boxes.shown().empty());
}

// What the field's completion popup offers now, as it shows the entries.
std::vector<std::string> Offered(QLineEdit& field) {
  std::vector<std::string> names;
  auto* popup = field.findChild<QAbstractItemView*>("completionPopup");
  if (popup == nullptr || !popup->isVisible()) return names;
  for (int row = 0; row < popup->model()->rowCount(popup->rootIndex()); ++row) {
    names.push_back(popup->model()->index(row, 0, popup->rootIndex()).data().toString().toStdString());
  }
  return names;
}

// Types `text` (UTF-8) at the end of `field` and waits for the popup to
// offer `expected`. A character the test keyboard has no key for comes as
// the text of a key press.
::testing::AssertionResult TypeAndOffer(QLineEdit& field, const char* text, const std::vector<std::string>& expected) {
  field.setFocus();
  for (const QChar c : QString::fromUtf8(text)) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(&field, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&field, &press);
    }
  }
  if (QTest::qWaitFor([&] { return Offered(field) == expected; }, 5000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "offered " << ::testing::PrintToString(Offered(field));
}

// Typed names and paths are completed: in the name field folders and the
// files the filter passes, a name that is not UTF-8 chosen by its bytes, and
// "~/" from home; in "Look in" folders only. Return on an entry offered
// takes it, and only the next Return enters or accepts.
TEST_F(ChooserNavigationTest, TypedNamesAndPathsAreCompleted) {
  const std::string home = std::getenv("HOME");
  std::filesystem::create_directory(home + "/comics");
  testing::WriteBytes(dir.File("caf\xE9.jpg"), "");
  testing::WriteBytes(dir.File("cab.jpg"), "");
  testing::WriteBytes(dir.File("cash.txt"), "");
  std::filesystem::create_directory(dir.File("cards"));
  std::filesystem::create_directory(dir.File("cards/deck"));
  const std::string mark = "caf\xEF\xBF\xBD.jpg";  // how the Latin-1 name shows

  {
    auto dialog = Show(Mode::OpenOne, dir.path(), {{"Pictures", "*.jpg"}});
    QLineEdit& name = Control<QLineEdit>(*dialog, "fileNameEdit");
    ASSERT_TRUE(TypeAndOffer(name, "ca", {"cards/", "cab.jpg", mark}));
    Key(name, Qt::Key_Down);
    Key(name, Qt::Key_Down);
    Key(name, Qt::Key_Down);
    Key(name, Qt::Key_Return);
    EXPECT_EQ(name.text().toStdString(), mark);
    EXPECT_TRUE(dialog->isVisible()) << "the Return that took the entry accepted too";
    Key(name, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenPaths(), Rows{dir.File("caf\xE9.jpg")});
  }
  {
    auto dialog = Show(Mode::Save, dir.path());
    QLineEdit& name = Control<QLineEdit>(*dialog, "fileNameEdit");
    ASSERT_TRUE(TypeAndOffer(name, "~/co", {"comics/"}));
    Key(name, Qt::Key_Tab);
    EXPECT_EQ(name.text(), "~/comics/");
    Key(name, Qt::Key_Return);
    EXPECT_EQ(dialog->Folder(), home + "/comics");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(name.text(), "");

    QLineEdit& look_in = Control<QLineEdit>(*dialog, "folderEdit");
    look_in.setText(QString::fromStdString(dir.path() + "/"));
    ASSERT_TRUE(TypeAndOffer(look_in, "ca", {"cards/"}));
    Key(look_in, Qt::Key_Down);
    Key(look_in, Qt::Key_Return);
    EXPECT_EQ(look_in.text(), QString::fromStdString(dir.File("cards/")));
    EXPECT_EQ(dialog->Folder(), home + "/comics") << "the Return that took the entry entered too";
    Key(look_in, Qt::Key_Return);
    EXPECT_EQ(dialog->Folder(), dir.File("cards"));
    EXPECT_EQ(ChooserRows(*dialog), Rows{"deck/"});
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// Takes, by Down and Return, the entry the popup offers for `path`.
::testing::AssertionResult TakeOffered(QLineEdit& field, const std::string& path) {
  auto* popup = field.findChild<QAbstractItemView*>("completionPopup");
  for (int row = 0; popup != nullptr && row < popup->model()->rowCount(popup->rootIndex()); ++row) {
    if (Bytes(popup->model()->index(row, 0, popup->rootIndex()).data(FolderModel::kPathBytesRole)) != path) continue;
    for (int down = 0; down <= row; ++down) QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Return);
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "not offered: " << path;
}

// The name field over a folder whose name is not UTF-8 ("caf\xE9") and,
// where a case asks for it, one whose name shows alike, "caf" and the UTF-8
// of U+FFFD: each holds a book named alike, the look-alike one more.
class NameFieldBytesTest : public ChooserNavigationTest {
 protected:
  NameFieldBytesTest() {
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_directory(dir.File(kFolder));
    testing::WriteBytes(dir.File(kFolder + "/x.cbz"), "");
  }

  void MakeLookAlike() {
    std::filesystem::create_directory(dir.File(kLookAlike));
    testing::WriteBytes(dir.File(kLookAlike + "/x.cbz"), "");
    testing::WriteBytes(dir.File(kLookAlike + "/y.cbz"), "");
  }

  // A right click on `field`, through its window as the reader's click
  // comes, then a click on the item of the menu it opens whose text starts
  // with `item` (Qt's own, untranslated).
  static void ClickFieldMenuItem(QLineEdit& field, const QString& item) {
    QTest::mouseClick(field.window()->windowHandle(), Qt::RightButton, {},
                      field.mapTo(field.window(), field.rect().center()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* action : menu->actions()) {
      if (!action->text().startsWith(item)) continue;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      WaitListed(*field.window());
      return;
    }
    ADD_FAILURE() << "no menu item " << item.toStdString();
  }

  // `edit` fills the name field of the open dialog, then of the save
  // dialog, and presses Return: the open dialog opens x.cbz of the folder
  // whose bytes were completed and the save dialog saves it there, with no
  // box shown.
  void ExpectOpenedAndSavedInTheFolder(const std::function<void(FileChooserDialog&)>& edit) {
    ScopedMessageBoxAnswerer said;
    OpenFilesDialogRequest open;
    open.title = "Open";
    open.filters = {{"Comics", "*.cbz"}};
    open.start_folder = dir.path();
    OpenFilesDialogResult opened;
    testing::WhileDialogIsUp<FileChooserDialog>([&] { opened = ShowOpenFilesDialog(open); }, edit);
    EXPECT_EQ(opened.paths, Rows{dir.File(kFolder + "/x.cbz")});

    SaveFileDialogRequest save;
    save.title = "Save";
    save.filters = {{"Comics", "*.cbz"}};
    save.start_folder = dir.path();
    SaveFileDialogResult saved;
    testing::WhileDialogIsUp<FileChooserDialog>([&] { saved = ShowSaveFileDialog(save); }, edit);
    EXPECT_EQ(saved.path, dir.File(kFolder + "/x.cbz"));
    EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
  }

  const std::string kFolder = "caf\xE9";
  const std::string kLookAlike = "caf\xEF\xBF\xBD";
  const std::string kShown = "caf\xEF\xBF\xBD/";  // how either shows, offered
};

// A folder completed in the name field stays that folder as the reader
// types a name after it: the save dialog saves into it, the open dialog
// opens from it, also beside a folder whose name shows alike.
TEST_F(NameFieldBytesTest, ANameTypedAfterACompletedFolderIsInThatFolder) {
  for (const bool look_alike : {false, true}) {
    if (look_alike) MakeLookAlike();
    for (const Mode mode : {Mode::Save, Mode::OpenOne}) {
      SCOPED_TRACE(::testing::Message() << "look-alike " << look_alike << ", save " << (mode == Mode::Save));
      ScopedMessageBoxAnswerer said;
      auto dialog = Show(mode, dir.File("sub"));
      QLineEdit& name = Control<QLineEdit>(*dialog, "fileNameEdit");
      ASSERT_TRUE(TypeAndOffer(name, "../caf", look_alike ? Rows{kShown, kShown} : Rows{kShown}));
      ASSERT_TRUE(TakeOffered(name, dir.File(kFolder)));
      EXPECT_EQ(name.text(), QString::fromStdString("../" + kShown));
      const char* typed = mode == Mode::Save ? "new.cbz" : "x.cbz";
      QTest::keyClicks(&name, typed);
      Key(name, Qt::Key_Return);
      EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
      EXPECT_EQ(dialog->ChosenPaths(), Rows{dir.File(kFolder + "/" + typed)});
    }
  }
}

// A folder completed in the name field keeps its bytes through edits on
// both sides of it: "./" typed before it and a name after it name a file in
// that folder, not in the one showing alike, in the open and the save
// dialog as the program shows them.
TEST_F(NameFieldBytesTest, EditsOnBothSidesOfACompletedFolderKeepItsBytes) {
  MakeLookAlike();
  const auto edit = [&](FileChooserDialog& dialog) {
    QLineEdit& name = Control<QLineEdit>(dialog, "fileNameEdit");
    ASSERT_TRUE(TypeAndOffer(name, "caf", {kShown, kShown}));
    ASSERT_TRUE(TakeOffered(name, dir.File(kFolder)));
    Key(name, Qt::Key_Home);
    QTest::keyClicks(&name, "./");
    Key(name, Qt::Key_End);
    QTest::keyClicks(&name, "x.cbz");
    EXPECT_EQ(name.text(), QString::fromStdString("./" + kShown + "x.cbz"));
    Key(name, Qt::Key_Return);
  };
  ExpectOpenedAndSavedInTheFolder(edit);
}

// Undo that gives back removed characters, and the completed folder cut
// and pasted back, give back its bytes: the open dialog opens the comic in
// it and the save dialog saves into it, not into the one showing alike.
TEST_F(NameFieldBytesTest, UndoAndACutPastedBackKeepACompletedFoldersBytes) {
  MakeLookAlike();
  struct Case {
    const char* what;
    void (*edit)(QLineEdit& name);
  };
  const Case cases[] = {
      {"Backspace twice, undone",
       [](QLineEdit& name) {
         Key(name, Qt::Key_End);
         Key(name, Qt::Key_Backspace);
         Key(name, Qt::Key_Backspace);
         Key(name, Qt::Key_Z, Qt::ControlModifier);
       }},
      {"cut and pasted back",
       [](QLineEdit& name) {
         Key(name, Qt::Key_End);
         Key(name, Qt::Key_Home, Qt::ShiftModifier);
         Key(name, Qt::Key_X, Qt::ControlModifier);
         EXPECT_EQ(name.text(), "");
         Key(name, Qt::Key_V, Qt::ControlModifier);
       }},
      {"cut from the field's menu and pasted back",
       [](QLineEdit& name) {
         Key(name, Qt::Key_End);
         Key(name, Qt::Key_Home, Qt::ShiftModifier);
         ClickFieldMenuItem(name, "Cu&t");
         EXPECT_EQ(name.text(), "");
         Key(name, Qt::Key_V, Qt::ControlModifier);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto edit = [&](FileChooserDialog& dialog) {
      QLineEdit& name = Control<QLineEdit>(dialog, "fileNameEdit");
      ASSERT_TRUE(TypeAndOffer(name, "caf", {kShown, kShown}));
      ASSERT_TRUE(TakeOffered(name, dir.File(kFolder)));
      c.edit(name);
      Key(name, Qt::Key_End);
      QTest::keyClicks(&name, "x.cbz");
      EXPECT_EQ(name.text(), QString::fromStdString(kShown + "x.cbz"));
      Key(name, Qt::Key_Return);
    };
    ExpectOpenedAndSavedInTheFolder(edit);
  }
}

// A path copied from "Look in" and pasted into the save dialog's empty name
// field, a name then typed after it, saves into the folder "Look in"
// showed, not into the one showing alike.
TEST_F(NameFieldBytesTest, APathCopiedFromLookInPastesItsBytesIntoTheNameField) {
  MakeLookAlike();
  ScopedMessageBoxAnswerer said;
  SaveFileDialogRequest save;
  save.title = "Save";
  save.filters = {{"Comics", "*.cbz"}};
  save.start_folder = dir.File(kFolder);
  SaveFileDialogResult saved;
  testing::WhileDialogIsUp<FileChooserDialog>([&] { saved = ShowSaveFileDialog(save); },
                                              [&](FileChooserDialog& dialog) {
                                                QLineEdit& look_in = Control<QLineEdit>(dialog, "folderEdit");
                                                look_in.setFocus();
                                                look_in.selectAll();
                                                Key(look_in, Qt::Key_C, Qt::ControlModifier);
                                                QLineEdit& name = Control<QLineEdit>(dialog, "fileNameEdit");
                                                name.setFocus();
                                                Key(name, Qt::Key_V, Qt::ControlModifier);
                                                QTest::keyClicks(&name, "/new.cbz");
                                                Key(name, Qt::Key_Return);
                                              });
  EXPECT_EQ(saved.path, dir.File(kFolder + "/new.cbz"));
  EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
}

// The name the save dialog proposes is one it filled in: edited, it keeps
// the bytes of the parts left alone, at its end as at its start.
TEST_F(NameFieldBytesTest, TheSaveDialogsProposalKeepsTheBytesLeftAlone) {
  struct Case {
    const char* what;
    Qt::Key to;
    int taken;  // Backspaces there
    const char* typed;
    std::string saved;
  };
  const Case cases[] = {
      {"end edited", Qt::Key_End, 4, "4.cbz", "caf\xE9" "4.cbz"},
      {"words before", Qt::Key_Home, 0, "new ", "new caf\xE9.cbz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedMessageBoxAnswerer said;
    SaveFileDialogRequest save;
    save.title = "Save";
    save.filters = {{"Comics", "*.cbz"}};
    save.start_folder = dir.path();
    save.proposed_name = "caf\xE9.cbz";
    SaveFileDialogResult saved;
    QString proposed;
    testing::WhileDialogIsUp<FileChooserDialog>([&] { saved = ShowSaveFileDialog(save); },
                                                [&](FileChooserDialog& dialog) {
                                                  QLineEdit& name = Control<QLineEdit>(dialog, "fileNameEdit");
                                                  proposed = name.text();
                                                  name.setFocus();
                                                  Key(name, c.to);
                                                  for (int i = 0; i < c.taken; ++i) Key(name, Qt::Key_Backspace);
                                                  QTest::keyClicks(&name, c.typed);
                                                  Key(name, Qt::Key_Return);
                                                });
    EXPECT_EQ(proposed, QString::fromStdString("caf\xEF\xBF\xBD.cbz"));
    EXPECT_EQ(saved.path, dir.File(c.saved));
    EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
  }
}

// A name given by a row keeps the bytes of the parts the reader leaves
// alone as they edit it: a folder's name typed on into a path, a file's
// name with words put before it, and several names with one added.
TEST_F(NameFieldBytesTest, ARowsNameEditedKeepsTheBytesLeftAlone) {
  MakeLookAlike();
  for (const char* file : {"caf\xE9.cbz", "caf\xEF\xBF\xBD.cbz", "b.cbz", "c.cbz"}) {
    testing::WriteBytes(dir.File(file), "");
  }
  struct Case {
    const char* what;
    Mode mode;
    std::vector<std::string> rows;  // clicked, the later ones with Ctrl
    Qt::Key to;                     // where the caret goes to type
    const char* typed;
    std::vector<std::string> chosen;
  };
  const Case cases[] = {
      {"open: a folder typed on", Mode::OpenOne, {kFolder}, Qt::Key_End, "/x.cbz", {kFolder + "/x.cbz"}},
      {"save: words before", Mode::Save, {"caf\xE9.cbz"}, Qt::Key_Home, "new ", {"new caf\xE9.cbz"}},
      {"several: one added", Mode::OpenSeveral, {"caf\xE9.cbz", "b.cbz"}, Qt::Key_End, " \"c.cbz\"",
       {"b.cbz", "c.cbz", "caf\xE9.cbz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedMessageBoxAnswerer said;
    auto dialog = Show(c.mode, dir.path());
    QLineEdit& name = Control<QLineEdit>(*dialog, "fileNameEdit");
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      ClickChooserRow(*dialog, c.rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    name.setFocus();
    Key(name, c.to);
    QTest::keyClicks(&name, c.typed);
    Key(name, Qt::Key_Return);
    EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    Rows chosen;
    for (const std::string& path : dialog->ChosenPaths()) chosen.push_back(path.substr(dir.path().size() + 1));
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, c.chosen);
  }
}

// A row gives its bytes to the text it filled only while the field still
// stands for them: bytes pasted over it, showing alike, are the ones that
// count. The open dialog opens the Latin-1 name copied from the field and
// pasted over its look-alike's row; the save dialog saves the look-alike
// pasted from another program over its Latin-1 proposal, asking nothing.
TEST_F(NameFieldBytesTest, BytesPastedOverARowOrTheProposalShowingAlikeCount) {
  const std::string latin1 = "caf\xE9.cbz";
  const std::string look_alike = "caf\xEF\xBF\xBD.cbz";
  for (const std::string& file : {latin1, look_alike}) testing::WriteBytes(dir.File(file), "");
  {
    ScopedMessageBoxAnswerer said;
    auto dialog = Show(Mode::OpenOne, dir.path());
    QLineEdit& name = Control<QLineEdit>(*dialog, "fileNameEdit");
    ASSERT_TRUE(ClickChooserRow(*dialog, latin1));
    Key(name, Qt::Key_A, Qt::ControlModifier);
    Key(name, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(ClickChooserRow(*dialog, look_alike));
    EXPECT_EQ(name.text(), QString::fromStdString(look_alike));
    name.setFocus();
    Key(name, Qt::Key_A, Qt::ControlModifier);
    Key(name, Qt::Key_V, Qt::ControlModifier);
    Key(name, Qt::Key_Return);
    EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->ChosenPaths(), Rows{dir.File(latin1)});
  }
  std::filesystem::create_directory(dir.File("only"));
  testing::WriteBytes(dir.File("only/" + latin1), "");
  ScopedMessageBoxAnswerer said;
  SaveFileDialogRequest save;
  save.title = "Save";
  save.filters = {{"Comics", "*.cbz"}};
  save.start_folder = dir.File("only");
  save.proposed_name = latin1;
  SaveFileDialogResult saved;
  testing::WhileDialogIsUp<FileChooserDialog>([&] { saved = ShowSaveFileDialog(save); },
                                              [&](FileChooserDialog& dialog) {
                                                QLineEdit& name = Control<QLineEdit>(dialog, "fileNameEdit");
                                                name.setFocus();
                                                QApplication::clipboard()->setText(ShownText(look_alike));
                                                Key(name, Qt::Key_A, Qt::ControlModifier);
                                                Key(name, Qt::Key_V, Qt::ControlModifier);
                                                Key(name, Qt::Key_Return);
                                              });
  EXPECT_EQ(saved.path, dir.File("only/" + look_alike));
  EXPECT_TRUE(said.shown().empty()) << said.shown().front().text;
}

// A text the program puts in the field drops the bytes kept for the one
// before. After a completion, a row showing alike clicked and typed on is
// that row's folder, in the completion as on Return; and once the field is
// emptied, U+FFFD typed is that character, which the look-alike's name is.
TEST_F(NameFieldBytesTest, ATextTheProgramSetsDropsTheBytesKeptBefore) {
  MakeLookAlike();
  auto dialog = Show(Mode::OpenOne, dir.path());
  QLineEdit& name = Control<QLineEdit>(*dialog, "fileNameEdit");
  ASSERT_TRUE(TypeAndOffer(name, "caf", {kShown, kShown}));
  ASSERT_TRUE(TakeOffered(name, dir.File(kFolder)));
  ClickChooserRow(*dialog, kLookAlike);
  EXPECT_EQ(name.text().toStdString(), kLookAlike);
  EXPECT_TRUE(TypeAndOffer(name, "/", {"x.cbz", "y.cbz"}));
  Key(name, Qt::Key_Return);
  EXPECT_EQ(dialog->Folder(), dir.File(kLookAlike));

  // Entering a folder empties the field; back above, the U+FFFD typed is
  // the look-alike's, not the byte the completion before stood for.
  Key(name, Qt::Key_Up, Qt::AltModifier);
  ASSERT_TRUE(TypeAndOffer(name, "caf", {kShown, kShown}));
  ASSERT_TRUE(TakeOffered(name, dir.File(kFolder)));
  Key(name, Qt::Key_Return);
  EXPECT_EQ(dialog->Folder(), dir.File(kFolder));
  Key(name, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(name.text(), "");
  EXPECT_TRUE(TypeAndOffer(name, kShown.c_str(), {"x.cbz", "y.cbz"}));
  EXPECT_TRUE(boxes.shown().empty());
}

// Keys as the reader presses them: to the window, which gives them to the
// control with the focus. "Look in" is a combo box whose field has the
// combo as its focus proxy, so the combo gets the keys first.
void PressInWindow(QWidget& dialog, Qt::Key key) {
  QTest::keyClick(dialog.windowHandle(), key);
  WaitListed(dialog);
}

// In "Look in" the popup answers its keys as in the name field: Escape
// closes the popup and leaves the dialog up with the text typed, Up and
// Down move in it, Return and Tab take an entry without entering it. An
// Escape with no popup cancels the dialog.
TEST_F(ChooserNavigationTest, LookInsPopupAnswersItsKeysAsTheNameFieldsDoes) {
  for (const char* folder : {"cards", "cats", "cups"}) std::filesystem::create_directory(dir.File(folder));
  auto dialog = Show(Mode::OpenOne, dir.path());
  QLineEdit& look_in = Control<QLineEdit>(*dialog, "folderEdit");
  QAbstractItemView& popup = Control<QAbstractItemView>(look_in, "completionPopup");
  const auto type_over = [&](const std::string& text, const Rows& offered) {
    look_in.setFocus();
    look_in.selectAll();
    for (const char c : text) QTest::keyClick(dialog->windowHandle(), c);
    return QTest::qWaitFor([&] { return Offered(look_in) == offered; }, 5000);
  };
  const Rows all{"cards/", "cats/", "cups/"};

  ASSERT_TRUE(type_over(dir.path() + "/c", all));
  PressInWindow(*dialog, Qt::Key_Escape);
  EXPECT_FALSE(popup.isVisible());
  ASSERT_TRUE(dialog->isVisible()) << "Escape in the popup closed the dialog";
  EXPECT_EQ(look_in.text(), QString::fromStdString(dir.path() + "/c"));

  // Down, Down, Up, Down marks the second entry; Return takes it, and only
  // the next Return enters it.
  ASSERT_TRUE(type_over(dir.path() + "/c", all));
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) PressInWindow(*dialog, key);
  PressInWindow(*dialog, Qt::Key_Return);
  EXPECT_EQ(look_in.text(), QString::fromStdString(dir.File("cats/")));
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(dialog->Folder(), dir.path());
  PressInWindow(*dialog, Qt::Key_Return);
  EXPECT_EQ(dialog->Folder(), dir.File("cats"));

  // Tab takes the first entry and leaves the focus in "Look in".
  ASSERT_TRUE(type_over("../cu", {"cups/"}));
  PressInWindow(*dialog, Qt::Key_Tab);
  EXPECT_EQ(look_in.text(), "../cups/");
  EXPECT_EQ(dialog->Folder(), dir.File("cats"));
  EXPECT_EQ(QApplication::focusWidget(), &Control<QComboBox>(*dialog, "lookInCombo"));

  PressInWindow(*dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(boxes.shown().empty());
}

// A header click sorts by that column, a second click the other way;
// folders stay first. Names sort as numbers read until then.
TEST_F(ChooserNavigationTest, AHeaderClickSorts) {
  testing::WriteBytes(dir.File("page 10.jpg"), "1");
  testing::WriteBytes(dir.File("page 2.jpg"), std::string(30, 'x'));
  testing::WriteBytes(dir.File("page 9.jpg"), "12345");
  std::filesystem::create_directory(dir.File("b"));
  std::filesystem::create_directory(dir.File("a"));
  auto dialog = Show(Mode::OpenOne, dir.path());
  QTreeView& list = ChooserList(*dialog);
  QHeaderView& header = *list.header();
  ASSERT_EQ(list.model()->columnCount(list.rootIndex()), 4);
  QStringList titles;
  for (int c = 0; c < 4; ++c) titles.push_back(list.model()->headerData(c, Qt::Horizontal).toString());
  EXPECT_EQ(titles, (QStringList{"Name", "Size", "Type", "Date Modified"}));
  EXPECT_EQ(ChooserRows(*dialog), (Rows{"a/", "b/", "page 2.jpg", "page 9.jpg", "page 10.jpg"}));

  const auto click_size = [&] {
    const int x = header.sectionViewportPosition(FolderModel::kSizeColumn) +
                  header.sectionSize(FolderModel::kSizeColumn) / 2;
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header.height() / 2));
  };
  click_size();
  EXPECT_EQ(ChooserRows(*dialog), (Rows{"a/", "b/", "page 10.jpg", "page 9.jpg", "page 2.jpg"}));
  click_size();
  EXPECT_EQ(ChooserRows(*dialog), (Rows{"b/", "a/", "page 2.jpg", "page 9.jpg", "page 10.jpg"}));
}

// New Folder, from the save dialog's button and from the list's menu: the
// name asked is made, shown and selected, and Return enters it.
TEST_F(ChooserNavigationTest, NewFolderIsMadeAndSelected) {
  testing::WriteBytes(dir.File("book.cbz"), "");
  auto dialog = Show(Mode::Save, dir.path());
  dialog->ProposeName("kept.cbz");
  const auto answer = [](const char* name) {
    return [name](QInputDialog& prompt) {
      auto* field = prompt.findChild<QLineEdit*>();
      ASSERT_NE(field, nullptr);
      field->selectAll();
      field->insert(QString::fromUtf8(name));
      QTest::keyClick(field, Qt::Key_Return);
    };
  };
  WhileDialogIsUp<QInputDialog>([&] { Control<QToolButton>(*dialog, "newFolderButton").click(); },
                                answer("from button"), "newFolderPrompt");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("from button")));
  QTreeView& list = ChooserList(*dialog);
  EXPECT_EQ(testing::ChooserRowName(list.currentIndex()), "from button");
  EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);

  QMenu& menu = OpenListMenu(*dialog);
  WhileDialogIsUp<QInputDialog>([&] { ClickMenuItem(menu, "&New Folder"); }, answer("from menu"), "newFolderPrompt");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("from menu")));
  EXPECT_EQ(testing::ChooserRowName(list.currentIndex()), "from menu");
  EXPECT_EQ(ChooserRows(*dialog), (Rows{"from button/", "from menu/", "book.cbz"}));
  // The name to save under stays; Return in the list enters the new folder.
  EXPECT_EQ(Control<QLineEdit>(*dialog, "fileNameEdit").text(), "kept.cbz");
  Key(list, Qt::Key_Return);
  EXPECT_EQ(dialog->Folder(), dir.File("from menu"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(boxes.shown().empty());
}

// Hidden entries are left out at first; the list's menu and Ctrl+H show
// them and leave them out again.
TEST_F(ChooserNavigationTest, HiddenFilesOnRequest) {
  testing::WriteBytes(dir.File(".secret.jpg"), "");
  std::filesystem::create_directory(dir.File(".config"));
  testing::WriteBytes(dir.File("page.jpg"), "");
  auto dialog = Show(Mode::OpenOne, dir.path(), {{"Pictures", "*.jpg"}});
  const Rows plain{"page.jpg"};
  const Rows all{".config/", ".secret.jpg", "page.jpg"};
  EXPECT_EQ(ChooserRows(*dialog), plain);

  QMenu& menu = OpenListMenu(*dialog);
  ClickMenuItem(menu, "Show &hidden files");
  EXPECT_EQ(ChooserRows(*dialog), all);
  ChooserList(*dialog).setFocus();
  Key(ChooserList(*dialog), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(ChooserRows(*dialog), plain);
  Key(ChooserList(*dialog), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(ChooserRows(*dialog), all);
  QMenu& again = OpenListMenu(*dialog);
  bool checked = false;
  for (QAction* action : again.actions()) checked = checked || (action->isCheckable() && action->isChecked());
  EXPECT_TRUE(checked) << "the menu shows hidden files as on";
  again.close();
}

// The folder shown is followed: a file made there appears, one removed
// goes, without the reader asking.
TEST_F(ChooserNavigationTest, TheListFollowsTheFolder) {
  testing::WriteBytes(dir.File("old.jpg"), "");
  auto dialog = Show(Mode::OpenOne, dir.path());
  EXPECT_EQ(ChooserRows(*dialog), Rows{"old.jpg"});
  testing::WriteBytes(dir.File("new.jpg"), "");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ChooserRows(*dialog) == Rows{"new.jpg", "old.jpg"}; }, 3000));
  std::filesystem::remove(dir.File("old.jpg"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ChooserRows(*dialog) == Rows{"new.jpg"}; }, 3000));
}

// A folder that cannot be read says why above the list, until the reader
// goes to one that can.
TEST_F(ChooserNavigationTest, AFolderThatCannotBeReadSaysWhy) {
  std::filesystem::create_directory(dir.File("locked"));
  testing::WriteBytes(dir.File("locked/inside.jpg"), "");
  testing::HeldFolderReads reads;
  reads.Fail(dir.File("locked"), EACCES);
  auto dialog = Show(Mode::OpenOne, dir.path());
  QLabel& said = Control<QLabel>(*dialog, "readErrorLabel");
  EXPECT_TRUE(said.isHidden());
  DoubleClickChooserRow(*dialog, "locked");
  EXPECT_EQ(dialog->Folder(), dir.File("locked"));
  EXPECT_EQ(ChooserRows(*dialog), Rows{});
  EXPECT_TRUE(said.isVisible());
  EXPECT_TRUE(said.text().contains(QString::fromStdString(dir.File("locked")))) << said.text().toStdString();
  EXPECT_TRUE(said.text().contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << said.text().toStdString();
  Click(*dialog, "backButton");
  EXPECT_TRUE(said.isHidden());
  EXPECT_EQ(ChooserRows(*dialog), Rows{"locked/"});
}

// Runs the layout requests a change posted, each level's in turn, up to the
// window's.
void SettleLayout(QWidget& window) {
  for (int level = 0; level < 8; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  window.layout()->activate();
}

// Puts back the size the run's dialogs open with, which a test's dialogs
// change, by closing one more dialog at that size.
struct SizePutBack {
  QSize size;
  std::string folder;
  ~SizePutBack() {
    FileChooserDialog closing(Mode::OpenOne, "Choose", {}, 1, folder);
    closing.resize(size);
    closing.reject();
  }
};

// The line saying why a folder cannot be read takes its room from the list:
// a dialog at its least size keeps it while the line shows and once it
// hides, and hands it on to the next dialog.
TEST_F(ChooserNavigationTest, TheReadErrorLineKeepsTheDialogsSize) {
  const SizePutBack put_back{Show(Mode::OpenOne, dir.path())->size(), dir.path()};

  std::filesystem::create_directory(dir.File("locked"));
  testing::HeldFolderReads reads;
  reads.Fail(dir.File("locked"), EACCES);
  QSize size;
  {
    auto dialog = Show(Mode::OpenOne, dir.path());
    const QSize least = dialog->minimumSizeHint();
    dialog->resize(least);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->size() == least; }, 5000));
    size = dialog->size();
    QLabel& said = Control<QLabel>(*dialog, "readErrorLabel");
    DoubleClickChooserRow(*dialog, "locked");
    ASSERT_TRUE(testing::WaitListed(*dialog));
    ASSERT_TRUE(said.isVisible());
    SettleLayout(*dialog);
    EXPECT_LE(dialog->layout()->totalMinimumSize().height(), size.height()) << "the line needs more room";
    EXPECT_EQ(dialog->size(), size) << "grown with the line";
    Click(*dialog, "backButton");
    ASSERT_TRUE(testing::WaitListed(*dialog));
    ASSERT_TRUE(said.isHidden());
    SettleLayout(*dialog);
    EXPECT_EQ(dialog->size(), size);
    DoubleClickChooserRow(*dialog, "locked");
    ASSERT_TRUE(testing::WaitListed(*dialog));
    ASSERT_TRUE(said.isVisible());
    dialog->reject();  // closed while the line shows
  }
  auto next = Show(Mode::OpenOne, dir.path());
  EXPECT_EQ(next->size(), size);
}

// The size a dialog closes with is the next one's. The run's later dialogs
// open as they would have: the size a dialog had before is put back.
TEST_F(ChooserNavigationTest, TheSizeIsKeptForTheRun) {
  const SizePutBack put_back{Show(Mode::OpenOne, dir.path())->size(), dir.path()};

  QSize size;
  {
    auto first = Show(Mode::OpenOne, dir.path());
    size = first->size() + QSize(123, 77);
    first->resize(size);
    first->reject();
  }
  auto second = Show(Mode::Save, dir.path());
  EXPECT_EQ(second->size(), size);
}

}  // namespace
}  // namespace folivant::platform
