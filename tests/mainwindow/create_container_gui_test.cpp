// The create-container command through the real window: the pages of an
// open folder become a protected CBZ, checked with Debian's unzip and
// bsdtar; an existing container is replaced in one step, and a cancel or a
// failing disk leaves it as it was.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "authoring/create_job_worker.h"
#include "authoring/frm_file_info.h"
#include "authoring/frm_password.h"
#include "authoring/frm_progress_create_cb.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/file_dialog/save_dialog.h"
#include "printing/frm_preview_pres.h"
#include "printing/frm_slideshow_times.h"
#include "tests/authoring/modal_answers.h"
#include "tests/authoring/run_temporaries.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/program_output.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using platform::ScopedSaveFileDialogAnswerer;
using testing::ModalAnswers;
using testing::ZipEntryNames;


// The names of the files in `folder`.
std::vector<std::string> FileNames(const std::string& folder) {
  // The entries come in whatever order the file system gives, so positions mean nothing here
  // unless the caller has first checked that there is one file alone.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Each test queues its answers in a ModalAnswers first and then calls Choose(), since the windows
// come up while the command runs. A step returns true when it has dealt with its window, and false
// to be tried again at a later turn of the event loop.
class CreateContainerWindowTest : public testing::RealOpeningTest {
 protected:
  // A skip leaves SetUp before the window is shown. The test body is then passed over, but
  // TearDown still runs, so it must cope with a window that never opened a folder.
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!testing::HaveProgram("unzip")) GTEST_SKIP() << "unzip (package unzip) is not installed";
    ShowForReading();
  }

  // A folder of `count` pictures named by `name`, opened in the window.
  void OpenFolder(int count, const std::function<std::string(int)>& name) {
    // Each page gets its own red value, nine times its number, so a thumbnail can be traced to its
    // page later on. Page 25 has 225; from page 29 on the value would pass 255 and wrap round.
    for (int i = 1; i <= count; ++i) {
      const std::string path = staging.File(name(i));
      testing::WriteBytes(path, testing::PlainPngPage(40, 60, qRgb(i * 9, 20, 30)));
    }
    Open(staging.path());
    ASSERT_EQ(DocumentKind, kDocumentImages);
    ASSERT_EQ(pages.ListCount(), count);
  }

  // A null password accepts the window as it comes up and so gives an unprotected container. The
  // step keeps the bare pointer, so the text must outlive the whole command, as a string literal
  // does.
  static ModalAnswers::Step Password(const char* password) {
    return [password](QWidget& window) {
      auto& dialog = static_cast<frmPassword&>(window);
      if (password != nullptr) {
        QTest::mouseClick(dialog.OptionProteger, Qt::LeftButton);
        QTest::keyClicks(dialog.txtPassword, password);
        dialog.txtPassword2->setFocus();
        QTest::keyClicks(dialog.txtPassword2, password);
        // Return in the second box is what accepts the window here; the button is used only when
        // there is no password.
        QTest::keyClick(dialog.txtPassword2, Qt::Key_Return);
      } else {
        QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
      }
      return true;
    };
  }
  // A null author leaves the check box and the text field untouched.
  static ModalAnswers::Step Description(const char* author, bool slideshow) {
    return [author, slideshow](QWidget& window) {
      auto& dialog = static_cast<frmFileInfo&>(window);
      if (author != nullptr) {
        // On the box itself: a check box takes clicks on its box and text only.
        QTest::mouseClick(dialog.Check1, Qt::LeftButton, {}, QPoint(6, dialog.Check1->height() / 2));
        dialog.Text1Fields[0]->setFocus();
        QTest::keyClicks(dialog.Text1Fields[0], author);
      }
      // click() toggles, so it is used only when the box differs from the wish; a box that already
      // stands right would otherwise be turned the wrong way.
      if (slideshow != dialog.chkPresentation->isChecked()) dialog.chkPresentation->click();
      QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
      return true;
    };
  }
  // This step is tried again and again while the worker runs. It ends when the window has closed
  // at Cancel, or when its accept button is enabled, which marks the end of the job whether it
  // succeeded or failed. Either way `result` holds the outcome for the test to compare.
  ModalAnswers::Step Progress(bool cancel = false) {
    return [this, cancel](QWidget& window) {
      auto& progress = static_cast<frmProgressCreateCb&>(window);
      if (cancel && progress.cmdCancelar->isEnabled()) {
        QTest::mouseClick(progress.cmdCancelar, Qt::LeftButton);
        // Cancel closes the window at once; the worker stops on its own.
        if (!progress.isVisible()) {
          // Set only after the window has gone: in the cancelled run the writer waits for this
          // flag, so setting it before the click could let the job finish first.
          cancel_pressed = true;
          result = "(closed at Cancel)";
          return true;
        }
      }
      if (!progress.cmdAceptar->isEnabled()) return false;
      // The label is read before Escape closes the window.
      result = progress.LblCreating->text().toStdString();
      QTest::keyClick(&progress, Qt::Key_Escape);
      return true;
    };
  }

  // The tests look at `result` as soon as this returns, so the answers for the file dialog, the
  // message boxes and the windows must all be in place before the call.
  void Choose() {
    window->Item("menuCrearComprimido")->trigger();
    QApplication::processEvents();
  }

  // The last text from the progress window, or the marker for a cancelled run. Tests that run
  // several cases clear it before each one, so that an earlier success cannot pass for a later
  // one.
  std::string result;
  // Atomic because the window's thread sets it while the thread that writes the container polls
  // it.
  std::atomic<bool> cancel_pressed{false};

  // Waits for the workers that write new containers to end.
  static bool WaitForTheWorkers() {
    // qWaitFor handles events between its checks, so results the workers post to this thread still
    // arrive. It gives up with false after 20 seconds.
    return QTest::qWaitFor([] { return CreateJobWorkersRunning() == 0; }, 20000);
  }
  // A cancelled worker can outlive its window, so it has to end before the base class takes the
  // fixture down.
  void TearDown() override {
    EXPECT_TRUE(WaitForTheWorkers());
    testing::RealOpeningTest::TearDown();
  }
};

