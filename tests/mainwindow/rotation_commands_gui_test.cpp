// Turning the shown pages and saving them over their files, through the real
// main window offscreen: the quarter-turn commands, the save controls, the
// automatic saving of loose JPEGs, rotate-all's walk of the cache and its
// exclusion of the other toggles.
#include "mainwindow/rotation_commands.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/page_cache.h"
#include "mainwindow/main_window_opening.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace folivant {
namespace {

using platform::FsOp;
using platform::MsgResult;
using platform::ScopedFsFault;
using platform::ScopedMessageBoxAnswerer;
using testing::ReadBytes;

// The sides differ so that a quarter turn shows in the size alone: 16 x 8 becomes 8 x 16. With
// equal sides StateShown could not tell upright from sideways.
constexpr int kWidth = 16, kHeight = 8;

// A page whose top-left quarter is red: where the red lies tells the turn.
QImage MarkedPage() {
  // The red block covers x 0 to 7 and y 0 to 3, so exactly one corner of the page is red, and each
  // of the four turns puts it in a different corner.
  QImage page(kWidth, kHeight, QImage::Format_RGB32);
  page.fill(Qt::white);
  for (int y = 0; y < kHeight / 2; ++y)
    for (int x = 0; x < kWidth / 2; ++x) page.setPixel(x, y, qRgb(220, 0, 0));
  return page;
}

// The bounds are loose because the colour comes back from a lossy JPEG: 220, 0, 0 may return
// slightly changed. White still fails, as its green and blue are far above 90.
bool IsRed(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

// The rotation state a page picture shows: 0 upright, 1 a quarter turn
// clockwise, 2 a half turn, 3 a quarter turn anticlockwise; -1 otherwise.
int StateShown(const QImage& picture) {
  // The size narrows the state to two candidates and the red corner picks one. A clockwise turn
  // makes the page 8 x 16 and moves the red from top left to top right, so pixel (7, 0) is red and
  // the state is 1. A null image matches neither size, so no pixel of it is read and the result is
  // -1.
  const bool upright = picture.width() == kWidth && picture.height() == kHeight;
  const bool sideways = picture.width() == kHeight && picture.height() == kWidth;
  const int w = picture.width() - 1, h = picture.height() - 1;
  if (upright && IsRed(picture.pixel(0, 0))) return 0;
  if (sideways && IsRed(picture.pixel(w, 0))) return 1;
  if (upright && IsRed(picture.pixel(w, h))) return 2;
  if (sideways && IsRed(picture.pixel(0, h))) return 3;
  return -1;
}

// Saves the marked page first and then adds the Exif values to the finished file, since they are
// written into an existing image. It returns void because ASSERT_TRUE needs that; a failed save
// leaves only this function, not the test that called it.
void WriteCameraJpeg(const std::string& path) {
  ASSERT_TRUE(MarkedPage().save(QString::fromStdString(path), "jpg", 90));
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  exif["Exif.Photo.DateTimeOriginal"] = std::string("2021:03:04 05:06:07");
  exif["Exif.Image.Model"] = std::string("Model 7");
  // Orientation 1 is the Exif value for an upright picture. It is written so that a test can see
  // the tag disappear when a turned page is saved.
  exif["Exif.Image.Orientation"] = std::uint16_t{1};
  image->writeMetadata();
}

// The first value of the first quantization table (2 at quality 95, 1 at 100).
int FirstQuantizationValue(const std::string& jpeg) {
  // FF DB opens a table segment: two marker bytes, two length bytes, one byte for precision and
  // table number, then the values, so the first one lies 5 bytes on. The cast keeps a value above
  // 127 from turning negative and being mixed up with the -1 for "not found".
  const std::size_t at = jpeg.find("\xFF\xDB");
  return at == std::string::npos || at + 5 >= jpeg.size() ? -1 : static_cast<unsigned char>(jpeg[at + 5]);
}

// Each test starts from four upright camera JPEGs in the fixture's folder and a window whose
// settings are pinned in SetUp. Tests drive the commands through menu items and buttons, then
// compare three things that must agree: the rotation globals, the cache slots and the bytes on
// disk.
class RotationCommandsTest : public testing::RealOpeningTest {
 protected:
  // The base SetUp comes first because the store and the window used below are its work. The pages
  // are written last but before any test opens the folder, so they are there when it is listed.
  void SetUp() override {
    RealOpeningTest::SetUp();
    harness.store.ConfigLines[CfgTransitionType] = "0";
    harness.store.ConfigLines[CfgFirstPageAlone] = "0";
    // Line value 1 stands for quality 95 here, which the saving tests recognise by a first
    // quantization value of 2.
    harness.store.ConfigLines[CfgRotatedSaveQuality] = "1";
    window->Item("menuDoublePage")->setChecked(false);
    window->Item("mnuAutoSaveRotated")->setChecked(false);
    for (const char* item : {"menuGirarTodasiHorario", "menuGirarTodasAntiHorario", "mnuPopupRotateAll",
                             "mnuPopupRotateAllCounter"})
      window->Item(item)->setChecked(false);
    harness.store.ConfigLines[CfgRotateAllDirection] = "0";
    window->resize(600, 500);
    window->show();
    QApplication::processEvents();
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}) WriteCameraJpeg(docs.File(name));
  }

