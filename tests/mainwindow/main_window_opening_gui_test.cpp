// The real main window opening documents through the opening engine,
// offscreen: a folder, a single picture handed in from outside (shown by the
// window's queued-display timer) and the description window.
#include "mainwindow/main_window_opening.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/instance_handoff.h"
#include "app/value_helpers.h"
#include "containers/opening_engine.h"
#include "containers/zip_backend.h"
#include "mainwindow/frm_file_info_output.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {


// Opens pictures, folders and zip comics in a real window and checks what the user would then see:
// the caption, the menu items, the page list and the recent documents, in memory and in the config
// file. The base fixture supplies the window, the engine and the scratch folder docs, so its SetUp
// has to run before the three pictures are saved there. OpenDocument is mostly followed by direct
// checks, but a queued picture needs the event loop to run first. A modal description blocks its
// caller, so those tests arm a timer beforehand that reads the dialog and closes it from inside
// its event loop.
class MainWindowOpeningTest : public folivant::testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    for (const char* name : {"p1.png", "p2.png", "p3.png"}) {
      // A new QImage has uninitialised pixels, hence the fill before saving.
      QImage page(8, 8, QImage::Format_RGB32);
      page.fill(Qt::white);
      ASSERT_TRUE(page.save(QString::fromStdString(docs.File(name))));
      // The caption of a loose picture ends with the date of its file.
      testing::SetModificationTime(docs.File(name), testing::LocalTime(2020, 2, 1, 8, 30));
    }
  }
  // Set while the fixture is constructed, before any caption is built, so the expected captions do
  // not depend on the user's own format: 1 February 2020 reads 01/02/2020, day first.
  ScopedUserDateFormat dates{std::string("%d/%m/%Y")};
};

TEST_F(MainWindowOpeningTest, FolderOpensWithItsNameAndPageCountInTheCaption) {
  // Disabled while nothing is open; without this the check after opening would prove nothing.
  ASSERT_FALSE(window->Item("MenuSiguiente")->isEnabled());
  engine->OpenDocument(docs.path(), true, false, kPictureNow, 1, false);

  EXPECT_EQ(Caption(), "p1.png  1/3 (100%)    01/02/2020 08:30");
  EXPECT_EQ(DocumentKind, kDocumentImages);
  // A folder's pages are listed by full path, whereas a container's are listed by the names inside
  // it.
  EXPECT_EQ(resources->ListFilesToLoad().Items(),
            (std::vector<std::string>{docs.File("p1.png"), docs.File("p2.png"), docs.File("p3.png")}));
  EXPECT_TRUE(window->Item("MenuSiguiente")->isEnabled()) << "the document's commands are on";
  // The folder heads the recent documents.
  EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1], docs.path());
  // FileLines gives the lines of the file, ConfigLines those in memory, so the two checks together
  // show that the entry did not just stay in memory.
  EXPECT_EQ(harness.FileLines()[CfgRecentFile1], docs.path()) << "written at once";
  EXPECT_TRUE(window->Item("MenuReciente", 0)->isVisible());
  EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
}

TEST_F(MainWindowOpeningTest, ContainerOpensWithItsNameAndPageCountInTheCaption) {
  const std::string comic = docs.File("Saga 01.cbz");
  // The path goes in as an argument of its own, so the space in the name needs no quoting. p10 is
  // stored before p9 on purpose: archive order and plain text order would both put p10 first, and
  // just a comparison by number gives p9, p10.
  ASSERT_EQ(QProcess::execute("/usr/bin/python3",
                              {"-c",
                               "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "  z.writestr('p10.jpg', 'x'); z.writestr('p9.jpg', 'x')",
                               QString::fromStdString(comic)}),
            0);
  // A handle is published beforehand so that the 0 found after opening shows it was withdrawn by
  // the container.
  SaveActiveWindowHandle(31337);
  engine->OpenDocument(comic, false, true, kPictureQueued, 1, false);
  EXPECT_EQ(Caption(), "Saga 01.cbz \\ p9.jpg  1/2 (15%)");
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(resources->ListFilesToLoad().Items(), (std::vector<std::string>{"p9.jpg", "p10.jpg"}));
  EXPECT_EQ(resources->ListFilesToLoad().Tag(), comic);
  EXPECT_EQ(GetActiveWindowHandle(), 0);
  EXPECT_TRUE(window->Item("mnuNextCBFile")->isEnabled());
}

