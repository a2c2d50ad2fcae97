// The library dialog's preview and result actions through real clicks and
// keys: the preview of the selected container, delete and rename of its
// file with the list kept in step, the context menu, the rating keys, the
// full-path tooltip and open.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/document_state.h"
#include "app/ratings_store.h"
#include "authoring/frm_rename_file.h"
#include "library/frm_search_cb.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/library/library_fixtures.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/library/library_fixtures_zip.h"
#include "tests/support/held_command.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using testing::TempDir;

class Host : public LibraryDialogHost {
 public:
  int DocumentKind() const override { return -1; }
  std::string OpenContainerPath() const override { return {}; }
  bool AlwaysOnTopChecked() const override { return false; }
  std::string DataFolder() const override { return data_folder; }
  std::string PickFolder(QWidget*, const std::string&, const std::string&) override { return {}; }
  std::string data_folder;
};

// Answers the next rename window: types `name` and presses OK, or presses
// Cancel when there is no name. `shown` gets the old name it showed.
void AnswerRenameWindow(std::optional<std::string> name, std::string* shown = nullptr) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, name, shown] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<frmRenameFile*>(widget);
      if (window == nullptr || !window->isVisible()) continue;
      poll->stop();
      poll->deleteLater();
      if (shown != nullptr) *shown = window->lblOldName->text().toStdString();
      if (name) {
        window->txtNewName->setText(QString::fromStdString(*name));
        QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
      } else {
        QTest::mouseClick(window->cmdCancelar, Qt::LeftButton);
      }
      return;
    }
  });
  poll->start();
}

class LibraryActionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LanguageCatalogue().SetLanguageSelected(0); }
  void SetUp() override {
    host_.data_folder = data_.path();
    comics_ = tree_.File("Comics");
    std::filesystem::create_directories(comics_);
    store_.ConfigLines[CfgLibraryShowDescription] = "1";
    store_.ConfigLines[CfgLibrarySortOrder] = "0";
    GetRunFolders().RunWorkFolder.clear();
  }
  void TearDown() override { GetRunFolders().RunWorkFolder.clear(); }

  // A comic of `count` pages; the page that sorts first (without regard to
  // case) is red and `width` x `height`, the others blue and small. Its
  // first entry in the archive is not that page.
  std::string Comic(const std::string& name, int count, int width, int height,
                    const testing::ZipMembers& extra = {}) {
    testing::ZipMembers members = extra;
    for (int i = count; i >= 1; --i) {
      char entry[16];
      std::snprintf(entry, sizeof entry, i == 1 ? "P%02d.png" : "p%02d.png", i);
      members.emplace_back(entry, i == 1 ? testing::PngBytes(width, height, qRgb(255, 0, 0))
                                         : testing::PngBytes(8, 8, qRgb(0, 0, 255)));
    }
    const std::string path = comics_ + "/" + name;
    EXPECT_TRUE(testing::WriteZipMembers(path, members));
    return path;
  }

  std::unique_ptr<frmSearchCb> OpenAndSearch() {
    auto dialog = std::make_unique<frmSearchCb>(host_, store_, state_);
    dialog->Form_Load();
    dialog->show();
    dialog->optNoGlobal_Click();
    dialog->txtPath->setText(QString::fromStdString(comics_));
    QTest::mouseClick(dialog->cmdSearch, Qt::LeftButton);
    for (int i = 0; i < 4000 && (dialog->SearchRunning() || !dialog->cmdSearch->isEnabled()); ++i) {
      QTest::qWait(5);
    }
    EXPECT_FALSE(dialog->SearchRunning());
    return dialog;
  }

  // Clicks the row that shows `file_name`; false when no row does.
  bool ClickRow(frmSearchCb& dialog, const std::string& file_name, Qt::MouseButton button = Qt::LeftButton) {
    QListWidgetItem* row = Row(dialog, file_name);
    if (row == nullptr) return false;
    QTest::mouseClick(dialog.listVisible->viewport(), button, {},
                      dialog.listVisible->visualItemRect(row).center());
    return true;
  }
  QListWidgetItem* Row(frmSearchCb& dialog, const std::string& file_name) {
    for (int i = 0; i < dialog.listVisible->count(); ++i) {
      if (dialog.listVisible->item(i)->text().endsWith(QString::fromStdString(file_name))) {
        return dialog.listVisible->item(i);
      }
    }
    return nullptr;
  }
  std::vector<std::string> Files(frmSearchCb& dialog) {
    std::vector<std::string> files;
    for (int i = 0; i < dialog.listVisible->count(); ++i) {
      const std::size_t index = dialog.listVisible->item(i)->data(Qt::UserRole).toULongLong();
      files.push_back(index < state_.LibraryResults.size() ? state_.LibraryResults[index].FileName : "?");
    }
    return files;
  }
  std::string Label(QLabel* label) { return label->text().toStdString(); }
  // The preview is read on a worker: waits until its page count shows
  // (a label other than "-"); false when none came within 5 s.
  bool PreviewCame(frmSearchCb& dialog) {
    return QTest::qWaitFor([&] { return Label(dialog.lblNumImagesInput) != "-"; }, 5000);
  }
  // Clicks the row that shows `file_name` and waits for its preview.
  bool ClickRowAndWait(frmSearchCb& dialog, const std::string& file_name) {
    return ClickRow(dialog, file_name) && PreviewCame(dialog);
  }
  std::string Selected(frmSearchCb& dialog) {
    QListWidgetItem* row = dialog.listVisible->currentItem();
    if (row == nullptr || !row->isSelected()) return {};
    return state_.LibraryResults.at(row->data(Qt::UserRole).toULongLong()).FileName;
  }
  std::vector<std::string> WorkFolderFiles() {
    std::vector<std::string> files;
    const std::string folder = GetRunFolders().RunWorkFolder;
    if (folder.empty() || !std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    return files;
  }

  TempDir data_;
  TempDir tree_;
  TempDir cache_;
  testing::ScopedEnv cache_env_{"XDG_CACHE_HOME", cache_.path()};
  std::string comics_;
  Host host_;
  ConfigStore store_;
  LibraryState state_;
};

