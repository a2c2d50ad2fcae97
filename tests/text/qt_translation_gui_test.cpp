// The dialogs speak the interface language through Qt's translation: the
// program's file dialog (with Qt's own dialog's texts) and the colour dialog, offscreen with the real widgets.
// Qt's translations come from Debian's qt6-translations-l10n, which
// scripts/setup installs; without it the tests skip.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <string>

#include "platform/colour_dialog.h"
#include "platform/file_dialog/file_chooser_dialog.h"
#include "platform/file_dialog/folder_model.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_dialog/folder_dialog.h"
#include "platform/file_dialog/save_dialog.h"
#include "tests/support/file_chooser_rows.h"
#include "tests/support/test_support.h"
#include "tests/support/while_dialog_is_up.h"
#include "text/language.h"
#include "text/qt_translation.h"

namespace folivant {
namespace {

using testing::WhileDialogIsUp;

// Opens the real file, folder and colour dialogs in several interface languages and reads the
// texts off their widgets. A test picks a language on the shared LanguageCatalogue(), then hands
// WhileDialogIsUp one function that starts the dialog and another that copies its texts into
// locals, which are checked afterwards. The language is set before the dialog starts, and two
// tests also switch it while the dialog is up. The fixture skips the tests when Qt's German
// translation file is absent and returns the catalogue to English at the end.
constexpr int kEnglish = 0;
constexpr int kSpanish = 1;
constexpr int kGerman = 5;
// Serbian is a language of the program for which Qt's texts stay English; QtTranslationLocale
// gives an empty locale for it, as for English.
constexpr int kSerbian = 7;

// For "de" this gives qtbase_de.qm in the translations folder of the Qt the test runs with.
QString QtTranslationFile(std::string_view locale) {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" + QString::fromUtf8(locale) + ".qm";
}

// A missing label yields a text such as "<no fileNameLabel>" instead of a null dereference, so a
// failed comparison names the widget that was not found.
QString LabelText(QWidget& dialog, const char* name) {
  auto* label = dialog.findChild<QLabel*>(name);
  return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(name);
}

// Searches by class as well as by name: a button that is not a QPushButton counts as missing even
// if its object name matches.
QString ButtonText(QWidget& dialog, const char* name) {
  auto* button = dialog.findChild<QPushButton*>(name);
  return button != nullptr ? button->text() : QStringLiteral("<no %1>").arg(name);
}

// The columns of the file list whose header text does not fit the width
// the column has, each as "header: width < needed".
std::vector<std::string> ClippedHeaders(QWidget& dialog) {
  std::vector<std::string> clipped;
  auto* list = dialog.findChild<QTreeView*>("fileList");
  // A non-empty result makes a missing list fail the callers, which expect an empty vector when
  // nothing is clipped.
  if (list == nullptr) return {"<no fileList>"};
  QHeaderView* header = list->header();
  for (int column = 0; column < header->count(); ++column) {
    // The hint follows the header's current text, so after a language switch it measures the new
    // words against the width the column has now. A "Size" column 40 wide that needs 55 would be
    // listed as "Size: 40 < 55".
    const int needed = header->sectionSizeHint(column);
    if (header->sectionSize(column) < needed) {
      clipped.push_back(list->model()->headerData(column, Qt::Horizontal).toString().toStdString() + ": " +
                        std::to_string(header->sectionSize(column)) + " < " + std::to_string(needed));
    }
  }
  return clipped;
}

class QtTranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The German file stands for the whole package. Skipping in SetUp keeps the test body from
    // running, but TearDown still runs.
    if (!QFileInfo::exists(QtTranslationFile("de"))) {
      GTEST_SKIP() << "Qt's translations are not installed (" << QtTranslationFile("de").toStdString()
                   << " is missing): install the package qt6-translations-l10n (scripts/setup does)";
    }
    // Init sets the index to -1, so choosing English next is a change and loads its table. Without
    // it, a catalogue already at English would treat the call as the same index and do nothing.
    LanguageCatalogue().Init();
    LanguageCatalogue().SetLanguageSelected(kEnglish);
  }
  // The catalogue is shared by the whole process, so a language left active here would carry over
  // into whatever runs next.
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(kEnglish); }

  // What the reader sees in the open commands' dialog.
  struct OpenDialogTexts {
    QString file_name;
    QString look_in;
    QString size_column;
    QString accept_button;
  };
  // Opens the dialog in the language active at the time of the call and returns copies of its
  // texts, so callers can compare them after the widgets are gone.
  OpenDialogTexts ShowOpenDialog() {
    platform::OpenFilesDialogRequest request;
    request.title = "Open";
    request.filters = {{"Comics", "*.cbz;*.cbr"}};
    request.start_folder = folder_.path();
    OpenDialogTexts texts;
    WhileDialogIsUp<platform::FileChooserDialog>(
        [&] { platform::ShowOpenFilesDialog(request); },
        [&](platform::FileChooserDialog& dialog) {
          texts.file_name = LabelText(dialog, "fileNameLabel");
          texts.look_in = LabelText(dialog, "lookInLabel");
          // A missing list or button leaves its text empty, which then fails where a fixed word is
          // expected.
          if (auto* files = dialog.findChild<QTreeView*>("fileList")) {
            texts.size_column = files->model()->headerData(1, Qt::Horizontal).toString();
          }
          if (auto* button = dialog.findChild<QPushButton*>("acceptButton")) texts.accept_button = button->text();
        });
    return texts;
  }

  // home_ must stay above the four ScopedEnv members: members are initialised in the order of
  // declaration, and those initialisers call home_.path() and home_.File(). Destruction runs in
  // reverse, so the folder outlives them. With these variables redirected, the dialogs do not pick
  // up settings from the home of the account that runs the tests.
  testing::TempDir home_;
  testing::ScopedEnv home_env_{"HOME", home_.path()};
  testing::ScopedEnv config_env_{"XDG_CONFIG_HOME", home_.File("config")};
  testing::ScopedEnv cache_env_{"XDG_CACHE_HOME", home_.File("cache")};
  testing::ScopedEnv data_env_{"XDG_DATA_HOME", home_.File("data")};
  // The folder the file and folder dialogs start in. GoogleTest builds a new fixture object for
  // each test, so it holds only what that test writes there.
  testing::TempDir folder_;
};

