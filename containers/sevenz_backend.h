#pragma once
// The 7z back-end: opening a 7z container unpacks the whole archive with the
// outside `7zz` program into a folder of this run, and lists the unpacked
// files; extracting a page afterwards hands out the unpacked file.
//
// `7zz` runs with an argument vector, "-t7z" (nothing but a 7z archive is
// read), standard input closed and an empty password on its command line,
// so an encrypted archive fails at once instead of waiting for a password.
// The archive's own listing runs first and is checked before anything is
// unpacked: against the caps on the unpacked size and the entry count, for
// encrypted entries, for at least one page, and against the free space of
// the unpack folder's disk. A refusal there leaves the container on view
// readable. The unpack itself is held to the size cap as it writes (a limit
// on the size of every file the program writes, and the folder measured as
// it fills), and stopped with its part deleted when over it.
//
// Two unpack folders take turns inside the back-end's base folder ("FL7Z/"
// and "FL7Zb/"), but only one holds an archive at a time: the container on
// view is deleted just before the new one is unpacked, so a large archive
// never lies on the disk twice. Each has a folder beside it ("FL7Z-long/",
// "FL7Zb-long/") for the pages read whole one by one, deleted with it.
//
// While 7zz runs the event loop keeps running (sevenz_progress.h): the
// window repaints, timers fire, and a progress window with Cancel appears
// when the wait lasts. Cancel stops 7zz, deletes what it unpacked and ends
// the listing with false and no message. The opening engine, the one caller
// of List, starts no other open meanwhile. Each run has a time limit. Only
// regular files below the unpack folder become pages: symbolic links and
// other special files are never listed, nor followed when the tree is
// walked.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "containers/container_backend.h"

namespace folivant {

struct ConfigStore;

// At most this many pages are listed; the pages after it, in listing order,
// are left out. Other files do not count.
inline constexpr std::size_t kSevenZipPageLimit = 9999;

struct SevenZipLimits {
  // Each run of the program (listing, unpacking) is stopped after this.
  std::chrono::milliseconds time_limit{std::chrono::minutes(5)};
  // Archives that would unpack to more are refused before unpacking, and an
  // unpack that writes more is stopped.
  std::uint64_t max_unpacked_bytes = std::uint64_t{8} << 30;
  std::uint64_t max_files = 100000;
  // The progress window shows once a listing has lasted this long.
  std::chrono::milliseconds progress_delay{500};
};

// Places the regular file `source` (an UnpackedFile, never reached through
// a link) at `dest`, replacing a file there, as Extract does: a hard link
// where one can be made, else a copy. Shows nothing and touches no
// back-end: safe on any thread. False when it is not there or `dest`
// cannot be written.
bool PlaceUnpackedFile(const std::string& source, const std::string& dest);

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
  ~SevenZipBackend() override = default;
  SevenZipBackend(const SevenZipBackend&) = delete;
  SevenZipBackend& operator=(const SevenZipBackend&) = delete;

  // Entries are full paths of unpacked files. allow_prompt is not used:
  // encrypted archives are refused with the error message. False without a
  // message when the user declined to name a missing 7z program. An entry
  // whose name this system cannot hold (a part longer than a file name) is
  // left out of the unpack; a page among them is read whole on its own
  // into a work file of this program's name beside the unpack folder
  // ("FL7Z-long/"), and listed under its name in the unpack folder.
  //
  // (7zz writes the archive's own names; a name it cannot write would fail
  // the whole unpack.)
  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override;
  // Places the unpacked file `entry` (as listed by the last successful
  // listing, and inside its folder) at dest_folder + dest_name, replacing a
  // file there: a hard link where one can be made, so a page turn never
  // holds a second copy of a page on the disk, else a copy. `archive` only
  // names the container in messages.
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override;

  // The unpacked file of `entry` (as listed by the last successful
  // listing): the entry itself inside the unpack folder, or the work file
  // of a page read whole; empty for anything else.
  std::string UnpackedFile(const std::string& entry) const override;

  // The unpack folder of the last listing that had pages (trailing "/");
  // empty before the first, and again once an unpack has given it up and
  // then failed or been cancelled.
  const std::string& current_folder() const { return current_; }

 private:
  BaseFolder base_folder_;
  SevenZipLimits limits_;
  std::string program_;
  ConfigStore* config_;
  std::string current_;
  // The pages of current_ whose names this system cannot hold, each with
  // the work file it was read whole into.
  std::map<std::string, std::string> long_pages_;
};

}  // namespace folivant
