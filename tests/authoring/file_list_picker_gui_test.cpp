// The file-list picker over real folders: browsing, adding, removing,
// moving, the preview and OK opening the chosen list.
#include "authoring/file_list_picker.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "platform/message_box.h"
#include "platform/mounted_volumes.h"
#include "platform/shown_text.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::TempDir;
using testing::WriteBytes;

// Reads the rows from top to bottom as they are shown, so a comparison with the result checks the
// order as well as the names.
std::vector<std::string> Texts(const QListWidget* list) {
  std::vector<std::string> texts;
  for (int row = 0; row < list->count(); ++row) texts.push_back(list->item(row)->text().toStdString());
  return texts;
}

// The rows come back in ascending order, however they were clicked; {1, 2} says nothing about
// which was selected first.
std::vector<int> Selected(const QListWidget* list) {
  std::vector<int> rows;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

// A real mouse click at the centre of a row, so selection and focus change as they would for a
// reader. The row must exist; callers that look it up by name check for -1 first where it may be
// missing.
void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
  // visualItemRect is in viewport coordinates, so a row scrolled out of view would have its centre
  // outside the viewport and the click would miss it.
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
}

// Gives the first row whose text matches without regard to spaces around it, or -1. Letter case
// counts, so p1.jpg and P1.jpg are told apart.
int RowOfText(const QListWidget* list, const std::string& text) {
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->text().trimmed().toStdString() == text) return row;
  }
  return -1;
}

// The folders shown have their rows, and every other question has its
// answer: they are asked off the interface thread.
bool Settle(const frmSelectFiles& picker) {
  // qWaitFor runs the event loop while it waits, which lets answers from other threads reach the
  // picker. After 10 seconds it gives false rather than hanging the test.
  return QTest::qWaitFor([&] { return !picker.Asking(); }, 10000);
}

// ASSERT_TRUE needs a function that returns void, and a failure leaves this helper, not the test
// that called it.
void SavePicture(const std::string& path, int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
}

// A picker from Open points at owner, store and the fixture itself, so it has to go before them.
// The tests hold it in a local unique_ptr, which is destroyed first and takes the picker off its
// parent, so owner does not delete it a second time.
class FilePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare titles and messages with their English text.
    LanguageCatalogue().SetLanguageSelected(0);
    fs::create_directories(dir.File("a"));
    fs::create_directories(dir.File("b"));
    // Each file holds its own name as its bytes, so p1.jpg is listed as a picture but cannot be
    // decoded as one; the preview test relies on that. notes.txt is there to be left out of the
    // list.
    for (const char* name : {"a/p1.jpg", "a/P2.PNG", "a/p3.jpg", "a/notes.txt", "b/x.jpg", "b/y.gif"}) {
      WriteBytes(dir.File(name), name);
    }
    store.ConfigLines[CfgLastImageDialogFolder] = dir.File("a");
    // The preview starts off; the preview test sets this line to "1" before it opens its picker.
    store.ConfigLines[CfgSelectFilesThumbnail] = "0";
  }

  // Shows the picker without a modal loop, so the test goes on driving it, and returns it once its
  // first questions are answered. The volumes are copied here, so a test that adds one must do so
  // before the call.
  std::unique_ptr<frmSelectFiles> Open(int document_kind = kDocumentContainer, std::vector<std::string> pages = {}) {
    FilePickerContext context;
    context.store = &store;
    context.document_kind = document_kind;
    context.pages = std::move(pages);
    // Each call adds one entry, so the size of opened tells how often a list was opened, not just
    // what was in the last one.
    context.open_list = [this](const std::vector<std::string>& paths) { opened.push_back(paths); };
    context.volumes = volumes;
    auto picker = std::make_unique<frmSelectFiles>(&owner, std::move(context));
    picker->show();
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(Settle(*picker));
    return picker;
  }

  QMainWindow owner;
  TempDir dir;
  ConfigStore store;
  // A fixed drive list keeps these tests independent of what the machine has mounted.
  std::vector<PickerVolume> volumes{{"/", "/"}};
  std::vector<std::vector<std::string>> opened;
};

