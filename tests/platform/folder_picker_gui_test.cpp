// The folder picker and the colour picker, shown for real offscreen and
// answered through their controls: the start folder, the path line that
// follows the tree and moves it, the typed text returned only with the
// subfolder option, the check box's state told at once, and the colour
// dialog's custom colours starting black at every call.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/colour_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/message_box.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

using testing::WhileDialogIsUp;

QLineEdit& PathLine(QDialog& dialog) { return *dialog.findChild<QLineEdit*>("txtBrowseInfo"); }

// The selection, once the picker knows what the paths it asked about are.
std::string Selected(QDialog& dialog) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.property("asking").toBool(); }, 10000));
  auto* tree = dialog.findChild<QTreeView*>("tvwFolders");
  return tree->currentIndex().data(FolderModel::kPathBytesRole).toByteArray().toStdString();
}

void Click(QDialog& dialog, const char* button) { dialog.findChild<QPushButton*>(button)->click(); }

// Types `text` into the path line as the reader does, replacing what it
// held.
void Type(QDialog& dialog, const QString& text) {
  QLineEdit& line = PathLine(dialog);
  line.selectAll();
  QTest::keyClick(&line, Qt::Key_Delete);
  QTest::keyClicks(&line, text);
}

class FolderPickerTest : public ::testing::Test {
 protected:
  FolderPickerTest() {
    std::filesystem::create_directories(dir.File("comics/inner"));
    request.title = "Select folder";
    request.start_folder = dir.File("comics");
    request.with_recursive_option = true;
    request.recursive_caption = "Open folder and subfolders";
    request.recursive = true;
  }

  // Shows the picker, lets `answer` act on it and returns its result.
  PickFolderResult Run(const std::function<void(QDialog&)>& answer) {
    PickFolderResult result;
    WhileDialogIsUp<QDialog>([&] { result = PickFolder(request); }, answer, "PickFolderDialog");
    return result;
  }

  testing::TempDir dir;
  PickFolderRequest request;
};

TEST_F(FolderPickerTest, StartsAtTheStartFolderOrTheCurrentDirectory) {
  struct Case {
    std::string start;
    std::string selected;
  };
  const std::string current = QDir::currentPath().toStdString();
  for (const Case& c : {Case{dir.File("comics"), dir.File("comics")}, Case{"", current},
                        Case{dir.File("gone"), current}}) {
    SCOPED_TRACE(c.start);
    request.start_folder = c.start;
    std::string selected, line;
    const PickFolderResult result = Run([&](QDialog& dialog) {
      selected = Selected(dialog);
      line = PathLine(dialog).text().toStdString();
      Click(dialog, "cmdOK");
    });
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(line, c.selected) << "the path line shows the selection";
    EXPECT_EQ(result.folder, c.selected);
  }
}

// What OK returns after the reader typed into the path line, with the
// option: the typed text whenever typing was the last act.
TEST_F(FolderPickerTest, TypedPathCases) {
  struct Case {
    QString typed;
    std::string selected_after;  // the tree's selection once typed
    std::string line_after;
    std::string result;
  };
  const std::string comics = dir.File("comics");
  const std::string inner = dir.File("comics/inner");
  // A path that is no folder is not accepted: see
  // APathThatIsNoFolderIsSaidAtReturnAndAtOkAndTheLineKept.
  const Case cases[] = {
      // An existing folder moves the selection and is returned.
      {QString::fromStdString(inner), inner, inner, inner},
      // A trailing "/" stays in the line; the result is the folder as the
      // tree reports it.
      {QString::fromStdString(inner + "/"), inner, inner + "/", inner},
      // An existing folder of two characters does not move the selection.
      {"..", comics, "..", ".."},
      // An emptied line gives the tree's selection.
      {"", comics, "", comics},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    std::string selected, line;
    const PickFolderResult result = Run([&](QDialog& dialog) {
      Type(dialog, c.typed);
      selected = Selected(dialog);
      line = PathLine(dialog).text().toStdString();
      Click(dialog, "cmdOK");
    });
    EXPECT_EQ(selected, c.selected_after);
    EXPECT_EQ(line, c.line_after);
    EXPECT_EQ(result.folder, c.result);
  }
}

TEST_F(FolderPickerTest, WithoutTheOptionTheResultIsTheTreesSelection) {
  request.with_recursive_option = false;
  const std::string missing = dir.File("comics/missing");
  bool line_visible = true;
  bool has_box = true;
  const PickFolderResult result = Run([&](QDialog& dialog) {
    line_visible = PathLine(dialog).isVisible();
    has_box = dialog.findChild<QCheckBox*>("chkRecursive") != nullptr;
    PathLine(dialog).setText(QString::fromStdString(missing));
    Click(dialog, "cmdOK");
  });
  EXPECT_FALSE(line_visible);
  EXPECT_FALSE(has_box);
  EXPECT_EQ(result.folder, dir.File("comics"));
}