  // Opens the test folder and lets the page workers finish the neighbours.
  void OpenFolder(int page = 1) {
    Open(docs.path(), page);
    // Tests that look at neighbouring slots, such as the rotate-all walk, need those pages in the
    // cache before the command runs; without this wait their result would hang on timing.
    opening->Viewer().FinishPreparedPages();
  }

  void Trigger(const char* item) { window->Item(item)->trigger(); }

  // Finds the slot by page number and gives null when the page is not cached. Tests look the slot
  // up again after each command instead of keeping the pointer, so they see its state after the
  // turn.
  const PictureCache* SlotOf(int page) {
    for (const PictureCache& slot : opening->Viewer().Cache())
      if (slot.mPagNumber == page) return &slot;
    return nullptr;
  }

  // Each call also checks that the button and the menu item agree, so every test that asks for the
  // state guards the pair. If they differ the test fails but goes on with the button's state.
  bool SaveControlsEnabled() const {
    const bool button = window->Button("CmdGuardarGirada")->isEnabled();
    EXPECT_EQ(button, window->Item("menuGuardarGirada")->isEnabled());
    return button;
  }

  // The marks of the four rotate-all items: main clockwise, its mirror,
  // main anticlockwise, its mirror.
  std::vector<bool> RotateAllMarks() const {
    std::vector<bool> marks;
    for (const char* item : {"menuGirarTodasiHorario", "mnuPopupRotateAll", "menuGirarTodasAntiHorario",
                             "mnuPopupRotateAllCounter"})
      marks.push_back(window->Item(item)->isChecked());
    return marks;
  }

  // This refers to the program's own globals, not a copy: tests read the rotations the commands
  // leave here, and one raises PageChangeBusy to act as a running page change.
  ViewerGlobals& viewer = GetViewerGlobals();
};

