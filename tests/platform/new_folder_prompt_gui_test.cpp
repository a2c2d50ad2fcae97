// "New Folder" asked for and made through the folder model, offscreen: the
// name offered is free, looked for off the interface thread; the name typed
// is made; a name the system refuses is said once with nothing made, and a
// name that is there already brings the prompt back with it.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/new_folder_prompt.h"
#include "platform/message_box.h"
#include "platform/shown_text.h"
#include "tests/platform/held_folder_reads.h"
#include "tests/support/test_support.h"
#include "tests/support/hung_mount.h"
#include "tests/support/mount_at_bound.h"
#include "tests/support/while_dialog_is_up.h"

namespace folivant::platform {
namespace {

using testing::WhileDialogIsUp;

class NewFolderPromptTest : public ::testing::Test {
 protected:
  NewFolderPromptTest() {
    std::filesystem::create_directory(dir.File("New Folder"));
    folder = model.SetRootPath(dir.path());
    QSignalSpy loaded(&model, &FolderModel::FolderLoaded);
    while (model.IsLoading(dir.path())) loaded.wait(1000);
  }

  // Shows the prompt, offers `typed` (or cancels when null) and gives the
  // name it offered and the row made.
  QModelIndex Run(const char* typed, QString* offered) {
    QModelIndex made;
    WhileDialogIsUp<QInputDialog>([&] { made = PromptNewFolder(nullptr, model, model.Path(folder)); },
                                  [&](QInputDialog& prompt) {
                                    auto* field = prompt.findChild<QLineEdit*>();
                                    ASSERT_NE(field, nullptr);
                                    // "New Folder" is there: the free name
                                    // takes its place once found.
                                    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() != "New Folder"; }, 10000));
                                    *offered = field->text();
                                    if (typed == nullptr) return;
                                    field->selectAll();
                                    field->insert(QString::fromUtf8(typed));  // as a paste or an input method types
                                    QTest::keyClick(field, Qt::Key_Return);
                                  },
                                  "newFolderPrompt");
    return made;
  }

  testing::TempDir dir;
  FolderModel model;
  QModelIndex folder;
  ScopedMessageBoxAnswerer boxes;
};

TEST_F(NewFolderPromptTest, OffersAFreeNameAndMakesTheNameTyped) {
  QString offered;
  const QModelIndex made = Run("Caf\xC3\xA9 2", &offered);
  EXPECT_EQ(offered, "New Folder 2");
  ASSERT_TRUE(made.isValid());
  EXPECT_EQ(model.Path(made), dir.File("Caf\xC3\xA9 2"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("Caf\xC3\xA9 2")));
  EXPECT_TRUE(boxes.shown().empty());
}

// The name field keeps the bytes of a name pasted with them: the first
// four characters of a Latin-1 name, copied from a field that shows it and
// pasted over the name offered, make the Latin-1 folder; the same text
// from another program is its UTF-8.
TEST_F(NewFolderPromptTest, ANamePastedWithItsBytesMakesTheFolderOfThoseBytes) {
  struct Case {
    const char* what;
    bool from_a_field;
    std::string made;
  };
  const Case cases[] = {
      {"copied from a field showing caf\\xE9.cbz", true, "caf\xE9"},
      {"copied from another program", false, "caf\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QLineEdit source;
    source.show();
    ShowBytes(&source, "caf\xE9.cbz");
    source.setSelection(0, 4);
    QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(QApplication::clipboard()->text(), ShownText("caf\xE9"));
    if (!c.from_a_field) QApplication::clipboard()->setText(ShownText("caf\xE9"));
    QModelIndex made;
    WhileDialogIsUp<QInputDialog>([&] { made = PromptNewFolder(nullptr, model, model.Path(folder)); },
                                  [&](QInputDialog& prompt) {
                                    auto* field = prompt.findChild<QLineEdit*>();
                                    ASSERT_NE(field, nullptr);
                                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                                    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                                    QTest::keyClick(field, Qt::Key_Return);
                                  },
                                  "newFolderPrompt");
    ASSERT_TRUE(made.isValid());
    EXPECT_EQ(model.Path(made), dir.File(c.made));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File(c.made)));
    EXPECT_TRUE(boxes.shown().empty());
  }
}

