// The file dialogs write sizes, dates and the file system's reasons in the
// interface language, and show their titles and dates whole: the folder
// model's rows, New Folder's refusal box, the width of message boxes and
// of the New Folder prompt for their titles, and the date column of the
// open dialog at its first size. Qt's translations come from Debian's
// qt6-translations-l10n; without it the tests skip.
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/new_folder_prompt.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::FolderModel;
using testing::WhileDialogIsUp;

constexpr int kEnglish = 0;
constexpr int kFrench = 4;
constexpr int kGerman = 5;
constexpr int kCzech = 6;

// 17 December 2026, 00:05 UTC.
constexpr time_t kModified = 1'797'465'900;

class DialogLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm")) {
      GTEST_SKIP() << "Qt's translations are not installed: install the package qt6-translations-l10n";
    }
    LanguageCatalogue().Init();
    LanguageCatalogue().SetLanguageSelected(kEnglish);
  }
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(kEnglish); }

  // A file of `size` bytes in the folder, modified at kModified.
  std::string File(const char* name, std::size_t size) {
    const std::string path = folder_.File(name);
    testing::WriteBytes(path, std::string(size, 'x'));
    const timespec times[2] = {{kModified, 0}, {kModified, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    return path;
  }

  testing::TempDir home_;
  testing::ScopedEnv home_env_{"HOME", home_.path()};
  testing::ScopedEnv config_env_{"XDG_CONFIG_HOME", home_.File("config")};
  testing::ScopedEnv cache_env_{"XDG_CACHE_HOME", home_.File("cache")};
  testing::ScopedEnv data_env_{"XDG_DATA_HOME", home_.File("data")};
  testing::ScopedTimeZone zone_{"UTC"};
  testing::TempDir folder_;
};

// The size and date columns follow the interface language; the process's
// own locale, which number fields rely on, stays as it was.
TEST_F(DialogLanguageTest, SizesAndDatesOfTheRowsAreInTheInterfaceLanguage) {
  File("small.jpg", 10);
  File("large.cbz", 30'003);
  const QLocale process_locale;
  struct Case {
    int language;
    const char* small;
    const char* large;
    const char* date;
  };
  for (const Case& c : {Case{kGerman, "10 Bytes", "29,30 KiB", "17.12.2026 00:05"},
                        Case{kFrench, "10 octets", "29,30 Kio", "17/12/2026 00:05"}}) {
    SCOPED_TRACE(c.language);
    LanguageCatalogue().SetLanguageSelected(c.language);
    FolderModel model;
    QSignalSpy loaded(&model, &FolderModel::FolderLoaded);
    const QModelIndex root = model.SetRootPath(folder_.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsLoading(folder_.path()); }, 10000));
    const auto cell = [&](const char* name, int column) {
      return model.Index(folder_.File(name)).siblingAtColumn(column).data().toString().toStdString();
    };
    EXPECT_EQ(cell("small.jpg", FolderModel::kSizeColumn), c.small);
    EXPECT_EQ(cell("large.cbz", FolderModel::kSizeColumn), c.large);
    EXPECT_EQ(cell("large.cbz", FolderModel::kModifiedColumn), c.date);
    EXPECT_EQ(QLocale(), process_locale);
    EXPECT_TRUE(root.isValid());
  }
}

// Runs New Folder in the folder with the making refused with `error`: the
// name typed once, a prompt that comes back cancelled. The boxes said.
std::vector<platform::MessageBoxRequest> RefusedNewFolder(const std::string& folder, int error) {
  platform::ScopedMessageBoxAnswerer boxes;
  const platform::ScopedFsFault refuse(
      [error](platform::FsOp op, const std::string&) { return op == platform::FsOp::MakeDir ? error : 0; });
  FolderModel model;
  const QModelIndex root = model.SetRootPath(folder);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !model.IsLoading(folder); }, 10000));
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
    auto* field = prompt->findChild<QLineEdit*>();
    if (ends > 0 || field == nullptr) {
      prompt->reject();
      return;
    }
    field->setText("made");
    QTest::keyClick(field, Qt::Key_Return);
  });
  poll.start();
  EXPECT_FALSE(platform::PromptNewFolder(nullptr, model, folder).isValid());
  EXPECT_TRUE(root.isValid());
  return boxes.shown();
}