// Switching languages one after the other, back and forth: the dialog opened
// after each switch has that language's texts, English where Qt has none.
TEST_F(QtTranslationTest, OpenDialogIsInTheInterfaceLanguage) {
  struct Step {
    int language;
    const char* file_name;
    const char* look_in;
    const char* size_column;
    const char* accept_button;
  };
  // German comes back after English to show that a translation can be loaded a second time.
  // Serbian follows German directly: if the old translation were not removed, its step would still
  // show "Datei&name:". The "&" marks the shortcut letter and is part of the text the widgets
  // return.
  const Step steps[] = {
      {kGerman, "Datei&name:", "Suchen in:", "Größe", "&Öffnen"},
      {kEnglish, "File &name:", "Look in:", "Size", "&Open"},
      {kGerman, "Datei&name:", "Suchen in:", "Größe", "&Öffnen"},
      {kSerbian, "File &name:", "Look in:", "Size", "&Open"},
      {1, "&Nombre de fichero:", "Ver en:", "Tamaño", "&Abrir"},
      {kEnglish, "File &name:", "Look in:", "Size", "&Open"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.language);
    LanguageCatalogue().SetLanguageSelected(step.language);
    const OpenDialogTexts texts = ShowOpenDialog();
    EXPECT_EQ(texts.file_name.toStdString(), step.file_name);
    EXPECT_EQ(texts.look_in.toStdString(), step.look_in);
    EXPECT_EQ(texts.size_column.toStdString(), step.size_column);
    EXPECT_EQ(texts.accept_button.toStdString(), step.accept_button);
  }
}