TEST_F(NewFolderPromptTest, ARefusedNameIsSaidOnceAndNothingIsMade) {
  const std::string too_long(300, 'x');
  const char* refused[] = {"a/b", "..", too_long.c_str()};
  for (const char* name : refused) {
    const std::size_t before = boxes.shown().size();
    QString offered;
    EXPECT_FALSE(Run(name, &offered).isValid()) << name;
    EXPECT_EQ(boxes.shown().size(), before + 1) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("a")));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// Each showing of the prompt in turn meets the next of `steps`; a showing
// is told from the next by the prompt's ends counted.
QModelIndex RunPrompts(FolderModel& model, const QModelIndex& folder,
                       const std::vector<std::function<void(QInputDialog&)>>& steps) {
  QModelIndex made;
  std::size_t step = 0;
  int ends = 0;
  QInputDialog* seen = nullptr;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (prompt == nullptr || !prompt->isVisible()) return;
    if (prompt != seen) {
      seen = prompt;
      QObject::connect(prompt, &QDialog::finished, [&ends] { ++ends; });
    }
    if (static_cast<std::size_t>(ends) != step) return;
    if (step == steps.size()) {
      ADD_FAILURE() << "the prompt came back once more";
      prompt->reject();
      return;
    }
    steps[step++](*prompt);
  });
  poll.start();
  made = PromptNewFolder(nullptr, model, model.Path(folder));
  EXPECT_EQ(step, steps.size()) << "the prompt came fewer times than expected";
  return made;
}

QLineEdit& Field(QInputDialog& prompt) { return *prompt.findChild<QLineEdit*>(); }

// A name that is there already (a folder, a file) is said, and the prompt
// comes back with the name as typed, to be changed or cancelled.
TEST_F(NewFolderPromptTest, ANameThatExistsIsSaidAndThePromptComesBackWithIt) {
  testing::WriteBytes(dir.File("notes"), "");
  for (const char* name : {"New Folder", "notes"}) {
    SCOPED_TRACE(name);
    const std::size_t before = boxes.shown().size();
    QString again;
    const QModelIndex made = RunPrompts(
        model, folder,
        {[&](QInputDialog& prompt) {
           Field(prompt).selectAll();
           Field(prompt).insert(QString::fromUtf8(name));
           QTest::keyClick(&Field(prompt), Qt::Key_Return);
         },
         [&](QInputDialog& prompt) {
           again = Field(prompt).text();
           EXPECT_EQ(boxes.shown().size(), before + 1) << "said before the prompt comes back";
           prompt.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
         }});
    EXPECT_FALSE(made.isValid());
    EXPECT_EQ(again, QString::fromUtf8(name));
    ASSERT_EQ(boxes.shown().size(), before + 1);
    EXPECT_NE(boxes.shown().back().text.find(name), std::string::npos);
  }
  // Changed in the prompt that came back, the name is made.
  const QModelIndex made = RunPrompts(model, folder,
                                      {[&](QInputDialog& prompt) {
                                         Field(prompt).selectAll();
                                         Field(prompt).insert("New Folder");
                                         QTest::keyClick(&Field(prompt), Qt::Key_Return);
                                       },
                                       [&](QInputDialog& prompt) {
                                         QTest::keyClick(&Field(prompt), Qt::Key_End);
                                         QTest::keyClicks(&Field(prompt), " B");
                                         QTest::keyClick(&Field(prompt), Qt::Key_Return);
                                       }});
  ASSERT_TRUE(made.isValid());
  EXPECT_EQ(model.Path(made), dir.File("New Folder B"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("New Folder B")));
}

