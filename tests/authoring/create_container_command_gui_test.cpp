// The create-container command: the save dialog's start, proposal and
// filter, the completion of the name, the overwrite question and the
// temporary name, the password and description windows, the search for the
// rar program, and whole runs through the real windows and the real
// writer, checked with Debian's unzip.
#include "authoring/create_container_command.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/file_name_fit.h"
#include "authoring/create_archive_job.h"
#include "authoring/create_job_worker.h"
#include "authoring/frm_file_info.h"
#include "authoring/frm_password.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "imaging/page_picture_writer.h"
#include "platform/answering/program_search.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/file_dialog/save_dialog.h"
#include "tests/authoring/authoring_fixtures.h"
#include "tests/authoring/modal_answers.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"
#include "tests/support/program_output.h"
#include "text/language.h"
#include "tests/support/test_support.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

using platform::MsgResult;
using platform::SaveFileDialogResult;
using platform::ScopedMessageBoxAnswerer;
using platform::ScopedOpenFileDialogAnswerer;
using platform::ScopedSaveFileDialogAnswerer;
using testing::Exists;
using testing::ModalAnswers;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;


TEST(CreateTargetNameTest, CompletesTheExtension) {
  // The two completions differ on purpose. After the first dialog trailing spaces are cut and
  // either known extension is kept whatever the filter says, so "/c/book.cbz" with filter 2 stays
  // as it is. After a repeated dialog the name is taken literally and only the filter's own
  // extension counts, so the same input becomes "/c/book.cbz.cbr". The ".5" of "v1.5" counts as an
  // extension in neither.
  struct Case {
    const char* returned;
    int filter;
    const char* first;     // after the first dialog
    const char* repeated;  // after the dialog asked again
  } cases[] = {
      {"/c/book", 1, "/c/book.cbz", "/c/book.cbz"},
      {"/c/book  ", 2, "/c/book.cbr", "/c/book  .cbr"},
      {"/c/book.CBZ", 1, "/c/book.CBZ", "/c/book.CBZ"},
      {"/c/book.cbz", 2, "/c/book.cbz", "/c/book.cbz.cbr"},
      {"/c/book.cbr", 1, "/c/book.cbr", "/c/book.cbr.cbz"},
      {"/c/v1.5 ", 1, "/c/v1.5.cbz", "/c/v1.5 .cbz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompleteTargetName(c.returned, c.filter), c.first) << c.returned;
    EXPECT_EQ(CompleteRepeatedTargetName(c.returned, c.filter), c.repeated) << c.returned;
  }
  // The explicit length of 13 (8 for the path, 1 for the NUL, 4 for "junk") keeps the NUL inside
  // the string; without it the constructor would stop there and the case would test nothing. The
  // name has to end at the NUL.
  EXPECT_EQ(CompleteTargetName(std::string("/c/a.cbz\0junk", 13), 1), "/c/a.cbz");
}

using folivant::testing::Repeat;

const std::string kKanji = "\xe6\xbc\xab";  // one character, three bytes

// Qt decodes a malformed sequence to the replacement character, so a name cut in the middle of a
// character fails here. A text that really contains that character is refused as well, which does
// not matter for the names used below.
bool IsUtf8(const std::string& text) {
  const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return decoded.toStdString() == text && !decoded.contains(QChar::ReplacementCharacter);
}

// The file-name part of a path the command made: it fits, ends in
// `extension`, is whole UTF-8 and starts like the name it was made from.
void ExpectFittedName(const std::string& made, const std::string& from, const std::string& extension) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name is taken whole.
  // One caller passes such a name.
  const std::string name = made.substr(made.rfind('/') + 1);
  EXPECT_LE(name.size(), kFileNameMaxBytes) << made;
  // Cutting whole three-byte characters can leave a few bytes unused. For example, 84 of them with
  // ".cbz" make 256 bytes; dropping one leaves 253, which is within the 3 bytes allowed here.
  EXPECT_GE(name.size(), kFileNameMaxBytes - 3) << "cut no more than a character needs: " << made;
  // This has to be an ASSERT: with a name shorter than the extension the subtraction on the next
  // line would wrap around and substr would throw. It leaves only this helper, so the calling test
  // goes on.
  ASSERT_GE(name.size(), extension.size()) << made;
  EXPECT_EQ(name.substr(name.size() - extension.size()), extension) << made;
  EXPECT_TRUE(IsUtf8(name)) << made;
  // Only the first 200 bytes are compared, since fitting may change the name near its end. The
  // stems passed in are all longer than that.
  EXPECT_EQ(name.substr(0, 200), from.substr(0, 200)) << made;
}

TEST(CreateTargetNameTest, NamesTheExtensionMakesTooLongAreFittedAndKeepIt) {
  // Each stem fits by itself but not with four more bytes: 252 + 4 is 256, and 85 characters of
  // three bytes already fill 255. The last stem ends in ".v1", 252 bytes in all, and shows that a
  // dot near the end is not mistaken for the container's extension when the name is cut.
  struct Case {
    std::string stem;
    int filter;
    const char* extension;
  } cases[] = {
      {Repeat("a", 252), 1, ".cbz"},
      {Repeat(kKanji, 84), 1, ".cbz"},
      {Repeat(kKanji, 85), 2, ".cbr"},
      {Repeat("a", 249) + ".v1", 2, ".cbr"},
  };
  for (const Case& c : cases) {
    // The two spaces are given only to the first completion, which cuts them. The repeated one
    // keeps spaces, so they would become part of the name it has to fit.
    ExpectFittedName(CompleteTargetName("/c/" + c.stem + "  ", c.filter), c.stem, c.extension);
    ExpectFittedName(CompleteRepeatedTargetName("/c/" + c.stem, c.filter), c.stem, c.extension);
    EXPECT_EQ(CompleteTargetName("/c/" + c.stem, c.filter).substr(0, 3), "/c/");
  }
  // A name that fits with its extension stays as it is.
  const std::string fits = "/c/" + Repeat("a", 251);
  // The limit holds for the file name alone: 251 + 4 is exactly 255, and the three bytes of "/c/"
  // do not count.
  EXPECT_EQ(CompleteTargetName(fits, 1), fits + ".cbz");
  EXPECT_EQ(CompleteRepeatedTargetName(fits + ".cbz", 1), fits + ".cbz");
}

TEST(CreateTargetNameTest, NamesTheUserMadeTooLongAreTold) {
  // What counts is the name as the user gave it, before an extension is added: 85 characters of
  // three bytes are 255 and pass, although the completed name must then be cut, while 86 are 258
  // and are refused. Two trailing spaces after 255 letters pass the first time, when they are cut,
  // and fail when repeated, when they make 257. Each folder in the path has the same limit, and
  // whatever follows a NUL is ignored.
  struct Case {
    std::string returned;
    bool repeated;
    bool too_long;
  } cases[] = {
      {"/c/" + Repeat("a", 251) + ".cbz", false, false},
      {"/c/" + Repeat("a", 252) + ".cbz", false, true},
      {"/c/" + Repeat(kKanji, 85), false, false},
      {"/c/" + Repeat(kKanji, 86), true, true},
      {"/c/" + Repeat("a", 255) + "  ", false, false},
      {"/c/" + Repeat("a", 255) + "  ", true, true},
      {"/c/" + Repeat("d", 256) + "/book.cbz", false, true},
      {"/" + Repeat("d", 255) + "/book", true, false},
      {std::string("/c/book\0", 8) + Repeat("a", 300), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTargetNameTooLong(c.returned, c.repeated), c.too_long)
        << c.returned.size() << " bytes, repeated " << c.repeated;
  }
}