// Every language Qt has a translation for names a file that is installed,
// and its dialog is not English; English and Serbian stay English.
TEST_F(QtTranslationTest, EachLanguageFindsItsTranslation) {
  LanguageCatalogue().SetLanguageSelected(kEnglish);
  // The baseline is read from a real dialog rather than written out, so the loop compares dialog
  // with dialog.
  const OpenDialogTexts english = ShowOpenDialog();
  for (int language = 0; language < 9; ++language) {
    SCOPED_TRACE(language);
    const std::string_view locale = QtTranslationLocale(language);
    const bool translated = language != kEnglish && language != kSerbian;
    // Checks both directions: a translated language must name a locale, and English and Serbian
    // must not.
    EXPECT_EQ(!locale.empty(), translated);
    if (translated) {
      EXPECT_TRUE(QFileInfo::exists(QtTranslationFile(locale))) << locale;
    }
    LanguageCatalogue().SetLanguageSelected(language);
    const OpenDialogTexts texts = ShowOpenDialog();
    if (translated) {
      EXPECT_NE(texts.file_name, english.file_name);
    } else {
      EXPECT_EQ(texts.file_name, english.file_name);
      EXPECT_EQ(texts.size_column, english.size_column);
    }
  }
}

// A switch while the dialog is up re-texts it at once.
TEST_F(QtTranslationTest, OpenDialogFollowsASwitchWhileItIsUp) {
  LanguageCatalogue().SetLanguageSelected(kGerman);
  platform::OpenFilesDialogRequest request;
  request.title = "Open";
  request.start_folder = folder_.path();
  std::vector<std::string> seen;
  // Joins a label and a button into one string, so each entry of seen shows whether both changed
  // together.
  const auto texts = [](QWidget& dialog) {
    return (LabelText(dialog, "fileNameLabel") + " | " + ButtonText(dialog, "cancelButton")).toStdString();
  };
  WhileDialogIsUp<platform::FileChooserDialog>([&] { platform::ShowOpenFilesDialog(request); },
                               [&](platform::FileChooserDialog& dialog) {
                                 seen.push_back(texts(dialog));
                                 LanguageCatalogue().SetLanguageSelected(kEnglish);
                                 // Delivers queued events, such as the LanguageChange that Qt
                                 // passes on to top-level widgets, before the texts are read
                                 // again. Read straight after the switch, the dialog could still
                                 // show the old language.
                                 QApplication::processEvents();
                                 seen.push_back(texts(dialog));
                                 LanguageCatalogue().SetLanguageSelected(kGerman);
                                 QApplication::processEvents();
                                 seen.push_back(texts(dialog));
                               });
  EXPECT_EQ(seen, (std::vector<std::string>{"Datei&name: | Abbrechen", "File &name: | Cancel",
                                            "Datei&name: | Abbrechen"}));
}

// The save dialog of the page and list writers.
TEST_F(QtTranslationTest, SaveDialogIsInTheInterfaceLanguage) {
  LanguageCatalogue().SetLanguageSelected(kGerman);
  platform::SaveFileDialogRequest request;
  request.title = "Save";
  request.filters = {{"JPEG", "*.jpg"}};
  request.start_folder = folder_.path();
  QString file_name, file_type, accept_button;
  WhileDialogIsUp<platform::FileChooserDialog>(
      [&] { platform::ShowSaveFileDialog(request); },
      [&](platform::FileChooserDialog& dialog) {
        file_name = LabelText(dialog, "fileNameLabel");
        file_type = LabelText(dialog, "fileTypeLabel");
        // The open and save dialogs share the class FileChooserDialog and the name acceptButton,
        // so only the text tells them apart: "S&peichern" here, "&Öffnen" in the open dialog.
        if (auto* button = dialog.findChild<QPushButton*>("acceptButton")) accept_button = button->text();
      });
  EXPECT_EQ(file_name.toStdString(), "Datei&name:");
  EXPECT_EQ(file_type.toStdString(), "Dateien des Typs:");
  EXPECT_EQ(accept_button.toStdString(), "S&peichern");
}

