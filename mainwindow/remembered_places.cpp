#include "mainwindow/remembered_places.h"

#include "app/config_lines.h"
#include "platform/file_dialog/places.h"

namespace folivant {
namespace {

// The source installed last; a window ending after another was made leaves
// the newer window's source in place.
const RememberedPlacesSource* installed = nullptr;

}  // namespace

std::vector<std::string> RememberedFolderLines(const ConfigStore& store) {
  std::vector<std::string> folders;
  for (const int line :
       {CfgLastOpenedFolder, CfgLastImageDialogFolder, CfgLastContainerFolder, CfgLastCreateFolder, CfgLastPdfFolder}) {
    if (!store.Line(line).empty()) folders.push_back(store.Line(line));
  }
  return folders;
}

RememberedPlacesSource::RememberedPlacesSource(const ConfigStore& store) {
  platform::SetRememberedFolders([&store] { return RememberedFolderLines(store); });
  installed = this;
}

RememberedPlacesSource::~RememberedPlacesSource() {
  if (installed != this) return;
  platform::SetRememberedFolders(nullptr);
  installed = nullptr;
}

}  // namespace folivant