TEST_F(LibraryActionsTest, PreviewShowsCountSizeDescriptionAndTheFittedFirstPage) {
  const std::string tall = Comic("tall.cbz", 24, 100, 400,
                                 {{"notes.txt", "AUTHOR-> not this one\r\n"},
                                  {"FileInfo.txt", "AUTHOR-> Ann Author\r\nDATE-> 1999\r\nTYPE-> " +
                                                       std::string(30, 't') + "\r\n"}});
  const std::string wide = Comic("wide.cbz", 2, 30, 3, {{"ComicInfo.xml", "<ComicInfo><Writer>W</Writer>"
                                                                           "<Year>2001</Year></ComicInfo>"}});
  testing::WriteBytes(comics_ + "/seven.cb7", std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(64, 's'));
  auto dialog = OpenAndSearch();
  ASSERT_EQ(dialog->listVisible->count(), 3);

  ASSERT_TRUE(ClickRowAndWait(*dialog, "tall.cbz"));
  char size[32];
  std::snprintf(size, sizeof size, "%.2f", static_cast<double>(std::filesystem::file_size(tall)) / 1e6);
  EXPECT_EQ(Label(dialog->lblNumImagesInput), std::string("24    (") + size + " MB)");
  EXPECT_EQ(Label(dialog->lblAuthorInput), "Ann Author") << "FileInfo.txt wins over an earlier text member";
  EXPECT_EQ(Label(dialog->lblDateInput), "1999");
  EXPECT_EQ(Label(dialog->lblTypeInput), std::string(23, 't') + "..");
  EXPECT_FALSE(dialog->cmbRating->isHidden());
  // The red page, fitted: as high as the picture area, a quarter of that
  // wide, centred across.
  ASSERT_TRUE(dialog->ImagePreview->isVisible());
  const QRect box = dialog->PicturePreview->rect();
  const QRect page = dialog->ImagePreview->geometry();
  EXPECT_EQ(page.height(), box.height());
  EXPECT_NEAR(page.width(), box.height() / 4.0, 1.0);
  EXPECT_NEAR(page.left(), (box.width() - page.width()) / 2.0, 1.0);
  const QImage shown = dialog->ImagePreview->pixmap().toImage();
  EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_TRUE(WorkFolderFiles().empty()) << "page and description copies are deleted";
  const LibraryResult& tall_record = state_.LibraryResults.at(dialog->listVisible->currentItem()->data(Qt::UserRole).toULongLong());
  EXPECT_TRUE(tall_record.DescriptionRead);
  EXPECT_EQ(tall_record.Type, std::string(30, 't')) << "the record keeps the whole value";

  // A wide page touches the area's sides and is centred up and down; the
  // comic-info member gives author and date, no type.
  ASSERT_TRUE(ClickRowAndWait(*dialog, "wide.cbz"));
  EXPECT_EQ(Label(dialog->lblAuthorInput), "W");
  EXPECT_EQ(Label(dialog->lblDateInput), "2001");
  EXPECT_EQ(Label(dialog->lblTypeInput), "-");
  EXPECT_EQ(dialog->ImagePreview->geometry().width(), box.width());
  EXPECT_NEAR(dialog->ImagePreview->geometry().top(),
              (box.height() - dialog->ImagePreview->geometry().height()) / 2.0, 1.0);

  // A 7z container shows nothing.
  ASSERT_TRUE(ClickRow(*dialog, "seven.cb7"));
  QTest::qWait(200);
  for (QLabel* label : {dialog->lblAuthorInput, dialog->lblDateInput, dialog->lblTypeInput, dialog->lblNumImagesInput}) {
    EXPECT_EQ(Label(label), "-");
  }
  EXPECT_FALSE(dialog->ImagePreview->isVisible());

  // The description is read once per record: a changed member is not seen
  // again, while the page is extracted at every preview.
  std::filesystem::remove(tall);
  Comic("tall.cbz", 3, 40, 40, {{"FileInfo.txt", "AUTHOR-> Someone Else\r\n"}});
  ASSERT_TRUE(ClickRowAndWait(*dialog, "tall.cbz"));
  EXPECT_EQ(Label(dialog->lblAuthorInput), "Ann Author");
  EXPECT_TRUE(Label(dialog->lblNumImagesInput).starts_with("3    ("));
  EXPECT_EQ(dialog->ImagePreview->geometry().size(), QSize(box.width(), box.width())) << "the new square page";

  // Without "Show file description" a selection only shows the rating;
  // ticking it previews the selected row again.
  dialog->chkFileDescription->trigger();
  EXPECT_FALSE(dialog->ImagePreview->isVisible());
  EXPECT_EQ(Label(dialog->lblAuthorInput), "");
  ASSERT_TRUE(ClickRow(*dialog, "wide.cbz"));
  EXPECT_EQ(Label(dialog->lblAuthorInput), "");
  EXPECT_FALSE(dialog->ImagePreview->isVisible());
  dialog->chkFileDescription->trigger();
  ASSERT_TRUE(PreviewCame(*dialog));
  EXPECT_EQ(Label(dialog->lblAuthorInput), "W");
  EXPECT_TRUE(dialog->ImagePreview->isVisible());
}