// The folder picker is the program's own, with Qt's standard buttons and
// Qt's own file dialog's texts.
TEST_F(QtTranslationTest, FolderPickerButtonsAreInTheInterfaceLanguage) {
  struct Case {
    int language;
    const char* cancel;
    const char* new_folder;
    const char* show_hidden;
  };
  for (const Case& c : {Case{kGerman, "Abbrechen", "&Neues Verzeichnis", "&Versteckte Dateien anzeigen"},
                        Case{kEnglish, "Cancel", "&New Folder", "Show &hidden files"}}) {
    SCOPED_TRACE(c.language);
    LanguageCatalogue().SetLanguageSelected(c.language);
    platform::PickFolderRequest request;
    request.title = "Folder";
    request.start_folder = folder_.path();
    QString cancel, new_folder, show_hidden;
    // The picker is addressed by its base class QDialog, and its widgets have names of their own:
    // its cancel button is cmdCancel, where the open and save dialogs use cancelButton.
    WhileDialogIsUp<QDialog>([&] { platform::PickFolder(request); },
                             [&](QDialog& dialog) {
                               if (auto* button = dialog.findChild<QPushButton*>("cmdCancel")) cancel = button->text();
                               if (auto* button = dialog.findChild<QPushButton*>("newFolderButton")) {
                                 new_folder = button->text();
                               }
                               // This entry is a QAction, not a button, but it is a child object
                               // of the dialog, so its text can be read without opening a menu.
                               if (auto* action = dialog.findChild<QAction*>("showHiddenAction")) {
                                 show_hidden = action->text();
                               }
                             });
    EXPECT_EQ(cancel.toStdString(), c.cancel);
    EXPECT_EQ(new_folder.toStdString(), c.new_folder);
    EXPECT_EQ(show_hidden.toStdString(), c.show_hidden);
  }
}

// The open and save dialogs' Cancel is the folder pickers' Cancel, word for
// word, in each language.
TEST_F(QtTranslationTest, ChoosersCancelIsThePickersCancel) {
  // std::pair deduces const char* for the words, so the pairs share one type although the literals
  // differ in length. The braced list in the loop needs that.
  for (const auto& [language, cancel] :
       {std::pair{kGerman, "Abbrechen"}, std::pair{kSpanish, "Cancelar"}, std::pair{kEnglish, "Cancel"}}) {
    SCOPED_TRACE(language);
    LanguageCatalogue().SetLanguageSelected(language);
    platform::PickFolderRequest pick;
    pick.title = "Folder";
    pick.start_folder = folder_.path();
    QString picker_cancel;
    WhileDialogIsUp<QDialog>([&] { platform::PickFolder(pick); },
                             [&](QDialog& dialog) { picker_cancel = ButtonText(dialog, "cmdCancel"); });
    platform::OpenFilesDialogRequest open;
    open.title = "Open";
    open.start_folder = folder_.path();
    QString open_cancel;
    WhileDialogIsUp<platform::FileChooserDialog>(
        [&] { platform::ShowOpenFilesDialog(open); },
        [&](platform::FileChooserDialog& dialog) { open_cancel = ButtonText(dialog, "cancelButton"); });
    platform::SaveFileDialogRequest save;
    save.title = "Save";
    save.start_folder = folder_.path();
    QString save_cancel;
    WhileDialogIsUp<platform::FileChooserDialog>(
        [&] { platform::ShowSaveFileDialog(save); },
        [&](platform::FileChooserDialog& dialog) { save_cancel = ButtonText(dialog, "cancelButton"); });
    // Only the picker is held against the fixed word; the other two are held against what the
    // picker showed. If all three changed their wording together, just this first check would
    // fail.
    EXPECT_EQ(picker_cancel.toStdString(), cancel);
    EXPECT_EQ(open_cancel.toStdString(), picker_cancel.toStdString());
    EXPECT_EQ(save_cancel.toStdString(), picker_cancel.toStdString());
  }
}

// The type column speaks the interface language: Qt's "<suffix> File" where
// the language has that phrase, and where it has only its word for a file
// (German), that word rather than the English phrase.
TEST_F(QtTranslationTest, TypeColumnIsInTheInterfaceLanguage) {
  // One entry for each phrase of the type column: a file with a suffix, a file without one and,
  // below, a folder.
  testing::WriteBytes(folder_.File("x.cbz"), "z");
  testing::WriteBytes(folder_.File("README"), "r");
  ASSERT_TRUE(QDir(QString::fromStdString(folder_.path())).mkdir("sub"));
  struct Case {
    int language;
    const char* suffixed;
    const char* plain;
    const char* folder;
  };
  for (const Case& c : {Case{kGerman, "Datei", "Datei", "Verzeichnis"},
                        Case{kSpanish, "Archivo cbz", "Archivo", "Carpeta"},
                        Case{kEnglish, "cbz File", "File", "Folder"}}) {
    SCOPED_TRACE(c.language);
    LanguageCatalogue().SetLanguageSelected(c.language);
    // No filters are set, because a pattern such as *.cbz would keep README out of the list and
    // its row could not be found.
    platform::OpenFilesDialogRequest request;
    request.title = "Open";
    request.start_folder = folder_.path();
    std::string suffixed, plain, folder;
    WhileDialogIsUp<platform::FileChooserDialog>(
        [&] { platform::ShowOpenFilesDialog(request); },
        [&](platform::FileChooserDialog& dialog) {
          // ChooserRow finds the entry's row by name, and siblingAtColumn moves along that row to
          // the type column. data() without a role reads the displayed text. An invalid index
          // gives an empty string, which matches none of the expected words.
          const auto type = [&](const std::string& name) {
            return testing::ChooserRow(dialog, name)
                .siblingAtColumn(platform::FolderModel::kTypeColumn)
                .data()
                .toString()
                .toStdString();
          };
          suffixed = type("x.cbz");
          plain = type("README");
          folder = type("sub");
        });
    EXPECT_EQ(suffixed, c.suffixed);
    EXPECT_EQ(plain, c.plain);
    EXPECT_EQ(folder, c.folder);
  }
}