// Without a remembered folder the picker starts in the home folder named
// by $HOME's bytes, which need not be UTF-8.
TEST_F(FilePickerTest, StartsInTheHomeFolderOfTheEnvironment) {
  store.ConfigLines[CfgLastImageDialogFolder] = "";
  store.ConfigLines[CfgLastOpenedFolder] = "";
  for (const std::string name : {"home", "home\xE9", "\x93\xFA\x96\x7B"}) {
    SCOPED_TRACE(name);
    fs::create_directories(dir.File(name));
    WriteBytes(dir.File(name + "/page.jpg"), "x");
    // HOME ends in a slash here and the folder expected below has none, so the picker has to drop
    // it.
    testing::ScopedEnv home("HOME", dir.File(name) + "/");
    auto picker = Open();
    // Compared byte by byte: a conversion to text and back that loses a byte would give another
    // folder.
    EXPECT_EQ(picker->SourceFolder(), dir.File(name));
    EXPECT_EQ(Texts(picker->FileSource), std::vector<std::string>{"page.jpg"});
  }
}

// One whole session: pictures from a, a walk up and down the folder tree to b, the rest from
// there, then a new order and OK. The paths opened must follow the final order of the list, across
// both folders.
TEST_F(FilePickerTest, BuildsAnOrderedListAcrossTwoFoldersAndOpensIt) {
  auto picker = Open();
  EXPECT_EQ(picker->windowTitle().toStdString(), "Add files you want to view");
  EXPECT_EQ(picker->SourceFolder(), dir.File("a"));
  // The picture pattern, without regard to letter case; sorted by name.
  EXPECT_EQ(Texts(picker->FileSource), (std::vector<std::string>{"p1.jpg", "P2.PNG", "p3.jpg"}));

  ClickRow(picker->FileSource, 2);
  ClickRow(picker->FileSource, 0, Qt::ControlModifier);
  // Row 2 was clicked before row 0, yet p1.jpg comes before p3.jpg: what is added follows the
  // order of the source list, not of the clicks.
  QTest::mouseClick(picker->cmdAdd, Qt::LeftButton);
  EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"p1.jpg", "p3.jpg"}));
  // The button clears the selection it has added; Enter, tested further down, keeps it.
  EXPECT_TRUE(Selected(picker->FileSource).empty());

  // Up to the parent folder, open it with Enter, then highlight b.
  const int parent = RowOfText(picker->Dir1, dir.path().substr(dir.path().rfind('/') + 1));
  // Without the folder's row there is nothing to click, so the test stops here.
  ASSERT_GE(parent, 0);
  ClickRow(picker->Dir1, parent);
  // The highlight alone already makes it the source folder; Enter is needed to list its
  // subfolders.
  EXPECT_EQ(picker->SourceFolder(), dir.path());
  QTest::keyClick(picker->Dir1, Qt::Key_Return);
  // The subfolders are read off the interface thread, so b has no row to look for until this is
  // done.
  ASSERT_TRUE(Settle(*picker));
  const int b = RowOfText(picker->Dir1, "b");
  ASSERT_GE(b, 0);
  ClickRow(picker->Dir1, b);
  EXPECT_EQ(picker->SourceFolder(), dir.File("b"));
  // The folder is remembered as soon as it is highlighted, before OK.
  EXPECT_EQ(store.Line(CfgLastImageDialogFolder), dir.File("b"));
  EXPECT_TRUE(store.ConfigLineChanged[CfgLastImageDialogFolder]);
  // A double click opens the folder: its own subfolders are listed below it.
  fs::create_directories(dir.File("b/inner"));
  // inner was made after b was highlighted, so it can turn up only if opening the folder reads the
  // disk then.
  QTest::mouseDClick(picker->Dir1->viewport(), Qt::LeftButton, {},
                     picker->Dir1->visualItemRect(picker->Dir1->item(b)).center());
  ASSERT_TRUE(Settle(*picker));
  EXPECT_GE(RowOfText(picker->Dir1, "inner"), 0);
  EXPECT_EQ(picker->SourceFolder(), dir.File("b"));
  QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
  // Add all appends to what is there: p1 and p3 keep their places and b's two pictures follow.
  EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"p1.jpg", "p3.jpg", "x.jpg", "y.gif"}));

  // y.gif goes to the front.
  ClickRow(picker->FileList, 3);
  // Three steps take y.gif from row 3 to row 0. The moved entry keeps the focus, so the same
  // button can be pressed again.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(picker->cmdSubir, Qt::LeftButton);
  EXPECT_FALSE(picker->cmdSubir->isEnabled());
  EXPECT_TRUE(picker->cmdBajar->isEnabled());
  QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);

  // The files are checked off the interface thread after the click, so the window may close a
  // little later than the click returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); }, 10000));
  ASSERT_EQ(opened.size(), 1u);
  const std::vector<std::string> expected{dir.File("b/y.gif"), dir.File("a/p1.jpg"), dir.File("a/p3.jpg"),
                                          dir.File("b/x.jpg")};
  EXPECT_EQ(opened[0], expected);
  EXPECT_EQ(picker->Opened(), expected);
  EXPECT_EQ(store.Line(CfgSelectFilesThumbnail), "0");
  // Marked as changed although the value is still the "0" it started with.
  EXPECT_TRUE(store.ConfigLineChanged[CfgSelectFilesThumbnail]);
}