TEST(ContainerTemporaryTest, MarkAndExtensionStayAndTheWholeFits) {
  // The mark goes before the extension, so the temporary keeps the container's kind. In the second
  // path the dot belongs to the folder, so the name has no extension and the mark goes at its end.
  EXPECT_EQ(SaveTemporaryPath("/c/book.cbz"), "/c/book.fltmp.cbz");
  EXPECT_EQ(SaveTemporaryPath("/c/v1.5/book"), "/c/v1.5/book.fltmp");
  EXPECT_EQ(SaveTemporaryPath("book.cbr"), "book.fltmp.cbr");
  // Chosen names of 249 to 255 bytes, the longest whose temporary fits
  // as it is among them.
  for (std::size_t bytes = 249; bytes <= 255; ++bytes) {
    // The four bytes taken off are those of ".cbz", so the whole chosen name is `bytes` long.
    const std::string stem = Repeat("b", bytes - 4);
    const std::string temporary = SaveTemporaryPath("/c/" + stem + ".cbz");
    // ".fltmp" adds six bytes. At 249 the temporary is exactly 255 and is expected letter for
    // letter; from 250 on it has to be cut and is checked by its properties only.
    if (bytes + 6 <= kFileNameMaxBytes) {
      EXPECT_EQ(temporary, "/c/" + stem + ".fltmp.cbz");
    } else {
      ExpectFittedName(temporary, stem, ".fltmp.cbz");
    }
  }
  // 83 characters are 249 bytes, 253 with the extension and 259 with the mark, so the cut has to
  // fall between characters.
  const std::string kanji = Repeat(kKanji, 83);
  ExpectFittedName(SaveTemporaryPath("/c/" + kanji + ".cbz"), kanji, ".fltmp.cbz");
  // Two long names that differ only at their end keep different temporaries.
  EXPECT_NE(SaveTemporaryPath("/c/" + Repeat("b", 250) + "1.cbz"),
            SaveTemporaryPath("/c/" + Repeat("b", 250) + "2.cbz"));
}

// Runs the command over twelve small pictures, with its settings, page list and results held as
// members that a test changes before the run and reads after it. The dialogs, message boxes and
// windows are answered by scoped objects that each test sets up, in the order in which they are
// expected to appear. The archive itself is written by the real job unless a test replaces
// `run_job`.
class CreateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare whole English captions and messages, so the language must not depend on
    // what an earlier test or the system selected.
    LanguageCatalogue().SetLanguageSelected(0);
    for (int i = 1; i <= 12; ++i) {
      const std::string path = pictures.File((i < 10 ? "p0" : "p") + std::to_string(i) + ".jpg");
      // The content is numbered from 1 like the names: p07.jpg holds PageBytes(7). The tests that
      // read the pages back rely on this.
      WriteBytes(path, testing::PageBytes(i));
      list.items.push_back(path);
    }
    choices.NewContainerPassword = "";
  }

  // Hands out pointers to the fixture's members, so the parts must not be used after the test. The
  // page list, store and choices can still be changed after this call, but `document_kind` is
  // copied and has to be set before it.
  CreateContainerParts Parts() {
    CreateContainerParts parts;
    parts.store = &store;
    parts.globals = &globals;
    parts.edit = &edit;
    parts.choices = &choices;
    parts.document_kind = document_kind;
    parts.pages = &list;
    parts.open_container_comment = &comment;
    parts.open_container_info = &info;
    parts.after_file_dialog = [this] { ++after_file_dialogs; };
    parts.yield = [] {};
    parts.editor = [](QWidget&) { return true; };
    // The pending job is copied before the run starts, so a test can check its paths and flags
    // once the command has ended. The work environment normally points at choices of its own; it
    // is pointed at the fixture's, because those are what the password and description windows
    // fill in and the writer has to see them.
    parts.run_job = [this](frmProgressCreateCb& window) {
      job = PendingCreateArchiveJob();
      work.env.choices = &choices;
      StartCreateArchiveJob(window, work.env);
    };
    parts.progress.add_recent = [this](const std::string& path) { recent.push_back(path); };
    parts.progress.containers_created = &created;
    return parts;
  }

  void RunCommand() {
    CreateContainerParts parts = Parts();
    menuCrearComprimido_Click(parts);
  }

  // Runs the command with the password, description and progress windows
  // answered in turn (the password window's caption into `caption`); the
  // result text and the recent entries are this run's alone.
  void RunThroughTheWindows(std::string& caption) {
    // The steps are tied to the window names in the order in which the command opens them.
    // AllAnswered then shows that no window was left out, and the empty `unexpected` list that no
    // other one came up.
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr, &caption))
        .Then("frmFileInfo", Description())
        .Then("frmProgressCreateCb", Progress());
    result.clear();
    recent.clear();
    RunCommand();
    EXPECT_TRUE(windows.AllAnswered()) << windows.answered.size();
    EXPECT_TRUE(windows.unexpected.empty());
  }

  // Answers for the three windows.
  ModalAnswers::Step Password(const char* password, std::string* caption = nullptr) {
    return [password, caption](QWidget& window) {
      auto& dialog = static_cast<frmPassword&>(window);
      if (caption != nullptr) *caption = dialog.windowTitle().toStdString();
      if (password != nullptr) {
        dialog.OptionProteger->click();
        dialog.txtPassword->setText(password);
        dialog.txtPassword2->setText(password);
      }
      dialog.cmdAceptar->click();
      return true;
    };
  }
  // Invokes the slot by its name, so it works for every dialog without knowing its class. It has
  // the signature of a step and can be passed to Then directly or called from inside another step.
  static bool Cancel(QWidget& window) {
    QMetaObject::invokeMethod(&window, "reject");
    return true;
  }
  ModalAnswers::Step Description(const char* author = nullptr) {
    return [author](QWidget& window) {
      auto& dialog = static_cast<frmFileInfo&>(window);
      if (author != nullptr) {
        // A click toggles the box, and an inherited description comes with it already ticked.
        // Clicking without the test would switch the description off.
        if (!dialog.Check1->isChecked()) dialog.Check1->click();
        dialog.Text1Fields[0]->setText(author);
      }
      dialog.cmdAceptar->click();
      return true;
    };
  }
  // Waits for the end of the run (pressing Cancel once the run has begun
  // when `cancel`), reads the result and closes the window. Cancel closes
  // the window at once: the result is then kClosedAtCancel.
  ModalAnswers::Step Progress(bool cancel = false) {
    return [this, cancel](QWidget& window) {
      auto& progress = static_cast<frmProgressCreateCb&>(window);
      // The button is pressed only once it is enabled, which is when the run can be cancelled. If
      // the window stays open after the click, the step goes on to wait for the normal end.
      if (cancel && progress.cmdCancelar->isEnabled()) {
        progress.cmdCancelar->click();
        if (!progress.isVisible()) {
          // Set only after the click has closed the window: a fault hook on the worker waits for
          // this flag, so no write gets past it before the cancellation.
          cancel_pressed = true;
          result = kClosedAtCancel;
          return true;
        }
      }
      // Returning false keeps the step pending, and it is called again until the run has ended and
      // the button is enabled. The label is read before the click, since the click closes the
      // window.
      if (!progress.cmdAceptar->isEnabled()) return false;
      result = progress.LblCreating->text().toStdString();
      progress.cmdAceptar->click();
      return true;
    };
  }

  TempDir pictures;
  TempDir out;
  VectorPageList list;
  ConfigStore store;
  ConfigGlobals globals;
  SlideshowEditGlobals edit;
  NewContainerChoices choices;
  testing::TestEnvironment work;
  // The kind for loose pictures. Tests with an open container set 2 here and put the container's
  // path in `list.tag`.
  int document_kind = kDocumentImagesForTest;
  std::string comment;
  ContainerInfo info;
  int after_file_dialogs = 0;
  // Filled by the `run_job` of Parts. A test that puts its own `run_job` in place has to look at
  // PendingCreateArchiveJob instead.
  CreateArchiveJob job;
  std::vector<std::string> recent;
  long long created = 0;
  std::string result;
  // Atomic because the interface thread sets it while the fault hook reads it on the worker.
  std::atomic<bool> cancel_pressed{false};

  static constexpr int kDocumentImagesForTest = 1;
  static constexpr char kClosedAtCancel[] = "(closed at Cancel)";

  // No worker of a run outlives the test that started it (their
  // environment is the test's).
  void TearDown() override { EXPECT_TRUE(WaitForTheWorkers()); }

 public:
  // Waits up to 20 seconds and gives false if a worker is still running then. The wait keeps the
  // event loop going, so whatever a worker posts to this thread is still delivered. Tests also
  // call it themselves before they look at the files of a cancelled run, whose window closes
  // before its worker ends.
  static bool WaitForTheWorkers() {
    return QTest::qWaitFor([] { return CreateJobWorkersRunning() == 0; }, 20000);
  }
};

