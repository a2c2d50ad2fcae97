#include "containers/folder_scan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "platform/file_pattern.h"
#include "platform/folder_entries.h"
#include "platform/fs_fault.h"
#include "platform/path_parts.h"
#include "platform/rounding.h"
#include "platform/unique_fd.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetFileNamePart;
using platform::GetFolderPart;

namespace {

// The names of one folder that the scan uses, in scan order.
struct FolderListing {
  std::vector<std::string> pictures;
  std::vector<std::string> sub_folders;
};

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names by their bytes with A-Z taken as a-z, ties by the bytes: a fixed
// order that does not depend on the locale, close to the case-blind order
// of the file lists for plain names.
bool ScanOrderLess(const std::string& a, const std::string& b) {
  const auto folded_less = [](char x, char y) {
    return static_cast<unsigned char>(FoldAscii(x)) < static_cast<unsigned char>(FoldAscii(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded_less)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded_less)) return false;
  return a < b;
}

bool IsLinkToFile(int folder_fd, const std::string& name) {
  struct stat st;
  return ::fstatat(folder_fd, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Reads `folder` once for both its picture files and its sub-folders. A
// sub-folder is opened without following a link, so one replaced by a link
// between two reads is not entered either. Nothing is listed when the
// folder cannot be opened or its reading fails part way. `shown_hidden`,
// when not empty, is the one hidden name taken as any other.
FolderListing ListFolder(const std::string& folder, bool is_sub_folder, std::string_view shown_hidden = {}) {
  FolderListing listing;
  if (platform::CheckFsFault(platform::FsOp::Open, folder) != 0) return listing;
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (is_sub_folder ? O_NOFOLLOW : 0);
  const platform::UniqueFd fd(::open(folder.c_str(), flags));
  if (!fd.ok()) return listing;
  // Links are not followed by the reading: a link to a folder is no
  // sub-folder, which keeps the scan out of link loops.
  std::vector<platform::FolderEntry> entries;
  if (!platform::ReadFolderEntries(fd.get(), entries)) return listing;
  for (platform::FolderEntry& entry : entries) {
    // Hidden names are left out.
    if (entry.name.front() == '.' && entry.name != shown_hidden) continue;
    if (entry.is_folder) {
      listing.sub_folders.push_back(std::move(entry.name));
    } else if (MatchesFilePattern(entry.name, kPictureFilePattern) &&
               // A link counts as the file it leads to.
               (entry.is_regular_file || IsLinkToFile(fd.get(), entry.name))) {
      listing.pictures.push_back(std::move(entry.name));
    }
  }
  std::sort(listing.pictures.begin(), listing.pictures.end(), ScanOrderLess);
  std::sort(listing.sub_folders.begin(), listing.sub_folders.end(), ScanOrderLess);
  return listing;
}

// The caption moves on only when the count, in fifties rounded halves to
// even, changes, so a scan of thousands of pictures rewrites it rarely.
void ShowProgress(std::size_t before, std::size_t added, FolderScanProgress& progress) {
  if (before == 0) {
    progress.ShowLoadingCaption(std::nullopt);
    return;
  }
  const double after_fifties = platform::RoundHalfEven(static_cast<double>(before + added) / 50.0);
  const double before_fifties = platform::RoundHalfEven(static_cast<double>(before) / 50.0);
  if (after_fifties != before_fifties) progress.ShowLoadingCaption(before + added);
}

void ScanFolder(const std::string& folder, bool is_sub_folder, bool recursive, std::vector<std::string>& raw_list,
                FolderScanProgress& progress, std::string_view shown_hidden = {}) {
  if (progress.Cancelled()) return;
  // Empty when it cannot be listed.
  const FolderListing listing = ListFolder(folder, is_sub_folder, shown_hidden);
  const std::string prefix = AddTrailingBackslash(folder);

  if (!listing.pictures.empty() && !progress.FullScreen()) {
    ShowProgress(raw_list.size(), listing.pictures.size(), progress);
    progress.Yield();  // the reader's stop key is read here
  }
  for (const std::string& name : listing.pictures) {
    if (raw_list.size() >= kFolderScanLimit) break;
    raw_list.push_back(prefix + name);
  }
  if (!recursive || raw_list.size() >= kFolderScanLimit) return;

  for (const std::string& name : listing.sub_folders) {
    if (raw_list.size() >= kFolderScanLimit) break;
    ScanFolder(prefix + name, true, true, raw_list, progress);
    if (progress.Cancelled()) break;
  }
}

}  // namespace

void ScanFolderForPages(const std::string& folder, bool recursive, std::vector<std::string>& raw_list,
                        FolderScanProgress& progress, const std::string& named_picture) {
  // The picture the reader named is never hidden from them: its own name
  // is the one hidden name of the folder that the scan takes.
  std::string shown_hidden;
  if (!named_picture.empty() && GetFolderPart(named_picture) == AddTrailingBackslash(folder)) {
    shown_hidden = GetFileNamePart(named_picture);
    if (shown_hidden == "." || shown_hidden == ".." || !shown_hidden.starts_with('.')) shown_hidden.clear();
  }
  ScanFolder(folder, false, recursive, raw_list, progress, shown_hidden);
}

}  // namespace folivant