TEST_F(CreateContainerWindowTest, FolderBecomesAProtectedComicWithItsDescriptionAndTimes) {
  // The leading zero makes the order by name the same as the page order, so the entries keep their
  // names. Without it "p10.png" would sort before "p2.png" and the pages would be renamed, as the
  // replacing test shows.
  OpenFolder(25, [](int i) { return (i < 10 ? "p0" : "p") + std::to_string(i) + ".png"; });
  const std::string book = out.File("book.cbz");
  // The count may already stand above zero, so the test compares the difference over the command
  // and not the value itself.
  RunUsage& usage = window->Context().usage != nullptr ? *window->Context().usage : GetRunUsage();
  const long long created_before = usage.RunContainersCreated;
  // The answer has no extension; the container is still expected under "book.cbz".
  ScopedSaveFileDialogAnswerer dialogs({{out.File("book"), 1}});
  ScopedMessageBoxAnswerer boxes;
  std::pair<int, std::string> played;
  ModalAnswers windows;
  // The windows are answered in this order. The player, "frmPreviewPres", comes from the times
  // editor's own preview button, so its step stands between the editor and the progress window.
  windows.Then("frmPassword", Password("pw"))
      .Then("frmFileInfo", Description("Ann", true))
      .Then("frmPreview",
            [deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20)](QWidget& window) {
              // The step's name and the class differ here: the window answered as "frmPreview" is
              // a frmSlideshowTimes. The cast is unchecked, so the two must be kept in step by
              // hand.
              auto& editor = static_cast<frmSlideshowTimes&>(window);
              // The pages on view come as thumbnails above their times. The
              // step waits for them by being tried again at the next turn
              // of the event loop, which delivers the loader's results.
              if (!editor.RedrawsFinished() && std::chrono::steady_clock::now() < deadline) return false;
              // Reached either with the thumbnails drawn or after the 20 seconds have run out; in
              // the second case this reports the failure instead of trying the step for ever.
              EXPECT_TRUE(editor.RedrawsFinished());
              const QImage shown = editor.grab().toImage();
              for (int cell : {0, 19}) {
                const QPoint middle = editor.Picture1[cell]->geometry().center();
                EXPECT_TRUE(editor.Picture1[cell]->isVisible()) << cell;
                // Cell 0 shows page 1 with red 9 and cell 19 shows page 20 with red 180. The OR
                // sets the alpha to 255, as qRgb does, so that only the colours are compared.
                EXPECT_EQ(shown.pixel(middle) | 0xFF000000u, qRgb((cell + 1) * 9, 20, 30)) << cell;
              }
              QLineEdit* common = editor.txtTime[frmSlideshowTimes::kCommonBox];
              common->setFocus();
              // Everything is selected first so that the "3" replaces the time in the box instead
              // of being added to it.
              common->selectAll();
              QTest::keyClicks(common, "3");
              QTest::keyClick(common, Qt::Key_Return);
              // The preview plays the edited times over the pages on view.
              QTest::mouseClick(editor.cmdPreview, Qt::LeftButton);
              QTest::mouseClick(editor.cmdAceptar, Qt::LeftButton);
              return true;
            })
      .Then("frmPreviewPres",
            [&played](QWidget& window) {
              auto& player = static_cast<frmPreviewPres&>(window);
              // Taken before the click that closes the player. If the player never came up,
              // `played` would stay at page 0 with an empty text and the check after Choose()
              // would fail.
              played = {player.ShownPage(), player.txtTime->text().toStdString()};
              QTest::mouseClick(player.cmdClose, Qt::LeftButton);
              return true;
            })
      .Then("frmProgressCreateCb", Progress());
  Choose();
  // The preview was started before the editor was accepted, so this shows that it plays times that
  // are edited but not yet confirmed.
  EXPECT_EQ(played, (std::pair<int, std::string>{1, "3"}));

  EXPECT_TRUE(windows.AllAnswered()) << windows.answered.size();
  EXPECT_EQ(windows.unexpected, std::vector<std::string>{});
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  EXPECT_EQ(result, "book.cbz created successfully");
  EXPECT_EQ(harness.store.ConfigLines[CfgLastCreateFolder], out.path() + "/");
  EXPECT_EQ(usage.RunContainersCreated - created_before, 1);

  // The timings member is there because the slide show was ticked; a container made without it
  // starts with FileInfo.txt alone.
  std::vector<std::string> expected = {"ConfigPresentation.txt", "FileInfo.txt"};
  for (int i = 1; i <= 25; ++i) expected.push_back((i < 10 ? "p0" : "p") + std::to_string(i) + ".png");
  EXPECT_EQ(ZipEntryNames(book), expected) << "members first, then the pages in order";
  // The -t option unpacks every entry in memory and checks its CRC, so exit code 0 means that the
  // password opens all the pages.
  EXPECT_EQ(testing::RunProgram({"unzip", "-t", "-q", "-P", "pw", book}), 0);
  if (testing::HaveProgram("bsdtar")) {
    EXPECT_EQ(testing::RunProgram({"bsdtar", "-tf", book}), 0);
  }
  for (int i : {1, 10, 25}) {
    const std::string name = (i < 10 ? "p0" : "p") + std::to_string(i) + ".png";
    const QStringList arguments = {"-p", "-P", "pw", QString::fromStdString(book), QString::fromStdString(name)};
    // The unpacked bytes must equal the source file, so a page that was encoded anew would fail
    // even if it looked the same. The three pages are the first, the first with two digits and the
    // last.
    EXPECT_EQ(testing::CaptureProgram("unzip", arguments).text, testing::ReadBytes(staging.File(name))) << name;
  }
  // The members need no password.
  const std::string description =
      testing::CaptureProgram("unzip", {"-p", QString::fromStdString(book), "FileInfo.txt"}).text;
  EXPECT_NE(description.find("AUTHOR-> Ann\r\n"), std::string::npos) << description;
  const std::string timings =
      testing::CaptureProgram("unzip", {"-p", QString::fromStdString(book), "ConfigPresentation.txt"}).text;
  EXPECT_NE(timings.find('3'), std::string::npos) << timings;
}