TEST_F(CreateCommandTest, OpenContainerIsProposedAndItsReplacementAskedAbout) {
  const std::string saga = out.File("Saga.cbr");
  WriteBytes(saga, "old");
  list.tag = saga;
  document_kind = 2;
  // The stored filter and folder both differ from those of the open container. The test can then
  // tell that the container's own are used, and that neither stored value is overwritten.
  store.ConfigLines[CfgCreateContainerFilter] = "1";
  store.ConfigLines[CfgLastCreateFolder] = pictures.path();
  // "Saga  " with filter 2 is completed to Saga.cbr, which exists, so the question is asked. No
  // leads to a second dialog, and its empty name stands for Cancel and ends the command.
  ScopedSaveFileDialogAnswerer dialogs({{out.File("Saga  "), 2}, {"", 2}});
  ScopedMessageBoxAnswerer boxes({MsgResult::No});
  ModalAnswers windows;
  RunCommand();

  ASSERT_EQ(dialogs.shown().size(), 2u);
  const platform::SaveFileDialogRequest& first = dialogs.shown()[0];
  EXPECT_EQ(first.title, "Create cbz or cbr file");
  EXPECT_EQ(first.filter_index, 2) << "the open container's kind";
  EXPECT_EQ(first.proposed_name, out.File("Saga  "));
  EXPECT_EQ(first.start_folder, out.path() + "/") << "the container's folder before the remembered one";
  ASSERT_EQ(first.filters.size(), 2u);
  EXPECT_EQ(first.filters[0].first, "cbz file");
  EXPECT_EQ(first.filters[1].second, "*.cbr");
  // The first proposal has no extension and ends in two spaces; the repeated dialog proposes the
  // full name that was refused.
  EXPECT_EQ(dialogs.shown()[1].proposed_name, saga);
  EXPECT_EQ(dialogs.shown()[1].filter_index, 2);
  // The hook runs after each dialog, the cancelled one included.
  EXPECT_EQ(after_file_dialogs, 2);

  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Overwrite this file?\n" + saga);
  EXPECT_EQ(boxes.shown()[0].title, "Overwrite this file?") << "the question is its own title";
  EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Question);
  EXPECT_EQ(boxes.shown()[0].default_button, 1) << "No is the default";

  EXPECT_TRUE(windows.answered.empty());
  EXPECT_TRUE(windows.unexpected.empty());
  EXPECT_EQ(store.ConfigLines[CfgCreateContainerFilter], "1") << "the filter was the container's own";
  EXPECT_EQ(store.ConfigLines[CfgLastCreateFolder], pictures.path());
  EXPECT_EQ(ReadBytes(saga), "old");
}

// The remembered folders are handed to the save dialog, which asks what
// they are off the interface thread: a remembered folder on a mount that
// does not answer holds no window. The dialog shows it at once, answers
// and may be cancelled while the mount is held; once the mount answers it
// stays there, or goes on to the next folder when that one is gone.
TEST_F(CreateCommandTest, ARememberedFolderOnAMountThatDoesNotAnswerHoldsNoWindow) {
  // Only "slow/made" is created on the mount. "slow/gone" therefore turns out to be missing once
  // the mount answers, and the dialog has to go on to the folder of the pictures. In the cancelled
  // case nothing is compared with `then`.
  struct Case {
    const char* remembered;  // below the mount
    bool release;            // else cancelled while held
    const char* then;        // the folder shown once the mount answered
  } cases[] = {
      {"slow/made", true, "slow/made"},
      {"slow/gone", true, nullptr},  // the images' folder, the next one
      {"slow/made", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remembered) + (c.release ? ", released" : ", cancelled while held"));
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/made");
    const std::string remembered = mount.Root() + "/" + c.remembered;
    store.ConfigLines[CfgLastCreateFolder] = remembered;
    store.ConfigLines[CfgLastImageDialogFolder] = pictures.path();
    mount.Hold();
    std::unique_ptr<testing::InterfaceLatency> latency;
    std::chrono::milliseconds longest{};
    std::string first, then;
    platform::FileChooserDialog* dialog = nullptr;
    testing::LoopSteps steps;
    // No save dialog answerer is installed, so the real chooser opens and these steps drive it
    // from within its own event loop. Each step waits for its condition before it acts.
    steps.Then("the save dialog",
               [&] {
                 dialog = qobject_cast<platform::FileChooserDialog*>(QApplication::activeModalWidget());
                 return dialog != nullptr && dialog->isVisible();
               },
               [&] {
                 first = dialog->Folder();
                 // The measurement starts only when the dialog is on the screen, so the time taken
                 // to build it does not count as a blocked interface.
                 latency = std::make_unique<testing::InterfaceLatency>();
               })
        .Then("the folder's question held", [&] { return mount.Waiting() >= 1; },
              [&] {
                // Read before the release or the click, so the value covers just the time in which
                // the mount was held.
                longest = latency->Longest();
                if (c.release) {
                  mount.Release();
                } else {
                  dialog->findChild<QPushButton*>("cancelButton")->click();
                }
              });
    if (c.release) {
      // The folder shown is final only when the dialog has its answer; read earlier, it would
      // still be the remembered one in every case.
      steps.Then("the answer", [&] { return !dialog->Asking(); },
                 [&] {
                   then = dialog->Folder();
                   dialog->findChild<QPushButton*>("cancelButton")->click();
                 });
    }
    steps.Run([&] { RunCommand(); });

    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(first, remembered) << "shown at once";
    if (c.release) {
      EXPECT_EQ(then, c.then != nullptr ? mount.Root() + "/" + c.then : pictures.path());
    }
    EXPECT_EQ(after_file_dialogs, 1);
    // The fixture lives through all cases, so the count has to start again for the next one.
    after_file_dialogs = 0;
    EXPECT_EQ(store.ConfigLines[CfgLastCreateFolder], remembered) << "nothing chosen";
  }
}

