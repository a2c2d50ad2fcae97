#pragma once
// The 7z back-end: opening a 7z container unpacks the whole archive with the
// outside `7zz` program into a folder of this run, and lists the unpacked
// files; extracting a page afterwards copies the unpacked file.
//
// Two unpack folders take turns inside the back-end's base folder ("FL7Z/"
// and "FL7Zb/"): a new listing unpacks into the one not in use and deletes
// the other only once the new listing has pages, so a failed, refused or
// page-less open leaves the container on view readable.
//
// `7zz` runs with an argument vector, standard input closed and an empty
// password on its command line, so an encrypted archive fails at once
// instead of waiting for a password; it has a time limit, and the archive's
// own listing is checked against caps on the unpacked size and file count
// before anything is unpacked. Only regular files below the unpack folder
// become pages: symbolic links and other special files are never listed, nor
// followed when the tree is walked.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "containers/container_backend.h"

namespace folivant {

// At most this many unpacked files are looked at by a listing; files after
// it are never pages.
inline constexpr int kSevenZipListedEntryLimit = 9999;

struct SevenZipLimits {
  // Each run of the program (listing, unpacking) is stopped after this.
  std::chrono::milliseconds time_limit{std::chrono::minutes(5)};
  // Archives that would unpack to more are refused before unpacking.
  std::uint64_t max_unpacked_bytes = std::uint64_t{8} << 30;
  std::uint64_t max_files = 100000;
};

class SevenZipBackend : public ContainerBackend {
 public:
  // Gives the folder (trailing "/") in which the two unpack folders live;
  // empty when it cannot be had.
  using BaseFolder = std::function<std::string()>;

  // Without `base_folder`, the run's "FL7Z" work folder, which is recorded
  // as the run's SevenZipWorkFolder so that the program deletes it when it
  // ends. `program`: the 7z program, found on PATH when not a path.
  explicit SevenZipBackend(BaseFolder base_folder = {}, SevenZipLimits limits = {},
                           std::string program = "7zz");

  // Entries are full paths of unpacked files. allow_prompt is not used:
  // encrypted archives are refused with the error message.
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override;
  // Copies the unpacked file `entry` (as listed by the last successful
  // listing, and inside its folder) to dest_folder + dest_name, replacing a
  // file there. `archive` only names the container in messages.
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override;

  // The unpack folder of the last listing that had pages (trailing "/");
  // empty before the first.
  const std::string& current_folder() const { return current_; }

 private:
  BaseFolder base_folder_;
  SevenZipLimits limits_;
  std::string program_;
  std::string current_;
};

}  // namespace folivant