// The preview of a result on a mount that does not answer is read on a
// worker: the window answers meanwhile, asks the mount nothing itself and
// shows an empty preview; the preview comes once the mount answers. A
// result selected meanwhile is previewed at once, and the held one's late
// answer is never shown over it.
TEST_F(LibraryActionsTest, PreviewOnAMountThatDoesNotAnswerHoldsNoWindow) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  // Three tall pages on the held folder, two wide ones on the other.
  mount.AddFile("slow/far.cbz", testing::ReadBytes(Comic("far.cbz", 3, 10, 40, {{"FileInfo.txt", "AUTHOR-> Far\r\n"}})));
  mount.AddFile("quick/near.cbz", testing::ReadBytes(Comic("near.cbz", 2, 40, 10)));
  comics_ = mount.Root();
  for (const bool other : {false, true}) {
    SCOPED_TRACE(other ? "another selected meanwhile" : "released");
    state_ = LibraryState();
    auto dialog = OpenAndSearch();
    ASSERT_EQ(dialog->listVisible->count(), 2);
    ScopedMessageBoxAnswerer boxes;

    mount.Hold();
    std::unique_ptr<testing::InterfaceLatency> latency;
    std::chrono::milliseconds longest{};
    QDeadlineTimer held_for;
    std::string count_while_held;
    bool page_while_held = true;
    testing::LoopSteps steps;
    steps
        .Then("the preview held", [&] { return mount.Waiting() >= 1; },
              [&] {
                latency = std::make_unique<testing::InterfaceLatency>();
                held_for.setRemainingTime(200);
              })
        .Then("a while held", [&] { return held_for.hasExpired(); },
              [&] {
                longest = latency->Longest();
                count_while_held = Label(dialog->lblNumImagesInput);
                page_while_held = dialog->ImagePreview->isVisible();
                if (other) {
                  ClickRow(*dialog, "near.cbz");
                } else {
                  mount.Release();
                }
              });
    steps.Run([&] { ClickRow(*dialog, "far.cbz"); });
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(count_while_held, "-");
    EXPECT_FALSE(page_while_held);
    const QRect box = dialog->PicturePreview->rect();
    if (other) {
      ASSERT_TRUE(PreviewCame(*dialog));
      EXPECT_GT(mount.Waiting(), 0) << "the other preview waited for the held one";
      mount.Release();
      ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
      // The held preview's answer, were it taken, comes right after.
      QTest::qWait(300);
      EXPECT_EQ(Selected(*dialog), "near.cbz");
      EXPECT_TRUE(Label(dialog->lblNumImagesInput).starts_with("2    (")) << Label(dialog->lblNumImagesInput);
      EXPECT_EQ(Label(dialog->lblAuthorInput), "-");
      EXPECT_EQ(dialog->ImagePreview->geometry().width(), box.width()) << "the wide page";
    } else {
      ASSERT_TRUE(PreviewCame(*dialog));
      EXPECT_EQ(Selected(*dialog), "far.cbz");
      EXPECT_TRUE(Label(dialog->lblNumImagesInput).starts_with("3    (")) << Label(dialog->lblNumImagesInput);
      EXPECT_EQ(Label(dialog->lblAuthorInput), "Far");
      ASSERT_TRUE(dialog->ImagePreview->isVisible());
      EXPECT_EQ(dialog->ImagePreview->geometry().height(), box.height()) << "the tall page";
      const LibraryResult& far = state_.LibraryResults.at(dialog->listVisible->currentItem()->data(Qt::UserRole).toULongLong());
      EXPECT_EQ(far.Author, "Far") << "the record keeps the description read on the worker";
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
  }
}