TEST_F(RotationCommandsTest, FourClockwiseTurnsComeBackUprightWithTheSaveControlsOff) {
  OpenFolder();
  const std::string caption = Caption();
  ASSERT_FALSE(SaveControlsEnabled());
  for (int turn = 1; turn <= 4; ++turn) {
    Trigger("menuGirarHorario");
    // The state wraps after four turns: 1, 2, 3, then 0. At 0 the page equals its file again, so
    // the save controls must go off although four turns were made.
    EXPECT_EQ(viewer.FirstPageRotation, turn % 4);
    ASSERT_NE(SlotOf(1), nullptr);
    EXPECT_EQ(SlotOf(1)->mGirada, turn % 4);
    EXPECT_EQ(StateShown(SlotOf(1)->mPictureData), turn % 4);
    EXPECT_EQ(SaveControlsEnabled(), turn != 4) << turn;
    EXPECT_EQ(Caption(), caption) << "the caption is put back";
    EXPECT_TRUE(window->Item("menuGirarHorario")->isEnabled());
  }
  // One step back from upright wraps to 3, not to -1. The button presses below go on from there:
  // the right button gives 2 and the left one 3 again.
  Trigger("menuGirarAntihorario");
  EXPECT_EQ(viewer.FirstPageRotation, 3);
  EXPECT_EQ(StateShown(SlotOf(1)->mPictureData), 3);
  // The toolbar button: the right button turns anticlockwise, any other
  // clockwise.
  QTest::mousePress(window->Button("cmdGirarHorario"), Qt::RightButton);
  EXPECT_EQ(viewer.FirstPageRotation, 2);
  QTest::mousePress(window->Button("cmdGirarHorario"), Qt::LeftButton);
  EXPECT_EQ(viewer.FirstPageRotation, 3);
  // A disabled button (as while a turn runs) still sees presses: they turn
  // nothing.
  window->Button("cmdGirarHorario")->setEnabled(false);
  for (Qt::MouseButton press : {Qt::LeftButton, Qt::RightButton}) {
    QTest::mousePress(window->Button("cmdGirarHorario"), press);
    EXPECT_EQ(viewer.FirstPageRotation, 3) << press;
  }
}

TEST_F(RotationCommandsTest, ASpreadTurnsBothPagesTogether) {
  // The mark is set before opening so that the folder opens as a spread; the assertion on
  // SecondPage makes sure that page 2 really stands beside page 1 before anything is turned.
  window->Item("menuDoublePage")->setChecked(true);
  OpenFolder(1);
  ASSERT_EQ(SecondPage, 2);
  Trigger("menuGirarHorario");
  EXPECT_EQ(viewer.FirstPageRotation, 1);
  EXPECT_EQ(viewer.SecondPageRotation, 1);
  EXPECT_EQ(StateShown(SlotOf(1)->mPictureData), 1);
  EXPECT_EQ(StateShown(SlotOf(2)->mPictureData), 1);
  EXPECT_TRUE(SaveControlsEnabled());

  // Saving writes both pages.
  QTest::mouseClick(window->Button("CmdGuardarGirada"), Qt::LeftButton);
  // The files are read afresh from disk and show state 1, while the rotation globals are back at
  // 0: a rotation counts from what the file holds, and the file now holds the turn.
  for (const char* name : {"p1.jpg", "p2.jpg"})
    EXPECT_EQ(StateShown(QImage(QString::fromStdString(docs.File(name)))), 1) << name;
  EXPECT_EQ(viewer.FirstPageRotation, 0);
  EXPECT_EQ(viewer.SecondPageRotation, 0);
  EXPECT_FALSE(SaveControlsEnabled());
}

TEST_F(RotationCommandsTest, SavingWritesTheTurnedJpegWithItsMetadataLessTheOrientation) {
  OpenFolder();
  const std::string page = docs.File("p1.jpg");
  Trigger("menuGirarHorario");
  // The answerer is given no answers here and serves to record the boxes, so an empty list means
  // the save went through without any message.
  ScopedMessageBoxAnswerer answers;
  QTest::mouseClick(window->Button("CmdGuardarGirada"), Qt::LeftButton);
  EXPECT_TRUE(answers.shown().empty());

  EXPECT_EQ(StateShown(QImage(QString::fromStdString(page))), 1);
  EXPECT_EQ(FirstQuantizationValue(ReadBytes(page)), 2) << "quality 95";
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(page);
  image->readMetadata();
  const Exiv2::ExifData& exif = image->exifData();
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"))->toString(), "2021:03:04 05:06:07");
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Model"))->toString(), "Model 7");
  // The turn is now in the pixels themselves, so no orientation tag may remain beside it; findKey
  // gives end() for an absent key.
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")), exif.end());

  // The cached page now matches its file.
  EXPECT_EQ(viewer.FirstPageRotation, 0);
  EXPECT_EQ(SlotOf(1)->mGirada, 0);
  EXPECT_EQ(SlotOf(1)->mGiradaOriginal, 0);
  EXPECT_FALSE(SaveControlsEnabled());
  // No temporary file may stay beside the page after a save, or it would turn up as another
  // picture in the folder.
  EXPECT_FALSE(std::filesystem::exists(docs.File("p1.fltmp.jpg")));
}