TEST_F(CreateCommandTest, FilterOfTheFirstDialogIsStoredAndTheRepeatedOneIsNot) {
  WriteBytes(out.File("old.cbr"), "old");
  store.ConfigLines[CfgCreateContainerFilter] = "1";
  store.ConfigLines[CfgNoRememberedFolders] = "1";
  store.ConfigLines[CfgLastCreateFolder] = pictures.path();
  // Both cases first choose the existing old.cbr with filter 2 and refuse to replace it. The
  // second dialog then takes its name literally: "new.cbz" with filter 2 becomes new.cbz.cbr. The
  // other case answers with filter 1, so the "2" found in the store afterwards can only come from
  // the first dialog.
  struct Case {
    SaveFileDialogResult repeated;
    const char* caption;
  } cases[] = {
      {{out.File("new.cbz"), 2}, "new.cbz.cbr"},
      {{out.File("new"), 1}, "new.cbz"},
  };
  for (const Case& c : cases) {
    store.ConfigLines[CfgCreateContainerFilter] = "1";
    ScopedSaveFileDialogAnswerer dialogs({{out.File("old  "), 2}, c.repeated});
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    std::string caption;
    ModalAnswers windows;
    // Cancelling at the password window ends the command after the name has been settled and
    // before anything is written. Its caption is enough to read the completed name.
    windows.Then("frmPassword", [&](QWidget& window) {
      caption = window.windowTitle().toStdString();
      return Cancel(window);
    });
    RunCommand();
    EXPECT_EQ(dialogs.shown()[0].start_folder, "") << "no remembered folders";
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(store.ConfigLines[CfgCreateContainerFilter], "2") << c.caption;
    // The setting only stops the remembered folder from being used as a start. The folder of the
    // chosen name is still stored.
    EXPECT_EQ(store.ConfigLines[CfgLastCreateFolder], out.path() + "/");
    EXPECT_EQ(choices.NewContainerProtection, kProtectionCancelled);
    EXPECT_TRUE(windows.AllAnswered());
    EXPECT_FALSE(Exists(out.File(c.caption)));
  }
}

TEST_F(CreateCommandTest, ProtectedContainerReplacesTheOldOneInOneStep) {
  if (!testing::HaveProgram("unzip")) GTEST_SKIP() << "unzip (package unzip) is not installed";
  const std::string book = out.File("book.cbz");
  WriteBytes(book, "old contents");
  ScopedSaveFileDialogAnswerer dialogs({{book, 1}});
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  std::string caption;
  ModalAnswers windows;
  windows.Then("frmPassword", Password("pw", &caption))
      .Then("frmFileInfo", Description("Ann"))
      .Then("frmProgressCreateCb", Progress());
  RunCommand();

  EXPECT_TRUE(windows.AllAnswered());
  EXPECT_TRUE(windows.unexpected.empty());
  EXPECT_EQ(caption, "book.cbz") << "the temporary name is not shown";
  // An existing target is not written directly: the job names a marked file beside it, and the
  // chosen name is kept as the final path. For a new target the final path is empty and the
  // archive is the target itself, as a later test checks.
  EXPECT_EQ(job.CreateJobArchive, out.File("book.fltmp.cbz"));
  EXPECT_EQ(job.CreateJobFinalPath, book);
  EXPECT_TRUE(job.CreateJobIsZip);
  EXPECT_EQ(result, "book.cbz created successfully");
  EXPECT_EQ(recent, std::vector<std::string>{book});
  EXPECT_EQ(created, 1);
  EXPECT_EQ(testing::RunTemporariesOf(book), std::vector<std::string>{});
  EXPECT_TRUE(choices.NewContainerPassword.empty()) << "the password does not outlive the run";
  EXPECT_EQ(info[0], "Ann") << "the description becomes the open document's";

  // unzip ends with 0 only if each member decrypts and passes its checksum, so the right password
  // has to give 0 and a wrong one anything else.
  EXPECT_EQ(testing::RunProgram({"unzip", "-t", "-q", "-P", "pw", book}), 0);
  EXPECT_NE(testing::RunProgram({"unzip", "-t", "-q", "-P", "wrong", book}), 0);
  const testing::ProgramOutput members =
      testing::CaptureProgram("unzip", {"-p", QString::fromStdString(book), "FileInfo.txt"});
  EXPECT_NE(members.text.find("Ann"), std::string::npos) << "the description needs no password";
  const testing::ProgramOutput page =
      testing::CaptureProgram("unzip", {"-p", "-P", "pw", QString::fromStdString(book), "p07.jpg"});
  EXPECT_EQ(page.text, testing::PageBytes(7));
}

// The names of the files in `folder`.
std::vector<std::string> FileNames(const std::string& folder) {
  // The iterator gives no particular order. The tests compare the result only with lists of one
  // name, where that does not matter; longer lists would have to be sorted first.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST_F(CreateCommandTest, NameOfAFolderAtTheLimitIsFittedWithItsExtension) {
  if (!testing::HaveProgram("unzip")) GTEST_SKIP() << "unzip (package unzip) is not installed";
  // The user takes the name of the pictures' folder, which is as long as
  // the extension leaves no room for.
  for (const std::string& folder : {Repeat("f", 252), Repeat(kKanji, 84)}) {
    TempDir target_folder;
    ScopedSaveFileDialogAnswerer dialogs({{target_folder.File(folder), 1}});
    ScopedMessageBoxAnswerer boxes;
    std::string caption;
    RunThroughTheWindows(caption);
    EXPECT_TRUE(boxes.shown().empty());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(work.failures.empty()) << work.failures.front();
    const std::vector<std::string> names = FileNames(target_folder.path());
    ASSERT_EQ(names.size(), 1u) << "the container alone, no temporary";
    ExpectFittedName(names[0], folder, ".cbz");
    EXPECT_EQ(caption, names[0]);
    EXPECT_EQ(result, names[0] + " created successfully");
    EXPECT_EQ(recent, std::vector<std::string>{target_folder.File(names[0])});
    EXPECT_EQ(testing::RunProgram({"unzip", "-t", "-q", target_folder.File(names[0])}), 0);
  }
}

TEST_F(CreateCommandTest, ContainerNamedAtTheLimitIsReplacedThroughAFittedTemporary) {
  if (!testing::HaveProgram("unzip")) GTEST_SKIP() << "unzip (package unzip) is not installed";
  // Each name fits by itself, but not with the six bytes of the mark: 250, 253, 255 and 253 bytes
  // become 256, 259, 261 and 259.
  for (const std::string& name : {Repeat("b", 246) + ".cbz", Repeat("b", 249) + ".cbz", Repeat("b", 251) + ".cbz",
                                  Repeat(kKanji, 83) + ".cbz"}) {
    SCOPED_TRACE(name.size());
    TempDir target_folder;
    const std::string book = target_folder.File(name);
    WriteBytes(book, "old contents");
    ScopedSaveFileDialogAnswerer dialogs({{book, 1}});
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    std::string caption;
    RunThroughTheWindows(caption);
    EXPECT_TRUE(work.failures.empty()) << work.failures.front();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Overwrite this file?\n" + book);
    EXPECT_EQ(job.CreateJobFinalPath, book);
    // The expected name comes from SaveTemporaryPath, whose own test checks how a name is cut;
    // here it matters that the job uses that name and that it fits.
    EXPECT_EQ(job.CreateJobArchive, SaveTemporaryPath(book));
    EXPECT_LE(GetFileNamePart(job.CreateJobArchive).size(), kFileNameMaxBytes);
    // The windows name the container as chosen, not the temporary.
    EXPECT_EQ(caption, name);
    EXPECT_EQ(result, name + " created successfully");
    EXPECT_EQ(recent, std::vector<std::string>{book});
    EXPECT_EQ(FileNames(target_folder.path()), std::vector<std::string>{name});
    EXPECT_EQ(testing::RunProgram({"unzip", "-t", "-q", book}), 0);
  }
}

