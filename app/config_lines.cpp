#include "app/config_lines.h"

#include <stdexcept>
#include <utility>

namespace folivant {

namespace {

void CheckLine(int line) {
  if (!IsConfigLine(line)) throw std::out_of_range("no configuration line " + std::to_string(line));
}

}  // namespace

const std::string& ConfigStore::Line(int line) const {
  CheckLine(line);
  return ConfigLines[line];
}

void ConfigStore::ChangeLine(int line, std::string text) {
  CheckLine(line);
  ConfigLines[line] = std::move(text);
  ConfigLineChanged[line] = true;
  ConfigDirty = true;
}

void ConfigStore::ClearChangeMarks() {
  ConfigLineChanged.fill(false);
  ConfigDirty = false;
}

ConfigStore& GetConfigStore() {
  static ConfigStore store;
  return store;
}

}  // namespace folivant