// Needs a file system that tells letter case apart, since p1.jpg and P1.jpg lie in the same
// folder.
TEST_F(FilePickerTest, AFileIsChosenOnceWhateverAddsIt) {
  WriteBytes(dir.File("a/P1.jpg"), "other case");
  auto picker = Open();
  const int p1 = RowOfText(picker->FileSource, "p1.jpg");
  // The double click adds p1.jpg, so it comes first. Add then brings nothing new, the first Add
  // all brings the other three, and the second again nothing: four entries in total.
  QTest::mouseDClick(picker->FileSource->viewport(), Qt::LeftButton, {},
                     picker->FileSource->visualItemRect(picker->FileSource->item(p1)).center());
  ClickRow(picker->FileSource, p1);
  QTest::mouseClick(picker->cmdAdd, Qt::LeftButton);
  QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
  QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
  // The same path in another letter case is another file.
  EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"p1.jpg", "P1.jpg", "P2.PNG", "p3.jpg"}));
  // The list shows names while Chosen holds full paths; both are checked because they have to stay
  // row for row the same.
  EXPECT_EQ(picker->Chosen().Paths(), (std::vector<std::string>{dir.File("a/p1.jpg"), dir.File("a/P1.jpg"),
                                                                dir.File("a/P2.PNG"), dir.File("a/p3.jpg")}));
}

TEST_F(FilePickerTest, EnterAddsTheSelectedAndKeepsThemSelected) {
  auto picker = Open();
  ClickRow(picker->FileSource, 1);
  ClickRow(picker->FileSource, 2, Qt::ShiftModifier);
  // Enter in the list adds rows 1 and 2 and goes no further: it does not act as OK, so the window
  // stays open.
  QTest::keyClick(picker->FileSource, Qt::Key_Return);
  EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"P2.PNG", "p3.jpg"}));
  EXPECT_EQ(Selected(picker->FileSource), (std::vector<int>{1, 2}));
  EXPECT_TRUE(picker->isVisible());
}