TEST_F(CreateCommandTest, TypedNameTooLongIsToldAndNothingIsWritten) {
  const std::string old_book = out.File("book.cbz");
  WriteBytes(old_book, "old contents");
  store.ConfigLines[CfgLastCreateFolder] = pictures.path();
  // The names are 256 and 258 bytes long, then a folder of 256. The last case first meets the
  // existing book, refuses to replace it, and gives its long name in the second dialog. The
  // message has to show the name as it was typed, with no extension added to the ones that lack
  // it.
  struct Case {
    const char* what;
    std::vector<SaveFileDialogResult> answers;
    std::vector<MsgResult> questions;  // answers to the overwrite question
    std::string told;                  // the name the message shows
  } cases[] = {
      {"name with extension", {{out.File(Repeat("a", 252) + ".cbz"), 1}}, {}, out.File(Repeat("a", 252) + ".cbz")},
      {"name without", {{out.File(Repeat(kKanji, 86)), 2}}, {}, out.File(Repeat(kKanji, 86))},
      {"folder", {{out.File(Repeat("d", 256)) + "/book", 1}}, {}, out.File(Repeat("d", 256)) + "/book"},
      {"asked again", {{old_book, 1}, {out.File(Repeat("a", 256)), 1}}, {MsgResult::No},
       out.File(Repeat("a", 256))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedSaveFileDialogAnswerer dialogs(c.answers);
    ScopedMessageBoxAnswerer boxes(c.questions);
    // No steps are given, so every window that the command opened would be listed as unexpected.
    ModalAnswers windows;
    RunCommand();

    EXPECT_EQ(dialogs.shown().size(), c.answers.size());
    // One box more than there are questions: the message about the length, which comes last.
    ASSERT_EQ(boxes.shown().size(), c.questions.size() + 1);
    const auto& told = boxes.shown().back();
    EXPECT_EQ(told.text, "Error creating " + c.told + ": " + std::strerror(ENAMETOOLONG));
    EXPECT_EQ(told.title, "Error");
    EXPECT_EQ(told.icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(windows.unexpected.empty()) << windows.unexpected.front();
    EXPECT_EQ(FileNames(out.path()), std::vector<std::string>{"book.cbz"});
    EXPECT_EQ(ReadBytes(old_book), "old contents");
    // Unchanged even in the last case, where the first dialog returned a name that was valid.
    EXPECT_EQ(store.ConfigLines[CfgLastCreateFolder], pictures.path());
  }
}

TEST_F(CreateCommandTest, CancelOrFailingDiskLeavesTheOldContainer) {
  for (int i = 13; i <= 25; ++i) {
    list.items.push_back(pictures.File("p" + std::to_string(i) + ".jpg"));
    WriteBytes(list.items.back(), testing::PageBytes(i));
  }
  const std::string book = out.File("book.cbz");
  struct Case {
    const char* what;
    bool cancel;
    bool fault;
    const char* label;
  } cases[] = {
      {"cancel", true, false, kClosedAtCancel},
      {"disk full", false, true, "Error creating book.cbz"},
  };
  for (const Case& c : cases) {
    // The old container is written again for each case, so its contents afterwards tell about this
    // run alone.
    WriteBytes(book, "old contents");
    cancel_pressed = false;
    // The cancelled run writes nothing before Cancel is pressed: it cannot
    // end first.
    platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
      if (op != platform::FsOp::Write || !testing::IsRunTemporaryOf(path, book)) return 0;
      while (c.cancel && !cancel_pressed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return c.fault ? ENOSPC : 0;
    });
    ScopedSaveFileDialogAnswerer dialogs({{book, 1}});
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr)).Then("frmFileInfo", Description()).Then("frmProgressCreateCb",
                                                                                          Progress(c.cancel));
    result.clear();
    RunCommand();
    // After Cancel the window is gone while the worker may still be clearing up. It has to end
    // before the folder is checked, and before the hook and the locals it refers to go out of
    // scope at the end of this round.
    ASSERT_TRUE(WaitForTheWorkers());
    EXPECT_TRUE(windows.AllAnswered()) << c.what;
    EXPECT_EQ(result, c.label) << c.what;
    EXPECT_EQ(ReadBytes(book), "old contents") << c.what;
    EXPECT_EQ(testing::RunTemporariesOf(book), std::vector<std::string>{}) << c.what;
    EXPECT_TRUE(recent.empty()) << c.what;
  }
}

TEST_F(CreateCommandTest, InheritedDescriptionIsOfferedAndCancelEndsTheCommand) {
  const std::string saga = out.File("Saga.cbz");
  WriteBytes(saga, "old");
  list.tag = saga;
  document_kind = 2;
  comment = "A comment";
  // The type is the third entry, index 2. It has to appear in the field with the same index and,
  // together with the comment, leave the box ticked without a click.
  info = {"", "", "Manga"};
  ScopedSaveFileDialogAnswerer dialogs({{out.File("new"), 1}});
  bool ticked = false;
  std::string type;
  ModalAnswers windows;
  windows.Then("frmPassword", Password(nullptr)).Then("frmFileInfo", [&](QWidget& window) {
    auto& dialog = static_cast<frmFileInfo&>(window);
    ticked = dialog.Check1->isChecked();
    type = dialog.Text1Fields[2]->text().toStdString();
    return Cancel(window);
  });
  RunCommand();
  EXPECT_TRUE(windows.AllAnswered());
  EXPECT_TRUE(windows.unexpected.empty()) << "no progress window after a cancelled description";
  EXPECT_TRUE(ticked);
  EXPECT_EQ(type, "Manga");
  EXPECT_TRUE(choices.NewContainerInfoInherited);
  EXPECT_TRUE(choices.ContainerInfoCancelled);
  // A cancelled window must not change the description of the open document.
  EXPECT_EQ(info[2], "Manga");
  EXPECT_FALSE(Exists(out.File("new.cbz")));
}

// A stand-in for the outside rar program: records its arguments (one a
// line) and writes 200 bytes into the archive named after "--".
std::string WriteStandInRar(const std::string& folder) {
  const std::string program = folder + "/rar";
  // The script sets its own PATH, because the tests replace PATH with folders that hold no system
  // tools and dirname, cat and head would not be found. It reads its input to the end, so a caller
  // that pipes something in does not meet a closed pipe. The loop looks for the archive before it
  // notes "--", so it takes the argument after the marker and not the marker itself. Arguments are
  // appended, so several runs add up in one file.
  WriteBytes(program,
             "#!/bin/sh\n"
             "PATH=/usr/bin:/bin\n"
             "dir=\"$(dirname \"$0\")\"\n"
             "printf '%s\\n' \"$@\" >> \"$dir/args\"\n"
             "cat > /dev/null\n"
             "archive=; seen=; for a in \"$@\"; do\n"
             "  if [ -n \"$seen\" ] && [ -z \"$archive\" ]; then archive=\"$a\"; fi\n"
             "  [ \"$a\" = \"--\" ] && seen=1\n"
             "done\n"
             "head -c 200 /dev/zero >> \"$archive\"\n");
  ::chmod(program.c_str(), 0755);
  return program;
}

