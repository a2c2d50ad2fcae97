// The open commands, drops and the previous and next container, through the
// real main window offscreen: the real opening engine and ZIP reader, the
// file and folder dialogs answered by their test answerers, drops sent as
// real drag-and-drop events.
#include "mainwindow/open_commands.h"

#include <QAction>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <stdexcept>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/instance_handoff.h"
#include "authoring/file_list_picker.h"
#include "imaging/viewing_state.h"
#include "mainwindow/main_window_opening.h"
#include "platform/answering/mount_queue.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_dialog/places.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/while_dialog_is_up.h"
#include "viewer/page_view.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

using platform::OpenFilesDialogResult;
using platform::PickFolderResult;
using platform::ScopedMessageBoxAnswerer;
using platform::ScopedOpenFilesDialogAnswerer;
using platform::ScopedPickFolderAnswerer;

class OpenCommandsTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    for (const char* name : {"p1.png", "p2.png", "p3.png"}) WritePicture(docs.File(name));
  }

  static void WritePicture(const std::string& path) {
    QImage page(8, 8, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(page.save(QString::fromStdString(path)));
  }

  // A three-page comic at `path`.
  static void WriteComic(const std::string& path) {
    ASSERT_TRUE(testing::MakeZip(path, testing::NumberedPages(3, [](int i) {
                                   return testing::PlainPngPage(20, 30, qRgb(40 * i, 0, 0));
                                 })));
  }

  std::string Text(const char* key) const { return LanguageCatalogue().GetString(key); }
  std::string Line(int line) const { return harness.store.ConfigLines[line]; }

  // A drag carrying `data` enters `target` and is dropped there, as the
  // desktop delivers it; true when the window took the drag.
  bool DragAndDrop(QWidget* target, QMimeData* data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted();
  }

  bool DropFiles(const std::vector<std::string>& files, QWidget* target = nullptr) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    data.setUrls(urls);
    return DragAndDrop(target != nullptr ? target : window->ImageVisible, &data);
  }

  // Lets the queued-display timer fire.
  void WaitForQueuedPictures() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->timerVerImagEncoladas->isActive(); }, 5000))
        << "the queued pictures never showed";
  }

  void ExpectNothingOpen() {
    EXPECT_EQ(DocumentKind, kDocumentNone);
    EXPECT_EQ(pages.ListCount(), 0);
  }
};

// ---- Pictures ---------------------------------------------------------------------

TEST_F(OpenCommandsTest, ThreePicturesInOneDialogQueueTwoAndShowThemWithTheThird) {
  ScopedOpenFilesDialogAnswerer dialogs({{{docs.File("p2.png"), docs.File("p1.png"), docs.File("p3.png")},
                                          docs.path(), 1}});
  window->Table().Click("MenuUnaImagen");

  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, Text("FRM1_MENU_OPENIMAGE"));
  EXPECT_TRUE(dialogs.shown()[0].multiple);
  ASSERT_EQ(dialogs.shown()[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].filters[0].second, "*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.gif");
  EXPECT_EQ(DocumentKind, kDocumentImages);
  EXPECT_EQ(pages.Items(), (std::vector<std::string>{docs.File("p2.png"), docs.File("p1.png"), docs.File("p3.png")}));
  EXPECT_EQ(CurrentPage, 1) << "the list was started afresh";
  EXPECT_FALSE(window->timerVerImagEncoladas->isActive()) << "the last picture showed the queue at once";
  EXPECT_EQ(Line(CfgLastImageDialogFolder), docs.path()) << "the folder as the dialog returned it";
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgLastImageDialogFolder]);
  EXPECT_TRUE(window->acceptDrops()) << "drops are back on";
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(OpenCommandsTest, AHandPickedListOpensAsABookThroughThePicker) {
  harness.store.ConfigLines[CfgLastImageDialogFolder] = docs.path();
  bool picker_shown = false;
  QTimer::singleShot(0, [&] {
    auto* picker = qobject_cast<frmSelectFiles*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr) << "the picker is open";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->Asking(); }, 10000));
    picker_shown = true;
    EXPECT_FALSE(window->acceptDrops()) << "drops are off while the picker is up";
    QTest::mouseClick(picker->cmdAddAll, Qt::LeftButton);
    QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);
  });
  window->Table().Click("MenuListaArchivos");
  EXPECT_TRUE(picker_shown);
  EXPECT_EQ(DocumentKind, kDocumentImages);
  EXPECT_EQ(pages.Items(), (std::vector<std::string>{docs.File("p1.png"), docs.File("p2.png"), docs.File("p3.png")}));
  EXPECT_EQ(CurrentPage, 1);
  EXPECT_TRUE(window->acceptDrops()) << "drops are back on";
}

TEST_F(OpenCommandsTest, OnePictureOpensAtOnceAndItsFolderIsRemembered) {
  ScopedOpenFilesDialogAnswerer dialogs({{{docs.File("p2.png")}, docs.path(), 1}});
  window->Table().Click("MenuUnaImagen");
  EXPECT_EQ(pages.Items(), std::vector<std::string>{docs.File("p2.png")});
  EXPECT_EQ(DocumentKind, kDocumentImages);
  EXPECT_EQ(Line(CfgLastImageDialogFolder), docs.path() + "/");
}

