#include "authoring/desktop_file_associations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "authoring/desktop_entry.h"
#include "platform/answering/program_search.h"
#include "platform/file_io.h"
#include "platform/file_kind.h"
#include "platform/missing_folders.h"
#include "platform/path_parts.h"
#include "platform/program_run.h"
#include "platform/temp_root.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetExtension;
using platform::GetFileNamePart;
using platform::GetFolderPart;

namespace {

constexpr std::string_view kDefaultGroup = "Default Applications";
constexpr std::string_view kAddedGroup = "Added Associations";
constexpr int kMimeDatabaseTimeoutMs = 20000;
// The program's icon in the desktop's icon theme, the name its windows take
// their icon by.
constexpr char kProgramIconName[] = "folivant";

// What Icon= names: an icon file as it is; anything else (the program file
// itself stands for "the program's own icon") as the program's theme icon.
std::string IconValue(const std::string& icon_path) {
  if (icon_path.empty()) return {};
  std::string extension = GetExtension(GetFileNamePart(icon_path));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "png" || extension == "svg" || extension == "svgz" || extension == "xpm") return icon_path;
  return kProgramIconName;
}

struct KnownType {
  std::string_view extension;
  std::string_view mime_type;
  // The comic types get a definition of their own (the desktop may not
  // know them); pictures are known to every desktop.
  bool define = false;
  std::string_view comment = {};
  std::string_view parent = {};
};

constexpr KnownType kKnownTypes[] = {
    {"cbr", "application/vnd.comicbook-rar", true, "Comic book archive (RAR)", "application/vnd.rar"},
    {"cbz", "application/vnd.comicbook+zip", true, "Comic book archive (ZIP)", "application/zip"},
    {"cba", "application/x-cba", true, "Comic book archive (ACE)", ""},
    {"cb7", "application/x-cb7", true, "Comic book archive (7z)", "application/x-7z-compressed"},
    {"jpeg", "image/jpeg"},
    {"jpe", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"bmp", "image/bmp"},
    {"png", "image/png"},
    {"tif", "image/tiff"},
};

const KnownType* FindType(std::string_view extension) {
  std::string lower(extension);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const KnownType& type : kKnownTypes) {
    if (type.extension == lower) return &type;
  }
  return nullptr;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The group a "[name]" line opens; empty for any other line.
std::string_view GroupOf(std::string_view line) {
  line = Trim(line);
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') return line.substr(1, line.size() - 2);
  return {};
}

// The key of a "key=value" line, blanks trimmed; empty for any other line.
std::string_view KeyOf(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || Trim(line).front() == '#') return {};
  return Trim(line.substr(0, equals));
}

std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> items;
  while (!value.empty()) {
    const std::size_t semicolon = value.find(';');
    const std::string_view item = Trim(value.substr(0, semicolon));
    if (!item.empty()) items.emplace_back(item);
    if (semicolon == std::string_view::npos) break;
    value.remove_prefix(semicolon + 1);
  }
  return items;
}

// Sets `key` in `group` of the lines to the value `make_value` gives from
// the present value (empty when none), and drops later lines of that key in
// the group. A missing group is added at the end.
template <typename MakeValue>
void SetGroupKey(std::vector<std::string>& lines, std::string_view group, std::string_view key,
                 MakeValue make_value) {
  std::size_t header = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (GroupOf(lines[i]) == group) {
      header = i;
      break;
    }
  }
  if (header == lines.size()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(group) + "]");
    lines.push_back(std::string(key) + "=" + make_value(std::string_view{}));
    return;
  }
  std::size_t end = header + 1;
  while (end < lines.size() && GroupOf(lines[end]).empty()) ++end;
  bool set = false;
  for (std::size_t i = header + 1; i < end;) {
    if (KeyOf(lines[i]) != key) {
      ++i;
      continue;
    }
    if (!set) {
      const std::string_view line = lines[i];
      lines[i] = std::string(key) + "=" + make_value(Trim(line.substr(line.find('=') + 1)));
      set = true;
      ++i;
    } else {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      --end;
    }
  }
  if (set) return;
  // After the group's last line that is not blank.
  std::size_t at = end;
  while (at > header + 1 && Trim(lines[at - 1]).empty()) --at;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(key) + "=" + make_value(std::string_view{}));
}