// The preview of a RAR or an ACE container is read on the worker, its
// listing, length and first page alike: on a share that answers slowly the
// interface thread asks it nothing, and the preview still comes.
TEST_F(LibraryActionsTest, PreviewOfRarAndAceAsksTheMountNothingHere) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  const std::string tall = testing::PngBytes(10, 40, qRgb(255, 0, 0));
  const std::string square = testing::PngBytes(8, 8, qRgb(0, 0, 255));
  mount.AddFile("slow/far.cbr", testing::WriteRar5Archive({testing::Rar5Member::File("P01.png", tall),
                                                           testing::Rar5Member::File("p02.png", square),
                                                           testing::Rar5Member::File("p03.png", square)}));
  mount.AddFile("slow/far.cba", testing::BuildAce({{"P01.png", tall}, {"p02.png", square}}));
  comics_ = mount.Root();
  auto dialog = OpenAndSearch();
  ASSERT_EQ(dialog->listVisible->count(), 2);
  ScopedMessageBoxAnswerer boxes;
  const int asked_here = mount.FromInterfaceThread();
  mount.Delay(20);
  const QRect box = dialog->PicturePreview->rect();
  for (const std::pair<std::string, std::string>& row :
       {std::pair<std::string, std::string>{"far.cbr", "3    ("}, std::pair<std::string, std::string>{"far.cba", "2    ("}}) {
    const std::string& count = row.second;
    SCOPED_TRACE(row.first);
    ASSERT_TRUE(ClickRow(*dialog, row.first));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Label(dialog->lblNumImagesInput).starts_with(count) && dialog->ImagePreview->isVisible(); },
        10000))
        << Label(dialog->lblNumImagesInput);
    EXPECT_EQ(dialog->ImagePreview->geometry().height(), box.height()) << "the tall first page";
  }
  const int asked_here_after = mount.FromInterfaceThread();
  mount.Release();
  EXPECT_EQ(asked_here_after, asked_here) << "the interface thread asked the mount itself";
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(LibraryActionsTest, DeleteAsksWithTheFullPathAndKeepsListAndRecordsInStep) {
  const std::string a = Comic("a.cbz", 1, 10, 10);
  const std::string b = Comic("b.cbz", 1, 10, 10);
  const std::string c = Comic("c.cbz", 2, 10, 10);
  auto dialog = OpenAndSearch();
  ASSERT_EQ(Files(*dialog), (std::vector<std::string>{"a.cbz", "b.cbz", "c.cbz"}));

  // "No" keeps everything.
  ASSERT_TRUE(ClickRow(*dialog, "b.cbz"));
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    QTest::keyClick(dialog->listVisible, Qt::Key_Delete);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Delete File");
    EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to permanently delete this file?\n\"" + b + "\"");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Question);
  }
  EXPECT_TRUE(testing::Exists(b));
  EXPECT_EQ(dialog->listVisible->count(), 3);

  // A failing disk: the file and the list stay, and the reader is told.
  {
    platform::ScopedFsFault fault(
        [&](platform::FsOp op, const std::string& path) { return op == platform::FsOp::Remove && path == b ? EIO : 0; });
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes, MsgResult::Ok});
    QTest::mouseClick(dialog->cmdRemove, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].icon, MsgIcon::Critical);
  }
  EXPECT_TRUE(testing::Exists(b));
  EXPECT_EQ(Files(*dialog), (std::vector<std::string>{"a.cbz", "b.cbz", "c.cbz"}));
  EXPECT_EQ(state_.LibraryResults.size(), 3u);

  // "Yes" deletes: the row that followed is selected and previewed.
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    QTest::keyClick(dialog->listVisible, Qt::Key_Backspace);
  }
  EXPECT_FALSE(testing::Exists(b));
  EXPECT_EQ(Files(*dialog), (std::vector<std::string>{"a.cbz", "c.cbz"}));
  EXPECT_EQ(state_.LibraryResults.size(), 2u);
  EXPECT_EQ(Selected(*dialog), "c.cbz");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Label(dialog->lblNumImagesInput).starts_with("2    ("); }, 5000));
  // The list is whole: a re-sort shows the same results.
  dialog->cmbOrdenar->setCurrentIndex(kSortBySize);
  dialog->cmbOrdenar->setCurrentIndex(0);
  EXPECT_EQ(Files(*dialog), (std::vector<std::string>{"a.cbz", "c.cbz"}));
  EXPECT_EQ(Selected(*dialog), "c.cbz");

  // Deleting the last row selects the one before it.
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    QTest::keyClick(dialog->listVisible, Qt::Key_Delete);
  }
  EXPECT_EQ(Files(*dialog), (std::vector<std::string>{"a.cbz"}));
  EXPECT_EQ(Selected(*dialog), "a.cbz");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Label(dialog->lblNumImagesInput).starts_with("1    ("); }, 5000));

  // The only result: the dialog goes on with an empty list.
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    QTest::keyClick(dialog->listVisible, Qt::Key_Delete);
  }
  EXPECT_FALSE(testing::Exists(a));
  EXPECT_EQ(dialog->listVisible->count(), 0);
  EXPECT_FALSE(state_.LibraryResultsLoaded);
  EXPECT_TRUE(dialog->cmbRating->isHidden());
  ScopedMessageBoxAnswerer none;
  QTest::keyClick(dialog->listVisible, Qt::Key_Delete);
  QTest::mouseClick(dialog->cmdRemove, Qt::LeftButton);
  EXPECT_TRUE(none.shown().empty());
  EXPECT_FALSE(testing::Exists(c));
}

