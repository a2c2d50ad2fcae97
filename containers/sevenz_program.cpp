#include "containers/sevenz_program.h"

#include <QCoreApplication>
#include <QWidget>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/window_helpers.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/answering/program_search.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

// A path the program can be run from: an existing regular file that may be
// executed. Anything else (a folder, a readme picked in the dialog) would
// make every later open fail without asking again. Asked off the interface
// thread (a program remembered on a share that does not answer holds no
// window); nothing when the wait was given up.
std::optional<bool> NamesRunnableProgram(const std::string& path) {
  if (path.empty()) return false;
  // Only an absolute path is searched for as itself; any other is no
  // program of ours (it would be found from the current folder).
  if (path.front() != '/') return false;
  const std::optional<std::string> found = platform::FindProgramWhileAnswering(MainWindowForHelpers(), path);
  if (!found) return std::nullopt;
  return !found->empty();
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
  // Copied: the store may change while the answers are awaited.
  const std::string configured = store.Line(CfgSevenZipPath);
  const std::optional<bool> runnable = NamesRunnableProgram(configured);
  if (!runnable) return {};
  if (*runnable) return configured;
  const std::optional<std::string> on_path = platform::FindProgramWhileAnswering(MainWindowForHelpers(), name_on_path);
  if (!on_path) return {};
  if (!on_path->empty()) return *on_path;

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
  const std::optional<bool> chosen_runnable = NamesRunnableProgram(chosen);
  if (!chosen_runnable || !*chosen_runnable) return {};
  store.ChangeLine(CfgSevenZipPath, chosen);
  return chosen;
}

}  // namespace folivant
