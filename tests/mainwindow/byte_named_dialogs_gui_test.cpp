// The program's file dialogs, shown for real over the real window, where
// names are not UTF-8 and another name shows alike: the open dialogs open
// the file chosen, a folder so named becomes a comic through Ctrl+Q, pages
// whose names read alike stay apart in a new comic, and an open comic so
// named is saved again under its own name, never the other.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "authoring/frm_file_info.h"
#include "authoring/frm_password.h"
#include "authoring/frm_progress_create_cb.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/message_box.h"
#include "tests/authoring/modal_answers.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/program_output.h"

namespace folivant {
namespace {

using platform::FileChooserDialog;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using testing::ModalAnswers;
using testing::ZipEntryNames;

const std::string kLatin1 = "caf\xE9";
const std::string kReplacement = "caf\xEF\xBF\xBD";  // shows as kLatin1 does

std::string Bytes(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Clicks (twice: a double-click) the row of the file dialog named `name`.
bool ClickRow(QWidget& dialog, const std::string& name, bool twice) {
  return twice ? testing::DoubleClickChooserRow(dialog, name) : testing::ClickChooserRow(dialog, name);
}

QLineEdit& NameField(QWidget& dialog) { return *dialog.findChild<QLineEdit*>("fileNameEdit"); }

// A copy of `path` under a UTF-8 name, for Debian's tools.
std::string Copy(const std::string& path, const std::string& copy) {
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

class ByteNamedDialogsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
  }

  // The colour of the first page on the screen.
  std::optional<QRgb> ColourOnScreen() {
    const QImage& shown = opening->ViewerSide().PageDisplay().FirstPicture();
    if (shown.isNull()) return std::nullopt;
    return shown.pixel(5, 5) & 0xFFFFFFu;
  }

  // The password and description windows accepted as they come, the
  // progress window closed once done, its label kept.
  void AnswerCreation(ModalAnswers& windows) {
    windows
        .Then("frmPassword",
              [](QWidget& window) {
                QTest::mouseClick(static_cast<frmPassword&>(window).cmdAceptar, Qt::LeftButton);
                return true;
              })
        .Then("frmFileInfo",
              [](QWidget& window) {
                auto& dialog = static_cast<frmFileInfo&>(window);
                // No slide show: the box keeps the run's last choice, which
                // a test run before this one may have made.
                if (dialog.chkPresentation->isChecked()) dialog.chkPresentation->click();
                QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
                return true;
              })
        .Then("frmProgressCreateCb", [this](QWidget& window) {
          auto& progress = static_cast<frmProgressCreateCb&>(window);
          if (!progress.cmdAceptar->isEnabled()) return false;
          created = progress.LblCreating->text().toStdString();
          QTest::keyClick(&progress, Qt::Key_Escape);
          return true;
        });
  }

  // Runs the create-comic command (its menu item, or its key Ctrl+Q when
  // `by_key`): `save_dialog` answers its save dialog, AnswerCreation the
  // windows after it; each comes, and no other.
  void CreateComic(ModalAnswers::Step save_dialog, bool by_key = false) {
    ModalAnswers windows;
    windows.Then("SaveFileDialog", std::move(save_dialog));
    AnswerCreation(windows);
    if (by_key) {
      QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    } else {
      window->Item("menuCrearComprimido")->trigger();
    }
    QApplication::processEvents();
    EXPECT_TRUE(windows.AllAnswered()) << windows.answered.size();
    EXPECT_EQ(windows.unexpected, std::vector<std::string>{});
  }

  void ExpectOpenDialogOpensTheFileChosen(const char* command, const std::string& extension);

  std::string created;
};

// Beside a file whose name shows alike, the open dialog of `command`
// opens the file chosen (a picture, or a comic of two pictures, named
// "caf\xE9" + `extension`): its pages have its colour.
void ByteNamedDialogsTest::ExpectOpenDialogOpensTheFileChosen(const char* command, const std::string& extension) {
  const QRgb red = qRgb(230, 0, 0), blue = qRgb(0, 0, 230);
  const std::string chosen = docs.File(kLatin1 + extension);
  const std::string other = docs.File(kReplacement + extension);
  for (const auto& [path, colour] : {std::pair{chosen, red}, std::pair{other, blue}}) {
    const std::string page = testing::PlainPicturePage(40, 60, colour, "JPG");
    if (extension == ".jpg") {
      testing::WriteBytes(path, page);
    } else {
      ASSERT_TRUE(testing::MakeZip(out.File("made.cbz"), {{"p01.jpg", page}, {"p02.jpg", page}}));
      std::filesystem::rename(out.File("made.cbz"), path);
    }
  }
  harness.store.ConfigLines[CfgLastImageDialogFolder] = docs.path();
  harness.store.ConfigLines[CfgLastContainerFolder] = docs.path();
  ScopedMessageBoxAnswerer boxes;
  ModalAnswers windows;
  windows.Then("OpenFileDialog", [&](QWidget& dialog) {
    ClickRow(dialog, kLatin1 + extension, false);
    QTest::keyClick(&NameField(dialog), Qt::Key_Return);
    return true;
  });
  window->Table().Click(command);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ColourOnScreen().has_value(); }, 5000));
  EXPECT_TRUE(windows.AllAnswered());
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  if (extension == ".jpg") {
    EXPECT_EQ(pages.Items(), std::vector<std::string>{chosen});
  } else {
    EXPECT_EQ(pages.Tag(), chosen);
  }
  // JPEG colours are near, not exact.
  const QRgb shown = ColourOnScreen().value_or(0);
  EXPECT_GT(qRed(shown), 180) << std::hex << shown;
  EXPECT_LT(qBlue(shown), 60) << std::hex << shown;
}