// The result to delete lies on a mount that does not answer: the window
// answers with the busy pointer meanwhile; once the mount answers the
// question comes and the file is deleted (the test's file system deletes
// nothing: the refusal is said and the row stays). Escape gives the delete
// up: nothing is asked or deleted, then or later.
TEST_F(LibraryActionsTest, DeleteOnAMountThatDoesNotAnswerHoldsNoWindow) {
  store_.ConfigLines[CfgLibraryShowDescription] = "0";
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "given up" : "released");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFile("slow/far.cbz", "PK a container");
    const std::string far = mount.Slow() + "/far.cbz";
    comics_ = mount.Slow();
    state_ = LibraryState();
    auto dialog = OpenAndSearch();
    ASSERT_EQ(Files(*dialog), std::vector<std::string>{"far.cbz"});
    dialog->listVisible->setCurrentRow(0);

    mount.Hold();
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes, MsgResult::Ok});
    const testing::HeldCommand held =
        testing::RunWhileHeld(mount, dialog.get(), escape, [&] { QTest::mouseClick(dialog->cmdRemove, Qt::LeftButton); });
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(held.longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(held.while_held, Qt::WaitCursor);
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(dialog->isVisible());
    if (escape) {
      EXPECT_GT(mount.Waiting(), 0) << "Escape waited for the mount";
      mount.Release();
      ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
      QTest::qWait(100);
      EXPECT_TRUE(boxes.shown().empty());
      EXPECT_TRUE(std::filesystem::exists(far));
      EXPECT_EQ(Files(*dialog), std::vector<std::string>{"far.cbz"});
    } else {
      ASSERT_EQ(boxes.shown().size(), 2u);
      EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to permanently delete this file?\n\"" + far + "\"");
      EXPECT_EQ(boxes.shown()[1].icon, MsgIcon::Critical);
      EXPECT_TRUE(boxes.shown()[1].text.find(far) != std::string::npos) << boxes.shown()[1].text;
      EXPECT_EQ(Files(*dialog), std::vector<std::string>{"far.cbz"});
    }
  }
}