// The shown page may be cropped or recoloured; the file gets the whole page
// as it is stored, only turned.
TEST_F(RotationCommandsTest, SavingWritesTheWholeFileWhateverFiltersTheShownPageHas) {
  // reduce_margins is the text of the configuration line, while colour is the mark of a menu item.
  struct Case {
    const char* what;
    const char* reduce_margins;
    bool colour;
  };
  const Case cases[] = {
      {"margins cut for every document", "1", false},
      {"margins cut and colour improved", "1", true},
  };
  // A 200 x 100 page: a dark block on white margins that the crop cuts away.
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::white);
  // The block fills x 40 to 159 and y 20 to 79, dark on its left half and red on its right, so
  // both the crop and the direction of the turn can be seen in the saved file.
  for (int y = 20; y < 80; ++y)
    for (int x = 40; x < 160; ++x) wide.setPixel(x, y, x < 100 ? qRgb(30, 30, 30) : qRgb(200, 0, 0));
  ASSERT_TRUE(testing::LoadFilterLibraryOfTheBuild()) << "margins are cut by the filter library";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder with a fresh page, since the save overwrites the file and
    // would leave a turned page to the next case.
    testing::TempDir folder;
    const std::string page = folder.File("wide.jpg");
    ASSERT_TRUE(wide.save(QString::fromStdString(page), "jpg", 95));
    harness.store.ConfigLines[CfgReduceMargins] = c.reduce_margins;
    harness.store.ConfigLines[CfgNormaliseLevel] = "2";
    window->Item("mnuNormColor")->setChecked(c.colour);
    ScopedMessageBoxAnswerer answers;
    Open(folder.path());
    ASSERT_TRUE(answers.shown().empty()) << answers.shown()[0].text;
    ASSERT_NE(SlotOf(1), nullptr);
    // Without a crop on the shown page the size check after saving would prove nothing, so the
    // case stops here if the margins were not cut.
    ASSERT_LT(SlotOf(1)->mPictureData.width(), 200) << "the shown page is cropped";

    Trigger("menuGirarHorario");
    QTest::mouseClick(window->Button("CmdGuardarGirada"), Qt::LeftButton);
    EXPECT_TRUE(answers.shown().empty());
    const QImage saved(QString::fromStdString(page));
    // A clockwise turn takes source pixel (x, y) to (99 - y, x). The three samples below therefore
    // come from (10, 49) in the margin, (70, 49) in the dark half and (130, 49) in the red half.
    // The mask leaves the alpha byte out of the comparison.
    ASSERT_EQ(saved.size(), QSize(100, 200)) << "the whole page, turned";
    // Turned clockwise: the left margin is now at the top, the dark half
    // above the red one.
    EXPECT_EQ(saved.pixel(50, 10) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_LT(qRed(saved.pixel(50, 70)), 90);
    EXPECT_GT(qRed(saved.pixel(50, 130)), 150);
    // The window goes back to the common folder before this case's folder goes out of scope.
    Open(docs.path());
  }
}

