#include "app/config_lines.h"

#include <stdexcept>
#include <utility>

#include "app/one_line_text.h"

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

bool ConfigStore::ChangeLine(int line, std::string text) {
  CheckLine(line);
  // Written as it stands, such a text would split into two lines of the file
  // and move every line after it by one.
  if (!FitsOneLine(text)) return false;
  ConfigLines[line] = std::move(text);
  ConfigLineChanged[line] = true;
  ConfigDirty = true;
  return true;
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