// The free name is looked for off the interface thread: while a look at a
// name hangs (a mount that does not answer), the prompt is up with the
// plain name and answers; the free name takes its place once known, unless
// the prompt has gone.
TEST_F(NewFolderPromptTest, TheFreeNameIsFoundWhileThePromptIsUp) {
  for (const bool cancel_while_held : {false, true}) {
    SCOPED_TRACE(cancel_while_held ? "cancelled while held" : "released");
    testing::HeldFolderReads stats;
    stats.HoldStat(dir.File("New Folder"));
    bool held = false;
    QString first, then;
    QModelIndex made;
    WhileDialogIsUp<QInputDialog>(
        [&] { made = PromptNewFolder(nullptr, model, model.Path(folder)); },
        [&](QInputDialog& prompt) {
          held = QTest::qWaitFor([&] { return stats.Holding() == 1; }, 5000);
          first = Field(prompt).text();
          if (cancel_while_held) {
            prompt.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            return;
          }
          stats.Release();
          EXPECT_TRUE(QTest::qWaitFor([&] { return Field(prompt).text() == "New Folder 2"; }, 10000));
          then = Field(prompt).text();
          QTest::keyClick(&Field(prompt), Qt::Key_Return);
        },
        "newFolderPrompt");
    EXPECT_TRUE(held) << "the prompt came up only once the look was over";
    EXPECT_EQ(first, "New Folder");
    if (cancel_while_held) {
      EXPECT_FALSE(made.isValid());
      stats.Release();
      ASSERT_TRUE(QTest::qWaitFor([&] { return stats.Holding() == 0; }, 5000));
      QApplication::processEvents();
    } else {
      EXPECT_EQ(then, "New Folder 2");
      ASSERT_TRUE(made.isValid());
      EXPECT_EQ(model.Path(made), dir.File("New Folder 2"));
    }
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// At the bound of questions that hang (mount_at_bound.h), the look for a
// free name in a folder of the held mount is refused: the prompt offers
// the plain name at once and asks the mount nothing on the interface
// thread.
TEST_F(NewFolderPromptTest, AFolderThatDoesNotAnswerIsOfferedThePlainName) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/shelf/New Folder");
  const std::string shelf = mount.Slow() + "/shelf";
  testing::MountAtBound bound(mount);
  ASSERT_TRUE(bound.Reached());
  QString offered;
  QString selected;
  WhileDialogIsUp<QInputDialog>(
      [&] { PromptNewFolder(nullptr, model, shelf); },
      [&](QInputDialog& prompt) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Field(prompt).hasSelectedText(); }, 5000));
        offered = Field(prompt).text();
        selected = Field(prompt).selectedText();
        prompt.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      },
      "newFolderPrompt");
  EXPECT_EQ(offered, "New Folder");
  EXPECT_EQ(selected, "New Folder") << "offered as a found name is, to be typed over";
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_TRUE(boxes.shown().empty());
}

// The folder asked about goes while the prompt is up: the model lets go of
// it, and the answer is a box, never a use of the folder let go of.
TEST_F(NewFolderPromptTest, AFolderRemovedWhileAskingIsSaidGone) {
  std::filesystem::create_directory(dir.File("sub"));
  QSignalSpy loaded(&model, &FolderModel::FolderLoaded);
  while (!model.Index(dir.File("sub")).isValid()) ASSERT_TRUE(loaded.wait(2000));
  const QModelIndex sub = model.Index(dir.File("sub"));
  model.fetchMore(sub);
  while (model.IsLoading(dir.File("sub"))) ASSERT_TRUE(loaded.wait(2000));
  QModelIndex made;
  WhileDialogIsUp<QInputDialog>([&] { made = PromptNewFolder(nullptr, model, model.Path(sub)); },
                                [&](QInputDialog& prompt) {
                                  std::filesystem::remove(dir.File("sub"));
                                  ASSERT_TRUE(QTest::qWaitFor([&] { return !model.Index(dir.File("sub")).isValid(); },
                                                              5000));
                                  prompt.accept();
                                },
                                "newFolderPrompt");
  EXPECT_FALSE(made.isValid());
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("sub")));
}

TEST_F(NewFolderPromptTest, CancelMakesNothing) {
  QString offered;
  EXPECT_FALSE(Run(nullptr, &offered).isValid());
  EXPECT_FALSE(std::filesystem::exists(dir.File("New Folder 2")));
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace folivant::platform