// No fixed buffer: a choice of many files opens every one of them.
TEST_F(OpenCommandsTest, ManyPicturesAllJoinTheList) {
  OpenFilesDialogResult many{{}, docs.path(), 1};
  for (int i = 0; i < 300; ++i) many.paths.push_back(docs.File("p" + std::to_string(i % 3 + 1) + ".png"));
  ScopedOpenFilesDialogAnswerer dialogs({many});
  window->Table().Click("MenuUnaImagen");
  EXPECT_EQ(pages.ListCount(), 300);
}

TEST_F(OpenCommandsTest, CancelledDialogsOpenNothingAndGiveTheDropsBack) {
  for (const char* command : {"MenuUnaImagen", "MenuAbrirPDF", "MenuAbrirComprimido", "MenuDirectorio"}) {
    SCOPED_TRACE(command);
    ScopedOpenFilesDialogAnswerer dialogs;
    ScopedPickFolderAnswerer folders;
    window->Table().Click(command);
    EXPECT_EQ(dialogs.shown().size() + folders.shown().size(), 1u);
    ExpectNothingOpen();
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_TRUE(window->List_FP->acceptDrops());
  }
}

// Each dialog starts in its remembered folder; with line 78 "1" the three
// file dialogs start nowhere, while the folder dialog still falls back to
// line 3's folder. The dialog is handed the folders to try in order and
// finds out itself which is there.
TEST_F(OpenCommandsTest, DialogsStartInTheirRememberedFolders) {
  testing::TempDir pictures, opened, pdfs, comics;
  harness.store.ConfigLines[CfgLastImageDialogFolder] = pictures.path();
  harness.store.ConfigLines[CfgLastOpenedFolder] = opened.path();
  harness.store.ConfigLines[CfgLastPdfFolder] = pdfs.path();
  harness.store.ConfigLines[CfgLastContainerFolder] = comics.path();
  struct Case {
    const char* no_remembered;
    const char* command;
    std::string start;
    std::vector<std::string> then;
  };
  for (const Case& c :
       {Case{"0", "MenuUnaImagen", pictures.path(), {opened.path()}}, Case{"0", "MenuAbrirPDF", pdfs.path(), {}},
        Case{"0", "MenuAbrirComprimido", comics.path(), {}},
        Case{"0", "MenuDirectorio", opened.path(), {pictures.path()}}, Case{"1", "MenuUnaImagen", "", {}},
        Case{"1", "MenuAbrirPDF", "", {}}, Case{"1", "MenuAbrirComprimido", "", {}},
        Case{"1", "MenuDirectorio", pictures.path(), {}}}) {
    SCOPED_TRACE(std::string(c.command) + " line 78 " + c.no_remembered);
    harness.store.ConfigLines[CfgNoRememberedFolders] = c.no_remembered;
    ScopedOpenFilesDialogAnswerer dialogs;
    ScopedPickFolderAnswerer folders;
    window->Table().Click(c.command);
    const bool files = !dialogs.shown().empty();
    EXPECT_EQ(files ? dialogs.shown()[0].start_folder : folders.shown().at(0).start_folder, c.start);
    EXPECT_EQ(files ? dialogs.shown()[0].fallback_folders : folders.shown().at(0).fallback_folders, c.then);
  }
  // An empty line is no folder to try.
  harness.store.ConfigLines[CfgNoRememberedFolders] = "0";
  harness.store.ConfigLines[CfgLastImageDialogFolder] = "";
  ScopedOpenFilesDialogAnswerer dialogs;
  window->Table().Click("MenuUnaImagen");
  EXPECT_EQ(dialogs.shown().at(0).start_folder, opened.path());
  EXPECT_TRUE(dialogs.shown().at(0).fallback_folders.empty());
}

