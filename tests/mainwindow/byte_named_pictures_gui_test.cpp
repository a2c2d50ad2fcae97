// Pictures whose names, or whose folder's names, are not UTF-8 (Latin-1 or
// Shift-JIS bytes), through the real main window, opening engine and page
// loading: each page shows its own file, its thumbnail is made from it, and
// F2, Shift+Del and a rotated save act on exactly that file. Beside
// "caf\xE9.jpg" lies "caf\xEF\xBF\xBD.jpg", whose name is the UTF-8 of U+FFFD,
// the character the first name's byte reads as in text: a path taken from
// text would reach that file instead.
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/manage_files.h"
#include "app/shortcut_tables.h"
#include "authoring/frm_rename_file.h"
#include "imaging/page_cache.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "printing/frm_preview.h"
#include "settings/icons/resource_pictures.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;

constexpr QRgb kRed = qRgb(230, 0, 0);
constexpr QRgb kGreen = qRgb(0, 220, 0);
constexpr QRgb kBlue = qRgb(0, 0, 230);
constexpr QRgb kGrey = qRgb(128, 128, 128);

// "caf\xE9.jpg": a Latin-1 name; its byte 0xE9 reads as U+FFFD in text.
const std::string kLatin1Name = "caf\xE9.jpg";
// "caf\xEF\xBF\xBD.jpg": a name that holds U+FFFD itself.
const std::string kReplacementName = "caf\xEF\xBF\xBD.jpg";

std::string Jpeg(QRgb colour) { return testing::PlainPicturePage(40, 30, colour, "JPG"); }

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
         std::abs(qBlue(a) - qBlue(b)) <= 12;
}

class ByteNamedPicturesTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ApplyShortcutDefaults(harness.store.ConfigLines, 0);
    harness.store.ConfigLines[CfgRotatedSaveQuality] = "1";
    window->Item("mnuAutoSaveRotated")->setChecked(false);
    window->Item("menuVerLista")->setChecked(true);
    ShowForReading();
  }

  // Waits for page `number` in the view and gives the colour in its middle;
  // nullopt when it never came or is the mark of a page that cannot be
  // read.
  std::optional<QRgb> ShownColour(int number) {
    for (int round = 0; round < 500; ++round) {
      const QImage shown = CachedPicture(number);
      if (CurrentPage == number && !shown.isNull() && !GetViewerGlobals().PageChangeBusy) {
        if (shown == DrawPagePlaceholder(false) || shown == DrawPagePlaceholder(true)) return std::nullopt;
        return shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu;
      }
      QTest::qWait(10);
    }
    return std::nullopt;
  }

  void ExpectShown(int number, QRgb colour) {
    const std::optional<QRgb> shown = ShownColour(number);
    ASSERT_TRUE(shown.has_value()) << "page " << number << " shows its picture";
    EXPECT_TRUE(Near(*shown, colour)) << "page " << number << ": " << std::hex << *shown;
    EXPECT_EQ(Caption().find("LOADING"), std::string::npos) << Caption();
  }

  // The decoy, in a new folder of its own under docs: a.jpg, the Latin-1
  // name (red), the name of U+FFFD (green), z.jpg, opened at page 1.
  void OpenDecoy() {
    folder = docs.File("decoy" + std::to_string(++folders));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    testing::WriteBytes(File("a.jpg"), Jpeg(kBlue));
    testing::WriteBytes(File(kLatin1Name), Jpeg(kRed));
    testing::WriteBytes(File(kReplacementName), Jpeg(kGreen));
    testing::WriteBytes(File("z.jpg"), Jpeg(kGrey));
    Open(folder);
    ASSERT_EQ(DocumentKind, kDocumentImages);
    ASSERT_EQ(pages.Items(),
              (std::vector<std::string>{File("a.jpg"), File(kLatin1Name), File(kReplacementName), File("z.jpg")}));
    ASSERT_EQ(CurrentPage, 1);
  }
  std::string File(const std::string& name) const { return folder + "/" + name; }

  // Turns to `page` from the page list and waits for it.
  void ShowPage(int page) {
    opening->Viewer().GoToPage(page);
    ASSERT_TRUE(ShownColour(page).has_value());
  }

  // The decoy open at `page`, one of the two that read alike (2: the Latin-1
  // name, 3: the name of U+FFFD): the file of that page, and its look-alike.
  struct Chosen {
    std::string chosen;
    std::string other;
  };
  Chosen ShowDecoyPage(int page) {
    OpenDecoy();
    ShowPage(page);
    return {File(page == 2 ? kLatin1Name : kReplacementName), File(page == 2 ? kReplacementName : kLatin1Name)};
  }

  QListWidget& List() { return *window->List_FP; }

  // Presses F2 in the page list and types `name` into the rename dialog.
  void RenameShownPage(const std::string& name) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<frmRenameFile*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the rename dialog is open";
      answered = true;
      dialog->txtNewName->setText(QString::fromStdString(name));
      QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
      if (dialog->isVisible()) QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
    });
    QTest::keyClick(&List(), Qt::Key_F2);
    EXPECT_TRUE(answered);
  }

  // The colour of the JPEG at `path` (nullopt when there is none).
  static std::optional<QRgb> FileColour(const std::string& path) {
    std::string bytes;
    if (!PathExists(path)) return std::nullopt;
    bytes = testing::ReadBytes(path);
    const QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
    if (image.isNull()) return std::nullopt;
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFFu;
  }
  static bool FileIs(const std::string& path, QRgb colour) {
    const std::optional<QRgb> found = FileColour(path);
    return found && Near(*found, colour);
  }

  std::string folder;
  int folders = 0;
};

