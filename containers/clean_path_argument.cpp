#include "containers/clean_path_argument.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "app/manage_files.h"

namespace folivant {
namespace {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string RemoveOuterQuotes(std::string_view text) {
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

// "xyz C:\a.cbz" -> "C:\a.cbz": the drive letter stays, what is before it goes.
std::string DropTextBeforeDriveLetter(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return text;
  return text.substr(colon - 1);
}

std::string ShortenExtension(const std::string& text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string::npos) return text;
  const std::string extension = text.substr(dot + 1);
  const std::string lower = LowerAscii(extension);
  std::size_t keep = extension.size();
  if (extension.size() > 4 && lower.starts_with("jpeg")) {
    keep = 4;
  } else if (extension.size() > 3 && lower != "jpeg") {
    keep = 3;
  }
  return text.substr(0, dot + 1) + extension.substr(0, keep);
}

}  // namespace

std::string CleanPathArgument(const std::string& text) {
  std::string path = text;
  if (PathExists(path)) return path;
  path = TrimBlanks(path);
  if (PathExists(path)) return path;
  path = RemoveOuterQuotes(path);
  if (PathExists(path)) return path;
  path = DropTextBeforeDriveLetter(path);
  if (PathExists(path)) return path;
  return ShortenExtension(path);
}

}  // namespace folivant