// A remembered folder on a mount that does not answer: the command asks
// nothing of it, and the dialog comes up at once showing it and answers
// (Cancel); once the folder proves missing the dialog goes on to the next
// remembered folder.
TEST_F(OpenCommandsTest, ARememberedFolderThatHangsHoldsNothing) {
  testing::TempDir other;
  const std::string gone = other.File("gone");
  struct Case {
    const char* command;
    int held_line;
    int next_line;
  };
  for (const Case& c : {Case{"MenuUnaImagen", CfgLastImageDialogFolder, CfgLastOpenedFolder},
                        Case{"MenuDirectorio", CfgLastOpenedFolder, CfgLastImageDialogFolder}}) {
    SCOPED_TRACE(c.command);
    harness.store.ConfigLines[CfgNoRememberedFolders] = "0";
    harness.store.ConfigLines[c.held_line] = gone;
    harness.store.ConfigLines[c.next_line] = docs.path();
    testing::HeldFolderReads stats;
    stats.HoldStat(gone);
    bool held = false;
    std::string first, then;
    const auto shown = [](QDialog& dialog) {
      if (auto* files = qobject_cast<platform::FileChooserDialog*>(&dialog)) return files->Folder();
      auto* tree = dialog.findChild<QTreeView*>("tvwFolders");
      return tree->currentIndex().data(platform::FolderModel::kPathBytesRole).toByteArray().toStdString();
    };
    testing::WhileDialogIsUp<QDialog>([&] { window->Table().Click(c.command); },
                                      [&](QDialog& dialog) {
                                        held = QTest::qWaitFor([&] { return stats.Holding() == 1; }, 5000);
                                        first = shown(dialog);
                                        stats.Release();
                                        EXPECT_TRUE(QTest::qWaitFor(
                                            [&] { return !dialog.property("asking").toBool(); }, 10000));
                                        then = shown(dialog);
                                        dialog.findChild<QPushButton*>(
                                                  qobject_cast<platform::FileChooserDialog*>(&dialog) != nullptr
                                                      ? "cancelButton"
                                                      : "cmdCancel")
                                            ->click();
                                      });
    EXPECT_TRUE(held) << "the dialog came up only once the question was over";
    EXPECT_EQ(first, gone);
    EXPECT_EQ(then, docs.path());
    EXPECT_EQ(stats.Stats(gone), 1);
    ExpectNothingOpen();
  }
}

// A remembered folder on a mount that does not answer, for every open
// command's dialog and the file-list picker: the dialog comes up while the
// mount is held, the interface thread asks the mount nothing and answers
// throughout, and the places list shows the other places meanwhile. Once
// the mount answers, the folder's place comes when the folder is there and
// not when it is missing; the picker goes on to the folder once it is one.
TEST_F(OpenCommandsTest, ADialogWithARememberedFolderOnAHungMountComesUpAndAnswers) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  testing::TempDir home;
  const testing::ScopedEnv home_env("HOME", home.path());
  const testing::ScopedEnv config_env("XDG_CONFIG_HOME", home.File(".config"));
  enum class Shows { kFiles, kFolders, kPicker };
  struct Case {
    const char* command;
    int line;
    Shows shows;
  };
  const Case cases[] = {{"MenuUnaImagen", CfgLastImageDialogFolder, Shows::kFiles},
                        {"MenuAbrirPDF", CfgLastPdfFolder, Shows::kFiles},
                        {"MenuAbrirComprimido", CfgLastContainerFolder, Shows::kFiles},
                        {"MenuDirectorio", CfgLastOpenedFolder, Shows::kFolders},
                        {"MenuListaArchivos", CfgLastImageDialogFolder, Shows::kPicker}};
  int n = 0;
  for (const Case& c : cases) {
    for (const bool there : {true, false}) {
      SCOPED_TRACE(std::string(c.command) + (there ? " there" : " missing"));
      // A name of its own each time: nothing the kernel kept of another
      // case answers for it.
      const std::string name = "slow/shelf" + std::to_string(n++);
      if (there) mount.AddFolder(name);
      const std::string held = mount.Root() + "/" + name;
      for (const int line : {CfgLastOpenedFolder, CfgLastImageDialogFolder, CfgLastContainerFolder,
                             CfgLastCreateFolder, CfgLastPdfFolder}) {
        harness.store.ConfigLines[line].clear();
      }
      harness.store.ConfigLines[CfgNoRememberedFolders] = "0";
      harness.store.ConfigLines[c.line] = held;
      // Another remembered folder, which no command starts in: a place.
      harness.store.ConfigLines[CfgLastCreateFolder] = docs.path();
      const int asked_by_interface = mount.FromInterfaceThread();
      mount.Hold();
      testing::InterfaceLatency latency;
      // Threads a hung mount may hold: the few of its questions that run,
      // and a few of the program's own that come and go.
      constexpr int kSlack = 3;
      const int threads_before = testing::ThreadCount();
      bool up = false;
      testing::WhileDialogIsUp<QDialog>([&] { window->Table().Click(c.command); }, [&](QDialog& dialog) {
        up = true;
        latency.Reset();
        EXPECT_TRUE(mount.WaitForWaiting(1)) << "the folder was not asked";
        auto* places = dialog.findChild<platform::PlacesView*>("placesList");
        const auto listed = [&](const std::string& path) {
          for (int row = 0; places != nullptr && row < places->count(); ++row) {
            if (places->item(row)->data(platform::PlacesView::kPathBytesRole).toByteArray().toStdString() == path) {
              return true;
            }
          }
          return false;
        };
        if (c.shows == Shows::kFiles) {
          ASSERT_NE(places, nullptr);
          EXPECT_TRUE(QTest::qWaitFor([&] { return listed(docs.path()) && listed(home.path()); }, 5000))
              << "the other places waited";
          EXPECT_TRUE(listed("/"));
          EXPECT_FALSE(listed(held));
          EXPECT_TRUE(places->Asking());
        }
        auto* picker = qobject_cast<frmSelectFiles*>(&dialog);
        if (picker != nullptr) {
          EXPECT_EQ(picker->SourceFolder(), home.path()) << "home until the folder answers";
        }
        EXPECT_GT(mount.Waiting(), 0);
        // A folder read waits a moment for its entries that lead to another
        // mount (the held mount's root in its parent), then lists them as
        // not answering and lets its thread go.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return testing::ThreadCount() <= threads_before + platform::kMountRunning + kSlack; }, 2000))
            << testing::ThreadCount() << " threads";
        EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound) << "the interface thread waited";
        mount.Release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.property("asking").toBool(); }, 10000));
        if (places != nullptr) {
          EXPECT_TRUE(QTest::qWaitFor([&] { return !places->AskingAbout(held); }, 10000));
          EXPECT_EQ(listed(held), there);
        }
        if (picker != nullptr) {
          EXPECT_EQ(picker->SourceFolder(), there ? held : home.path());
        }
      });
      EXPECT_TRUE(up);
      EXPECT_TRUE(QTest::qWaitFor([&] { return testing::ThreadCount() <= threads_before + kSlack; }, 10000))
          << testing::ThreadCount() << " threads, " << threads_before << " before";
      EXPECT_EQ(mount.FromInterfaceThread(), asked_by_interface) << "the interface thread asked the mount";
      ExpectNothingOpen();
    }
  }
}