// Runs once with the button and once with the Delete key, which must give the same result.
TEST_F(FilePickerTest, RemovingKeepsNamesAndPathsInStep) {
  for (bool by_key : {false, true}) {
    std::vector<std::string> pages;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}) {
      WriteBytes(dir.File(std::string("b/") + name), name);
      pages.push_back(dir.File(std::string("b/") + name));
    }
    // Both passes share the fixture's opened, and the size of 1 checked below counts this pass
    // alone.
    opened.clear();
    auto picker = Open(kDocumentImages, pages);
    ASSERT_EQ(picker->FileList->count(), 5);
    ClickRow(picker->FileList, 1);
    // Rows 1 and 3 are not neighbours on purpose. Once row 1 is gone, 4.jpg moves from row 3 to
    // row 2, so a removal that went on with the old number would take 5.jpg instead.
    ClickRow(picker->FileList, 3, Qt::ControlModifier);
    if (by_key) {
      QTest::keyClick(picker->FileList, Qt::Key_Delete);
    } else {
      QTest::mouseClick(picker->cmdRemove, Qt::LeftButton);
    }
    EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"1.jpg", "3.jpg", "5.jpg"})) << by_key;
    QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(Settle(*picker));
    ASSERT_EQ(opened.size(), 1u);
    // The texts above check the names; this checks that the paths behind them lost the same two
    // entries.
    EXPECT_EQ(opened[0], (std::vector<std::string>{pages[0], pages[2], pages[4]}));
  }
}

TEST_F(FilePickerTest, MoveButtonsFollowTheFocusedEntry) {
  auto picker = Open();
  QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
  // Adding files gives no entry the focus, so there is nothing to move yet.
  EXPECT_FALSE(picker->cmdSubir->isEnabled());
  EXPECT_FALSE(picker->cmdBajar->isEnabled());
  ClickRow(picker->FileList, 0);
  EXPECT_FALSE(picker->cmdSubir->isEnabled());
  EXPECT_TRUE(picker->cmdBajar->isEnabled());
  ClickRow(picker->FileList, 2);
  EXPECT_TRUE(picker->cmdSubir->isEnabled());
  EXPECT_FALSE(picker->cmdBajar->isEnabled());

  // Two selected, the focus on the second: the move leaves only it selected.
  ClickRow(picker->FileList, 0);
  ClickRow(picker->FileList, 1, Qt::ControlModifier);
  // The control click put the focus on row 1, P2.PNG. It changes places with p3.jpg and ends on
  // row 2, while p1.jpg stays put and loses its selection.
  QTest::mouseClick(picker->cmdBajar, Qt::LeftButton);
  EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"p1.jpg", "p3.jpg", "P2.PNG"}));
  EXPECT_EQ(Selected(picker->FileList), std::vector<int>{2});
  EXPECT_EQ(picker->FileList->currentRow(), 2);
  EXPECT_EQ(picker->Chosen().Paths(),
            (std::vector<std::string>{dir.File("a/p1.jpg"), dir.File("a/p3.jpg"), dir.File("a/P2.PNG")}));
  QTest::mouseClick(picker->cmdRemoveAll, Qt::LeftButton);
  EXPECT_EQ(picker->FileList->count(), 0);
  EXPECT_EQ(picker->Chosen().Count(), 0);
}

TEST_F(FilePickerTest, OkSkipsFilesGoneFromDiskAndOpensNothingWhenNoneIsLeft) {
  auto picker = Open();
  QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
  // Removed after it was chosen, so OK has to look at the disk again rather than trust the list.
  fs::remove(dir.File("a/P2.PNG"));
  QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);
  EXPECT_TRUE(Settle(*picker));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::vector<std::string>{dir.File("a/p1.jpg"), dir.File("a/p3.jpg")}));

  opened.clear();
  auto second = Open();
  ClickRow(second->FileSource, 0);
  QTest::mouseClick(second->cmdAdd, Qt::LeftButton);
  fs::remove(dir.File("a/p1.jpg"));
  ScopedMessageBoxAnswerer boxes;
  QTest::mouseClick(second->cmdAceptar, Qt::LeftButton);
  // With the one chosen file gone, the window closes without a message and open_list is not
  // called. An empty list is treated differently: the next test expects a message and an open
  // window.
  EXPECT_TRUE(Settle(*second));
  EXPECT_FALSE(second->isVisible());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(second->Opened().empty());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FilePickerTest, OkWithNothingChosenTellsAndStaysOpen) {
  auto picker = Open();
  // Has to exist before the click, because the box is shown while the click is being handled; no
  // wait is needed afterwards.
  ScopedMessageBoxAnswerer boxes;
  QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "Error");
  EXPECT_EQ(boxes.shown()[0].text, "You have not added any file");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::None);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(opened.empty());
}