// Before the writer's first tick nothing is written: the second addition
// must not take the file's older list over the first one.
TEST_F(MainWindowOpeningTest, RecentDocumentsKeepTenWithoutRepeats) {
  // The ten entries are put into a copy of the present lines, so the other settings in the file
  // stay as they are.
  ConfigLineArray file = harness.FileLines();
  for (int i = 0; i < 10; ++i) file[CfgRecentFile1 + i] = "/books/" + std::to_string(i) + ".cbz";
  ASSERT_TRUE(WriteConfigLines(harness.settings, file));
  // The file's list 0 to 9 becomes 4, 0, 1, 2, 3, 5 to 9, as the repeated entry moves to the front
  // instead of being added again. The new document then goes before it and pushes 9 off the end.
  window->AñadirReciente("/books/4.cbz");
  window->AñadirReciente("/books/new.cbz");
  const std::vector<std::string> expected = {"/books/new.cbz", "/books/4.cbz", "/books/0.cbz", "/books/1.cbz",
                                             "/books/2.cbz",   "/books/3.cbz", "/books/5.cbz", "/books/6.cbz",
                                             "/books/7.cbz",   "/books/8.cbz"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1 + i], expected[i]) << i;
  EXPECT_EQ(window->Item("MenuReciente", 0)->text(), "new.cbz");

  // With this line at "1" an addition leaves the list alone, so new.cbz still heads it after both
  // calls.
  harness.store.ConfigLines[CfgDoNotSaveRecent] = "1";
  window->AñadirReciente("/books/other.cbz");
  window->AñadirReciente("");
  EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1], "/books/new.cbz");
}

// The list is shared by running instances: an entry another instance stored
// since this one read the file stays, and the new list is in the file at
// once. Letter case makes another entry; A, B, A leaves A, B once each.
TEST_F(MainWindowOpeningTest, RecentDocumentsTakeInAnotherInstancesEntriesAndAreWrittenAtOnce) {
  harness.writer->tmrReWriteCfg_Timer();  // past the writer's first, idle tick
  ConfigLineArray file = harness.FileLines();
  // Stored in the file and not in this instance's memory, so it can reach the expected list just
  // by the file being read again.
  file[CfgRecentFile1] = "/other/instance.cbz";
  ASSERT_TRUE(WriteConfigLines(harness.settings, file));

  // Newest first, the list grows to A, then B A, then a B A, with the other instance's entry
  // behind. The last call finds the exact match A and moves it to the front, giving A a B.
  window->AñadirReciente("/books/A.cbz");
  window->AñadirReciente("/books/B.cbz");
  window->AñadirReciente("/books/a.cbz");
  window->AñadirReciente("/books/A.cbz");
  const std::vector<std::string> expected = {"/books/A.cbz", "/books/a.cbz", "/books/B.cbz",
                                             "/other/instance.cbz", "", "", "", "", "", ""};
  const ConfigLineArray written = harness.FileLines();
  // The empty slots are compared too, so an entry left over in the tail would fail.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1 + i], expected[i]) << i;
    EXPECT_EQ(written[CfgRecentFile1 + i], expected[i]) << i;
  }
  EXPECT_TRUE(window->Item("menuBorrarRecientes")->isVisible());
  EXPECT_EQ(window->Item("MenuReciente", 3)->text(), "instance.cbz");
  // Four documents fill the menu entries 0 to 3, and the next one stays hidden.
  EXPECT_FALSE(window->Item("MenuReciente", 4)->isVisible());
}

// Eleven documents keep the last ten.
TEST_F(MainWindowOpeningTest, RecentDocumentsKeepTheLastTen) {
  // Slot i ends up with document 10 - i: slot 0 holds 10, slot 9 holds 1, and document 0 has
  // dropped out.
  for (int i = 0; i < 11; ++i) window->AñadirReciente("/books/" + std::to_string(i) + ".cbz");
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1 + i], "/books/" + std::to_string(10 - i) + ".cbz") << i;
  }
}

TEST_F(MainWindowOpeningTest, PictureFromOutsideOpensItsFolderAtItOnTheWindowsTimer) {
  const std::string picture = docs.File("p2.png");
  engine->OpenDocument(picture, false, true, kPictureQueued, 1, false);

  // Found by its object name among the window's children, and asserted because the next lines
  // dereference it.
  QTimer* timer = window->findChild<QTimer*>("timerVerImagEncoladas");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), kQueuedDisplayDelayMs);
  EXPECT_EQ(Caption(), LanguageCatalogue().GetString("FRM1_TITLELOADING"));
  EXPECT_EQ(GetActiveWindowHandle(), 31337) << "further pictures from outside come here";

  // The timer can fire only while events are processed, which qWaitFor does for up to 5 seconds.
  // The folder's three pictures are then the pages, opened at the second.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Caption() == "p2.png  2/3 (100%)    01/02/2020 08:30"; }, 5000)) << Caption();
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(resources->ListFilesToLoad().ListCount(), 3);
}