TEST_F(LibraryActionsTest, RenameKeepsTheExtensionNeverReplacesAndRewritesTheRow) {
  const std::string a = Comic("a.cbz", 1, 10, 10);
  const std::string taken = Comic("taken.cbz", 1, 10, 10);
  auto dialog = OpenAndSearch();
  ASSERT_TRUE(ClickRow(*dialog, "a.cbz"));
  const std::size_t index = dialog->listVisible->currentItem()->data(Qt::UserRole).toULongLong();

  std::string shown;
  AnswerRenameWindow("Batman 01", &shown);
  QTest::keyClick(dialog->listVisible, Qt::Key_F2);
  EXPECT_EQ(shown, "a");
  const std::string renamed = comics_ + "/Batman 01.cbz";
  EXPECT_TRUE(testing::Exists(renamed));
  EXPECT_FALSE(testing::Exists(a));
  EXPECT_EQ(state_.LibraryResults[index].Path, renamed);
  EXPECT_EQ(state_.LibraryResults[index].FileName, "Batman 01.cbz");
  EXPECT_EQ(dialog->listVisible->currentItem()->text().toStdString(), RatingGlyph(0, false) + "Batman 01.cbz");

  // An existing name: refused and told; neither file changes.
  const std::string before = testing::ReadBytes(taken);
  {
    ScopedMessageBoxAnswerer boxes;
    AnswerRenameWindow("taken");
    QTest::mouseClick(dialog->cmdRename, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(boxes.shown()[0].text, "New file name already exists");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
  }
  EXPECT_TRUE(testing::Exists(renamed));
  EXPECT_EQ(testing::ReadBytes(taken), before);
  EXPECT_EQ(state_.LibraryResults[index].Path, renamed);

  // Cancel, an empty name and the whole current name do nothing; the
  // unchanged base name rewrites the row as it was.
  ScopedMessageBoxAnswerer none;
  for (const std::optional<std::string>& answer :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("Batman 01.cbz"),
        std::optional<std::string>("Batman 01")}) {
    AnswerRenameWindow(answer);
    QTest::keyClick(dialog->listVisible, Qt::Key_F2);
    EXPECT_TRUE(testing::Exists(renamed));
    EXPECT_EQ(state_.LibraryResults[index].Path, renamed);
  }
  EXPECT_TRUE(none.shown().empty());

  // With the full path shown, the row gets the path below the folder.
  QTest::mouseClick(dialog->chkFullPath, Qt::LeftButton);
  AnswerRenameWindow("Batman 02");
  QTest::keyClick(dialog->listVisible, Qt::Key_F2);
  EXPECT_EQ(dialog->listVisible->currentItem()->text().toStdString(), RatingGlyph(0, false) + "Batman 02.cbz");
  EXPECT_TRUE(testing::Exists(comics_ + "/Batman 02.cbz"));
}