TEST_F(FolderPickerTest, CancelReturnsNothingEvenWithTextInTheLine) {
  for (const char* how : {"button", "Esc"}) {
    SCOPED_TRACE(how);
    const PickFolderResult result = Run([&](QDialog& dialog) {
      Type(dialog, QString::fromStdString(dir.File("comics/inner")));
      if (std::string(how) == "Esc") {
        QTest::keyClick(&PathLine(dialog), Qt::Key_Escape);
      } else {
        Click(dialog, "cmdCancel");
      }
    });
    EXPECT_EQ(result.folder, "");
  }
}

// The box starts ticked with the request's state (telling it, as ticking
// stores the line), and every change is told at once, so it stays even
// when the dialog is cancelled.
TEST_F(FolderPickerTest, CheckBoxStatesAreToldAtOnce) {
  for (const bool start : {true, false}) {
    SCOPED_TRACE(start);
    std::vector<bool> told;
    request.recursive = start;
    request.recursive_changed = [&](bool on) { told.push_back(on); };
    bool shown_ticked = !start;
    QString caption;
    const PickFolderResult result = Run([&](QDialog& dialog) {
      auto* box = dialog.findChild<QCheckBox*>("chkRecursive");
      shown_ticked = box->isChecked();
      caption = box->text();
      box->click();
      Click(dialog, "cmdCancel");
    });
    EXPECT_EQ(shown_ticked, start);
    EXPECT_EQ(caption, "Open folder and subfolders");
    EXPECT_EQ(told, (start ? std::vector<bool>{true, false} : std::vector<bool>{true}));
    EXPECT_EQ(result.recursive, !start);
    EXPECT_EQ(result.folder, "");
  }
}

// A folder whose name is not UTF-8 shows in the path line as U+FFFD, as
// the folder named by U+FFFD itself does. The reader's edit keeps the
// bytes of the path the line showed: "/new" typed after "caf\xE9" moves
// the tree to "caf\xE9/new", never into the look-alike, and OK returns it.
TEST_F(FolderPickerTest, AnEditedPathLineKeepsTheBytesOfTheFolderItShowed) {
  struct Case {
    const char* what;
    std::string shown;
    std::string look_alike;
  };
  const Case cases[] = {
      {"Latin-1", "caf\xE9", "caf\xEF\xBF\xBD"},
      {"overlong", "o\xC0\xAFv", "o\xEF\xBF\xBD\xEF\xBF\xBDv"},
      {"CP437", "\x82t\x82", "\xEF\xBF\xBDt\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string chosen = dir.File(c.shown + "/new");
    std::filesystem::create_directories(chosen);
    std::filesystem::create_directories(dir.File(c.look_alike + "/new"));
    request.start_folder = dir.File(c.shown);
    QString line_before;
    std::string selected;
    const PickFolderResult result = Run([&](QDialog& dialog) {
      QLineEdit& line = PathLine(dialog);
      line_before = line.text();
      line.setFocus();
      QTest::keyClick(&line, Qt::Key_End);
      QTest::keyClicks(&line, "/new");
      selected = Selected(dialog);
      Click(dialog, "cmdOK");
    });
    EXPECT_EQ(line_before, QString::fromStdString(dir.File(c.look_alike))) << "both show alike";
    EXPECT_EQ(selected, chosen) << "the tree moved to the folder typed, by its bytes";
    EXPECT_EQ(result.folder, chosen);
    EXPECT_EQ(BrowseCurrentPath(), chosen);
  }
}

// The path line gives back the bytes of its folder through an undo of
// removed characters and through the path cut and pasted back: "/new"
// typed after it then moves the tree into "caf\xE9/new", not into the
// look-alike's, and OK returns it. A U+FFFD typed over the one its stray
// byte shows as is the look-alike's, though the picker hears of the change
// before whatever follows the line's bytes.
TEST_F(FolderPickerTest, UndoAndACutPastedBackKeepThePathLinesBytes) {
  const std::string shown = dir.File("caf\xE9/new");
  const std::string look_alike = dir.File("caf\xEF\xBF\xBD/new");
  std::filesystem::create_directories(shown);
  std::filesystem::create_directories(look_alike);
  request.start_folder = dir.File("caf\xE9");
  struct Case {
    const char* what;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    QString typed;  // at the end
    std::string chosen;
  };
  const Case cases[] = {
      {"Backspace twice, undone",
       {{Qt::Key_End, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_End, Qt::NoModifier}},
       "/new",
       shown},
      {"cut and pasted back",
       {{Qt::Key_End, Qt::NoModifier},
        {Qt::Key_Home, Qt::ShiftModifier},
        {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_End, Qt::NoModifier}},
       "/new",
       shown},
      {"U+FFFD typed over the stray byte's",
       {{Qt::Key_End, Qt::NoModifier}, {Qt::Key_Left, Qt::ShiftModifier}},
       QString(QChar(0xFFFD)) + "/new",
       look_alike},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string selected;
    const PickFolderResult result = Run([&](QDialog& dialog) {
      QLineEdit& line = PathLine(dialog);
      line.setFocus();
      for (const auto& [key, modifiers] : c.keys) QTest::keyClick(&line, key, modifiers);
      for (const QChar typed : c.typed) {  // as keys that carry their text, U+FFFD among them
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(typed));
        QApplication::sendEvent(&line, &press);
      }
      selected = Selected(dialog);
      Click(dialog, "cmdOK");
    });
    EXPECT_EQ(selected, c.chosen);
    EXPECT_EQ(result.folder, c.chosen);
  }
}

