// Entry point of the viewer: loads the configuration, chooses the interface
// language, loads the resource window and shows the main window. The full
// start-up sequence (run modes, hand-off to a running instance, work
// folders, the start document) comes with the start-up module.
#include <QApplication>
#include <memory>

#include "app/config_lines.h"
#include "app/config_placement.h"
#include "app/config_validation.h"
#include "app/config_writer.h"
#include "app/file_associations.h"
#include "app/language_choice.h"
#include "app/product.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "platform/clock.h"
#include "settings/resources_window.h"
#include "text/language.h"

int main(int argc, char** argv) {
  using namespace folivant;
  QApplication app(argc, argv);
  QApplication::setApplicationName(kProductName);
  GetRunUsage().RunStartTime = platform::GetClock().Now();

  ConfigStore& store = GetConfigStore();
  ConfigFileState& state = GetConfigFileState();
  const ConfigFolders folders = CurrentConfigFolders();
  LanguageCatalogue().Init();
  frmResources* resources = nullptr;
  LoadConfiguration(folders, store, state, [&](ConfigStore& loaded) {
    ChooseInterfaceLanguage(loaded.ConfigLines, LanguageCatalogue(), folders.program_folder);
    // The resource window picks the common fonts from the loaded lines; the
    // repair of the lines then takes its font as a default.
    resources = &Resources();
    ValidateConfigLines(*resources);
  });
  static NoFileAssociations associations;
  resources->AttachConfigWriter(std::make_unique<ConfigWriter>(
      store, state.SettingsFile, associations, CurrentProgramLocation()));

  MainWindowContext context;
  context.settings_file = &state.SettingsFile;
  context.resources = resources;
  if (argc > 1) context.command_line_document = argv[1];
  frmMain window(context);
  window.Form_Load();
  window.show();
  return QApplication::exec();
}