TEST_F(CreateCommandTest, CbrTargetsFindTheRarProgramOrSayItIsMissing) {
  // PATH holds only an empty folder, so a rar program installed on the machine cannot be found and
  // change the outcome.
  TempDir empty_path;
  testing::ScopedEnv path("PATH", empty_path.path());
  TempDir tools;
  const std::string rar = WriteStandInRar(tools.path());
  const std::string book = out.File("book.cbr");
  // The picker is reached only when no program is found, and the first message comes before it. An
  // empty answer from it gives the second message and ends the command. The password and
  // description windows are answered in the missing case too, so only the progress window depends
  // on `created`.
  struct Case {
    const char* what;
    std::string configured;
    std::string picked;  // answer of the program picker
    std::vector<std::string> boxes;
    bool created;
  } cases[] = {
      {"configured", rar, "", {}, true},
      {"picked", "", rar, {"It has not found rar.exe and it is necessary to create the cbr file, select its path "
                           "if it is installed"},
       true},
      {"missing", "/nowhere/rar", "", {"It has not found rar.exe and it is necessary to create the cbr file, select "
                                       "its path if it is installed",
                                       "rar.exe not found"},
       false},
  };
  for (const Case& c : cases) {
    // Removes the container of the case before, which would bring up the overwrite question and
    // make the check for the file pass without a new run.
    std::filesystem::remove(book);
    store.ConfigLines[CfgRarProgramPath] = c.configured;
    ScopedSaveFileDialogAnswerer dialogs({{out.File("book"), 2}});
    ScopedOpenFileDialogAnswerer picker({c.picked});
    ScopedMessageBoxAnswerer boxes;
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr)).Then("frmFileInfo", Description());
    if (c.created) windows.Then("frmProgressCreateCb", Progress());
    result.clear();
    RunCommand();
    std::vector<std::string> texts;
    for (const auto& box : boxes.shown()) texts.push_back(box.text);
    EXPECT_EQ(texts, c.boxes) << c.what;
    EXPECT_TRUE(windows.AllAnswered()) << c.what;
    EXPECT_TRUE(windows.unexpected.empty()) << c.what;
    EXPECT_EQ(Exists(book), c.created) << c.what;
    if (c.created) {
      EXPECT_EQ(result, "book.cbr created successfully") << c.what;
      EXPECT_EQ(job.CreateJobRarProgram, rar) << c.what;
      EXPECT_FALSE(job.CreateJobIsZip) << c.what;
      EXPECT_EQ(store.ConfigLines[CfgRarProgramPath], rar) << c.what;
    } else {
      // The path that led nowhere is cleared from the settings, while a picked one is stored for
      // the next time.
      EXPECT_EQ(store.ConfigLines[CfgRarProgramPath], "") << c.what;
    }
  }
  // The archive rar is given follows "--": the run's own temporary.
  const std::string args = ReadBytes(tools.File("args"));
  // The file holds one argument a line, so the archive begins three characters after the start of
  // "--\n" and ends at the next newline. Two runs wrote into the file; the first one is looked at.
  const std::size_t archive_at = args.find("--\n");
  ASSERT_NE(archive_at, std::string::npos) << args;
  const std::string archive = args.substr(archive_at + 3, args.find('\n', archive_at + 3) - archive_at - 3);
  EXPECT_TRUE(testing::IsRunTemporaryOf(archive, out.File("book.cbr"))) << archive;
}

// The command asks what the open container, the chosen target and the
// configured rar program are off the interface thread: each on a mount
// that does not answer holds no window, and once the mount answers the
// command goes on with what it found there. Runs `command` with the mount
// held and released once a question of it waits there.
void RunWithTheMountHeld(testing::HungMount& mount, const std::function<void()>& command) {
  mount.Hold();
  // Measured from the moment the mount is held and read just before it is released, so neither the
  // preparations nor the work done after the answer is counted.
  testing::InterfaceLatency latency;
  std::chrono::milliseconds longest{};
  testing::LoopSteps steps;
  steps.Then("the question held", [&] { return mount.Waiting() >= 1; },
             [&] {
               longest = latency.Longest();
               mount.Release();
             });
  // The command runs inside this call and the step acts from the event loop that the command keeps
  // going while it waits. A command that blocked this thread would never let the step release the
  // mount.
  steps.Run(command);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_LT(longest, testing::kInterfaceLatencyBound);
}

TEST_F(CreateCommandTest, AnOpenContainerOnAMountThatDoesNotAnswerIsProposedOnceItAnswers) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/Saga.cbr", "old");
  list.tag = mount.Slow() + "/Saga.cbr";
  document_kind = 2;
  // The empty name cancels the dialog, so the test ends with what was proposed. The checks below
  // would fail if the command had given up on the container and fallen back to other proposals.
  ScopedSaveFileDialogAnswerer dialogs({{"", 2}});
  ModalAnswers windows;
  RunWithTheMountHeld(mount, [&] { RunCommand(); });

  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].proposed_name, mount.Slow() + "/Saga  ");
  EXPECT_EQ(dialogs.shown()[0].start_folder, mount.Slow() + "/");
  EXPECT_EQ(dialogs.shown()[0].filter_index, 2) << "the open container's kind";
  EXPECT_TRUE(windows.unexpected.empty());
}

// While the command waits for a mount that does not answer, its window
// shows the busy pointer, and Escape gives the wait up: the command ends at
// once, with no dialog and no box, the mount still held. The mount is let
// go after a long while whatever happens, so that a command held behind it
// ends.
TEST_F(CreateCommandTest, EscapeGivesUpAWaitForAMountThatDoesNotAnswer) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFile("slow/Saga.cbr", "old");
  list.tag = mount.Slow() + "/Saga.cbr";
  document_kind = 2;
  // The window has to be shown, as it carries the busy pointer and receives the Escape key. It is
  // passed as the owner further down.
  QWidget owner;
  owner.show();
  ScopedSaveFileDialogAnswerer dialogs({{"", 2}});
  ScopedMessageBoxAnswerer boxes;
  ModalAnswers windows;
  mount.Hold();
  bool let_go = false;
  QTimer later;
  later.setSingleShot(true);
  QObject::connect(&later, &QTimer::timeout, [&] {
    let_go = true;
    mount.Release();
  });
  // The way out if Escape has no effect: after 5 seconds the mount is released and `let_go` is
  // set, so the test fails on `ended_held` and does not hang.
  later.start(5000);
  bool busy = false;
  bool ended_held = false;
  testing::LoopSteps steps;
  steps.Then("the question held", [&] { return mount.Waiting() >= 1; },
             [&] {
               // The pointer is read before the key is pressed, because the end of the wait
               // restores it.
               busy = owner.cursor().shape() == Qt::BusyCursor;
               QTest::keyClick(&owner, Qt::Key_Escape);
             });
  CreateContainerParts parts = Parts();
  parts.owner = &owner;
  steps.Run([&] {
    menuCrearComprimido_Click(parts);
    // Taken as soon as the command returns, before the mount is released below; otherwise it would
    // not tell who ended the wait.
    ended_held = !let_go;
  });
  later.stop();
  mount.Release();

  EXPECT_TRUE(busy);
  EXPECT_TRUE(ended_held) << "Escape ended the wait";
  EXPECT_NE(owner.cursor().shape(), Qt::BusyCursor);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(windows.unexpected.empty());
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

TEST_F(CreateCommandTest, ATargetOnAMountThatDoesNotAnswerIsWrittenOrAskedAboutOnceItAnswers) {
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "there already" : "new");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    if (there) mount.AddFile("slow/book.cbz", "old");
    const std::string target = mount.Slow() + "/book.cbz";
    // The second answer is needed only when the file is there: No to the question brings the
    // dialog back, and the empty name then cancels it.
    ScopedSaveFileDialogAnswerer dialogs({{mount.Slow() + "/book", 1}, {"", 1}});
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    ModalAnswers windows;
    // The job stored is the result: the run is another test's.
    if (!there) windows.Then("frmPassword", Password(nullptr)).Then("frmFileInfo", Description());
    if (!there) windows.Then("frmProgressCreateCb", Cancel);
    CreateContainerParts parts = Parts();
    // Nothing is started, so the job stays pending and can be read afterwards. The progress window
    // would never finish by itself, which is why its step cancels it.
    parts.run_job = [](frmProgressCreateCb&) {};
    RunWithTheMountHeld(mount, [&] { menuCrearComprimido_Click(parts); });

    EXPECT_TRUE(windows.AllAnswered());
    EXPECT_TRUE(windows.unexpected.empty());
    if (there) {
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, "Overwrite this file?\n" + target);
      EXPECT_EQ(dialogs.shown().size(), 2u);
      EXPECT_EQ(ReadBytes(target), "old");
    } else {
      EXPECT_TRUE(boxes.shown().empty());
      EXPECT_EQ(PendingCreateArchiveJob().CreateJobArchive, target);
      // Empty because there is no old file to replace: the archive path is already the target.
      EXPECT_EQ(PendingCreateArchiveJob().CreateJobFinalPath, "");
      EXPECT_EQ(store.ConfigLines[CfgLastCreateFolder], mount.Slow() + "/");
    }
  }
}