// ---- Containers and PDF files --------------------------------------------------------

TEST_F(OpenCommandsTest, ContainerOpensAtItsRememberedPageAndTheFilterIsKept) {
  const std::string comic = docs.File("Saga.cbz");
  WriteComic(comic);
  harness.services.remembered_pages[comic] = 2;
  harness.store.ConfigLines[CfgOpenContainerFilter] = "2";
  SaveActiveWindowHandle(testing::kTestWindowHandle);
  {
    ScopedOpenFilesDialogAnswerer dialogs({{{comic}, docs.path(), 3}});
    window->Table().Click("MenuAbrirComprimido");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, Text("FRM1_MENU_OPENCOMPRESSEDFILE"));
    EXPECT_EQ(dialogs.shown()[0].filter_index, 2);
    EXPECT_EQ(dialogs.shown()[0].filters.size(), 4u);
    EXPECT_FALSE(dialogs.shown()[0].multiple);
  }
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(Line(CfgOpenContainerFilter), "3");
  EXPECT_EQ(GetActiveWindowHandle(), 0) << "a container keeps the hand-off withdrawn";

  // A cancelled dialog leaves the filter line alone, whatever filter it
  // showed last.
  ScopedOpenFilesDialogAnswerer cancelled({{{}, docs.path(), 1}});
  window->Table().Click("MenuAbrirComprimido");
  EXPECT_EQ(cancelled.shown().at(0).filter_index, 3);
  EXPECT_EQ(Line(CfgOpenContainerFilter), "3");
}

TEST_F(OpenCommandsTest, PdfDialogAsksForPdfFilesOnly) {
  ScopedOpenFilesDialogAnswerer dialogs;
  window->Table().Click("MenuAbrirPDF");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, Text("FRM1_MENU_OPENPDF"));
  ASSERT_EQ(dialogs.shown()[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].filters[0].second, "*.pdf");
  EXPECT_FALSE(dialogs.shown()[0].multiple);
  EXPECT_EQ(Line(CfgLastPdfFolder), "") << "nothing chosen, nothing remembered";
}

// ---- A folder -------------------------------------------------------------------------

TEST_F(OpenCommandsTest, FolderWithoutPicturesBringsTheDialogBackThere) {
  testing::TempDir empty;
  std::filesystem::create_directory(docs.File("sub"));
  WritePicture(docs.File("sub/p4.png"));
  harness.store.ConfigLines[CfgIncludeSubfolders] = "1";
  ScopedMessageBoxAnswerer boxes;
  ScopedPickFolderAnswerer folders({{empty.path(), true}, {docs.path(), false}});
  window->Table().Click("MenuDirectorio");

  ASSERT_EQ(folders.shown().size(), 2u);
  EXPECT_EQ(boxes.shown().size(), 1u) << "the empty folder is reported";
  EXPECT_EQ(folders.shown()[0].title, Text("FRM6_TITLE"));
  EXPECT_TRUE(folders.shown()[0].with_recursive_option);
  EXPECT_TRUE(folders.shown()[0].recursive);
  EXPECT_EQ(folders.shown()[1].start_folder, empty.path());
  // The reader cleared the check box in the second dialog: the subfolder
  // stays out, and the choice is stored.
  EXPECT_EQ(Line(CfgIncludeSubfolders), "0");
  EXPECT_EQ(DocumentKind, kDocumentImages);
  EXPECT_EQ(pages.ListCount(), 3);
  EXPECT_EQ(GetActiveWindowHandle(), testing::kTestWindowHandle) << "loose pictures take hand-offs";
}