// ---- Reading ----------------------------------------------------------------------------------

// A picture named in bytes that are not UTF-8, or lying in a folder so
// named, opened by its name or as its folder, shows its own picture.
TEST_F(ByteNamedPicturesTest, PicturesNamedInAnyBytesShowTheirOwnPicture) {
  struct Case {
    const char* what;
    std::string folder_name;  // under docs
    std::string name;
    bool open_folder;
  };
  const Case cases[] = {
      {"a Latin-1 name, opened by name", "latin", kLatin1Name, false},
      {"a Shift-JIS name, opened by name", "sjis", "\x83\x79\x81\x5B\x83\x57.jpg", false},
      {"a Shift-JIS name, opened as its folder", "sjis-folder", "\x83\x79\x81\x5B\x83\x57.jpg", true},
      {"in a Latin-1 folder, opened as the folder", "Fotograf\xED" "as", "p1.jpg", true},
      {"in a Latin-1 folder, opened by name", "Im\xE1genes", "p1.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string place = docs.File(c.folder_name);
    ASSERT_EQ(::mkdir(place.c_str(), 0700), 0);
    const std::string file = place + "/" + c.name;
    testing::WriteBytes(file, Jpeg(kRed));
    // A picture opened by name while loose pictures are on view joins them:
    // each case starts with nothing open.
    DocumentKind = kDocumentNone;
    ScopedMessageBoxAnswerer boxes;
    Open(c.open_folder ? place : file);
    ASSERT_EQ(DocumentKind, kDocumentImages);
    EXPECT_EQ(pages.Items(), std::vector<std::string>{file});
    EXPECT_EQ(List().count(), 1);
    ExpectShown(1, kRed);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  }
}

// The page among two others keeps its place: the count stays 3 and Page
// Down goes through it.
TEST_F(ByteNamedPicturesTest, APageNamedInLatin1KeepsItsPlaceAmongItsNeighbours) {
  const std::map<std::string, QRgb> colours = {
      {docs.File("p1.jpg"), kBlue}, {docs.File("pag\xE9" "2.jpg"), kRed}, {docs.File("p3.jpg"), kGreen}};
  for (const auto& [file, colour] : colours) testing::WriteBytes(file, Jpeg(colour));
  ScopedMessageBoxAnswerer boxes;
  Open(docs.path());
  ASSERT_EQ(pages.ListCount(), 3);
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    if (page > 1) QTest::keyClick(window, Qt::Key_PageDown);
    const auto found = colours.find(pages.List(page - 1));
    ASSERT_NE(found, colours.end()) << pages.List(page - 1);
    ExpectShown(page, found->second);
    EXPECT_NE(Caption().find(std::to_string(page) + "/3"), std::string::npos) << Caption();
  }
  EXPECT_EQ(pages.ListCount(), 3);
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
}

TEST_F(ByteNamedPicturesTest, TheTwoPagesThatReadAlikeShowTheirOwnPictures) {
  ScopedMessageBoxAnswerer boxes;
  OpenDecoy();
  // Both rows read "caf\uFFFD.jpg": the text cannot tell them apart.
  ASSERT_EQ(List().count(), 4);
  EXPECT_EQ(List().item(1)->text().section(':', 1), List().item(2)->text().section(':', 1));
  EXPECT_TRUE(List().item(1)->text().contains(QChar(0xFFFD)));
  ExpectShown(1, kBlue);
  QTest::keyClick(window, Qt::Key_PageDown);
  ExpectShown(2, kRed);
  QTest::keyClick(window, Qt::Key_PageDown);
  ExpectShown(3, kGreen);
  QTest::keyClick(window, Qt::Key_PageDown);
  ExpectShown(4, kGrey);
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
}

