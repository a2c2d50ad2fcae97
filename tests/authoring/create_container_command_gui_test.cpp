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
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/create_archive_job.h"
#include "authoring/frm_file_info.h"
#include "authoring/frm_password.h"
#include "platform/file_dialog.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/save_file_dialog.h"
#include "tests/authoring/authoring_fixtures.h"
#include "tests/authoring/modal_answers.h"
#include "tests/support/program_output.h"
#include "text/language.h"

namespace folivant {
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
  EXPECT_EQ(CompleteTargetName(std::string("/c/a.cbz\0junk", 13), 1), "/c/a.cbz");
}

class CreateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    for (int i = 1; i <= 12; ++i) {
      const std::string path = pictures.File((i < 10 ? "p0" : "p") + std::to_string(i) + ".jpg");
      WriteBytes(path, testing::PageBytes(i));
      list.items.push_back(path);
    }
    choices.NewContainerPassword = "";
  }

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
    parts.run_job = [this](CreateProgressWindow& window) {
      job = PendingCreateArchiveJob();
      work.env.choices = &choices;
      RunCreateArchiveJob(window, work.env);
    };
    parts.progress.add_recent = [this](const std::string& path) { recent.push_back(path); };
    parts.progress.containers_created = &created;
    return parts;
  }

  void RunCommand() {
    CreateContainerParts parts = Parts();
    menuCrearComprimido_Click(parts);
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
  static bool Cancel(QWidget& window) {
    QMetaObject::invokeMethod(&window, "reject");
    return true;
  }
  ModalAnswers::Step Description(const char* author = nullptr) {
    return [author](QWidget& window) {
      auto& dialog = static_cast<frmFileInfo&>(window);
      if (author != nullptr) {
        if (!dialog.Check1->isChecked()) dialog.Check1->click();
        dialog.Text1Fields[0]->setText(author);
      }
      dialog.cmdAceptar->click();
      return true;
    };
  }
  // Waits for the end of the run (pressing Cancel once the run has begun
  // when `cancel`), reads the result and closes the window.
  ModalAnswers::Step Progress(bool cancel = false) {
    return [this, cancel](QWidget& window) {
      auto& progress = static_cast<frmProgressCreateCb&>(window);
      if (cancel && progress.cmdCancelar->isEnabled() && !progress.LblCreating->text().isEmpty()) {
        progress.cmdCancelar->click();
      }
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
  int document_kind = kDocumentImagesForTest;
  std::string comment;
  ContainerInfo info;
  int after_file_dialogs = 0;
  CreateArchiveJob job;
  std::vector<std::string> recent;
  long long created = 0;
  std::string result;

  static constexpr int kDocumentImagesForTest = 1;
};

TEST_F(CreateCommandTest, OpenContainerIsProposedAndItsReplacementAskedAbout) {
  const std::string saga = out.File("Saga.cbr");
  WriteBytes(saga, "old");
  list.tag = saga;
  document_kind = 2;
  store.ConfigLines[CfgCreateContainerFilter] = "1";
  store.ConfigLines[CfgLastCreateFolder] = pictures.path();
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
  EXPECT_EQ(dialogs.shown()[1].proposed_name, saga);
  EXPECT_EQ(dialogs.shown()[1].filter_index, 2);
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

TEST_F(CreateCommandTest, FilterOfTheFirstDialogIsStoredAndTheRepeatedOneIsNot) {
  WriteBytes(out.File("old.cbr"), "old");
  store.ConfigLines[CfgCreateContainerFilter] = "1";
  store.ConfigLines[CfgNoRememberedFolders] = "1";
  store.ConfigLines[CfgLastCreateFolder] = pictures.path();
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
    windows.Then("frmPassword", [&](QWidget& window) {
      caption = window.windowTitle().toStdString();
      return Cancel(window);
    });
    RunCommand();
    EXPECT_EQ(dialogs.shown()[0].start_folder, "") << "no remembered folders";
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(store.ConfigLines[CfgCreateContainerFilter], "2") << c.caption;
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
  EXPECT_EQ(job.CreateJobArchive, out.File("book.fltmp.cbz"));
  EXPECT_EQ(job.CreateJobFinalPath, book);
  EXPECT_TRUE(job.CreateJobIsZip);
  EXPECT_EQ(result, "book.cbz created successfully");
  EXPECT_EQ(recent, std::vector<std::string>{book});
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(Exists(out.File("book.fltmp.cbz")));
  EXPECT_TRUE(choices.NewContainerPassword.empty()) << "the password does not outlive the run";
  EXPECT_EQ(info[0], "Ann") << "the description becomes the open document's";

  EXPECT_EQ(testing::RunProgram({"unzip", "-t", "-q", "-P", "pw", book}), 0);
  EXPECT_NE(testing::RunProgram({"unzip", "-t", "-q", "-P", "wrong", book}), 0);
  const testing::ProgramOutput members =
      testing::CaptureProgram("unzip", {"-p", QString::fromStdString(book), "FileInfo.txt"});
  EXPECT_NE(members.text.find("Ann"), std::string::npos) << "the description needs no password";
  const testing::ProgramOutput page =
      testing::CaptureProgram("unzip", {"-p", "-P", "pw", QString::fromStdString(book), "p07.jpg"});
  EXPECT_EQ(page.text, testing::PageBytes(7));
}

TEST_F(CreateCommandTest, CancelOrFailingDiskLeavesTheOldContainer) {
  for (int i = 13; i <= 25; ++i) {
    list.items.push_back(pictures.File("p" + std::to_string(i) + ".jpg"));
    WriteBytes(list.items.back(), testing::PageBytes(i));
  }
  const std::string book = out.File("book.cbz");
  const std::string temporary = out.File("book.fltmp.cbz");
  struct Case {
    const char* what;
    bool cancel;
    bool fault;
    const char* label;
  } cases[] = {
      {"cancel", true, false, "Cancelled by user"},
      {"disk full", false, true, "Error creating book.cbz"},
  };
  for (const Case& c : cases) {
    WriteBytes(book, "old contents");
    platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
      return c.fault && op == platform::FsOp::Write && path == temporary ? ENOSPC : 0;
    });
    ScopedSaveFileDialogAnswerer dialogs({{book, 1}});
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    ModalAnswers windows;
    windows.Then("frmPassword", Password(nullptr)).Then("frmFileInfo", Description()).Then("frmProgressCreateCb",
                                                                                          Progress(c.cancel));
    result.clear();
    RunCommand();
    EXPECT_TRUE(windows.AllAnswered()) << c.what;
    EXPECT_EQ(result, c.label) << c.what;
    EXPECT_EQ(ReadBytes(book), "old contents") << c.what;
    EXPECT_FALSE(Exists(temporary)) << c.what;
    EXPECT_TRUE(recent.empty()) << c.what;
  }
}

TEST_F(CreateCommandTest, InheritedDescriptionIsOfferedAndCancelEndsTheCommand) {
  const std::string saga = out.File("Saga.cbz");
  WriteBytes(saga, "old");
  list.tag = saga;
  document_kind = 2;
  comment = "A comment";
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
  EXPECT_EQ(info[2], "Manga");
  EXPECT_FALSE(Exists(out.File("new.cbz")));
}

// A stand-in for the outside rar program: records its arguments (one a
// line) and writes 200 bytes into the archive named after "--".
std::string WriteStandInRar(const std::string& folder) {
  const std::string program = folder + "/rar";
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
  TempDir empty_path;
  testing::ScopedEnv path("PATH", empty_path.path());
  TempDir tools;
  const std::string rar = WriteStandInRar(tools.path());
  const std::string book = out.File("book.cbr");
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
      EXPECT_EQ(store.ConfigLines[CfgRarProgramPath], "") << c.what;
    }
  }
  EXPECT_NE(ReadBytes(tools.File("args")).find("--\n" + out.File("book.fltmp.cbr") + "\n"), std::string::npos);
}

TEST_F(CreateCommandTest, NothingHappensWithoutPages) {
  list.items.clear();
  ScopedSaveFileDialogAnswerer dialogs;
  ModalAnswers windows;
  RunCommand();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(windows.unexpected.empty());
}

}  // namespace
}  // namespace folivant
