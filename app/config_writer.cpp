#include "app/config_writer.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "app/manage_files.h"
#include "app/product.h"
#include "app/text_scrambler.h"
#include "platform/file_io.h"
#include "platform/path_parts.h"
#include "platform/program_start.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::RemoveExtension;

namespace {

LineArray ToLineArray(const ConfigLineArray& lines) {
  return LineArray(std::vector<std::string>(lines.begin(), lines.end()), 0);
}

// The refresh list, in its order: container extensions are claimed from
// other programs, picture extensions only taken back from older versions.
struct RefreshEntry {
  const char* extension;
  bool claim_foreign;
};
constexpr RefreshEntry kRefreshList[] = {
    {"cbr", true},  {"cbz", true},  {"cba", true},  {"cb7", true},  {"jpg", false},
    {"jpeg", false}, {"jpe", false}, {"bmp", false}, {"png", false}, {"tif", false},
};

// Characters start..start+length-1 (1-based) of `text`, as far as it goes.
std::string_view Mid(std::string_view text, std::size_t start, std::size_t length) {
  if (start < 1 || start > text.size()) return {};
  return text.substr(start - 1, length);
}

// The value of a version part: one or more decimal digits and nothing else.
bool ReadVersionPart(std::string_view part, int& value) {
  if (part.empty()) return false;
  value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

ProgramLocation CurrentProgramLocation() {
  const std::string own = platform::OwnExecutablePath();
  if (own.empty()) return {};
  const std::filesystem::path exe(own);
  return {exe.parent_path().string(), exe.filename().string()};
}

std::string ConfigLockPath(const std::string& path) { return path + ".lock"; }

bool ReadConfigLines(const CReadWriteFile& file, ConfigLineArray& lines) {
  LineArray read(0, kConfigLineCount - 1);
  if (!file.b_ReadLinesRequested(read)) return false;
  std::move(read.items.begin(), read.items.end(), lines.begin());
  return true;
}

bool WriteConfigLines(const CReadWriteFile& file, const ConfigLineArray& lines) {
  if (IsReadOnlyFile(file.GetPath())) return false;
  return file.b_WriteLines(ToLineArray(lines), false);
}

int GetAssociatedVersion(FileAssociations& associations, const std::string& extension,
                         bool claim_foreign) {
  const std::string type_name = associations.GetExtensionProgId(extension);
  const std::string_view product = kProductName;
  const std::size_t found = type_name.find(product);
  const std::size_t pos = found == std::string::npos ? 0 : found + 1;  // 1-based
  if (type_name.size() < product.size() + 4 || pos == 0) {
    return !claim_foreign && pos == 0 ? 9999 : 0;
  }
  // "Folivant_2_31": one separator, the major digit, one more separator,
  // two minor digits.
  int major = 0;
  int minor = 0;
  if (!ReadVersionPart(Mid(type_name, pos + product.size() + 1, 1), major) ||
      !ReadVersionPart(Mid(type_name, pos + product.size() + 3, 2), minor)) {
    return 0;
  }
  return major * 100 + minor;
}

namespace {

// The re-read of a shared list, the caller holding the lock.
bool ReloadSharedListLinesLocked(ConfigStore& store, const CReadWriteFile& settings_file, int first_line,
                                 int last_line) {
  // Lines of the list that this instance changed and has not written yet
  // (the writer's first tick writes nothing) are newer than the file's.
  for (int line = first_line; line <= last_line; ++line) {
    if (store.ConfigLineChanged[static_cast<std::size_t>(line)]) return false;
  }
  LineArray work(0, last_line);
  if (!settings_file.b_ReadLinesRequested(work)) return false;
  for (int line = first_line; line <= last_line; ++line) {
    store.ConfigLines[static_cast<std::size_t>(line)] = work[line];
  }
  return true;
}

bool ValidListRange(const CReadWriteFile& settings_file, int first_line, int last_line) {
  return IsConfigLine(first_line) && IsConfigLine(last_line) && first_line <= last_line &&
         !settings_file.GetPath().empty();
}

}  // namespace

bool ReloadSharedListLines(ConfigStore& store, const CReadWriteFile& settings_file,
                           int first_line, int last_line) {
  if (!ValidListRange(settings_file, first_line, last_line)) return false;
  platform::ScopedFileLock lock(ConfigLockPath(settings_file.GetPath()));
  return ReloadSharedListLinesLocked(store, settings_file, first_line, last_line);
}

bool UpdateSharedListLines(ConfigStore& store, const CReadWriteFile& settings_file, int first_line,
                           int last_line, bool reread, const std::function<void(ConfigStore&)>& change) {
  if (!ValidListRange(settings_file, first_line, last_line)) {
    change(store);
    return false;
  }
  const std::string& path = settings_file.GetPath();
  platform::ScopedFileLock lock(ConfigLockPath(path));
  if (reread) ReloadSharedListLinesLocked(store, settings_file, first_line, last_line);
  change(store);
  if (!PathExists(path) || IsReadOnlyFile(path)) return false;
  // Only the list's lines go out here; other marked lines wait for the
  // writer, as they would have without this change.
  FlagArray flags(std::vector<bool>(store.ConfigLineChanged.size(), false), 0);
  for (int line = first_line; line <= last_line; ++line) {
    flags.items[static_cast<std::size_t>(line)] = store.ConfigLineChanged[static_cast<std::size_t>(line)];
  }
  if (!settings_file.b_Replacelines(ToLineArray(store.ConfigLines), flags, false)) return false;
  for (int line = first_line; line <= last_line; ++line) {
    store.ConfigLineChanged[static_cast<std::size_t>(line)] = false;
  }
  return true;
}

ConfigWriter::ConfigWriter(ConfigStore& store, const CReadWriteFile& settings_file,
                           FileAssociations& associations, ProgramLocation program)
    : store_(store),
      settings_file_(settings_file),
      associations_(associations),
      program_(std::move(program)) {
  timer_.setObjectName("tmrReWriteCfg");
  timer_.setInterval(kConfigWriterFirstIntervalMs);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tmrReWriteCfg_Timer(); });
}