// A typed folder that does not exist opens nothing and brings the dialog
// back; the box is stored as it opens ticked ("1") and as the reader sets it.
TEST_F(OpenCommandsTest, TypedMissingFolderBringsTheDialogBack) {
  harness.store.ConfigLines[CfgIncludeSubfolders] = "7";
  ScopedMessageBoxAnswerer boxes;
  ScopedPickFolderAnswerer folders({{docs.File("missing"), true}, {"", false}});
  window->Table().Click("MenuDirectorio");
  ASSERT_EQ(folders.shown().size(), 2u);
  EXPECT_TRUE(boxes.shown().empty()) << "nothing is opened, nothing reported";
  ExpectNothingOpen();
  EXPECT_EQ(Line(CfgIncludeSubfolders), "0");

  // Opening ticks the box for anything but "0", which stores "1" even when
  // the dialog is cancelled.
  harness.store.ConfigLines[CfgIncludeSubfolders] = "7";
  harness.store.ConfigLineChanged[CfgIncludeSubfolders] = false;
  ScopedPickFolderAnswerer cancelled;
  window->Table().Click("MenuDirectorio");
  EXPECT_EQ(Line(CfgIncludeSubfolders), "1");
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgIncludeSubfolders]);
}

// A folder chosen on a mount that does not answer (held) or answers each
// request after 0.3 s: the window shows the busy pointer and answers while
// the folder is asked about and listed on a worker, then opens it as a book
// once it answers (released); Escape while it is held gives the open up.
TEST_F(OpenCommandsTest, AFolderOnAMountThatDoesNotAnswerHoldsNoWindow) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  QImage page(8, 8, QImage::Format_RGB32);
  page.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && page.save(&buffer, "PNG"));
  for (const char* name : {"book/p1.png", "book/p2.png", "book/sub/p3.png"}) {
    mount.AddFile(std::string("slow/") + name, png.toStdString());
  }
  const std::string book = mount.Slow() + "/book";
  harness.store.ConfigLines[CfgIncludeSubfolders] = "1";
  struct Case {
    const char* name;
    bool held;
    bool escape;
  };
  const Case cases[] = {{"held, Escape", true, true}, {"held, then answering", true, false}, {"slow", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMessageBoxAnswerer boxes;
    ScopedPickFolderAnswerer folders({{book, true}});
    if (c.held) {
      mount.Hold();
    } else {
      mount.Delay(300);
    }
    testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    bool busy = false;
    QDeadlineTimer held_for;
    QTimer steps;
    int step = 0;
    QObject::connect(&steps, &QTimer::timeout, [&] {
      if (step == 0 && mount.Waiting() > 0) {
        busy = window->cursor().shape() == Qt::BusyCursor;
        held_for.setRemainingTime(300);
        step = 1;
      } else if (step == 1 && held_for.hasExpired()) {
        longest = latency.Longest();
        // Released, the mount answers the page reads that follow the open
        // at once (the viewer's own road, not this command's).
        if (c.escape) {
          QTest::keyClick(window, Qt::Key_Escape);
        } else {
          mount.Release();
        }
        step = 2;
      }
    });
    steps.start(5);
    window->Table().Click("MenuDirectorio");
    steps.stop();
    mount.Release();
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_TRUE(busy) << "no busy pointer while the folder was asked";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(folders.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    if (c.escape) {
      ExpectNothingOpen();
    } else {
      EXPECT_EQ(DocumentKind, kDocumentImages);
      EXPECT_EQ(pages.Items(), (std::vector<std::string>{book + "/p1.png", book + "/p2.png", book + "/sub/p3.png"}));
      EXPECT_EQ(Line(CfgLastOpenedFolder), book);
    }
  }
}

// In the real picker, Return on a typed folder that does not exist says so
// and opens nothing, however often it is pressed: the line keeps the text
// and the picker stays, at its start folder with pictures in it.
TEST_F(OpenCommandsTest, ReturnOnATypedMissingFolderInThePickerOpensNothing) {
  harness.store.ConfigLines[CfgNoRememberedFolders] = "0";
  harness.store.ConfigLines[CfgLastOpenedFolder] = docs.path();
  const std::string missing = docs.File("missing");
  ScopedMessageBoxAnswerer boxes;
  int shown = 0;
  std::vector<std::string> lines;
  testing::WhileDialogIsUp<QDialog>(
      [&] { window->Table().Click("MenuDirectorio"); },
      [&](QDialog& dialog) {
        ++shown;
        auto* line = dialog.findChild<QLineEdit*>("txtBrowseInfo");
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QString::fromStdString(missing));
        for (std::size_t round = 1; round <= 2; ++round) {
          QTest::keyClick(line, Qt::Key_Return);
          EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown().size() == round; }, 10000));
          lines.push_back(line->text().toStdString());
        }
        EXPECT_TRUE(dialog.isVisible());
        dialog.findChild<QPushButton*>("cmdCancel")->click();
      },
      "PickFolderDialog");
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_NE(boxes.shown().back().text.find(missing + "\nDirectory not found."), std::string::npos)
      << boxes.shown().back().text;
  EXPECT_EQ(lines, (std::vector<std::string>{missing, missing}));
  ExpectNothingOpen();
}

