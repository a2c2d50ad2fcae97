#include "app/language_choice.h"

#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include "app/manage_files.h"
#include "platform/clock.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::AddTrailingBackslash;

namespace {

// Date and time in the order they compare.
auto Ordered(const DateTimeFields& f) {
  return std::make_tuple(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// Line 1 as an index: exactly one digit "0" to "8".
std::optional<int> LanguageIndexOfLine(std::string_view line) {
  if (line.size() == 1 && line[0] >= '0' && line[0] < '0' + kLanguageCount) return line[0] - '0';
  return std::nullopt;
}

// `name` inside the program folder; empty when there is no folder, so that
// nothing is looked for relative to the working folder.
std::string ProgramFolderFile(const std::string& program_folder, std::string_view name) {
  if (program_folder.empty()) return {};
  return AddTrailingBackslash(program_folder) + std::string(name);
}

}  // namespace

std::optional<DateTimeFields> ReadLastStartTime(std::string_view text) {
  return ParseDateTimeText(GetShortDateFormat("hh:nn:ss"), text);
}

bool InstalledSinceLastStart(const std::string& program_folder, std::string_view last_start_text) {
  const std::string path = ProgramFolderFile(program_folder, kInstallationMarkerFileName);
  if (!PathExists(path)) return false;
  if (last_start_text.empty()) return true;
  const std::optional<DateTimeFields> last_start = ReadLastStartTime(last_start_text);
  if (!last_start) return true;

  // The file's time in whole seconds, as the last-start line holds it: a
  // start in the same second as the installation has seen it already.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return true;
  const std::time_t modified = st.st_mtim.tv_sec;
  std::tm local{};
  if (!localtime_r(&modified, &local)) return true;
  const DateTimeFields installed{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour,        local.tm_min,     local.tm_sec};
  return Ordered(installed) > Ordered(*last_start);
}

std::optional<int> FindLanguageMarker(const std::string& program_folder) {
  if (program_folder.empty()) return std::nullopt;
  for (int index = 0; index < kLanguageCount; ++index) {
    if (PathExists(ProgramFolderFile(program_folder, kLanguageMarkerFileNames[index]))) return index;
  }
  return std::nullopt;
}

InterfaceLanguageChoice DecideInterfaceLanguage(const ConfigLineArray& lines,
                                                const std::string& program_folder) {
  if (!InstalledSinceLastStart(program_folder, lines[CfgLastStartTime])) {
    if (const std::optional<int> index = LanguageIndexOfLine(lines[CfgLanguage])) {
      return {*index, false};
    }
  }
  if (const std::optional<int> marker = FindLanguageMarker(program_folder)) return {*marker, true};
  return {kLanguageEnglish, true};
}

}  // namespace folivant