TEST_F(FilePickerTest, LoosePicturesPreFillTheListWithThePagesStillThere) {
  const std::vector<std::string> pages{dir.File("b/x.jpg"), dir.File("b/gone.jpg"), dir.File("a/p1.jpg")};
  auto picker = Open(kDocumentImages, pages);
  // gone.jpg is left out without a message, and the others keep the order of the pages, not of
  // their folders.
  EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"x.jpg", "p1.jpg"}));
  EXPECT_EQ(picker->Chosen().Paths(), (std::vector<std::string>{pages[0], pages[2]}));
  // Another document kind starts empty.
  EXPECT_EQ(Open(kDocumentContainer, pages)->FileList->count(), 0);
}

TEST_F(FilePickerTest, AnUnreadableDriveIsToldAndTheListGoesBack) {
  // This folder does not exist yet, which makes the drive unreadable until the test creates it
  // below.
  volumes.push_back({dir.File("no-medium"), "card reader"});
  auto picker = Open();
  ASSERT_EQ(picker->Drive1->currentIndex(), 0);
  ScopedMessageBoxAnswerer boxes;
  picker->Drive1->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test emits it itself.
  emit picker->Drive1->activated(1);
  ASSERT_TRUE(Settle(*picker));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Unit not available");
  EXPECT_EQ(boxes.shown()[0].title, "Error");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::None);
  EXPECT_EQ(picker->Drive1->currentIndex(), 0);
  EXPECT_EQ(picker->SourceFolder(), dir.File("a"));

  // A readable volume goes to its root, then back to where it was.
  fs::create_directories(dir.File("no-medium/inside"));
  // The list stands on 0 again after the failure, so the picker has to go by the index in the
  // signal and move the list to 1 itself.
  emit picker->Drive1->activated(1);
  ASSERT_TRUE(Settle(*picker));
  EXPECT_EQ(picker->SourceFolder(), dir.File("no-medium"));
  EXPECT_EQ(picker->Drive1->currentIndex(), 1);
  // Still the one box from the failed attempt: the second one succeeds silently.
  EXPECT_EQ(boxes.shown().size(), 1u);
}

// A remembered folder that does not answer holds nothing up: the picker
// shows home at once, then goes on to the first remembered folder that is
// one once it answers (line 3 as it was); a reader who moved meanwhile stays
// where he went.
TEST_F(FilePickerTest, ARememberedFolderIsAskedWhileHomeIsShown) {
  fs::create_directories(dir.File("home"));
  WriteBytes(dir.File("home/h.jpg"), "x");
  const testing::ScopedEnv home("HOME", dir.File("home"));
  // Both passes begin alike, with gone remembered first and b second; they differ in whether the
  // folder is changed while the question about gone is held.
  for (const bool moves : {false, true}) {
    SCOPED_TRACE(moves ? "the reader moves" : "the reader waits");
    store.ConfigLines[CfgLastImageDialogFolder] = dir.File("gone");
    store.ConfigLines[CfgLastOpenedFolder] = dir.File("b");
    testing::HeldFolderReads stats;
    // The hold must be in place before the picker is built, or the question could be answered
    // before it is caught.
    stats.HoldStat(dir.File("gone"));
    FilePickerContext context;
    context.store = &store;
    context.volumes = volumes;
    // Built directly rather than through Open, which waits for the picker to settle and would run
    // into its time limit while the question is held.
    frmSelectFiles picker(&owner, std::move(context));
    picker.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stats.Holding() == 1; }, 5000));
    EXPECT_TRUE(picker.property("asking").toBool());
    EXPECT_EQ(picker.SourceFolder(), dir.File("home"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker.FileSource->count() == 1; }, 10000));
    EXPECT_EQ(Texts(picker.FileSource), std::vector<std::string>{"h.jpg"});
    // Row 0 of the folder list is the root, so this counts as the reader moving to "/".
    if (moves) picker.Dir1->setCurrentRow(0);
    stats.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.Asking(); }, 10000));
    // Once let go, gone turns out not to exist. If the reader waited, the picker goes on to b; if
    // he moved, the late answer must not pull him away from "/".
    EXPECT_EQ(picker.SourceFolder(), moves ? std::string("/") : dir.File("b"));
    // Going to b by itself leaves the remembered line at gone, while the reader's own move
    // overwrites it with "/".
    EXPECT_EQ(store.Line(CfgLastImageDialogFolder), moves ? "/" : dir.File("gone"));
  }
}