TEST_F(MainWindowOpeningTest, PicturesFromThisWindowFillTheSidePageList) {
  // Pages keep the order in which they were handed over, so p3 stays page 1 although p1 sorts
  // before it. The count is 2 because p2, lying in the same folder, is not taken in.
  engine->OpenDocument(docs.File("p3.png"), true, false, kPictureQueued, 1, false);
  engine->OpenDocument(docs.File("p1.png"), true, false, kPictureNow, 1, false);
  EXPECT_TRUE(window->pct_FPVisible);
  // isVisibleTo asks whether the panel would show if the window did, so the answer does not depend
  // on the window itself being on screen.
  EXPECT_TRUE(window->pct_FP->isVisibleTo(window));
  ASSERT_EQ(window->List_FP->count(), 2);
  EXPECT_EQ(window->List_FP->item(0)->text(), "1: p3");
  EXPECT_EQ(window->List_FP->item(1)->text(), "2: p1");
  EXPECT_EQ(Caption(), "p3.png  1/2 (100%)    01/02/2020 08:30");
}

TEST_F(MainWindowOpeningTest, DescriptionWindowShowsTheFields) {
  std::string seen_caption, seen_author, seen_date, seen_type, seen_comment;
  // Queued before ShowDescription, which does not return until the dialog closes; the timer fires
  // in the dialog's own event loop. The texts are copied out there and compared after it has gone.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<frmFileInfoOutput*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen_caption = dialog->windowTitle().toStdString();
    seen_author = dialog->findChild<QLabel*>("lblAuthorInput")->text().toStdString();
    seen_date = dialog->findChild<QLabel*>("lblDateInput")->text().toStdString();
    seen_type = dialog->findChild<QLabel*>("lblTypeInput")->text().toStdString();
    auto* text = dialog->findChild<QPlainTextEdit*>("Text1");
    seen_comment = text->toPlainText().toStdString();
    EXPECT_TRUE(text->isReadOnly());
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdAceptar"), Qt::LeftButton);
  });
  // The author's tags must come back as typed, and the CR LF line ends read back from the text box
  // as single line feeds.
  opening->ShowDescription({"FileInfo.txt", "Ann <b>Writer</b>", "-", "Comic", "Line 1\r\nLine 2\r\n"});
  EXPECT_EQ(seen_caption, "FileInfo.txt");
  EXPECT_EQ(seen_author, "Ann <b>Writer</b>");
  EXPECT_EQ(seen_date, "-");
  EXPECT_EQ(seen_type, "Comic");
  EXPECT_EQ(seen_comment, "Line 1\nLine 2\n");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowOpeningTest, ContainerDescriptionShowsThroughTheZipReader) {
  const std::string comic = docs.File("Saga 02.cbz");
  // The doubled backslashes reach Python as \r\n escapes, so the entry is stored with real CR LF
  // line ends. FileInfo.txt is not a page, which is why the caption counts 1/1.
  ASSERT_EQ(QProcess::execute("/usr/bin/python3",
                              {"-c",
                               "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                               "  z.writestr('FileInfo.txt', 'AUTHOR-> Ann\\r\\nA comment\\r\\n')\n"
                               "  z.writestr('p1.jpg', 'x')",
                               QString::fromStdString(comic)}),
            0);
  window->Item("mnuShowFileInfo")->setChecked(true);
  std::string seen_author;
  std::string seen_caption;
  // Showing the page lets events run before the description comes up: the
  // answer waits for the dialog.
  QTimer answer;
  // An interval of 0 fires whenever the event loop has nothing else to do. The handler returns
  // until the description is the active modal window, then stops the timer so that it answers
  // once.
  answer.setInterval(0);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<frmFileInfoOutput*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    answer.stop();
    seen_caption = Caption();
    seen_author = dialog->lblAuthorInput->text().toStdString();
    dialog->accept();
  });
  answer.start();
  engine->OpenDocument(comic, true, false, kPictureQueued, 1, false);
  // Ends the polling also when no dialog came up; seen_author is then still empty and the check
  // below fails.
  answer.stop();
  EXPECT_EQ(seen_author, "Ann");
  EXPECT_EQ(seen_caption, "Saga 02.cbz \\ p1.jpg  1/1 (15%)") << "the container shows behind the description";
  EXPECT_EQ(GetOpenedDocumentDetails().OpenContainerComment, "A comment\r\n");
}

TEST_F(MainWindowOpeningTest, DescriptionWindowHoldsTenThousandCharacters) {
  frmFileInfoOutput dialog;
  EXPECT_EQ(dialog.findChild<QLabel*>("lblAuthor")->text(), "Author:");
  // The text has 10006 characters and is cut to 10000.
  dialog.Fill("x", "-", "-", "-", std::string(10005, 'a') + "\xc3\xa9");
  EXPECT_EQ(dialog.Text1->toPlainText().size(), 10000);
  // Here 9999 letters and one two-byte character make 10001 bytes but 10000 characters. The last
  // one survives whole, so the limit counts characters and not bytes.
  dialog.Fill("x", "-", "-", "-", std::string(9999, 'a') + "\xc3\xa9");
  EXPECT_EQ(dialog.Text1->toPlainText().back(), QChar(0xE9));
}

}  // namespace
}  // namespace folivant
