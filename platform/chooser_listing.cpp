#include "platform/chooser_listing.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/file_pattern.h"

namespace folivant::platform {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool ReadChooserEntries(const std::string& folder, std::vector<ChooserEntry>& entries) {
  namespace fs = std::filesystem;
  entries.clear();
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) return false;
  // The native strings are the file system's bytes, kept as they are.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code type_error;
    const fs::file_status status = it->status(type_error);  // follows links
    if (type_error || !fs::exists(status)) continue;
    ChooserEntry entry;
    entry.is_folder = fs::is_directory(status);
    if (fs::is_regular_file(status)) {
      const std::uintmax_t size = it->file_size(type_error);
      entry.size = type_error ? 0 : size;
    }
    entry.name = std::move(name);
    entries.push_back(std::move(entry));
  }
  if (ec) {
    entries.clear();
    return false;
  }
  return true;
}

bool PassesNameFilter(std::string_view name, std::string_view patterns) {
  while (true) {
    const std::size_t end = patterns.find(';');
    const std::string_view glob = Trimmed(patterns.substr(0, end));
    if (glob == "*.*") return true;
    if (!glob.empty() && MatchesFileGlob(name, glob)) return true;
    if (end == std::string_view::npos) return false;
    patterns.remove_prefix(end + 1);
  }
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string AbsoluteFolderPath(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path absolute(path);
  if (!absolute.is_absolute()) {
    std::error_code ec;
    absolute = fs::current_path(ec) / absolute;
  }
  std::string normal = absolute.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

bool IsNonFolderPath(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace folivant::platform