std::string ReadText(const std::string& path) {
  std::string text;
  if (!platform::ReadWholeFile(path, text)) text.clear();
  return text;
}

bool MakeFolders(const std::string& folder) {
  platform::MakeMissingFolders(folder, 0777);
  return platform::IsFolder(folder);
}

}  // namespace

std::string MimeTypeOfExtension(std::string_view extension) {
  const KnownType* type = FindType(extension);
  return type ? std::string(type->mime_type) : std::string();
}

std::vector<std::string> MimeAppsEntries(std::string_view text, std::string_view group,
                                         std::string_view mime_type) {
  std::string_view current;
  for (std::string_view line : SplitLines(text)) {
    if (const std::string_view name = GroupOf(line); !name.empty()) {
      current = name;
      continue;
    }
    if (current == group && KeyOf(line) == mime_type) return SplitList(line.substr(line.find('=') + 1));
  }
  return {};
}

std::string WithDefaultOpener(std::string_view text, std::string_view mime_type, std::string_view desktop_id) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  SetGroupKey(lines, kDefaultGroup, mime_type, [&](std::string_view) { return std::string(desktop_id) + ";"; });
  SetGroupKey(lines, kAddedGroup, mime_type, [&](std::string_view present) {
    std::string value = std::string(desktop_id) + ";";
    for (const std::string& id : SplitList(present)) {
      if (id != desktop_id) value += id + ";";
    }
    return value;
  });
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

DesktopFileAssociations::DesktopFileAssociations(XdgFolders folders, std::string mime_database_tool)
    : folders_(std::move(folders)), mime_database_tool_(std::move(mime_database_tool)) {}

std::string DesktopFileAssociations::DesktopFilePath(const std::string& prog_id) const {
  return AddTrailingBackslash(folders_.data_home) + "applications/" + prog_id + ".desktop";
}

std::string DesktopFileAssociations::MimeAppsListPath() const {
  return AddTrailingBackslash(folders_.config_home) + "mimeapps.list";
}

void DesktopFileAssociations::AssociateFileType(const std::string& ext, const std::string& folder,
                                                const std::string& exe_name, const std::string& prog_id,
                                                const std::string& description, const std::string& icon_path) {
  const KnownType* type = FindType(ext);
  // The type name becomes a file name: one that could leave the folder is
  // not written.
  if (type == nullptr || prog_id.empty() || prog_id.find('/') != std::string::npos || prog_id == "." ||
      prog_id == ".." || folders_.data_home.empty() || folders_.config_home.empty()) {
    return;
  }
  const std::string mime_type(type->mime_type);
  WriteDesktopEntry(prog_id, AddTrailingBackslash(folder) + exe_name, description, icon_path, mime_type);
  if (type->define) WriteMimeDefinitions();
  SetDefaultOpener(mime_type, prog_id + ".desktop");
}

bool DesktopFileAssociations::WriteDesktopEntry(const std::string& prog_id, const std::string& program_path,
                                                const std::string& description, const std::string& icon_path,
                                                const std::string& mime_type) {
  const std::string path = DesktopFilePath(prog_id);
  if (!MakeFolders(GetFolderPart(path))) return false;
  // The entry gathers the types of every extension associated so far.
  std::vector<std::string> types = DesktopEntryMimeTypes(ReadText(path));
  if (std::find(types.begin(), types.end(), mime_type) == types.end()) types.push_back(mime_type);
  const std::string text = DesktopEntryText({description, program_path, IconValue(icon_path), types});
  if (ReadText(path) == text) return true;
  return platform::WriteFileAtomically(path, text);
}

