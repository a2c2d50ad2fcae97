// The file dialogs on a mount that does not answer (a FUSE file system of
// the test's own, held): the interface thread never touches the mount and
// answers meanwhile.
//
// New Folder in the folder picker and in the save dialog: the folder is
// made off the interface thread; the dialog stays usable and may be
// cancelled, leaving no window, message or thread behind; once the mount
// answers, the folder is made and selected.
//
// New Folder after a Return in the save dialog's "Look in" (the picker's
// path line) asked for a folder there whose answer has not come: the
// folder is made there once it answers, never in the folder still listed,
// and not at all when the dialog is cancelled first; a name there already
// is said with that folder's path.
// A folder only typed (no Return) there, in the picker's path line or of
// the disk is not taken: New Folder makes its folder in the folder shown.
// While the making waits for its folder, the dialog shows the busy pointer.
//
// The picker's Return on a folder typed there selects it once it answers,
// and only selects it; OK accepts it once it answers; one that proves no
// folder is said at OK as at Return, the line kept and the picker up.
//
// The save dialog's proposed name in a folder there: the dialog shows the
// folder at once and stays there once the mount answers, or goes to its
// start folder when the folder proves missing.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/answering/mount_queue.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/file_dialog/save_dialog.h"
#include "platform/message_box.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using namespace std::chrono_literals;
using testing::HungMount;
using testing::InterfaceLatency;
using testing::LoopSteps;

// The modal dialog up now when it has this object name, else null.
template <class D>
D* ModalNamed(const char* name) {
  auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
  return dialog != nullptr && dialog->isVisible() && dialog->objectName() == QLatin1String(name) ? dialog : nullptr;
}

// The two dialogs with a New Folder button, by their controls' names.
struct DialogKind {
  const char* what;
  const char* dialog;     // the dialog's object name
  const char* view;       // the view whose current row is the selection
  const char* cancel;     // its Cancel button
  const char* path_field; // where a folder is typed: the picker's path line, "Look in"
  bool picker;
};
const DialogKind kPicker{"folder picker", "PickFolderDialog", "tvwFolders", "cmdCancel", "txtBrowseInfo", true};
const DialogKind kChooser{"save dialog", "SaveFileDialog", "fileList", "cancelButton", "folderEdit", false};

std::string CurrentPath(QDialog& dialog, const DialogKind& kind) {
  auto* view = dialog.findChild<QTreeView*>(kind.view);
  return view == nullptr ? std::string()
                         : view->currentIndex().data(FolderModel::kPathBytesRole).toByteArray().toStdString();
}

// The folder the dialog shows has its rows.
bool Settled(QDialog& dialog, const DialogKind& kind, const std::string& folder) {
  if (dialog.property("asking").toBool()) return false;
  auto* view = dialog.findChild<QTreeView*>(kind.view);
  auto* model = view == nullptr ? nullptr : qobject_cast<FolderModel*>(view->model());
  if (model == nullptr || model->IsLoading(folder)) return false;
  return kind.picker ? CurrentPath(dialog, kind) == folder : model->RootPath() == folder;
}

// Types `path` into the dialog's path field as a paste does, replacing
// what it held.
void TypeInto(QDialog& dialog, const DialogKind& kind, const std::string& path) {
  auto* field = dialog.findChild<QLineEdit*>(kind.path_field);
  field->setFocus();
  field->selectAll();
  field->insert(QString::fromStdString(path));
}

void ClickNewFolder(QDialog& dialog) { dialog.findChild<QAbstractButton*>("newFolderButton")->click(); }

bool PromptUp() { return ModalNamed<QInputDialog>("newFolderPrompt") != nullptr; }

// Names the new folder `name` in the prompt up now and presses Return.
void AnswerPrompt(const QString& name) {
  auto* field = ModalNamed<QInputDialog>("newFolderPrompt")->findChild<QLineEdit*>();
  field->selectAll();
  field->insert(name);
  QTest::keyClick(field, Qt::Key_Return);
}