TEST_F(OpenCommandsTest, CancelledFolderDialogPublishesOnlyWithoutAContainer) {
  {
    ScopedPickFolderAnswerer folders;
    window->Table().Click("MenuDirectorio");
    EXPECT_EQ(GetActiveWindowHandle(), testing::kTestWindowHandle) << "nothing open";
  }
  const std::string comic = docs.File("Saga.cbz");
  WriteComic(comic);
  Open(comic);
  ASSERT_EQ(DocumentKind, kDocumentContainer);
  SaveActiveWindowHandle(testing::kTestWindowHandle);
  ScopedPickFolderAnswerer folders;
  window->Table().Click("MenuDirectorio");
  EXPECT_EQ(GetActiveWindowHandle(), 0) << "a container open";
}

// ---- Drops ------------------------------------------------------------------------------

TEST_F(OpenCommandsTest, DropOfOneContainerOpensItAtItsRememberedPage) {
  const std::string comic = docs.File("Saga.cbz");
  WriteComic(comic);
  harness.services.remembered_pages[comic] = 3;
  EXPECT_TRUE(DropFiles({comic}));
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(CurrentPage, 3);
  EXPECT_FALSE(GetConfigGlobals().DropInProgress);
}

TEST_F(OpenCommandsTest, AFailingDropIsReportedOnceAndEndsTheDrop) {
  Open(docs.path());
  ASSERT_EQ(pages.ListCount(), 3);
  const std::string comic = docs.File("Saga.cbz");
  WriteComic(comic);
  harness.services.before_remembered_page = [](const std::string&) {
    throw std::runtime_error("the reading memory cannot be read");
  };
  ScopedMessageBoxAnswerer boxes;
  EXPECT_TRUE(DropFiles({comic}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "the reading memory cannot be read");
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Exclamation);
  EXPECT_FALSE(GetConfigGlobals().DropInProgress) << "the next drop is not taken for part of this one";
  EXPECT_EQ(DocumentKind, kDocumentImages) << "the document on view stays";
  EXPECT_EQ(pages.ListCount(), 3);
  EXPECT_TRUE(window->acceptDrops());
}

TEST_F(OpenCommandsTest, DropOfTwoFilesShowsPageOne) {
  const std::string comic = docs.File("Saga.cbz");
  WriteComic(comic);
  harness.services.remembered_pages[comic] = 3;
  EXPECT_TRUE(DropFiles({docs.File("p1.png"), comic}, window->List_FP));
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(CurrentPage, 1);
}

TEST_F(OpenCommandsTest, DroppedPicturesJoinTheLooseListAfterItsPages) {
  Open(docs.path());
  ASSERT_EQ(pages.ListCount(), 3);
  testing::TempDir more;
  WritePicture(more.File("q1.png"));
  WritePicture(more.File("q2.png"));
  EXPECT_TRUE(DropFiles({more.File("q1.png"), more.File("q2.png")}));
  WaitForQueuedPictures();
  EXPECT_EQ(pages.ListCount(), 5);
  EXPECT_EQ(pages.List(3), more.File("q1.png"));
  EXPECT_EQ(CurrentPage, 4) << "the first dropped picture";
}

TEST_F(OpenCommandsTest, DropsWithoutLocalFilesAreRefusedSilently) {
  ScopedMessageBoxAnswerer boxes;
  QMimeData text;
  text.setText(QString::fromStdString(docs.File("p1.png")));
  EXPECT_FALSE(DragAndDrop(window->ImageVisible, &text));
  QMimeData web;
  web.setUrls({QUrl("https://example.org/p1.png")});
  EXPECT_FALSE(DragAndDrop(window->ImageVisible, &web));
  ExpectNothingOpen();
  EXPECT_TRUE(boxes.shown().empty());
}

// A drop of a file removed meanwhile is reported by the opening and changes
// nothing; a drop while a dialog runs is refused.
TEST_F(OpenCommandsTest, DropOfAMissingFileIsReportedAndDropsAreRefusedDuringDialogs) {
  Open(docs.path());
  const std::vector<std::string> shown = pages.Items();
  {
    ScopedMessageBoxAnswerer boxes;
    DropFiles({docs.File("gone.cbz")});
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(pages.Items(), shown);
    EXPECT_EQ(DocumentKind, kDocumentImages);
  }
  const std::string comic = docs.File("Saga.cbz");
  WriteComic(comic);
  // The drop arrives while the picture dialog is up.
  bool taken = true;
  {
    ScopedOpenFilesDialogAnswerer dialog;
    dialog.while_shown = [&] { taken = DropFiles({comic}); };
    window->Table().Click("MenuUnaImagen");
    ASSERT_EQ(dialog.shown().size(), 1u);
  }
  EXPECT_FALSE(taken);
  EXPECT_EQ(pages.Items(), shown);
  EXPECT_TRUE(DropFiles({comic})) << "drops work again afterwards";
  EXPECT_EQ(pages.Tag(), comic);
}

// ---- Previous and next container ---------------------------------------------------------

