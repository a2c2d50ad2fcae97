#pragma once
// One of the file-list picker's lists of a folder: its subfolders (the
// folder list) or its picture files (the source list). The folder is read
// off the interface thread through the file dialogs' folder model, so a
// folder on a mount that does not answer holds no window: the names come
// later, on the interface thread, once the folder has answered. Hidden
// entries (names starting with ".") are left out, as file lists do.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace folivant {
namespace platform {
class FolderModel;
}

class PickerFolderListing {
 public:
  enum class Entries { kFolders, kPictures };
  // The names (the file system's bytes) of the folder asked, sorted as the
  // picker's lists show them; none when it cannot be read.
  using Listed = std::function<void(const std::vector<std::string>& names)>;

  // `listed` is called on the thread that makes the listing.
  PickerFolderListing(Entries entries, Listed listed);
  ~PickerFolderListing();
  PickerFolderListing(const PickerFolderListing&) = delete;
  PickerFolderListing& operator=(const PickerFolderListing&) = delete;

  // Reads `folder` (absolute). A newer question supersedes the one awaited:
  // only the folder asked last is answered, once.
  void List(const std::string& folder);
  // The answer awaited is dropped.
  void Drop();
  bool Waiting() const { return waiting_; }

 private:
  void Loaded(const std::string& path);
  void Answer(std::vector<std::string> names);

  std::unique_ptr<platform::FolderModel> model_;
  Entries entries_;
  Listed listed_;
  bool waiting_ = false;
  std::uint64_t asked_ = 0;  // the number of the question asked last
};

// `names` as the picker's lists show them: without regard to letter case,
// then exactly, so the order never depends on the directory's.
std::vector<std::string> SortedAsShown(std::vector<std::string> names);

}  // namespace folivant