// The rename window offers a container's own name, whatever its bytes: OK
// on it as offered renames nothing, beside a container whose name shows
// alike ("caf\xEF\xBF\xBD", U+FFFD itself) or not, and an edit keeps the
// bytes of the parts left alone.
TEST_F(LibraryActionsTest, RenameOfANameAsOfferedDoesNothingAndAnEditKeepsItsBytes) {
  struct Case {
    const char* what;
    std::string name;   // without ".cbz"
    std::string decoy;  // a container beside it that shows alike; empty: none
    const char* typed;  // typed at the end of the offered name
    std::string after;  // without ".cbz"
  };
  const Case cases[] = {
      {"Latin-1, beside the decoy", "caf\xE9", "caf\xEF\xBF\xBD", "", "caf\xE9"},
      {"Latin-1 alone", "caf\xE9", "", "", "caf\xE9"},
      {"overlong, beside its decoy", "o\xC0\xAFv", "o\xEF\xBF\xBD\xEF\xBF\xBDv", "", "o\xC0\xAFv"},
      {"Latin-1 edited, beside the decoy", "caf\xE9", "caf\xEF\xBF\xBD", " 2", "caf\xE9 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(comics_);
    std::filesystem::create_directories(comics_);
    const std::string comic = Comic(c.name + ".cbz", 1, 10, 10);
    const std::string comic_bytes = testing::ReadBytes(comic);
    const std::string decoy = c.decoy.empty() ? std::string() : Comic(c.decoy + ".cbz", 2, 10, 10);
    const std::string decoy_bytes = decoy.empty() ? std::string() : testing::ReadBytes(decoy);
    auto dialog = OpenAndSearch();
    // The rows of the two read alike: the row is found by its record.
    int row = -1;
    for (int i = 0; i < dialog->listVisible->count(); ++i) {
      const std::size_t index = dialog->listVisible->item(i)->data(Qt::UserRole).toULongLong();
      if (index < state_.LibraryResults.size() && state_.LibraryResults[index].Path == comic) row = i;
    }
    ASSERT_GE(row, 0);
    QTest::mouseClick(dialog->listVisible->viewport(), Qt::LeftButton, {},
                      dialog->listVisible->visualItemRect(dialog->listVisible->item(row)).center());
    const std::size_t index = dialog->listVisible->currentItem()->data(Qt::UserRole).toULongLong();

    ScopedMessageBoxAnswerer boxes;
    auto* poll = new QTimer;
    poll->setInterval(5);
    const QString typed = QString::fromUtf8(c.typed);
    QObject::connect(poll, &QTimer::timeout, [poll, typed] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<frmRenameFile*>(widget);
        if (window == nullptr || !window->isVisible()) continue;
        poll->stop();
        poll->deleteLater();
        QTest::keyClick(window->txtNewName, Qt::Key_End);
        QTest::keyClicks(window->txtNewName, typed);
        QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
        return;
      }
    });
    poll->start();
    QTest::keyClick(dialog->listVisible, Qt::Key_F2);
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    const std::string renamed = comics_ + "/" + c.after + ".cbz";
    EXPECT_EQ(testing::ReadBytes(renamed), comic_bytes) << "the container, under its name";
    EXPECT_EQ(testing::Exists(comic), renamed == comic);
    EXPECT_EQ(testing::ReadBytes(decoy), decoy_bytes) << "the decoy is untouched";
    EXPECT_EQ(state_.LibraryResults.at(index).Path, renamed);
    EXPECT_EQ(state_.LibraryResults.at(index).FileName, c.after + ".cbz");
  }
}

TEST_F(LibraryActionsTest, ContextMenuSelectsTheRowTicksItsRatingAndActs) {
  Comic("a.cbz", 1, 10, 10);
  const std::string b = Comic("b.cbz", 1, 10, 10);
  auto dialog = OpenAndSearch();
  ASSERT_TRUE(ClickRow(*dialog, "a.cbz"));
  state_.LibraryResults.at(Row(*dialog, "b.cbz")->data(Qt::UserRole).toULongLong()).Rating = 5;

  // A press below the rows does nothing.
  QTest::mouseClick(dialog->listVisible->viewport(), Qt::RightButton, {},
                    QPoint(5, dialog->listVisible->viewport()->height() - 3));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(Selected(*dialog), "a.cbz");

  ASSERT_TRUE(ClickRow(*dialog, "b.cbz", Qt::RightButton));
  EXPECT_EQ(Selected(*dialog), "b.cbz");
  QMenu* menu = dialog->mnuChangeRating;
  ASSERT_EQ(QApplication::activePopupWidget(), menu);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(dialog->mnuChangeRating1[k]->isChecked(), k == 5) << k;
  EXPECT_EQ(dialog->mnuChangeRating1[5]->text(), dialog->cmbRating->itemText(5) + "\t3");
  EXPECT_EQ(dialog->mnuDelete->text().toStdString(), "Delete file from disk\tDel");
  EXPECT_EQ(dialog->mnuRename->text().toStdString(), "Rename file\tF2");
  EXPECT_EQ(dialog->menuGBookmark->title().toStdString(), "Open a bookmark");
  EXPECT_EQ(dialog->menuGetBookmarkClean->text().toStdString(), "Delete bookmark");
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 11);
  EXPECT_TRUE(items[8]->isSeparator());
  EXPECT_EQ(items[9], dialog->mnuRename);
  EXPECT_EQ(items[10], dialog->mnuDelete);

  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(dialog->mnuDelete).center());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_FALSE(testing::Exists(b));
  EXPECT_EQ(Files(*dialog), std::vector<std::string>{"a.cbz"});
}