// Return or OK (clicked, or reached by Tab and pressed by Return) on a
// typed path that is no folder (missing, or a file) says so in a box
// naming it, each time; the line keeps the text to be mended and the
// dialog stays, accepting nothing.
TEST_F(FolderPickerTest, APathThatIsNoFolderIsSaidAtReturnAndAtOkAndTheLineKept) {
  testing::WriteBytes(dir.File("comics/page.jpg"), "x");
  struct Way {
    const char* what;
    std::function<void(QDialog&)> press;
  };
  const Way ways[] = {
      {"Return", [](QDialog& dialog) { QTest::keyClick(&PathLine(dialog), Qt::Key_Return); }},
      {"OK clicked", [](QDialog& dialog) { Click(dialog, "cmdOK"); }},
      {"Tab to OK, Return",
       [](QDialog& dialog) {
         auto* ok = dialog.findChild<QPushButton*>("cmdOK");
         PathLine(dialog).setFocus();
         for (int tabs = 0; tabs < 10 && dialog.focusWidget() != ok; ++tabs) {
           QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
         }
         ASSERT_EQ(dialog.focusWidget(), ok) << "Tab never reached OK";
         QTest::keyClick(ok, Qt::Key_Return);
       }},
  };
  for (const Way& way : ways) {
    for (const std::string& typed : {dir.File("comics/missing"), dir.File("comics/page.jpg")}) {
      SCOPED_TRACE(std::string(way.what) + ": " + typed);
      ScopedMessageBoxAnswerer boxes;
      int accepted = 0;
      std::vector<std::string> lines;
      std::vector<bool> up;
      const PickFolderResult result = Run([&](QDialog& dialog) {
        QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
        Selected(dialog);
        PathLine(dialog).setFocus();
        Type(dialog, QString::fromStdString(typed));
        for (std::size_t round = 1; round <= 2; ++round) {
          way.press(dialog);
          EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown().size() == round; }, 10000));
          lines.push_back(PathLine(dialog).text().toStdString());
          up.push_back(dialog.isVisible());
        }
        Click(dialog, "cmdCancel");
      });
      ASSERT_EQ(boxes.shown().size(), 2u);
      for (const MessageBoxRequest& box : boxes.shown()) {
        EXPECT_EQ(box.title, request.title);
        EXPECT_EQ(box.text, typed + "\nDirectory not found.\nPlease verify the correct directory name was given.");
      }
      EXPECT_EQ(lines, (std::vector<std::string>{typed, typed}));
      EXPECT_EQ(up, (std::vector<bool>{true, true}));
      EXPECT_EQ(accepted, 0);
      EXPECT_EQ(result.folder, "");
    }
  }
}

// The path last seen outlives the call and opens the next path line.
TEST_F(FolderPickerTest, TheLastPathOutlivesTheCall) {
  const std::string missing = dir.File("comics/missing");
  Run([&](QDialog& dialog) {
    Type(dialog, QString::fromStdString(missing));
    Click(dialog, "cmdCancel");
  });
  EXPECT_EQ(BrowseCurrentPath(), missing);
}

TEST(ColourPicker, CustomColoursStartBlackAtEveryCall) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QColorDialog::setCustomColor(3, QColor(200, 10, 10));
    std::vector<QColor> custom;
    QColor initial;
    std::optional<std::uint32_t> chosen;
    WhileDialogIsUp<QDialog>(
        [&] { chosen = PickColour(0x00C08040u); },
        [&](QDialog& dialog) {
          for (int i = 0; i < QColorDialog::customCount(); ++i) custom.push_back(QColorDialog::customColor(i));
          auto& colours = static_cast<QColorDialog&>(dialog);
          initial = colours.currentColor();
          colours.setCurrentColor(QColor(0x12, 0x34, 0x56));
          colours.accept();
        },
        "PickColourDialog");
    ASSERT_EQ(custom.size(), 16u);
    for (const QColor& colour : custom) EXPECT_EQ(colour, QColor(Qt::black));
    // 0x00BBGGRR in and out.
    EXPECT_EQ(initial, QColor(0x40, 0x80, 0xC0));
    EXPECT_EQ(chosen, (std::optional<std::uint32_t>(0x00563412u)));
  }
  std::optional<std::uint32_t> cancelled = 0;
  WhileDialogIsUp<QDialog>([&] { cancelled = PickColour(0); }, [](QDialog& dialog) { dialog.reject(); },
                           "PickColourDialog");
  EXPECT_EQ(cancelled, std::nullopt) << "a cancel is told apart from black";
}

}  // namespace
}  // namespace folivant::platform