class DialogOnHungMountTest : public ::testing::Test {
 protected:
  // Shows the dialog of `kind` over `folder` and gives what it returned.
  // `path_line`: the picker shows its path line.
  std::string RunDialog(const DialogKind& kind, const std::string& folder, LoopSteps& steps,
                        bool path_line = false) {
    std::string result;
    steps.Run([&] {
      if (kind.picker) {
        PickFolderRequest request;
        request.title = "Select folder";
        request.start_folder = folder;
        request.with_recursive_option = path_line;
        request.recursive_caption = "Include subfolders";
        result = PickFolder(request).folder;
      } else {
        SaveFileDialogRequest request;
        request.title = "Save";
        request.filters = {{"Comics", "*.cbz"}};
        request.start_folder = folder;
        request.proposed_name = "book.cbz";
        result = ShowSaveFileDialog(request).path;
      }
    });
    return result;
  }

  testing::PrivateDesktopFolders desktop;
  ScopedMessageBoxAnswerer boxes;
};

TEST_F(DialogOnHungMountTest, NewFolderIsMadeOffTheInterfaceThread) {
  for (const DialogKind* kind : {&kPicker, &kChooser}) {
    for (const bool cancel_while_held : {false, true}) {
      SCOPED_TRACE(std::string(kind->what) + (cancel_while_held ? ", cancelled while held" : ", released"));
      HungMount mount;
      if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
      // "New Folder" is taken: the prompt offers "New Folder 2" once it
      // has looked, which tells the test the look is over.
      mount.AddFolder("slow/target/New Folder");
      const std::string target = mount.Slow() + "/target";
      const std::string made = target + "/made";
      int threads_before = 0;
      std::unique_ptr<InterfaceLatency> latency;
      std::chrono::milliseconds longest{};
      int waiting = 0;
      int held_threads = 0;
      QDialog* dialog = nullptr;
      LoopSteps steps;
      steps
          .Then("the dialog over the folder",
                [&] {
                  dialog = ModalNamed<QDialog>(kind->dialog);
                  return dialog != nullptr && Settled(*dialog, *kind, target);
                },
                [&] {
                  threads_before = testing::ThreadCount();
                  ClickNewFolder(*dialog);
                })
          .Then("the prompt with the free name",
                [&] {
                  auto* prompt = ModalNamed<QInputDialog>("newFolderPrompt");
                  return prompt != nullptr && prompt->textValue() == "New Folder 2";
                },
                [&] {
                  mount.Hold();
                  latency = std::make_unique<InterfaceLatency>();
                  AnswerPrompt("made");
                })
          .Then("the making held, the dialog up", [&] { return mount.Waiting() >= 1 && dialog->isVisible(); },
                [&] {
                  waiting = mount.Waiting();
                  held_threads = testing::ThreadCount();
                  longest = latency->Longest();
                  if (cancel_while_held) {
                    dialog->findChild<QAbstractButton*>(kind->cancel)->click();
                  } else {
                    mount.Release();
                  }
                });
      if (!cancel_while_held) {
        steps.Then("the new folder selected", [&] { return CurrentPath(*dialog, *kind) == made; },
                   [&] { dialog->reject(); });
      }
      const std::string result = RunDialog(*kind, target, steps);

      EXPECT_GE(waiting, 1) << "the folder was made while the mount was held";
      // The mount's few questions, the latency watcher and a few of the
      // program's own that come and go.
      EXPECT_LE(held_threads, threads_before + kMountRunning + 4) << threads_before << " threads before";
      EXPECT_EQ(mount.FromInterfaceThread(), 0);
      EXPECT_LT(longest, testing::kInterfaceLatencyBound);
      EXPECT_TRUE(result.empty());
      // Cancelled, the making ends once the mount answers, and nothing
      // comes of it.
      mount.Release();
      latency.reset();  // its watcher thread
      if (cancel_while_held) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return testing::ThreadCount() <= threads_before; }, 10000))
            << testing::ThreadCount() << " threads, " << threads_before << " before";
        QApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();
        }
      } else {
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_directory(made, error)) << error.message();
      }
      EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    }
  }
}