// Without a drive list given, the root is listed at once and each mounted
// volume joins the list, in mount point order, as it answers; the list
// points at the volume of the folder shown once that one has come. (Only
// the mount table is read here: a volume of the system may not answer.)
TEST_F(FilePickerTest, TheMountedVolumesJoinTheDriveListAsTheyAnswer) {
  std::string holding = "/";
  for (const platform::VolumeCandidate& volume : platform::MountedVolumeCandidates()) {
    // The deepest mount point above the folder wins. With "/" and "/tmp" mounted and the test
    // folder under /tmp, the longer "/tmp" replaces "/".
    if (platform::IsInsideFolder(volume.root, dir.File("a")) && volume.root.size() > holding.size()) {
      holding = volume.root;
    }
  }
  FilePickerContext context;
  context.store = &store;
  frmSelectFiles picker(&owner, std::move(context));
  // Checked without running the event loop, so the root has to be in the list as soon as the
  // picker is built.
  ASSERT_GE(picker.Drive1->count(), 1);
  EXPECT_EQ(picker.Drive1->itemText(0), "/");
  const auto listed = [&] {
    std::vector<std::string> roots;
    for (int row = 0; row < picker.Drive1->count(); ++row) {
      // Each shows its mount point, then its label when it has one.
      roots.push_back(platform::BytesOf(picker.Drive1->itemText(row).section(" [", 0, 0), {}));
    }
    return roots;
  };
  const auto holding_row = [&] {
    const std::vector<std::string> roots = listed();
    // When the volume is not listed, find gives the end and this equals the number of rows; a
    // result below count() therefore means it has arrived.
    return static_cast<int>(std::find(roots.begin(), roots.end(), holding) - roots.begin());
  };
  // Waits for the volume that holds the test folder and for no other, since another one may take
  // its time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return holding_row() < picker.Drive1->count(); }, 10000)) << holding;
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker.SourceFolder() == dir.File("a"); }, 10000));
  EXPECT_EQ(picker.Drive1->currentIndex(), holding_row());
  const std::vector<std::string> roots = listed();
  // The list is checked with whatever has arrived so far: it must be in order at every stage, and
  // no mount point may come twice, the root included.
  EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end())) << ::testing::PrintToString(roots);
  EXPECT_TRUE(std::adjacent_find(roots.begin(), roots.end()) == roots.end());
}