void ConfigWriter::tmrReWriteCfg_Timer() {
  // The first tick after the main window started the timer (or a direct
  // call before it) writes nothing: start-up has just written the whole
  // file, and changes made meanwhile wait for the 5-second rhythm.
  if (timer_.interval() <= 500) {
    timer_.setInterval(kConfigWriterIntervalMs);
    return;
  }
  timer_.setInterval(kConfigWriterIntervalMs);

  if (store_.ConfigDirty) {
    store_.ConfigDirty = false;
    if (!WriteMarkedLines()) store_.ConfigDirty = true;
  }

  if (!store_.AssociationRefreshPending) return;
  store_.AssociationRefreshPending = false;
  RefreshAssociations();
}

bool ConfigWriter::WriteMarkedLines() {
  const std::string& path = settings_file_.GetPath();
  if (path.empty()) return false;
  platform::ScopedFileLock lock(ConfigLockPath(path));

  if (!PathExists(path)) {
    // The file was deleted during the run: nothing is left to merge with,
    // so every line of this instance goes out.
    if (!WriteConfigLines(settings_file_, store_.ConfigLines)) return false;
    store_.ConfigLineChanged.fill(false);
    return true;
  }
  if (IsReadOnlyFile(path)) return false;

  FlagArray flags(std::vector<bool>(store_.ConfigLineChanged.begin(),
                                    store_.ConfigLineChanged.end()),
                  0);
  const bool written = settings_file_.b_Replacelines(ToLineArray(store_.ConfigLines), flags, false);
  // b_Replacelines clears exactly the flags of the lines that reached the
  // file; any other line stays marked for the next tick.
  for (std::size_t k = 0; k < store_.ConfigLineChanged.size(); ++k) {
    store_.ConfigLineChanged[k] = flags.items[k];
  }
  return written;
}

void ConfigWriter::RefreshAssociations() {
  // A first start (counter 1) re-registers this very version too, so a
  // fresh or reset configuration repairs the associations once.
  const bool first_start = UnscrambleTextAOrError(store_.Line(CfgStartCount)) == "1";
  const std::string exe_name = RemoveExtension(program_.file_name);
  const std::string icon_path = AddTrailingBackslash(program_.folder) + program_.file_name;
  for (const RefreshEntry& entry : kRefreshList) {
    const int version = GetAssociatedVersion(associations_, entry.extension, entry.claim_foreign);
    const bool within = first_start ? version <= kProgramVersion : version < kProgramVersion;
    if (!within) continue;
    associations_.AssociateFileType(entry.extension, program_.folder, exe_name, kProgramTypeName,
                                    kProgramTypeDescription, icon_path);
  }
}

}  // namespace folivant