TEST_F(DialogOnHungMountTest, NewFolderGoesToTheTypedFolderOnceItAnswers) {
  enum class Then { kReleased, kCancelled, kThereAlready };
  struct Case {
    const char* what;
    Then then;
  } cases[] = {
      {"released", Then::kReleased},
      {"cancelled while held", Then::kCancelled},
      {"the name there already, released", Then::kThereAlready},
  };
  for (const DialogKind* kind : {&kChooser, &kPicker}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind->what) + ", " + c.what);
      HungMount mount;
      if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
      mount.AddFolder("slow/target");
      if (c.then == Then::kThereAlready) mount.AddFolder("slow/target/made");
      testing::TempDir start;
      const std::string target = mount.Slow() + "/target";
      const std::string in_start = start.File("made");
      const std::string in_target = target + "/made";
      const std::size_t boxes_before = boxes.shown().size();
      int threads_before = 0;
      std::unique_ptr<InterfaceLatency> latency;
      std::chrono::milliseconds longest{};
      // Guarded: a dialog that ends early fails the test, never crashes it.
      QPointer<QDialog> dialog;
      LoopSteps steps;
      steps
          .Then("the dialog over the start folder",
                [&] {
                  dialog = ModalNamed<QDialog>(kind->dialog);
                  return dialog != nullptr && Settled(*dialog, *kind, start.path());
                },
                [&] {
                  threads_before = testing::ThreadCount();
                  mount.Hold();
                  latency = std::make_unique<InterfaceLatency>();
                  TypeInto(*dialog, *kind, target);
                  QTest::keyClick(dialog->findChild<QLineEdit*>(kind->path_field), Qt::Key_Return);
                })
          .Then("the typed folder's question held", [&] { return mount.Waiting() >= 1; },
                [&] { ClickNewFolder(*dialog); })
          .Then("the prompt", PromptUp, [] { AnswerPrompt("made"); })
          .Then("the prompt answered, the dialog up",
                [&] {
                  return ModalNamed<QInputDialog>("newFolderPrompt") == nullptr &&
                         ModalNamed<QDialog>(kind->dialog) != nullptr;
                },
                [&] {
                  longest = latency->Longest();
                  if (c.then == Then::kCancelled) {
                    dialog->findChild<QAbstractButton*>(kind->cancel)->click();
                  } else {
                    mount.Release();
                  }
                });
      if (c.then == Then::kReleased) {
        steps.Then("the new folder selected",
                   [&] {
                     return dialog.isNull() || CurrentPath(*dialog, *kind) == in_target ||
                            std::filesystem::exists(in_start);
                   },
                   [&] {
                     if (dialog) dialog->reject();
                   });
      } else if (c.then == Then::kThereAlready) {
        // Said, the prompt comes back with the name to change.
        steps.Then("the prompt back",
                   [&] {
                     return dialog.isNull() || boxes.shown().size() > boxes_before ||
                            std::filesystem::exists(in_start);
                   },
                   [&] {
                     if (auto* prompt = ModalNamed<QInputDialog>("newFolderPrompt")) prompt->reject();
                     if (dialog) dialog->reject();
                   });
      }
      const std::string result = RunDialog(*kind, start.path(), steps, /*path_line=*/true);

      EXPECT_EQ(mount.FromInterfaceThread(), 0);
      EXPECT_LT(longest, testing::kInterfaceLatencyBound);
      EXPECT_TRUE(result.empty());
      mount.Release();
      latency.reset();  // its watcher thread
      // A making that was still to start when the dialog went never comes.
      EXPECT_TRUE(QTest::qWaitFor([&] { return testing::ThreadCount() <= threads_before; }, 10000))
          << testing::ThreadCount() << " threads, " << threads_before << " before";
      EXPECT_FALSE(std::filesystem::exists(in_start)) << "made in the folder still listed";
      std::error_code error;
      EXPECT_EQ(std::filesystem::is_directory(in_target, error), c.then != Then::kCancelled) << error.message();
      const std::vector<MessageBoxRequest> said(boxes.shown().begin() + static_cast<long>(boxes_before),
                                                boxes.shown().end());
      if (c.then == Then::kThereAlready) {
        EXPECT_EQ(said.size(), 1u);
        if (!said.empty()) {
          EXPECT_EQ(said.front().text, in_target + "\n" + SystemReason(EEXIST).toStdString());
        }
      } else {
        EXPECT_TRUE(said.empty()) << said.front().text;
      }
    }
  }
}

