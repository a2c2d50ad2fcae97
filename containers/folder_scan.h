#pragma once
// The folder scan behind "a folder read as one book": collects the full
// paths of the pictures of a folder, and optionally of its sub-folders,
// into the raw page list. The page order is applied afterwards by
// OrderPageList; the scan's own order only decides which pictures fall
// under the cap.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace folivant {

// The raw page list never holds more entries than this.
inline constexpr std::size_t kFolderScanLimit = 9999;

// What the scan needs from the window that runs it. The scan is called on
// the interface thread and gives the message loop a turn once per folder
// that holds pictures, which is when the reader can ask it to stop.
class FolderScanProgress {
 public:
  virtual ~FolderScanProgress() = default;
  // The stop request (the stop key of the main window sets it).
  virtual bool Cancelled() = 0;
  // No caption and no turn of the message loop while in full screen.
  virtual bool FullScreen() = 0;
  // Caption := the loading text alone (nullopt), or the loading text, a
  // blank and the decimal count of entries collected so far.
  virtual void ShowLoadingCaption(std::optional<std::size_t> count) = 0;
  // Process pending events once.
  virtual void Yield() = 0;
};

// The scan's side on a worker, where it answers as a whole: no stop
// request, and, answering as in full screen, no caption and no turn of a
// message loop asked for (the window's wait runs its loop meanwhile).
class WorkerScanProgress final : public FolderScanProgress {
 public:
  bool Cancelled() override { return false; }
  bool FullScreen() override { return true; }
  void ShowLoadingCaption(std::optional<std::size_t>) override {}
  void Yield() override {}
};

// Appends AddTrailingBackslash(folder) + name for each picture file of
// `folder` (kPictureFilePattern), then with `recursive` scans every
// sub-folder the same way, depth first, until `raw_list` holds
// kFolderScanLimit entries (it may hold entries already; they are kept).
//
// Listing rules, as the program's file lists: regular files, also through a
// symbolic link; names starting with "." (hidden files and folders) left
// out. Symbolic links to folders are not followed, so a link loop cannot
// make the scan run forever. A folder's pictures are taken, and its
// sub-folders visited, in the order of their names compared byte by byte
// with A-Z taken as a-z (ties by the bytes themselves). A folder that cannot
// be listed, wholly or in part, gives nothing and the scan goes on with the
// next one. The stop request is checked at the start of each folder and
// after each sub-folder: the scan ends after the current folder, keeping
// what it collected.
//
// Progress, for each folder holding n >= 1 pictures when not in full
// screen, with b entries in `raw_list` before the folder: the bare loading
// caption when b is 0; else, when (b + n) / 50 and b / 50 rounded halves to
// even differ, the caption with b + n. Then one Yield.
//
// `named_picture`, when it names a picture file directly in `folder`
// (AddTrailingBackslash(folder) + its name), is listed by the same rules
// even when its name starts with ".": a picture the reader opened is shown,
// while the folder's other hidden names stay out.
void ScanFolderForPages(const std::string& folder, bool recursive, std::vector<std::string>& raw_list,
                        FolderScanProgress& progress, const std::string& named_picture = {});

}  // namespace folivant