TEST_F(ByteNamedDialogsTest, OpenComicDialogOpensTheComicChosen) {
  ExpectOpenDialogOpensTheFileChosen("MenuAbrirComprimido", ".cbz");
}

TEST_F(ByteNamedDialogsTest, OpenPictureDialogOpensThePictureChosen) {
  ExpectOpenDialogOpensTheFileChosen("MenuUnaImagen", ".jpg");
}

// The folder so named is chosen in the folder picker and its pages become a
// comic inside it, through the save dialog entering it.
TEST_F(ByteNamedDialogsTest, CtrlQMakesAComicOfAFolderSoNamed) {
  if (!testing::HaveProgram("unzip")) GTEST_SKIP() << "unzip (package unzip) is not installed";
  const std::string folder = staging.File(kLatin1);
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(staging.File(kReplacement));
  for (int i = 1; i <= 3; ++i) {
    testing::WriteBytes(folder + "/p" + std::to_string(i) + ".png", testing::PlainPngPage(40, 60, qRgb(i * 9, 20, 30)));
  }
  harness.store.ConfigLines[CfgLastOpenedFolder] = staging.path();
  harness.store.ConfigLines[CfgLastCreateFolder] = staging.path();
  ScopedMessageBoxAnswerer boxes;
  {
    ModalAnswers windows;
    windows.Then("PickFolderDialog", [&](QWidget& dialog) {
      auto* tree = dialog.findChild<QTreeView*>("tvwFolders");
      const QModelIndex start = tree->currentIndex();
      tree->expand(start);
      // Its folders arrive from a read in the background.
      QModelIndex chosen;
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            for (int i = 0; i < tree->model()->rowCount(start) && !chosen.isValid(); ++i) {
              const QModelIndex child = tree->model()->index(i, 0, start);
              if (Bytes(child.data(platform::FolderModel::kPathBytesRole)) == folder) chosen = child;
            }
            return chosen.isValid();
          },
          5000));
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(chosen).center());
      dialog.findChild<QPushButton*>("cmdOK")->click();
      return true;
    });
    window->Table().Click("MenuDirectorio");
    EXPECT_TRUE(windows.AllAnswered());
  }
  ASSERT_EQ(DocumentKind, kDocumentImages);
  ASSERT_EQ(pages.ListCount(), 3);

  CreateComic([&](QWidget& dialog) {
    ClickRow(dialog, kLatin1, true);
    QTest::keyClicks(&NameField(dialog), "book");
    QTest::keyClick(&NameField(dialog), Qt::Key_Return);
    return true;
  });

  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  EXPECT_EQ(created, "book.cbz created successfully");
  const std::string book = folder + "/book.cbz";
  ASSERT_TRUE(testing::Exists(book));
  EXPECT_TRUE(std::filesystem::is_empty(staging.File(kReplacement)));
  const std::string copy = Copy(book, out.File("book.cbz"));
  EXPECT_EQ(ZipEntryNames(copy), (std::vector<std::string>{"FileInfo.txt", "p1.png", "p2.png", "p3.png"}));
  EXPECT_EQ(testing::CaptureProgram("unzip", {"-p", QString::fromStdString(copy), "p2.png"}).text,
            testing::ReadBytes(folder + "/p2.png"));
}