// A folder typed into "Look in" (the picker's path line) without a Return
// has asked for nothing: New Folder makes its folder in the folder shown
// (the picker's selection), selects it there, and the typed folder, of the
// disk or on a mount that does not answer, is neither waited for nor given
// a folder.
TEST_F(DialogOnHungMountTest, NewFolderTakesTheFolderShownNotOneOnlyTyped) {
  struct Case {
    const DialogKind* kind;
    bool on_held_mount;  // the typed folder, else of the disk
  } cases[] = {
      {&kChooser, false},
      {&kChooser, true},
      // The picker selects a typed folder of the disk as soon as it
      // answers, which then is the folder shown.
      {&kPicker, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind->what) + (c.on_held_mount ? ", typed on the held mount" : ", typed of the disk"));
    HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/typed");
    testing::TempDir shown;
    testing::TempDir elsewhere;
    const std::string typed = c.on_held_mount ? mount.Slow() + "/typed" : elsewhere.File("typed");
    std::filesystem::create_directory(elsewhere.File("typed"));
    const std::string made = shown.File("made");
    const std::size_t boxes_before = boxes.shown().size();
    int threads_before = 0;
    std::string listed;
    QPointer<QDialog> dialog;
    LoopSteps steps;
    steps
        .Then("the dialog over its folder",
              [&] {
                dialog = ModalNamed<QDialog>(c.kind->dialog);
                return dialog != nullptr && Settled(*dialog, *c.kind, shown.path());
              },
              [&] {
                threads_before = testing::ThreadCount();
                if (c.on_held_mount) mount.Hold();
                TypeInto(*dialog, *c.kind, typed);
                ClickNewFolder(*dialog);
              })
        .Then("the prompt", PromptUp, [] { AnswerPrompt("made"); })
        .Then("the new folder selected",
              [&] {
                return dialog.isNull() || CurrentPath(*dialog, *c.kind) == made ||
                       boxes.shown().size() > boxes_before;
              },
              [&] {
                if (dialog.isNull()) return;
                if (!c.kind->picker) listed = qobject_cast<FileChooserDialog*>(dialog.data())->Folder();
                dialog->reject();
              });
    const std::string result = RunDialog(*c.kind, shown.path(), steps, /*path_line=*/true);

    EXPECT_TRUE(result.empty());
    mount.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::ThreadCount() <= threads_before; }, 10000))
        << testing::ThreadCount() << " threads, " << threads_before << " before";
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_directory(made, error)) << "not made in the folder shown";
    EXPECT_FALSE(std::filesystem::exists(typed + "/made", error)) << "made in the folder only typed";
    if (!c.kind->picker) {
      EXPECT_EQ(listed, shown.path()) << "the dialog went elsewhere";
    }
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_EQ(boxes.shown().size(), boxes_before) << boxes.shown().back().text;
  }
}

