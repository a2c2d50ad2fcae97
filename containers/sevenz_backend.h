#pragma once
// The 7z back-end: opening a 7z container unpacks the whole archive with the
// outside `7zz` program into a folder of this run, and lists the unpacked
// files; extracting a page afterwards copies the unpacked file.
//
// Two unpack folders take turns inside the back-end's base folder ("FL7Z/"
// and "FL7Zb/"): a new listing unpacks into the one not in use and deletes
// the other only once the new listing has pages, so a failed, refused or
// page-less open leaves the container on view readable. That deletion runs
// on a thread of its own, beside the showing of the new first page.
//
// `7zz` runs with an argument vector, standard input closed and an empty
// password on its command line, so an encrypted archive fails at once
// instead of waiting for a password. While it runs, the event loop keeps
// running without user input, so the window repaints and timers fire; the
// opening engine, the one caller of List, starts no other open meanwhile.
// Each run has a time limit, and the archive's own
// listing, run beside the unpack, is checked against caps on the unpacked
// size and file count as it arrives: an archive over a cap is stopped and
// its unpacked part deleted. Only regular files below the unpack folder
// become pages: symbolic links and other special files are never listed,
// nor followed when the tree is walked.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "containers/container_backend.h"

namespace folivant {

struct ConfigStore;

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
  // ends. The program run is the one the configuration's SevenZip path
  // names, else `program` found on PATH, else the one the user picks (see
  // sevenz_program.h). Without `config`, the program's configuration.
  explicit SevenZipBackend(BaseFolder base_folder = {}, SevenZipLimits limits = {},
                           std::string program = "7zz", ConfigStore* config = nullptr);
  ~SevenZipBackend() override;
  SevenZipBackend(const SevenZipBackend&) = delete;
  SevenZipBackend& operator=(const SevenZipBackend&) = delete;

  // Entries are full paths of unpacked files. allow_prompt is not used:
  // encrypted archives are refused with the error message. False without a
  // message when the user declined to name a missing 7z program.
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override;
  // Copies the unpacked file `entry` (as listed by the last successful
  // listing, and inside its folder) to dest_folder + dest_name, replacing a
  // file there. `archive` only names the container in messages.
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override;

  // The unpack folder of the last listing that had pages (trailing "/");
  // empty before the first.
  const std::string& current_folder() const { return current_; }

  // Waits until the unpacked tree of the container shown before the
  // current one is deleted.
  void FinishRemoval();
  void FinishBackgroundWork() override { FinishRemoval(); }

 private:
  void StartRemoval(const std::string& folder);

  BaseFolder base_folder_;
  SevenZipLimits limits_;
  std::string program_;
  ConfigStore* config_;
  std::string current_;
  std::thread removal_;
};

}  // namespace folivant