// The reason in New Folder's box is the program's text of the interface
// language where it has one (its catalogue's, Qt's translation's).
TEST_F(DialogLanguageTest, TheFileSystemsReasonInABoxIsInTheInterfaceLanguage) {
  struct Case {
    int language;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {kGerman, EEXIST, "Die Datei existiert bereits"},
      {kGerman, EACCES, "Zugriff verweigert"},
      {kGerman, EPERM, "Vorgang nicht zul\xC3\xA4ssig"},
      {kFrench, EEXIST, "Le fichier existe d\xC3\xA9j\xC3\xA0"},
      {kFrench, EROFS, "Syst\xC3\xA8me de fichiers en lecture seule"},
      {kCzech, EPERM, "Operace nen\xC3\xAD povolena"},
      {kEnglish, EEXIST, "File exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + " " + c.reason);
    LanguageCatalogue().SetLanguageSelected(c.language);
    const std::vector<platform::MessageBoxRequest> said = RefusedNewFolder(folder_.path(), c.error);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said.front().text, folder_.File("made") + "\n" + c.reason);
  }
}

// The width a window's title takes in the title-bar font, with room beside
// it for the window's icon and the close, minimise and maximise buttons
// (each about a line high): what the window must be at least as wide as.
int TitleWidth(const QString& title) {
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  return metrics.horizontalAdvance(title) + 5 * metrics.height();
}

// A title wider than what the window holds shows whole at the first size:
// a message box's (a menu's caption as the title), New Folder's prompt's.
TEST_F(DialogLanguageTest, TitlesShowWholeAtTheFirstSize) {
  for (const int language : {kGerman, kEnglish}) {
    SCOPED_TRACE(language);
    LanguageCatalogue().SetLanguageSelected(language);
    const std::string title = "Open cbz, cbr, cba, cb7, zip, rar, ace, 7z";
    int box_width = 0;
    WhileDialogIsUp<QMessageBox>(
        [&] { platform::ShowMessageBox(title, "x", platform::MsgIcon::Exclamation); },
        [&](QMessageBox& box) { box_width = box.width(); });
    EXPECT_GE(box_width, TitleWidth(QString::fromStdString(title)));

    FolderModel model;
    model.SetRootPath(folder_.path());
    QString prompt_title;
    int prompt_width = 0;
    WhileDialogIsUp<QInputDialog>([&] { platform::PromptNewFolder(nullptr, model, folder_.path()); },
                                  [&](QInputDialog& prompt) {
                                    prompt_title = prompt.windowTitle();
                                    prompt_width = prompt.width();
                                  });
    EXPECT_FALSE(prompt_title.isEmpty());
    EXPECT_GE(prompt_width, TitleWidth(prompt_title)) << prompt_title.toStdString();
  }
}

// The date column is as wide as its dates at the dialog's first size.
TEST_F(DialogLanguageTest, TheDateColumnShowsItsDatesWhole) {
  File("a.cbz", 1);
  for (const int language : {kEnglish, kGerman}) {
    SCOPED_TRACE(language);
    LanguageCatalogue().SetLanguageSelected(language);
    platform::OpenFilesDialogRequest request;
    request.title = "Open";
    request.start_folder = folder_.path();
    int width = 0;
    int needed = 0;
    WhileDialogIsUp<platform::FileChooserDialog>(
        [&] { platform::ShowOpenFilesDialog(request); },
        [&](platform::FileChooserDialog& dialog) {
          const QModelIndex row = testing::ChooserRow(dialog, "a.cbz");
          ASSERT_TRUE(row.isValid());
          auto* list = dialog.findChild<QTreeView*>("fileList");
          width = list->header()->sectionSize(FolderModel::kModifiedColumn);
          // What the list's delegate needs for the row's date.
          QStyleOptionViewItem option;
          option.initFrom(list->viewport());
          option.font = list->font();
          needed = list->itemDelegate()->sizeHint(option, row.siblingAtColumn(FolderModel::kModifiedColumn)).width();
        });
    EXPECT_GT(needed, 0);
    EXPECT_GE(width, needed);
  }
}

}  // namespace
}  // namespace folivant