TEST_F(RotationCommandsTest, AutomaticSavingAsksFirstThenWritesEachTurnAtTheChosenQuality) {
  OpenFolder();
  const std::string page = docs.File("p1.jpg");
  // The whole file is compared byte for byte, so even a rewrite with the same picture would be
  // noticed.
  const std::string before = ReadBytes(page);
  {
    // No: nothing changes.
    ScopedMessageBoxAnswerer answers({MsgResult::No});
    Trigger("mnuAutoSaveRotated");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Are you sure? Rotated images will be automatically overwritten with the "
                                       "current quality configuration");
    EXPECT_EQ(answers.shown()[0].default_button, 1);
    // Triggering a checkable item turns its mark before the handler runs, so after a No the
    // handler has to take the mark back.
    EXPECT_FALSE(window->Item("mnuAutoSaveRotated")->isChecked());
    EXPECT_EQ(harness.store.ConfigLines[CfgAutoSaveRotated], "0");
  }
  // A turn waits; Yes saves it at once.
  Trigger("menuGirarHorario");
  EXPECT_EQ(ReadBytes(page), before) << "not saved without automatic saving";
  {
    ScopedMessageBoxAnswerer answers({MsgResult::Yes});
    Trigger("mnuAutoSaveRotated");
    EXPECT_TRUE(window->Item("mnuAutoSaveRotated")->isChecked());
  }
  EXPECT_EQ(harness.store.ConfigLines[CfgAutoSaveRotated], "1");
  // The turn made before automatic saving was switched on is written by the Yes itself, with no
  // further command.
  EXPECT_EQ(StateShown(QImage(QString::fromStdString(page))), 1);
  EXPECT_FALSE(SaveControlsEnabled());

  // The quality chosen from the menu goes with the next turn.
  window->Item("mnuPopUpSaveQi", 2)->trigger();
  EXPECT_EQ(harness.store.ConfigLines[CfgRotatedSaveQuality], "2");
  Trigger("menuGirarHorario");
  // The file already held one turn, so the second brings it to state 2 against the original page.
  // The rotation global is 0 all the same, because the cached page matches the file again.
  EXPECT_EQ(StateShown(QImage(QString::fromStdString(page))), 2);
  EXPECT_EQ(FirstQuantizationValue(ReadBytes(page)), 1) << "quality 100";
  EXPECT_EQ(viewer.FirstPageRotation, 0);
  EXPECT_FALSE(SaveControlsEnabled());
}

TEST_F(RotationCommandsTest, PagesOfAContainerAreTurnedButNeverWritten) {
  const std::string comic = docs.File("comic.cbz");
  std::string jpeg = ReadBytes(docs.File("p1.jpg"));
  ASSERT_TRUE(testing::MakeZip(comic, {{"a.jpg", jpeg}, {"b.jpg", jpeg}}));
  const std::string before = ReadBytes(comic);
  // The line and the mark are both set by hand, which brings about automatic saving without its
  // question. It is on so that the turn below would be written at once if the page were a loose
  // file.
  harness.store.ConfigLines[CfgAutoSaveRotated] = "1";
  window->Item("mnuAutoSaveRotated")->setChecked(true);
  Open(comic);
  ASSERT_EQ(DocumentKind, kDocumentContainer);
  // Counting the folder's entries catches a file written beside the container, which comparing the
  // container's bytes would miss.
  const auto entries = [&] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(docs.path())) ++n;
    return n;
  };
  const std::size_t files = entries();
  Trigger("menuGirarHorario");
  EXPECT_EQ(viewer.FirstPageRotation, 1) << "still turned";
  EXPECT_FALSE(SaveControlsEnabled());
  // Even when asked directly, nothing of a container is written.
  opening->Rotation().menuGuardarGirada_Click();
  EXPECT_EQ(viewer.FirstPageRotation, 1);
  EXPECT_EQ(ReadBytes(comic), before);
  EXPECT_EQ(entries(), files);
}

TEST_F(RotationCommandsTest, AReadOnlyFileIsReportedOnlyWithoutAutomaticSaving) {
  OpenFolder();
  const std::string page = docs.File("p1.jpg");
  const std::string before = ReadBytes(page);
  // Each open of this one page fails with EACCES and the others go through, as 0 means no fault.
  // It is set after OpenFolder so that the page could still be loaded, and it stays in force for
  // both halves of the test.
  ScopedFsFault read_only([&](FsOp op, const std::string& path) {
    return op == FsOp::Open && path == page ? EACCES : 0;
  });
  {
    ScopedMessageBoxAnswerer answers;
    Trigger("menuGirarHorario");
    QTest::mouseClick(window->Button("CmdGuardarGirada"), Qt::LeftButton);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, "Error");
    EXPECT_EQ(answers.shown()[0].text, "Read only file");
    EXPECT_EQ(viewer.FirstPageRotation, 1) << "the turn stays for another try";
    EXPECT_TRUE(SaveControlsEnabled());
  }
  harness.store.ConfigLines[CfgAutoSaveRotated] = "1";
  window->Item("mnuAutoSaveRotated")->setChecked(true);
  {
    ScopedMessageBoxAnswerer answers;
    Trigger("menuGirarHorario");
    EXPECT_TRUE(answers.shown().empty());
    // The second turn adds to the unsaved first one, giving 2. A failed automatic save shows no
    // box but keeps the turn and leaves the save controls on.
    EXPECT_EQ(viewer.FirstPageRotation, 2);
    EXPECT_TRUE(SaveControlsEnabled());
  }
  EXPECT_EQ(ReadBytes(page), before);
}

