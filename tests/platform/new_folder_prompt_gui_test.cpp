// "New Folder" asked for and made through the folder model, offscreen: the
// name offered is free, the name typed is made, and a name the system
// refuses is said once with nothing made.
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/new_folder_prompt.h"
#include "platform/message_box.h"
#include "tests/support/test_support.h"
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
    WhileDialogIsUp<QInputDialog>([&] { made = PromptNewFolder(nullptr, model, folder); },
                                  [&](QInputDialog& prompt) {
                                    auto* field = prompt.findChild<QLineEdit*>();
                                    ASSERT_NE(field, nullptr);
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

TEST_F(NewFolderPromptTest, ARefusedNameIsSaidOnceAndNothingIsMade) {
  const char* refused[] = {"a/b", "..", "New Folder"};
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
  WhileDialogIsUp<QInputDialog>([&] { made = PromptNewFolder(nullptr, model, sub); },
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