// The pages of `archive` as our own ZIP reader reads them: each entry's
// name and content.
std::vector<std::pair<std::string, std::string>> ReadComic(const std::string& archive) {
  // Takes the reader's messages for as long as this function runs, so a bad archive shows up only
  // in the result.
  zip::ScopedZipMessageSink quiet([](const std::string&) {});
  TempDir unpacked;
  zip::CZip reader;
  reader.Get_Contents(archive);
  std::vector<std::pair<std::string, std::string>> entries;
  // The reader counts its entries from 1.
  for (int i = 1; i <= reader.FileCount(); ++i) {
    const std::string name = reader.FileName(i);
    // Each entry is unpacked over the same file "x". If unpacking fails, the file may still hold
    // the entry before it, so a marker is returned in place of its content and the comparison
    // fails.
    const bool read = reader.UnPackOneFile(archive, name, unpacked.path() + "/", "x", "") == zip::kZipDone;
    entries.emplace_back(name, read ? ReadBytes(unpacked.File("x")) : "<unreadable>");
  }
  return entries;
}

// The container is written on a worker: a target on a mount that stops
// answering as the run begins, or that answers each call late, holds no
// window. Held, Cancel (or Esc) closes the window at once; the worker, once let go,
// leaves nothing at the target and no temporary. Let go without a cancel,
// it completes the container.
TEST_F(CreateCommandTest, AWriteOnAMountThatDoesNotAnswerHoldsNoWindow) {
  enum class Share { kHeldThenAnswers, kHeldAndCancelled, kHeldAndEscaped, kSlow };
  struct Case {
    const char* what;
    Share share;
  } cases[] = {
      {"held, then answers", Share::kHeldThenAnswers},
      {"held, cancelled", Share::kHeldAndCancelled},
      {"held, Esc", Share::kHeldAndEscaped},
      {"slow", Share::kSlow},
  };
  // Few pages: each call on the slow share takes its time.
  list.items.resize(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AllowWrites(testing::HungMount::Writes::kFull);
    mount.AddFolder("slow");
    const std::string target = mount.Slow() + "/book.cbz";
    ScopedSaveFileDialogAnswerer dialogs({{mount.Slow() + "/book", 1}});
    ScopedMessageBoxAnswerer boxes;
    testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    bool held_seen = false;
    bool closed_at_once = false;
    result.clear();
    recent.clear();
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr))
        .Then("frmFileInfo",
              [&, description = Description()](QWidget& window) {
                // The share stops answering (or slows down) right before
                // the run begins.
                if (c.share == Share::kSlow) {
                  mount.Delay(300);
                } else {
                  mount.Hold();
                }
                // The first windows are left out of the measurement; it begins when the share
                // stops answering or slows down.
                latency.Reset();
                return description(window);
              })
        .Then("frmProgressCreateCb", [&](QWidget& window) {
          // This step is called again and again until it returns true. A run that has ended is
          // closed and its label read. A held run is first observed and then either cancelled,
          // which ends the step, or released, after which the step waits for the normal end.
          auto& progress = static_cast<frmProgressCreateCb&>(window);
          if (progress.cmdAceptar->isEnabled()) {
            // For a held run a value was already taken during the hold, so the larger of the two
            // counts.
            longest = std::max(longest, latency.Longest());
            result = progress.LblCreating->text().toStdString();
            progress.cmdAceptar->click();
            return true;
          }
          if (c.share == Share::kSlow || held_seen || mount.Waiting() < 1) return false;
          // The worker waits on the share: the window goes on answering.
          held_seen = true;
          // Keeps the event loop running for 300 ms while the worker is stuck, so that a blocked
          // interface would show up in the measurement read next.
          QTest::qWait(300);
          longest = latency.Longest();
          if (c.share == Share::kHeldAndCancelled || c.share == Share::kHeldAndEscaped) {
            if (c.share == Share::kHeldAndEscaped) {
              QTest::keyClick(&progress, Qt::Key_Escape);
            } else {
              QTest::mouseClick(progress.cmdCancelar, Qt::LeftButton);
            }
            // Read directly after the key or click with no event loop in between, so a window that
            // closed only later would fail the test.
            closed_at_once = !progress.isVisible();
            return true;
          }
          mount.Release();
          return false;
        });
    RunCommand();
    EXPECT_TRUE(windows.AllAnswered());
    EXPECT_TRUE(windows.unexpected.empty());
    // Checked before the test itself opens the target from this thread further down.
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    const bool cancelled = c.share == Share::kHeldAndCancelled || c.share == Share::kHeldAndEscaped;
    if (cancelled) {
      EXPECT_TRUE(closed_at_once);
      EXPECT_EQ(CreateJobWorkersRunning(), 1) << "the worker is still held";
    } else {
      // The two sides have to differ: a held run must have been seen waiting, and a slow one never
      // takes that path.
      EXPECT_NE(c.share == Share::kSlow, held_seen);
    }
    // A cancelled run's worker is still stuck on the mount, so waiting for it without this release
    // would run into the time limit.
    mount.Release();
    ASSERT_TRUE(WaitForTheWorkers());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(testing::RunTemporariesOf(target), std::vector<std::string>{});
    if (cancelled) {
      EXPECT_FALSE(Exists(target));
      EXPECT_TRUE(recent.empty());
      continue;
    }
    EXPECT_EQ(result, "book.cbz created successfully");
    EXPECT_EQ(recent, std::vector<std::string>{target});
    std::vector<std::pair<std::string, std::string>> pages;
    // The description is stored as a member of its own and is skipped, so only the three pages are
    // compared, in their order in the archive.
    for (const auto& entry : ReadComic(target)) {
      if (entry.first != kDescriptionMemberName) pages.push_back(entry);
    }
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(pages[static_cast<std::size_t>(i - 1)].first, "p0" + std::to_string(i) + ".jpg");
      EXPECT_TRUE(pages[static_cast<std::size_t>(i - 1)].second == testing::PageBytes(i)) << i;
    }
  }
}