TEST_F(RotationCommandsTest, ThePlaceholderOfAnUnreadableFileIsNeverWritten) {
  const std::string broken = docs.File("p5.jpg");
  // The file is written before the folder is opened so that it is listed as the fifth page, after
  // the four from SetUp.
  testing::WriteBytes(broken, "not a picture");
  OpenFolder();
  ASSERT_EQ(pages.ListCount(), 5);
  opening->Viewer().GoToPage(5);
  ASSERT_EQ(CurrentPage, 5);
  ASSERT_NE(SlotOf(5), nullptr);
  Trigger("menuGirarHorario");
  ASSERT_EQ(viewer.FirstPageRotation, 1);
  ScopedMessageBoxAnswerer answers;
  QTest::mouseClick(window->Button("CmdGuardarGirada"), Qt::LeftButton);
  EXPECT_EQ(ReadBytes(broken), "not a picture");
  EXPECT_TRUE(answers.shown().empty());
  // The placeholder turns on screen like any page, but the rotation stays at 1 after the save
  // click, since nothing was written that could match it.
  EXPECT_EQ(viewer.FirstPageRotation, 1);
}

TEST_F(RotationCommandsTest, RotateAllWalksEveryCachedPageFromEveryStateToItsTarget) {
  const struct {
    const char* item;
    int target;
    const char* line;
    std::vector<bool> marks;
  } toggles[] = {
      {"menuGirarTodasiHorario", 1, "1", {true, true, false, false}},
      {"mnuPopupRotateAllCounter", 3, "2", {false, false, true, true}},
  };
  for (const auto& toggle : toggles) {
    // Only page 1 gets the turns by hand while its neighbours stay at 0, so the walk must turn
    // each page by its own amount. From state 3 to target 1, for example, page 1 needs a half turn
    // and page 2 a quarter turn.
    for (int start = 0; start < 4; ++start) {
      SCOPED_TRACE(std::string(toggle.item) + " from state " + std::to_string(start));
      OpenFolder();
      ASSERT_NE(SlotOf(2), nullptr) << "the next page is cached";
      for (int turn = 0; turn < start; ++turn) Trigger("menuGirarHorario");
      ASSERT_EQ(viewer.FirstPageRotation, start);

      Trigger(toggle.item);
      EXPECT_EQ(RotateAllMarks(), toggle.marks);
      EXPECT_EQ(harness.store.ConfigLines[CfgRotateAllDirection], toggle.line);
      EXPECT_EQ(viewer.FirstPageRotation, toggle.target);
      int cached = 0;
      for (const PictureCache& slot : opening->Viewer().Cache()) {
        // Page number -1 marks an empty slot. It must keep rotation 0, as it holds no page to
        // turn.
        if (slot.mPagNumber == -1) {
          EXPECT_EQ(slot.mGirada, 0) << "an empty slot stays upright";
          continue;
        }
        ++cached;
        EXPECT_EQ(slot.mGirada, toggle.target) << "page " << slot.mPagNumber;
        EXPECT_EQ(StateShown(slot.mPictureData), toggle.target) << "page " << slot.mPagNumber;
      }
      // At least the shown page and the next one must have been checked, or the loop above could
      // pass with almost nothing in the cache.
      EXPECT_GE(cached, 2);
      EXPECT_FALSE(SaveControlsEnabled()) << "turns of rotate-all are not saved";
      // Nor a page turned by hand while rotate-all is on.
      Trigger("menuGirarHorario");
      EXPECT_FALSE(SaveControlsEnabled());
      Trigger("menuGirarAntihorario");
      EXPECT_TRUE(window->Item("menuGirarHorario")->isEnabled());
      // A flag left raised would make the next rotate-all command refuse to run.
      EXPECT_FALSE(viewer.PageChangeBusy);

      // Off again: every cached page upright.
      Trigger(toggle.item);
      EXPECT_EQ(RotateAllMarks(), std::vector<bool>(4, false));
      EXPECT_EQ(harness.store.ConfigLines[CfgRotateAllDirection], "0");
      for (const PictureCache& slot : opening->Viewer().Cache()) {
        if (slot.mPagNumber == -1) continue;
        // Switching off brings pages to upright, not to the turns made by hand before: page 1 ends
        // at 0 from every start state.
        EXPECT_EQ(slot.mGirada, 0) << "page " << slot.mPagNumber;
        EXPECT_EQ(StateShown(slot.mPictureData), 0) << "page " << slot.mPagNumber;
      }
    }
  }
}