TEST_F(FilePickerTest, PreviewShrinksToFitAndNeverEnlarges) {
  SavePicture(dir.File("b/wide.png"), 400, 200);
  SavePicture(dir.File("b/small.png"), 20, 10);
  store.ConfigLines[CfgSelectFilesThumbnail] = "1";
  auto picker = Open(kDocumentImages, {dir.File("b/wide.png"), dir.File("b/small.png")});
  EXPECT_TRUE(picker->chkPreview->isChecked());
  // The area inside the frame, which is what the picture has to fit into.
  const QRect area = picker->PicturePreview->contentsRect();

  ClickRow(picker->FileList, 0);
  ASSERT_TRUE(Settle(*picker));
  ASSERT_FALSE(picker->ImagePreview->pixmap().isNull());
  // The picture is twice as wide as high, so the width is the limit: an area 200 wide would show
  // it at 200 by 100. One pixel is allowed for rounding.
  EXPECT_EQ(picker->ImagePreview->width(), area.width());
  EXPECT_NEAR(picker->ImagePreview->height(), area.width() / 2, 1);
  EXPECT_NEAR(picker->ImagePreview->geometry().center().y(), area.center().y(), 1);

  ClickRow(picker->FileList, 1);
  ASSERT_TRUE(Settle(*picker));
  // It already fits, so it keeps its own size and is just centred.
  EXPECT_EQ(picker->ImagePreview->size(), QSize(20, 10));
  EXPECT_NEAR(picker->ImagePreview->geometry().center().x(), area.center().x(), 1);

  // A file that is no picture leaves the preview empty; clearing the box
  // empties it too.
  ClickRow(picker->FileSource, 0);
  ASSERT_TRUE(Settle(*picker));
  EXPECT_TRUE(picker->ImagePreview->pixmap().isNull());
  ClickRow(picker->FileList, 1);
  ASSERT_TRUE(Settle(*picker));
  EXPECT_FALSE(picker->ImagePreview->pixmap().isNull());
  QTest::mouseClick(picker->chkPreview, Qt::LeftButton);
  // No wait here: unchecking the box empties the preview at once.
  EXPECT_TRUE(picker->ImagePreview->pixmap().isNull());
  // Checking the box again previews the focused chosen file.
  QTest::mouseClick(picker->chkPreview, Qt::LeftButton);
  ASSERT_TRUE(Settle(*picker));
  EXPECT_EQ(picker->ImagePreview->size(), QSize(20, 10));
  // Unchecked once more so that the box differs from the "1" it was opened with; the "0" read
  // below then shows that Escape saves it too.
  QTest::mouseClick(picker->chkPreview, Qt::LeftButton);
  QTest::keyClick(picker.get(), Qt::Key_Escape);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(store.Line(CfgSelectFilesThumbnail), "0");
  EXPECT_TRUE(opened.empty());
}

TEST_F(FilePickerTest, EntryPointReturnsWhatOkOpened) {
  // ShowFilePicker does not return until the window closes, so the clicks are queued first and run
  // inside its event loop, when the picker is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* picker = qobject_cast<frmSelectFiles*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->Asking(); }, 10000));
    QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
    QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);
  });
  FilePickerContext context;
  context.store = &store;
  context.volumes = volumes;
  int calls = 0;
  context.open_list = [&calls](const std::vector<std::string>&) { ++calls; };
  // The context is passed without being moved from, as the second call below uses it again.
  const std::vector<std::string> chosen = ShowFilePicker(owner, context);
  EXPECT_EQ(chosen, (std::vector<std::string>{dir.File("a/p1.jpg"), dir.File("a/P2.PNG"), dir.File("a/p3.jpg")}));
  EXPECT_EQ(calls, 1);

  // Cancel opens nothing.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  EXPECT_TRUE(ShowFilePicker(owner, context).empty());
  // The count stays at the one call made by the first picker.
  EXPECT_EQ(calls, 1);
}

// The list holds at most 9999 files, and this starts one short of that.
TEST_F(FilePickerTest, With9998ChosenAddAllAddsOne) {
  fs::create_directories(dir.File("many"));
  std::vector<std::string> pages;
  for (int i = 0; i < 9998; ++i) {
    pages.push_back(dir.File("many/" + std::to_string(i) + ".jpg"));
    // The files have to exist, since the picker leaves out pages that are gone when it fills the
    // list.
    WriteBytes(pages.back(), "");
  }
  auto picker = Open(kDocumentImages, pages);
  ASSERT_EQ(picker->FileList->count(), 9998);
  // Folder a offers three pictures but there is room for one: p1.jpg, the first in order, takes
  // row 9998 and the other two are left out.
  QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
  EXPECT_EQ(picker->FileList->count(), 9999);
  EXPECT_EQ(picker->FileList->item(9998)->text().toStdString(), "p1.jpg");
  EXPECT_EQ(picker->Chosen().Count(), 9999);
}

}  // namespace
}  // namespace folivant