TEST_F(LibraryActionsTest, KeysRateOpenAndTheTooltipShowsThePath) {
  const std::string a = Comic("a.cbz", 1, 10, 10);
  auto dialog = OpenAndSearch();
  std::vector<int> triggered;
  for (int k = 0; k < 8; ++k) {
    QObject::connect(dialog->mnuChangeRating1[k], &QAction::triggered, [&triggered, k] { triggered.push_back(k); });
  }
  // Without a selection the digits do nothing.
  QTest::keyClick(dialog->listVisible, Qt::Key_5);
  EXPECT_TRUE(triggered.empty());

  ASSERT_TRUE(ClickRow(*dialog, "a.cbz"));
  for (Qt::Key key : {Qt::Key_0, Qt::Key_8, Qt::Key_9, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                      Qt::Key_6, Qt::Key_7}) {
    QTest::keyClick(dialog->listVisible, key);
  }
  QTest::keyClick(dialog->listVisible, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(triggered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  // The pointer over a row shows its full path while rows show names.
  const QPoint over = dialog->listVisible->visualItemRect(dialog->listVisible->item(0)).center();
  dialog->listVisible->setToolTip(QString());
  QTest::mouseMove(dialog->listVisible->viewport(), over);
  EXPECT_EQ(dialog->listVisible->toolTip().toStdString(), a);

  // Enter opens the selected result.
  QTest::keyClick(dialog->listVisible, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->OpenFileSearched(), a);
}

TEST_F(LibraryActionsTest, DoubleClickOpensAndEnterWithoutSelectionDoesNothing) {
  const std::string a = Comic("a.cbz", 1, 10, 10);
  auto dialog = OpenAndSearch();
  dialog->listVisible->clearSelection();
  QTest::keyClick(dialog->listVisible, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  QListWidgetItem* row = Row(*dialog, "a.cbz");
  ASSERT_NE(row, nullptr);
  const QPoint at = dialog->listVisible->visualItemRect(row).center();
  QTest::mouseClick(dialog->listVisible->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(dialog->listVisible->viewport(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->OpenFileSearched(), a);
}


// Comics whose reads fail past their first 4 KiB (a disk with a bad sector
// there, a share that fails mid-file), one of each format the preview
// reads: the preview shows why in place of the page count, in the
// interface language, and no box; a comic beside them reads as before.
TEST_F(LibraryActionsTest, PreviewOfAComicWhoseReadsFailShowsWhyInPlaceOfTheCount) {
  constexpr std::uint64_t kReadable = 4096;
  std::string filler(3 * kReadable, '\0');
  for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string page = testing::PngBytes(8, 8, qRgb(0, 0, 255));
  Comic("failing.cbz", 2, 10, 10, {{"extra.dat", filler}});
  testing::WriteBytes(comics_ + "/failing.cbr",
                      testing::WriteRar5Archive({testing::Rar5Member::File("P01.png", page),
                                                 testing::Rar5Member::File("extra.dat", filler),
                                                 testing::Rar5Member::File("p02.png", page)}));
  testing::WriteBytes(comics_ + "/failing.cba",
                      testing::BuildAce({{"P01.png", page}, {"extra.dat", filler}, {"p02.png", page}}));
  Comic("good.cbz", 3, 10, 10, {{"extra.dat", filler}});
  auto dialog = OpenAndSearch();
  ASSERT_EQ(dialog->listVisible->count(), 4);

  const platform::ScopedFsReadFault fault([&](const std::string& path, std::uint64_t offset, std::size_t size) {
    return path.find("/failing.") != std::string::npos && offset + size > kReadable ? EIO : 0;
  });
  ScopedMessageBoxAnswerer boxes;
  struct Language {
    int index;
    std::string reason;
  };
  for (const Language& language : {Language{0, "Input/output error"}, Language{4, "Erreur d'entrée/sortie"}}) {
    LanguageCatalogue().SetLanguageSelected(language.index);
    for (const char* name : {"failing.cbz", "failing.cbr", "good.cbz", "failing.cba"}) {
      SCOPED_TRACE(std::to_string(language.index) + " " + name);
      ASSERT_TRUE(ClickRowAndWait(*dialog, name));
      const std::string count = Label(dialog->lblNumImagesInput);
      if (std::string(name) == "good.cbz") {
        EXPECT_TRUE(count.starts_with("3    (")) << count;
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->ImagePreview->isVisible(); }, 5000));
      } else {
        EXPECT_EQ(count, language.reason);
        EXPECT_FALSE(dialog->ImagePreview->isVisible());
      }
    }
  }
  LanguageCatalogue().SetLanguageSelected(0);
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace folivant