// The folder shown is on the held mount: the making waits for it with the
// busy pointer on the dialog, and the pointer is as it was again once the
// folder is made.
TEST_F(DialogOnHungMountTest, NewFolderShowsTheBusyPointerWhileItWaits) {
  for (const DialogKind* kind : {&kChooser, &kPicker}) {
    SCOPED_TRACE(kind->what);
    HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/target");
    const std::string target = mount.Slow() + "/target";
    mount.Hold();
    Qt::CursorShape before = Qt::BusyCursor;
    Qt::CursorShape while_held = Qt::ArrowCursor;
    Qt::CursorShape after = Qt::BusyCursor;
    QPointer<QDialog> dialog;
    LoopSteps steps;
    steps
        .Then("the dialog over the held folder",
              [&] {
                dialog = ModalNamed<QDialog>(kind->dialog);
                return dialog != nullptr && mount.Waiting() >= 1;
              },
              [&] {
                before = dialog->cursor().shape();
                ClickNewFolder(*dialog);
              })
        .Then("the prompt", PromptUp, [] { AnswerPrompt("made"); })
        .Then("the making held",
              [&] {
                return dialog.isNull() ||
                       (ModalNamed<QInputDialog>("newFolderPrompt") == nullptr && mount.Waiting() >= 1);
              },
              [&] {
                if (dialog.isNull()) return;
                while_held = dialog->cursor().shape();
                mount.Release();
              })
        .Then("the new folder selected",
              [&] { return dialog.isNull() || CurrentPath(*dialog, *kind) == target + "/made"; },
              [&] {
                if (dialog.isNull()) return;
                after = dialog->cursor().shape();
                dialog->reject();
              });
    RunDialog(*kind, target, steps);

    mount.Release();
    EXPECT_EQ(before, Qt::ArrowCursor);
    EXPECT_EQ(while_held, Qt::BusyCursor) << "no busy pointer while the making waited";
    EXPECT_EQ(after, before) << "the pointer was not put back";
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_directory(target + "/made", error)) << error.message();
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  }
}

// A path typed into the picker's line on the held mount, then Return or
// OK while its question waits: once the mount answers, a Return selects
// the folder and lists it, and the picker stays (a second Return accepts
// it); OK accepts the folder; OK on a path that proves no folder says so,
// the line kept and the picker up.
TEST_F(DialogOnHungMountTest, ThePickersReturnAndOkOnAHeldPathActOnceItAnswers) {
  enum class Press { kReturn, kOk };
  struct Case {
    const char* what;
    const char* typed;  // below the mount
    bool folder;        // else missing
    Press press;
    bool up_after;      // the picker is still up once the mount answered
  } cases[] = {
      {"Return on a folder", "slow/target", true, Press::kReturn, true},
      {"OK on a folder", "slow/target", true, Press::kOk, false},
      {"OK on a missing path", "slow/missing", false, Press::kOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/target/inner");
    testing::TempDir start;
    const std::string typed = mount.Root() + "/" + c.typed;
    const std::size_t boxes_before = boxes.shown().size();
    std::unique_ptr<InterfaceLatency> latency;
    std::chrono::milliseconds longest{};
    bool up = false;
    std::string selected, line;
    bool listed = false;
    QPointer<QDialog> dialog;
    LoopSteps steps;
    steps
        .Then("the picker over the start folder",
              [&] {
                dialog = ModalNamed<QDialog>(kPicker.dialog);
                return dialog != nullptr && Settled(*dialog, kPicker, start.path());
              },
              [&] {
                mount.Hold();
                latency = std::make_unique<InterfaceLatency>();
                TypeInto(*dialog, kPicker, typed);
                if (c.press == Press::kReturn) {
                  QTest::keyClick(dialog->findChild<QLineEdit*>(kPicker.path_field), Qt::Key_Return);
                } else {
                  dialog->findChild<QAbstractButton*>("cmdOK")->click();
                }
              })
        .Then("the typed path's question held", [&] { return mount.Waiting() >= 1; },
              [&] {
                longest = latency->Longest();
                mount.Release();
              })
        .Then("the answer",
              [&] {
                if (dialog.isNull() || !dialog->isVisible()) return true;
                return c.folder ? Settled(*dialog, kPicker, typed) : boxes.shown().size() > boxes_before;
              },
              [&] {
                // A late second act of the one Return would still come.
                QTest::qWait(100);
                up = dialog && dialog->isVisible();
                if (!up) return;
                selected = CurrentPath(*dialog, kPicker);
                line = dialog->findChild<QLineEdit*>(kPicker.path_field)->text().toStdString();
                auto* tree = dialog->findChild<QTreeView*>(kPicker.view);
                listed = tree->model()->rowCount(tree->currentIndex()) == 1;
                if (c.press == Press::kReturn) {
                  QTest::keyClick(dialog->findChild<QLineEdit*>(kPicker.path_field), Qt::Key_Return);
                } else {
                  dialog->reject();
                }
              });
    const std::string result = RunDialog(kPicker, start.path(), steps, /*path_line=*/true);

    mount.Release();
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(up, c.up_after);
    const std::vector<MessageBoxRequest> said(boxes.shown().begin() + static_cast<long>(boxes_before),
                                              boxes.shown().end());
    if (!c.folder) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said.front().text,
                typed + "\nDirectory not found.\nPlease verify the correct directory name was given.");
      EXPECT_EQ(line, typed) << "the line lost the typed path";
      EXPECT_EQ(selected, start.path());
      EXPECT_TRUE(result.empty());
    } else {
      EXPECT_TRUE(said.empty()) << said.front().text;
      // Accepted by OK, or by the second Return once the first had
      // selected and listed the folder.
      EXPECT_EQ(result, typed);
      if (c.press == Press::kReturn) {
        EXPECT_EQ(selected, typed);
        EXPECT_TRUE(listed) << "the folder's rows never came";
      }
    }
  }
}