TEST_F(ByteNamedPicturesTest, TheThumbnailsOfThePagesThatReadAlikeShowTheirOwnPictures) {
  OpenDecoy();
  bool ran = false;
  QTimer::singleShot(1, [&] {
    auto* grid = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
    ASSERT_NE(grid, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!grid->RedrawsFinished() && std::chrono::steady_clock::now() < end) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QApplication::processEvents();
    ran = grid->RedrawsFinished();
    const QRgb expected[] = {kBlue, kRed, kGreen, kGrey};
    for (int cell = 0; cell < 4; ++cell) {
      ASSERT_TRUE(grid->CellDrawn(cell)) << cell;
      const QImage shown = grid->Picture1[cell]->grab().toImage();
      const QRgb painted = shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu;
      EXPECT_TRUE(Near(painted, expected[cell])) << "cell " << cell << ": " << std::hex << painted;
    }
    QTest::keyClick(grid, Qt::Key_Escape);
  });
  window->Table().Run("mnuPreviews");
  EXPECT_TRUE(ran);
}

// ---- Renaming, deleting and overwriting -------------------------------------------------------

TEST_F(ByteNamedPicturesTest, F2RenamesTheFileOfTheChosenRow) {
  struct Case {
    int page;
    std::string renamed;  // the file that must go
    QRgb colour;
    std::string kept;  // the look-alike that must stay
  };
  const Case cases[] = {{2, kLatin1Name, kRed, kReplacementName}, {3, kReplacementName, kGreen, kLatin1Name}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    OpenDecoy();
    ShowPage(c.page);
    ScopedMessageBoxAnswerer boxes;
    RenameShownPage("renamed");
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    EXPECT_FALSE(PathExists(File(c.renamed)));
    EXPECT_TRUE(FileIs(File("renamed.jpg"), c.colour));
    EXPECT_TRUE(FileIs(File(c.kept), c.page == 2 ? kGreen : kRed));
    EXPECT_EQ(pages.List(c.page - 1), File("renamed.jpg"));
  }
}

// F2 offers the page's own name, whatever its bytes: OK on it as offered
// renames nothing, beside a file whose name shows alike or not, and an edit
// keeps the bytes of the parts left alone. Taken from the text the dialog
// shows, "caf\xE9" would become the name of U+FFFD, which the decoy holds.
TEST_F(ByteNamedPicturesTest, F2AndOkOnANameAsOfferedRenamesNothingAndAnEditKeepsItsBytes) {
  struct Case {
    const char* what;
    std::string name;   // the page's file, without ".jpg"
    std::string decoy;  // a file beside it whose name shows alike; empty: none
    const char* typed;  // typed at the end of the offered name
    std::string after;  // the page's file once OK is pressed, without ".jpg"
  };
  const std::string overlong = "o\xC0\xAFv";
  const std::string overlong_decoy = "o\xEF\xBF\xBD\xEF\xBF\xBDv";
  const Case cases[] = {
      {"Latin-1, beside the decoy", "caf\xE9", "caf\xEF\xBF\xBD", "", "caf\xE9"},
      {"Latin-1 alone", "caf\xE9", "", "", "caf\xE9"},
      {"overlong, beside its decoy", overlong, overlong_decoy, "", overlong},
      {"overlong alone", overlong, "", "", overlong},
      {"Latin-1 edited, beside the decoy", "caf\xE9", "caf\xEF\xBF\xBD", " 2", "caf\xE9 2"},
      {"overlong edited", overlong, overlong_decoy, "x", overlong + "x"},
      {"Shift-JIS edited", "\x93\xFA\x96\x7B", "", "-1", "\x93\xFA\x96\x7B-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder = docs.File("offered" + std::to_string(++folders));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    testing::WriteBytes(File("a.jpg"), Jpeg(kBlue));
    const std::string page = File(c.name + ".jpg");
    testing::WriteBytes(page, Jpeg(kRed));
    const std::string page_bytes = testing::ReadBytes(page);
    const std::string decoy = c.decoy.empty() ? std::string() : File(c.decoy + ".jpg");
    if (!decoy.empty()) testing::WriteBytes(decoy, Jpeg(kGreen));
    const std::string decoy_bytes = decoy.empty() ? std::string() : testing::ReadBytes(decoy);
    Open(folder);
    ASSERT_EQ(DocumentKind, kDocumentImages);
    const std::vector<std::string> listed = pages.Items();
    const auto at = std::find(listed.begin(), listed.end(), page);
    ASSERT_NE(at, listed.end());
    const int index = static_cast<int>(at - listed.begin());
    ShowPage(index + 1);

    ScopedMessageBoxAnswerer boxes;
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<frmRenameFile*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the rename dialog is open";
      answered = true;
      QTest::keyClick(dialog->txtNewName, Qt::Key_End);
      QTest::keyClicks(dialog->txtNewName, QString::fromUtf8(c.typed));
      QTest::mouseClick(dialog->cmdAceptar, Qt::LeftButton);
      if (dialog->isVisible()) QTest::mouseClick(dialog->cmdCancelar, Qt::LeftButton);
    });
    QTest::keyClick(&List(), Qt::Key_F2);
    EXPECT_TRUE(answered);
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    const std::string renamed = File(c.after + ".jpg");
    EXPECT_EQ(testing::ReadBytes(renamed), page_bytes) << "the page's file, under its name";
    EXPECT_EQ(PathExists(page), renamed == page);
    EXPECT_EQ(testing::ReadBytes(decoy), decoy_bytes) << "the decoy is untouched";
    EXPECT_EQ(pages.List(index), renamed);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, decoy.empty() ? 2u : 3u) << "no file was made from shown text";
  }
}

