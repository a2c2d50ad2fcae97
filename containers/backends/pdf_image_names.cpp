#include "containers/backends/pdf_image_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/folder_entries.h"

namespace folivant {
namespace {

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                    });
}

// Digits only, 1 to 5 of them, at most 32767.
bool ReadNumber(const std::string& text, int& value) {
  if (text.empty() || text.size() > 5) return false;
  int result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  if (result > 32767) return false;
  value = result;
  return true;
}

struct NameParts {
  std::size_t dash;
  std::size_t underscore;
  std::size_t dot;
  int page;
  int image;
};

bool SplitName(const std::string& name, NameParts& parts) {
  parts.dash = name.rfind('-');
  parts.underscore = name.rfind('_');
  parts.dot = name.rfind('.');
  if (parts.dash == std::string::npos || parts.underscore == std::string::npos || parts.dot == std::string::npos) {
    return false;
  }
  if (parts.underscore <= parts.dash + 1 || parts.dot <= parts.underscore + 1) return false;
  return ReadNumber(name.substr(parts.dash + 1, parts.underscore - parts.dash - 1), parts.page) &&
         ReadNumber(name.substr(parts.underscore + 1, parts.dot - parts.underscore - 1), parts.image);
}

std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

}  // namespace

bool IsPdfPageImageName(const std::string& name) {
  for (const char* ext : {".png", ".tif", ".jpg", ".gif", ".bmp", ".jpeg", ".jpe"}) {
    if (EndsWithNoCase(name, ext)) return true;
  }
  return false;
}

void ParsePdfImageName(const std::string& name, int& page, int& image) {
  NameParts parts{};
  if (SplitName(name, parts)) {
    page = parts.page;
    image = parts.image;
  } else {
    page = 0;
    image = 0;
  }
}

int PdfNumberWidth(int largest) {
  if (largest <= 9) return 1;
  if (largest <= 99) return 2;
  if (largest <= 999) return 3;
  return 4;
}

std::string PadPdfImageName(const std::string& name, int page_width, int image_width) {
  NameParts parts{};
  if (!SplitName(name, parts)) return name;
  return name.substr(0, parts.dash) + "-" + Padded(parts.page, page_width) + "_" + Padded(parts.image, image_width) +
         name.substr(parts.dot);
}

std::vector<std::string> ListPdfPageImages(const std::string& folder) {
  // Regular files only, never through a link: the converter writes files.
  std::vector<platform::FolderEntry> entries;
  platform::ReadFolderEntries(folder, entries);
  std::vector<std::string> names;
  for (platform::FolderEntry& entry : entries) {
    if (entry.is_regular_file && IsPdfPageImageName(entry.name)) names.push_back(std::move(entry.name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool NormalizePdfImageNames(const std::string& folder, const std::function<bool()>& stop,
                            const std::function<void(int, int, int)>& progress) {
  const std::vector<std::string> names = ListPdfPageImages(folder);
  int largest_page = 0;
  int largest_image = 0;
  for (const std::string& name : names) {
    int page = 0;
    int image = 0;
    ParsePdfImageName(name, page, image);
    largest_page = std::max(largest_page, page);
    largest_image = std::max(largest_image, image);
  }
  const int page_width = PdfNumberWidth(largest_page);
  const int image_width = PdfNumberWidth(largest_image);
  const std::filesystem::path base(folder);
  const int count = static_cast<int>(names.size());
  for (int i = 0; i < count; ++i) {
    if (stop && stop()) return false;
    const std::string padded = PadPdfImageName(names[static_cast<std::size_t>(i)], page_width, image_width);
    std::error_code error;
    if (padded != names[static_cast<std::size_t>(i)]) {
      std::filesystem::rename(base / names[static_cast<std::size_t>(i)], base / padded, error);
    }
    if (progress) progress(i + 1, count, page_width);
  }
  std::vector<std::filesystem::path> pages_of_html;
  std::vector<platform::FolderEntry> entries;
  platform::ReadFolderEntries(folder, entries);
  for (const platform::FolderEntry& entry : entries) {
    if (EndsWithNoCase(entry.name, ".htm") || EndsWithNoCase(entry.name, ".html")) {
      pages_of_html.push_back(base / entry.name);
    }
  }
  std::error_code error;
  for (const std::filesystem::path& path : pages_of_html) {
    if (stop && stop()) return false;
    std::filesystem::remove(path, error);
  }
  return true;
}

}  // namespace folivant