class NeighbourContainerTest : public OpenCommandsTest {
 protected:
  void SetUp() override {
    OpenCommandsTest::SetUp();
    // Listed without regard to case: a, B, c; x.cb7 is never a neighbour.
    for (const char* name : {"a.cbz", "B.cbr", "c.cba", "x.cb7"}) WriteComic(shelf.File(name));
  }
  std::string OpenName() const { return GetFileNamePart(pages.Tag()); }
  testing::TempDir shelf;
};

TEST_F(NeighbourContainerTest, StepsThroughTheFolderAndWraps) {
  struct Case {
    const char* open;
    const char* command;
    const char* opened;
  };
  for (const Case& c : {Case{"B.cbr", "mnuPrevCBFile", "a.cbz"}, Case{"B.cbr", "mnuNextCBFile", "c.cba"},
                        Case{"c.cba", "mnuNextCBFile", "a.cbz"}, Case{"a.cbz", "mnuPrevCBFile", "c.cba"},
                        Case{"a.cbz", "mnuPopUpNextCb", "B.cbr"}, Case{"c.cba", "mnuPopUpPrevCb", "B.cbr"},
                        Case{"x.cb7", "mnuPrevCBFile", "a.cbz"}, Case{"x.cb7", "mnuNextCBFile", "a.cbz"}}) {
    SCOPED_TRACE(std::string(c.open) + " " + c.command);
    Open(shelf.File(c.open));
    ASSERT_EQ(DocumentKind, kDocumentContainer);
    window->Table().Click(c.command);
    EXPECT_EQ(OpenName(), c.opened);
    EXPECT_FALSE(GetViewerGlobals().OpeningNeighbourContainer);
  }
}

// Numbered issues follow one another by their numbers, as pages do, and the
// wrap comes after the highest number: Issue 1, 2, 9, 10.
TEST_F(NeighbourContainerTest, NumberedIssuesFollowTheirNumbers) {
  testing::TempDir issues;
  for (const char* name : {"Issue 1.cbz", "Issue 10.cbz", "Issue 2.cbr", "Issue 9.cba", "Issue 3.cb7"}) {
    WriteComic(issues.File(name));
  }
  struct Case {
    const char* open;
    const char* command;
    const char* opened;
  };
  for (const Case& c : {Case{"Issue 2.cbr", "mnuNextCBFile", "Issue 9.cba"},
                        Case{"Issue 9.cba", "mnuNextCBFile", "Issue 10.cbz"},
                        Case{"Issue 10.cbz", "mnuNextCBFile", "Issue 1.cbz"},
                        Case{"Issue 1.cbz", "mnuPrevCBFile", "Issue 10.cbz"},
                        Case{"Issue 10.cbz", "mnuPrevCBFile", "Issue 9.cba"},
                        Case{"Issue 2.cbr", "mnuPrevCBFile", "Issue 1.cbz"},
                        Case{"Issue 3.cb7", "mnuNextCBFile", "Issue 1.cbz"}}) {
    SCOPED_TRACE(std::string(c.open) + " " + c.command);
    Open(issues.File(c.open));
    ASSERT_EQ(DocumentKind, kDocumentContainer);
    window->Table().Click(c.command);
    EXPECT_EQ(OpenName(), c.opened);
  }
}

TEST_F(NeighbourContainerTest, NeighbourOpensAtItsRememberedPage) {
  harness.services.remembered_pages[shelf.File("c.cba")] = 2;
  Open(shelf.File("B.cbr"));
  SaveActiveWindowHandle(testing::kTestWindowHandle);
  window->Table().Click("mnuNextCBFile");
  EXPECT_EQ(OpenName(), "c.cba");
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(GetActiveWindowHandle(), 0);
}

TEST_F(NeighbourContainerTest, NothingOpensWithoutAnotherListedContainer) {
  testing::TempDir alone;
  WriteComic(alone.File("only.cbz"));
  WriteComic(alone.File("x.cb7"));
  testing::TempDir none;
  WriteComic(none.File("y.cb7"));
  for (const std::string& open : {alone.File("only.cbz"), none.File("y.cb7")}) {
    SCOPED_TRACE(open);
    Open(open);
    for (const char* command : {"mnuPrevCBFile", "mnuNextCBFile"}) {
      window->Table().Click(command);
      EXPECT_EQ(pages.Tag(), open);
    }
  }
}

TEST_F(NeighbourContainerTest, LoosePicturesHaveNoNeighbour) {
  Open(docs.path());
  ASSERT_EQ(DocumentKind, kDocumentImages);
  const std::vector<std::string> shown = pages.Items();
  window->Table().Click("mnuNextCBFile");
  window->Table().Click("mnuPopUpPrevCb");
  EXPECT_EQ(DocumentKind, kDocumentImages);
  EXPECT_EQ(pages.Items(), shown);
}

// A container that cannot be read does not block the way past it: the step
// that failed on it is reported, and the next step the same way goes on
// from it. Keys as the reader presses them: Ctrl+N next, Ctrl+B previous.
class DamagedNeighbourTest : public NeighbourContainerTest {
 protected:
  void SetUp() override {
    NeighbourContainerTest::SetUp();
    for (const char* name : {"A first.cbz", "C third.cbz", "E fifth.cbz"}) WriteComic(folder.File(name));
    for (const char* name : {"B damaged.cbz", "D damaged.cbz"}) WriteCutComic(folder.File(name));
  }