bool DesktopFileAssociations::WriteMimeDefinitions() {
  const std::string mime_folder = AddTrailingBackslash(folders_.data_home) + "mime";
  const std::string packages = AddTrailingBackslash(mime_folder) + "packages";
  if (!MakeFolders(packages)) return false;
  // One package defines every comic type, so the database is compiled once
  // for all four; defining a type does not make this program its opener.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const KnownType& type : kKnownTypes) {
    if (!type.define) continue;
    xml += "  <mime-type type=\"" + std::string(type.mime_type) + "\">\n";
    xml += "    <comment>" + std::string(type.comment) + "</comment>\n";
    if (!type.parent.empty()) xml += "    <sub-class-of type=\"" + std::string(type.parent) + "\"/>\n";
    xml += "    <glob pattern=\"*." + std::string(type.extension) + "\"/>\n  </mime-type>\n";
  }
  xml += "</mime-info>\n";
  const std::string package = AddTrailingBackslash(packages) + "folivant-comics.xml";
  const bool unchanged = ReadText(package) == xml;
  if (!unchanged && !platform::WriteFileAtomically(package, xml)) return false;
  if (unchanged && platform::IsRegularFile(AddTrailingBackslash(mime_folder) + "mime.cache")) return true;

  // The database the desktop reads is compiled from the packages.
  // The data folder's name reaches the tool as its bytes; a tool that
  // does not end in time is killed with whatever it started.
  // A bare tool name is looked up on PATH first, so that a folder there on
  // a mount that does not answer holds no window (the refresh runs on the
  // interface thread); nothing found is as a tool that cannot start.
  std::string program = mime_database_tool_;
  if (program.find('/') == std::string::npos) {
    program = platform::FindProgramWhileAnswering(nullptr, program).value_or(std::string());
    if (program.empty()) return false;
  }
  platform::ProgramRun tool(program, {mime_folder});
  if (!tool.started()) return false;
  platform::ProgramWatch watch;
  watch.time_limit_ms = kMimeDatabaseTimeoutMs;
  if (tool.Wait(watch) != platform::ProgramRunEnd::kEnded) return false;
  return tool.Succeeded();
}

bool DesktopFileAssociations::SetDefaultOpener(const std::string& mime_type, const std::string& desktop_id) {
  if (!MakeFolders(folders_.config_home)) return false;
  const std::string path = MimeAppsListPath();
  // Two running copies of the program never interleave their read and
  // write of the list.
  const std::string lock_root = platform::PrivateTempRoot();
  std::optional<platform::ScopedFileLock> lock;
  if (!lock_root.empty()) lock.emplace(AddTrailingBackslash(lock_root) + "mimeapps.lock");
  std::string text;
  if (!platform::ReadWholeFile(path, text)) {
    // A list that exists but cannot be read is not replaced by one that
    // would lose its lines.
    if (!platform::IsMissingFile(path)) return false;
    text.clear();
  }
  const std::string updated = WithDefaultOpener(text, mime_type, desktop_id);
  if (updated == text) return true;
  return platform::WriteFileAtomically(path, updated);
}

bool DesktopFileAssociations::DesktopEntryInstalled(const std::string& desktop_id) const {
  if (desktop_id.find('/') != std::string::npos) return false;
  if (platform::IsRegularFile(AddTrailingBackslash(folders_.data_home) + "applications/" + desktop_id)) return true;
  for (const std::string& dir : folders_.data_dirs) {
    if (platform::IsRegularFile(AddTrailingBackslash(dir) + "applications/" + desktop_id)) return true;
  }
  return false;
}

std::string DesktopFileAssociations::GetExtensionProgId(const std::string& ext) {
  const KnownType* type = FindType(ext);
  if (type == nullptr) return {};
  // The lists in the order the desktop reads them: the user's, the
  // system's, then the older places under the data folders.
  std::vector<std::string> lists{AddTrailingBackslash(folders_.config_home) + "mimeapps.list"};
  for (const std::string& dir : folders_.config_dirs) lists.push_back(AddTrailingBackslash(dir) + "mimeapps.list");
  lists.push_back(AddTrailingBackslash(folders_.data_home) + "applications/mimeapps.list");
  for (const std::string& dir : folders_.data_dirs) {
    lists.push_back(AddTrailingBackslash(dir) + "applications/mimeapps.list");
  }
  for (const std::string& list : lists) {
    for (const std::string& id : MimeAppsEntries(ReadText(list), kDefaultGroup, type->mime_type)) {
      if (!DesktopEntryInstalled(id)) continue;
      constexpr std::string_view kSuffix = ".desktop";
      const bool suffixed = id.size() > kSuffix.size() && id.compare(id.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
      return std::string(Trim(suffixed ? std::string_view(id).substr(0, id.size() - kSuffix.size()) : std::string_view(id)));
    }
  }
  return {};
}

}  // namespace folivant