// The three cases use the same target and the same open folder. A cancelled or failed run must
// leave the old bytes and no temporary; only the complete run may put the new container in place.
TEST_F(CreateContainerWindowTest, ReplacingAContainerIsAllOrNothing) {
  OpenFolder(25, [](int i) { return "scan " + std::to_string(i) + ".png"; });
  const std::string book = out.File("book.cbz");
  struct Case {
    const char* what;
    bool cancel;
    bool fault;
    const char* label;
  } cases[] = {
      {"cancel", true, false, "(closed at Cancel)"},
      {"failing disk", false, true, "Error creating book.cbz"},
      {"complete", false, false, "book.cbz created successfully"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteBytes(book, "old contents");
    // Reset before the write hook is installed, so that a cancelled run waits for its own press of
    // Cancel.
    cancel_pressed = false;
    // The cancelled run writes nothing before Cancel is pressed: it cannot
    // end first.
    platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
      // Only writes to this run's temporary for `book` are held up or made to fail; 0 lets an
      // operation go ahead.
      if (op != platform::FsOp::Write || !testing::IsRunTemporaryOf(path, book)) return 0;
      while (c.cancel && !cancel_pressed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return c.fault ? ENOSPC : 0;
    });
    ScopedSaveFileDialogAnswerer dialogs({{book, 1}});
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr))
        .Then("frmFileInfo", Description(nullptr, false))
        .Then("frmProgressCreateCb", Progress(c.cancel));
    result.clear();
    Choose();
    // In the cancelled case the worker may still run after Choose() returns. It must end before
    // the temporaries are looked for, and while the hook and the variables it refers to still
    // exist.
    ASSERT_TRUE(WaitForTheWorkers());
    EXPECT_TRUE(windows.AllAnswered());
    EXPECT_EQ(result, c.label);
    EXPECT_EQ(testing::RunTemporariesOf(book), std::vector<std::string>{});
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].text, "Overwrite this file?\n" + book);
    if (std::string(c.what) != "complete") {
      EXPECT_EQ(testing::ReadBytes(book), "old contents");
      continue;
    }
    // "scan 10.png" stands before "scan 2.png" in the list's order, so
    // the names get their page numbers in front. The description member
    // carries the banner alone.
    const std::vector<std::string> entries = ZipEntryNames(book);
    // One description member and 25 pages. The test stops here on another count because the loop
    // below indexes up to 25.
    ASSERT_EQ(entries.size(), 26u);
    EXPECT_EQ(entries[0], "FileInfo.txt");
    for (int i = 1; i <= 25; ++i) {
      const std::string& entry = entries[static_cast<std::size_t>(i)];
      // The member takes index 0, so page i stands at index i: entry 2 is "02_scan 2.png" and
      // entry 25 is "25_scan 25.png".
      EXPECT_EQ(entry, (i < 10 ? "0" : "") + std::to_string(i) + "_scan " + std::to_string(i) + ".png");
    }
    EXPECT_EQ(testing::RunProgram({"unzip", "-t", "-q", book}), 0);
  }
}