  // A comic cut short in the middle, as an interrupted download leaves it.
  static void WriteCutComic(const std::string& path) {
    WriteComic(path);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  }

  // Presses the key of `command` ("next" or "previous") on the main window;
  // the names of the containers that failed meanwhile, one per message.
  std::vector<std::string> Step(const char* command) {
    platform::ScopedMessageBoxAnswerer boxes;
    const bool next = std::string(command) == "next";
    QTest::keyClick(window, next ? Qt::Key_N : Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(GetViewerGlobals().OpeningNeighbourContainer);
    std::vector<std::string> failed;
    for (const platform::MessageBoxRequest& box : boxes.shown()) {
      const std::string suffix = ": " + Text("UNKNOWN_FORMAT");
      EXPECT_TRUE(box.text.size() > suffix.size() && box.text.ends_with(suffix)) << box.text;
      failed.push_back(GetFileNamePart(box.text.substr(0, box.text.size() - suffix.size())));
    }
    return failed;
  }

  using Names = std::vector<std::string>;
  testing::TempDir folder;
};

TEST_F(DamagedNeighbourTest, TheNextStepTheSameWayGoesOnPastAFailedNeighbour) {
  window->show();
  Open(folder.File("A first.cbz"));
  ASSERT_EQ(OpenName(), "A first.cbz");
  EXPECT_EQ(Step("next"), Names{"B damaged.cbz"});
  EXPECT_EQ(OpenName(), "A first.cbz");
  EXPECT_EQ(Step("next"), Names{});
  EXPECT_EQ(OpenName(), "C third.cbz");
  EXPECT_EQ(Step("next"), Names{"D damaged.cbz"});
  EXPECT_EQ(Step("next"), Names{});
  EXPECT_EQ(OpenName(), "E fifth.cbz");
  // Backwards likewise, past each damaged one.
  EXPECT_EQ(Step("previous"), Names{"D damaged.cbz"});
  EXPECT_EQ(OpenName(), "E fifth.cbz");
  EXPECT_EQ(Step("previous"), Names{});
  EXPECT_EQ(OpenName(), "C third.cbz");
  EXPECT_EQ(Step("previous"), Names{"B damaged.cbz"});
  EXPECT_EQ(Step("previous"), Names{});
  EXPECT_EQ(OpenName(), "A first.cbz");
  // Round the end of the folder.
  EXPECT_EQ(Step("previous"), Names{});
  EXPECT_EQ(OpenName(), "E fifth.cbz");
}

TEST_F(DamagedNeighbourTest, AnotherWayOrAnotherDocumentStartsFromTheOpenOne) {
  window->show();
  Open(folder.File("C third.cbz"));
  ASSERT_EQ(Step("next"), Names{"D damaged.cbz"});
  // The other way starts from C: B, not back to C past D.
  EXPECT_EQ(Step("previous"), Names{"B damaged.cbz"});
  EXPECT_EQ(OpenName(), "C third.cbz");
  // The same container opened afresh starts from itself again.
  Open(folder.File("C third.cbz"));
  EXPECT_EQ(Step("previous"), Names{"B damaged.cbz"});
  EXPECT_EQ(Step("previous"), Names{});
  EXPECT_EQ(OpenName(), "A first.cbz");
  // Another document opened in between.
  Open(folder.File("A first.cbz"));
  ASSERT_EQ(Step("next"), Names{"B damaged.cbz"});
  Open(folder.File("E fifth.cbz"));
  Open(folder.File("A first.cbz"));
  EXPECT_EQ(Step("next"), Names{"B damaged.cbz"});
  EXPECT_EQ(OpenName(), "A first.cbz");
}

// With nothing readable beyond the open container, each step reports the
// damaged one again rather than doing nothing.
TEST_F(DamagedNeighbourTest, StepsComingRoundToTheOpenContainerStartAgain) {
  testing::TempDir pair;
  WriteComic(pair.File("A first.cbz"));
  WriteCutComic(pair.File("B damaged.cbz"));
  WriteCutComic(pair.File("C damaged.cbz"));
  window->show();
  Open(pair.File("A first.cbz"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Step("next"), Names{"B damaged.cbz"});
    EXPECT_EQ(Step("next"), Names{"C damaged.cbz"});
  }
  EXPECT_EQ(OpenName(), "A first.cbz");
  // A damaged comic alone beside a container that is never listed.
  testing::TempDir lone;
  WriteComic(lone.File("x.cb7"));
  WriteCutComic(lone.File("only damaged.cbz"));
  Open(lone.File("x.cb7"));
  for (int step = 0; step < 2; ++step) EXPECT_EQ(Step("next"), Names{"only damaged.cbz"});
  EXPECT_EQ(OpenName(), "x.cb7");
}

}  // namespace
}  // namespace folivant