TEST_F(DialogOnHungMountTest, TheProposalsFolderIsAskedOffTheInterfaceThread) {
  struct Case {
    const char* folder;  // the proposal's, below the mount
    bool release;        // else cancelled while held
    bool stays;          // once the mount answered: still in the folder, else in the start folder
  } cases[] = {
      {"slow/target", true, true},
      {"slow/missing", true, false},
      {"slow/target", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.release ? ", released" : ", cancelled while held"));
    HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/target");
    testing::TempDir start;
    const std::string folder = mount.Root() + "/" + c.folder;
    mount.Hold();
    std::unique_ptr<InterfaceLatency> latency;
    std::chrono::milliseconds longest{};
    std::string first, then;
    QString name;
    FileChooserDialog* dialog = nullptr;
    LoopSteps steps;
    steps
        .Then("the save dialog",
              [&] {
                dialog = qobject_cast<FileChooserDialog*>(ModalNamed<QDialog>("SaveFileDialog"));
                return dialog != nullptr;
              },
              [&] {
                first = dialog->Folder();
                latency = std::make_unique<InterfaceLatency>();
              })
        .Then("the folder's question held", [&] { return mount.Waiting() >= 1; },
              [&] {
                longest = latency->Longest();
                if (c.release) {
                  mount.Release();
                } else {
                  dialog->findChild<QAbstractButton*>("cancelButton")->click();
                }
              });
    if (c.release) {
      steps.Then("the answer", [&] { return !dialog->Asking(); },
                 [&] {
                   then = dialog->Folder();
                   name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                   dialog->reject();
                 });
    }
    steps.Run([&] {
      SaveFileDialogRequest request;
      request.title = "Save";
      request.filters = {{"Comics", "*.cbz"}};
      request.start_folder = start.path();
      request.proposed_name = folder + "/book.cbz";
      EXPECT_TRUE(ShowSaveFileDialog(request).path.empty());
    });

    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(first, folder) << "shown at once";
    if (c.release) {
      EXPECT_EQ(then, c.stays ? folder : start.path());
      EXPECT_EQ(name, "book.cbz");
    }
    EXPECT_TRUE(boxes.shown().empty());
  }
}

}  // namespace
}  // namespace folivant::platform