// Names as long as a file name can be: a folder named to the limit, its
// name taken for the new container, and a container so named replaced.
TEST_F(CreateContainerWindowTest, NamesAtTheLimitGiveContainersWhoseNamesFit) {
  const std::string kanji = "\xe6\xbc\xab";  // one character, three bytes
  std::string japanese;
  // 84 characters of three bytes make 252 bytes, as long as the folder of plain letters. With
  // ".cbz" either name would take 256 bytes, one more than the 255 that Linux file systems
  // commonly allow, so it has to be shortened. The third case has 249 + 4 = 253 bytes and fits as
  // it is.
  for (int i = 0; i < 84; ++i) japanese += kanji;
  struct Case {
    const char* what;
    std::string folder;  // the pictures' folder
    std::string answer;  // the name the user gives, in `out`
    bool replace;        // a container of that name is there already
  } cases[] = {
      {"folder of 252 bytes", std::string(252, 'f'), std::string(252, 'f'), false},
      {"folder of 84 Japanese characters", japanese, japanese, false},
      {"container of 253 bytes replaced", "pages", std::string(249, 'b') + ".cbz", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = staging.File(c.folder);
    std::filesystem::create_directory(folder);
    for (int i = 1; i <= 3; ++i) {
      testing::WriteBytes(folder + "/p" + std::to_string(i) + ".png", testing::PlainPngPage(40, 60, qRgb(i * 9, 20, 30)));
    }
    Open(folder);
    ASSERT_EQ(DocumentKind, kDocumentImages);
    // The output folder is made anew for each case, so that the listing below holds this case's
    // files alone.
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directory(out.path());
    if (c.replace) testing::WriteBytes(out.File(c.answer), "old contents");
    ScopedSaveFileDialogAnswerer dialogs({{out.File(c.answer), 1}});
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr))
        .Then("frmFileInfo", Description(nullptr, false))
        .Then("frmProgressCreateCb", Progress());
    result.clear();
    Choose();

    EXPECT_TRUE(windows.AllAnswered()) << windows.answered.size();
    EXPECT_EQ(boxes.shown().size(), c.replace ? 1u : 0u);
    const std::vector<std::string> names = FileNames(out.path());
    ASSERT_EQ(names.size(), 1u) << "the container alone, no temporary";
    const std::string& name = names[0];
    EXPECT_LE(name.size(), kFileNameMaxBytes);
    EXPECT_EQ(name.substr(name.size() - 4), ".cbz");
    // Shortening may touch only the end of the name: the first 200 bytes must be those the user
    // gave.
    EXPECT_EQ(name.substr(0, 200), c.answer.substr(0, 200));
    if (c.replace) {
      EXPECT_EQ(name, c.answer);
    }
    EXPECT_EQ(result, name + " created successfully");
    // The recent-files entry and the message must carry the name as it is on disk, not the longer
    // one that was asked for.
    EXPECT_EQ(harness.store.ConfigLines[CfgRecentFile1], out.File(name));
    EXPECT_EQ(ZipEntryNames(out.File(name)), (std::vector<std::string>{"FileInfo.txt", "p1.png", "p2.png", "p3.png"}));
  }
}

}  // namespace
}  // namespace folivant