TEST_F(RotationCommandsTest, RotateAllOffLeavesTheFilesAloneEvenWithAutomaticSaving) {
  harness.store.ConfigLines[CfgAutoSaveRotated] = "1";
  window->Item("mnuAutoSaveRotated")->setChecked(true);
  OpenFolder();
  const std::string before = ReadBytes(docs.File("p1.jpg"));
  Trigger("menuGirarTodasiHorario");
  // Choosing the other direction while one is on switches straight over: the marks change sides
  // and the page goes from state 1 to state 3.
  Trigger("menuGirarTodasAntiHorario");
  EXPECT_EQ(RotateAllMarks(), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(viewer.FirstPageRotation, 3);
  Trigger("menuGirarTodasAntiHorario");
  EXPECT_EQ(viewer.FirstPageRotation, 0);
  // The page passed through states 1, 3 and 0 with automatic saving on, and the file must not have
  // been touched at any of them.
  EXPECT_EQ(ReadBytes(docs.File("p1.jpg")), before);
}

TEST_F(RotationCommandsTest, RotateAllKeepsOutWhileAPageChangeRunsAndWorksWithNothingOpen) {
  OpenFolder();
  // The flag is raised by hand to stand for a page change in progress. Triggering an item flips
  // its mark first, so a refused command must also put the mark and its mirror back.
  viewer.PageChangeBusy = true;
  Trigger("menuGirarTodasiHorario");
  Trigger("mnuPopupRotateAllCounter");
  EXPECT_EQ(RotateAllMarks(), std::vector<bool>(4, false));
  EXPECT_EQ(harness.store.ConfigLines[CfgRotateAllDirection], "0");
  EXPECT_EQ(SlotOf(1)->mGirada, 0);
  viewer.PageChangeBusy = false;

  // Only the document kind is changed; the cache still holds page 1, which is how the test can see
  // that the mark and the line change while no page is turned.
  DocumentKind = kDocumentNone;
  Trigger("mnuPopupRotateAll");
  EXPECT_EQ(RotateAllMarks(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(harness.store.ConfigLines[CfgRotateAllDirection], "1");
  EXPECT_EQ(SlotOf(1)->mGirada, 0) << "nothing is turned";
}

TEST_F(RotationCommandsTest, PressingTheSaveButtonTicksTheQualityOfTheLine) {
  // Each line differs from the one before, counting from the 1 of SetUp. The line is changed
  // behind the window's back, so the ticks must be brought up to date at the press.
  for (const char* line : {"0", "2", "1"}) {
    harness.store.ConfigLines[CfgRotatedSaveQuality] = line;
    QTest::mousePress(window->Button("CmdGuardarGirada"), Qt::LeftButton);
    QTest::mouseRelease(window->Button("CmdGuardarGirada"), Qt::LeftButton);
    // All three items are checked, so the tick must also leave the quality chosen before.
    for (int index = 0; index < 3; ++index)
      EXPECT_EQ(window->Item("mnuPopUpSaveQi", index)->isChecked(), std::to_string(index) == line) << line;
  }
}

}  // namespace
}  // namespace folivant

#pragma GCC diagnostic pop