// A run cancelled while its disk held it, and a new run to the same
// container started meanwhile: the cancelled run, let go while the new one
// still writes, removes only what it wrote itself. The new container is
// made whole and no temporary of either run is left.
TEST_F(CreateCommandTest, ACancelledRunLetGoLaterLeavesTheNextRunToTheSameTargetWhole) {
  const std::string book = out.File("book.cbz");
  const std::string temporaries = out.File("book.fltmp");
  // Each run's worker is held at its first write of its container until
  // the test lets it go; the first thread to write is the first run's.
  std::mutex ids;
  std::thread::id first_run;
  std::atomic<bool> first_held{false}, second_held{false}, release_first{false}, release_second{false};
  // An upper limit for every hold, so that a failing check ends the test and does not leave a
  // worker waiting for good.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
    // The prefix covers the temporaries of both runs, whatever follows the mark in their names.
    if (op != platform::FsOp::Write || path.rfind(temporaries, 0) != 0) return 0;
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(ids);
      // A default id stands for no thread, so the first writer claims the place under the lock.
      // The first worker is still held when the second one starts, so the two cannot have the same
      // id.
      if (first_run == std::thread::id()) first_run = std::this_thread::get_id();
      first = first_run == std::this_thread::get_id();
    }
    (first ? first_held : second_held) = true;
    const std::atomic<bool>& release = first ? release_first : release_second;
    while (!release && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
  });
  ScopedSaveFileDialogAnswerer dialogs({{book, 1}, {book, 1}});
  ScopedMessageBoxAnswerer boxes;

  bool closed_at_once = false;
  {
    // The answers live only in this block, so they are gone before the second run installs its
    // own.
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr))
        .Then("frmFileInfo", Description())
        .Then("frmProgressCreateCb", [&](QWidget& window) {
          auto& progress = static_cast<frmProgressCreateCb&>(window);
          // Reached only if the run ended without being held. The window is closed so that the
          // test goes on, and the check of `closed_at_once` then reports it.
          if (progress.cmdAceptar->isEnabled()) {
            progress.cmdAceptar->click();
            return true;
          }
          if (!first_held) return false;
          progress.cmdCancelar->click();
          closed_at_once = !progress.isVisible();
          return true;
        });
    RunCommand();
    EXPECT_TRUE(windows.AllAnswered());
  }
  EXPECT_TRUE(closed_at_once);
  EXPECT_EQ(CreateJobWorkersRunning(), 1) << "the cancelled run is still held";

  // The new run: once it is held too, the cancelled one is let go and
  // ends; then the new one goes on.
  {
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr))
        .Then("frmFileInfo", Description())
        .Then("frmProgressCreateCb", [&](QWidget& window) {
          auto& progress = static_cast<frmProgressCreateCb&>(window);
          if (progress.cmdAceptar->isEnabled()) {
            result = progress.LblCreating->text().toStdString();
            progress.cmdAceptar->click();
            return true;
          }
          // The order is what is tested. The cancelled run is released only when the new one has
          // begun to write, and the new one goes on only when a single worker is left, that is,
          // after the first has cleared up. If that clearing up removed the new run's file, the
          // container read below would show it.
          if (second_held) release_first = true;
          if (release_first && CreateJobWorkersRunning() == 1) release_second = true;
          return false;
        });
    result.clear();
    RunCommand();
    EXPECT_TRUE(windows.AllAnswered());
  }
  // Sets both flags again in case the second window closed early; otherwise a worker would stay
  // held until the deadline.
  release_first = true;
  release_second = true;
  ASSERT_TRUE(WaitForTheWorkers());

  EXPECT_EQ(result, "book.cbz created successfully");
  std::vector<std::pair<std::string, std::string>> pages;
  for (const auto& entry : ReadComic(book)) {
    if (entry.first != kDescriptionMemberName) pages.push_back(entry);
  }
  ASSERT_EQ(pages.size(), list.items.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(pages[i].second == testing::PageBytes(static_cast<int>(i) + 1)) << pages[i].first;
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"book.cbz"}) << "no temporary of either run";
}

// The configured program is gone: the one on PATH is found instead.
TEST_F(CreateCommandTest, ARarProgramConfiguredOnAMountThatDoesNotAnswerIsLookedForOnceItAnswers) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  TempDir tools;
  const std::string rar = WriteStandInRar(tools.path());
  testing::ScopedEnv path("PATH", tools.path());
  // No file is made at this path, so the command learns that the program is gone only when the
  // mount answers. The stored path then has to be replaced by the one found on PATH.
  store.ConfigLines[CfgRarProgramPath] = mount.Slow() + "/rar";
  const std::string book = out.File("book.cbr");
  ScopedSaveFileDialogAnswerer dialogs({{out.File("book"), 2}});
  ScopedMessageBoxAnswerer boxes;
  ModalAnswers windows;
  windows.Then("frmPassword", Password(nullptr)).Then("frmFileInfo", Description()).Then("frmProgressCreateCb", Progress());
  RunWithTheMountHeld(mount, [&] { RunCommand(); });

  EXPECT_TRUE(windows.AllAnswered());
  EXPECT_TRUE(windows.unexpected.empty());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(result, "book.cbr created successfully");
  EXPECT_TRUE(Exists(book));
  EXPECT_EQ(job.CreateJobRarProgram, rar);
  EXPECT_EQ(store.ConfigLines[CfgRarProgramPath], rar);
}

// PATH's first folder is on a mount that does not answer: the rar program
// in a later folder is found while that mount is still held, and the window
// answers meanwhile. The mount is let go after a long while whatever
// happens, so that a command held behind it ends.
TEST_F(CreateCommandTest, ARarProgramInALaterPathFolderIsFoundPastOneThatDoesNotAnswer) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/bin");
  TempDir tools;
  const std::string rar = WriteStandInRar(tools.path());
  testing::ScopedEnv path("PATH", mount.Slow() + "/bin:" + tools.path());
  store.ConfigLines[CfgRarProgramPath] = "";
  const std::string book = out.File("book.cbr");
  ScopedSaveFileDialogAnswerer dialogs({{out.File("book"), 2}});
  ScopedMessageBoxAnswerer boxes;
  mount.Hold();
  std::atomic<bool> let_go{false};
  QTimer later;
  later.setSingleShot(true);
  QObject::connect(&later, &QTimer::timeout, [&] {
    let_go = true;
    mount.Release();
  });
  // Four times the patience of the search: a command that gives up on the held folder gets to its
  // run well before this, while one that waits for the mount starts only after `let_go` is set.
  later.start(std::chrono::milliseconds(4 * platform::kProgramSearchPatience));
  testing::InterfaceLatency latency;
  std::chrono::milliseconds longest{};
  bool held_at_the_run = false;
  int waiting_at_the_run = 0;
  ModalAnswers windows;
  windows.Then("frmPassword", Password(nullptr))
      .Then("frmFileInfo", Description())
      .Then("frmProgressCreateCb", [&, progress = Progress()](QWidget& window) {
        // Taken when the progress window first comes up while the mount is still held, so the
        // figures describe the search and not the run. The step then passes each call on to the
        // usual answer.
        if (!held_at_the_run) {
          held_at_the_run = !let_go;
          waiting_at_the_run = mount.Waiting();
          longest = latency.Longest();
        }
        return progress(window);
      });
  RunCommand();
  later.stop();
  mount.Release();

  EXPECT_TRUE(held_at_the_run) << "the command waited for the held PATH folder";
  // A question is still waiting at the mount when the run begins, which shows that the first
  // folder was really asked and then passed over.
  EXPECT_GE(waiting_at_the_run, 1) << "the held folder was asked";
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_LT(longest, testing::kInterfaceLatencyBound);
  EXPECT_TRUE(windows.AllAnswered());
  EXPECT_TRUE(windows.unexpected.empty());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(result, "book.cbr created successfully");
  EXPECT_TRUE(Exists(book));
  EXPECT_EQ(job.CreateJobRarProgram, rar);
  EXPECT_EQ(store.ConfigLines[CfgRarProgramPath], rar);
}

TEST_F(CreateCommandTest, NothingHappensWithoutPages) {
  // Takes out the twelve pictures that SetUp put in. With an empty list the command has to return
  // before its first dialog.
  list.items.clear();
  ScopedSaveFileDialogAnswerer dialogs;
  ModalAnswers windows;
  RunCommand();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(windows.unexpected.empty());
}

}  // namespace
}  // namespace folivant
