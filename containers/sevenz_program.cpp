#include "containers/sevenz_program.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/window_helpers.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/program_start.h"
#include "text/language.h"

namespace folivant {
namespace {

// A path the program can be run from: an existing regular file that may be
// executed. Anything else (a folder, a readme picked in the dialog) would
// make every later open fail without asking again.
bool NamesRunnableProgram(const std::string& path) {
  return platform::IsExecutableFile(path);
}

// Runs the event loop once with the main window disabled, so that a click
// meant for the closing dialog does not reach the window under it.
void SettleAfterDialog() {
  if (QWidget* owner = MainWindowForHelpers()) owner->setEnabled(false);
  QCoreApplication::processEvents();
  if (QWidget* owner = MainWindowForHelpers()) owner->setEnabled(true);
}

}  // namespace

std::string LocateSevenZipProgram(ConfigStore& store, const std::string& name_on_path) {
  const std::string& configured = store.Line(CfgSevenZipPath);
  if (NamesRunnableProgram(configured)) return configured;
  if (std::string on_path = platform::FindProgramOnPath(name_on_path); !on_path.empty()) return on_path;

  const CLanguage& text = LanguageCatalogue();
  platform::MessageBoxRequest question;
  question.title = text.GetString("ERROR");
  question.text = text.GetString("FRMPDF_7ZIPNECCESARY");
  question.icon = platform::MsgIcon::Question;
  question.buttons = platform::MsgButtons::YesNo;
  if (platform::ShowMessageBox(question, MainWindowForHelpers()) != platform::MsgResult::Yes) return {};

  platform::OpenFileDialogRequest dialog;
  dialog.title = text.GetString("FRMPDF_7ZIPNECCESARY2");
  dialog.filter_description = "7z*";
  dialog.filter_pattern = "7z*";
  dialog.start_folder = CurrentProgramLocation().folder;
  const std::string chosen = platform::ShowOpenFileDialog(dialog, MainWindowForHelpers());
  SettleAfterDialog();
  if (!NamesRunnableProgram(chosen)) return {};
  store.ChangeLine(CfgSevenZipPath, chosen);
  return chosen;
}

}  // namespace folivant