// A page whose file went behind the program's back is said to be gone, not
// taken for a new name that exists; nothing else is renamed.
TEST_F(ByteNamedPicturesTest, F2OnAPageWhoseFileHasGoneSaysSo) {
  OpenDecoy();
  ShowPage(2);
  ASSERT_EQ(std::remove(File(kLatin1Name).c_str()), 0);
  ScopedMessageBoxAnswerer boxes;
  RenameShownPage("renamed");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Critical);
  EXPECT_NE(boxes.shown()[0].text.find(File(kLatin1Name)), std::string::npos) << boxes.shown()[0].text;
  EXPECT_FALSE(PathExists(File("renamed.jpg")));
  EXPECT_TRUE(FileIs(File(kReplacementName), kGreen));
  EXPECT_EQ(pages.List(1), File(kLatin1Name));
}

TEST_F(ByteNamedPicturesTest, ShiftDeleteDeletesTheFileOfTheChosenRow) {
  for (const int page : {2, 3}) {
    SCOPED_TRACE(page);
    const auto [chosen, other] = ShowDecoyPage(page);
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    QTest::keyClick(&List(), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, chosen);
    EXPECT_FALSE(PathExists(chosen));
    EXPECT_TRUE(FileIs(other, page == 2 ? kGreen : kRed));
    EXPECT_EQ(pages.ListCount(), 3);
    EXPECT_EQ(pages.List(1), other);
  }
}

// A delete that fails says so; the row and the file stay.
TEST_F(ByteNamedPicturesTest, AFailedDeleteOfAByteNamedFileIsSaidAndKeepsTheRow) {
  OpenDecoy();
  ShowPage(2);
  const std::string chosen = File(kLatin1Name);
  platform::ScopedFsFault fault([&chosen](platform::FsOp op, const std::string& path) {
    return op == platform::FsOp::Remove && path == chosen ? EACCES : 0;
  });
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  QTest::keyClick(&List(), Qt::Key_Delete, Qt::ShiftModifier);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].icon, platform::MsgIcon::Critical);
  EXPECT_TRUE(FileIs(chosen, kRed));
  EXPECT_TRUE(FileIs(File(kReplacementName), kGreen));
  EXPECT_EQ(pages.ListCount(), 4);
  EXPECT_EQ(pages.List(1), chosen);
}

// A turned page saved over its file writes that file, never the look-alike.
TEST_F(ByteNamedPicturesTest, ARotatedSaveOverwritesTheFileOfTheShownPage) {
  for (const int page : {2, 3}) {
    SCOPED_TRACE(page);
    // The pages are wider than tall, so that the saved turn shows in the
    // file's shape.
    const auto [chosen, other] = ShowDecoyPage(page);
    const std::string other_bytes = testing::ReadBytes(other);
    window->Item("menuGirarHorario")->trigger();
    ScopedMessageBoxAnswerer boxes;
    QTest::mouseClick(window->Button("CmdGuardarGirada"), Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    const QImage saved = QImage::fromData(QByteArray::fromStdString(testing::ReadBytes(chosen)));
    EXPECT_EQ(saved.size(), QSize(30, 40)) << "the chosen file holds the turned page";
    EXPECT_TRUE(FileIs(chosen, page == 2 ? kRed : kGreen));
    EXPECT_EQ(testing::ReadBytes(other), other_bytes) << "the look-alike is untouched";
  }
}

}  // namespace
}  // namespace folivant