// Ctrl+Q from a folder whose pages' names read alike (UTF-8 and Latin-1
// "caf\xE9"): the new comic holds three pages under three names, and
// reopened, each page is its own picture.
TEST_F(ByteNamedDialogsTest, CtrlQKeepsPagesWhoseNamesLookAlikeApart) {
  const std::string folder = staging.File("pages");
  std::filesystem::create_directory(folder);
  const std::vector<std::pair<std::string, QRgb>> pictures = {
      {"caf\xC3\xA9.png", qRgb(230, 0, 0)}, {kLatin1 + ".png", qRgb(0, 0, 230)}, {"page.png", qRgb(0, 200, 0)}};
  for (const auto& [name, colour] : pictures) testing::WriteBytes(folder + "/" + name, testing::PlainPngPage(40, 60, colour));
  Open(folder);
  ASSERT_EQ(DocumentKind, kDocumentImages);
  ASSERT_EQ(pages.ListCount(), 3);
  // The colours in page order, as the folder gave it.
  std::vector<QRgb> colours;
  for (const std::string& item : pages.Items()) {
    for (const auto& [name, colour] : pictures)
      if (item == folder + "/" + name) colours.push_back(colour & 0xFFFFFFu);
  }
  ASSERT_EQ(colours.size(), 3u);
  harness.store.ConfigLines[CfgLastCreateFolder] = out.path();
  ScopedMessageBoxAnswerer boxes;

  CreateComic(
      [&](QWidget& dialog) {
        QTest::keyClicks(&NameField(dialog), "book");
        QTest::keyClick(&NameField(dialog), Qt::Key_Return);
        return true;
      },
      true);

  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  EXPECT_EQ(created, "book.cbz created successfully");
  const std::string book = out.File("book.cbz");
  ASSERT_TRUE(testing::Exists(book));
  const std::vector<std::string> names = ZipEntryNames(book);
  std::vector<std::string> distinct = names;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), 4u) << "FileInfo.txt and three pages, each its own name: " << ::testing::PrintToString(names);

  Open(book);
  ASSERT_EQ(DocumentKind, kDocumentContainer);
  ASSERT_EQ(pages.Tag(), book);
  ASSERT_EQ(pages.ListCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PageColour(zip, i).value_or(0), colours[static_cast<std::size_t>(i)]) << std::hex << "page " << i + 1;
  }
}

// Saving the open comic again: the dialog proposes its name, which left as
// proposed is its own; the overwrite question and the write are about it,
// and the file whose name shows alike stays as it was.
TEST_F(ByteNamedDialogsTest, ResavingAComicSoNamedReplacesItAndNoOther) {
  if (!testing::HaveProgram("unzip")) GTEST_SKIP() << "unzip (package unzip) is not installed";
  const std::string comic = docs.File(kLatin1 + ".cbz");
  const std::string decoy = docs.File(kReplacement + ".cbz");
  ASSERT_TRUE(testing::MakeZip(out.File("made.cbz"), testing::NumberedPages(3, [](int i) {
                                 return testing::PlainPngPage(20, 30, qRgb(40 * i, 0, 0));
                               })));
  std::filesystem::rename(out.File("made.cbz"), comic);
  const std::string decoy_bytes = "a file of its own, not to be touched";
  testing::WriteBytes(decoy, decoy_bytes);
  const std::string old_bytes = testing::ReadBytes(comic);
  Open(comic);
  ASSERT_EQ(DocumentKind, kDocumentContainer);
  ASSERT_EQ(pages.Tag(), comic);

  QString proposed;
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  CreateComic([&](QWidget& dialog) {
    proposed = NameField(dialog).text();
    QTest::keyClick(&NameField(dialog), Qt::Key_Return);
    return true;
  });

  EXPECT_EQ(proposed, QString::fromStdString(kLatin1 + "  "));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Overwrite this file?\n" + comic);
  EXPECT_EQ(testing::ReadBytes(decoy), decoy_bytes);
  EXPECT_NE(testing::ReadBytes(comic), old_bytes);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(docs.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kLatin1 + ".cbz", kReplacement + ".cbz"})) << "no temporary left";
  const std::string copy = Copy(comic, out.File("again.cbz"));
  EXPECT_EQ(ZipEntryNames(copy), (std::vector<std::string>{"FileInfo.txt", "p01.png", "p02.png", "p03.png"}));
  EXPECT_EQ(testing::RunProgram({"unzip", "-t", "-q", copy}), 0);
}

}  // namespace
}  // namespace folivant