// Each column of the list is wide enough for its header text at the
// dialog's first size ("Änderungsdatum" is wider than "Date Modified"), and
// a switch of language while the dialog is up widens what no longer fits.
TEST_F(QtTranslationTest, ColumnHeadersFitTheirTexts) {
  LanguageCatalogue().SetLanguageSelected(kGerman);
  platform::OpenFilesDialogRequest request;
  request.title = "Open";
  request.start_folder = folder_.path();
  // Three measurements from two dialogs: one opened in German, one opened in English, and the
  // second again after switching to German. The last covers columns first sized for the shorter
  // English headers.
  std::vector<std::string> german_first, english_first, german_after_switch;
  WhileDialogIsUp<platform::FileChooserDialog>([&] { platform::ShowOpenFilesDialog(request); },
                                               [&](platform::FileChooserDialog& dialog) {
                                                 german_first = ClippedHeaders(dialog);
                                               });
  LanguageCatalogue().SetLanguageSelected(kEnglish);
  WhileDialogIsUp<platform::FileChooserDialog>([&] { platform::ShowOpenFilesDialog(request); },
                                               [&](platform::FileChooserDialog& dialog) {
                                                 english_first = ClippedHeaders(dialog);
                                                 LanguageCatalogue().SetLanguageSelected(kGerman);
                                                 // The dialog needs its pending events before it is
                                                 // measured again; otherwise the check could see the
                                                 // old headers or the old widths.
                                                 QApplication::processEvents();
                                                 german_after_switch = ClippedHeaders(dialog);
                                               });
  // An empty list means no header is clipped. On failure the vector is printed with the column,
  // the width it has and the width it needs.
  EXPECT_EQ(german_first, std::vector<std::string>{});
  EXPECT_EQ(english_first, std::vector<std::string>{});
  EXPECT_EQ(german_after_switch, std::vector<std::string>{});
}

// The colour dialog of the settings and the filters.
TEST_F(QtTranslationTest, ColourDialogIsInTheInterfaceLanguage) {
  for (const auto& [language, basic_colours] :
       {std::pair{kGerman, "Grundfar&ben"}, std::pair{kEnglish, "&Basic colors"}}) {
    SCOPED_TRACE(language);
    LanguageCatalogue().SetLanguageSelected(language);
    QStringList labels;
    bool qt_dialog = false;
    WhileDialogIsUp<QColorDialog>([] { platform::PickColour(0x00FF00u); },
                                  [&](QColorDialog& dialog) {
                                    // Qt's translation and the label search below apply only to
                                    // Qt's own dialog. A native one would take its texts from the
                                    // platform and have no QLabel children to read.
                                    qt_dialog = dialog.testOption(QColorDialog::DontUseNativeDialog);
                                    // Collects the texts of all labels, because the wanted one is
                                    // recognised by its words and not by an object name. If it is
                                    // missing, the failure message lists what was found.
                                    for (QLabel* label : dialog.findChildren<QLabel*>()) labels.push_back(label->text());
                                  });
    EXPECT_TRUE(labels.contains(basic_colours)) << labels.join(" | ").toStdString();
    EXPECT_TRUE(qt_dialog);
  }
}

}  // namespace
}  // namespace folivant
