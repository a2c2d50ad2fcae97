#pragma once
// The viewer's side of the background pre-extraction: it starts a hidden
// child copy of the program for each opened container, tells it to stop
// when another document opens or the program ends, and looks in the child's
// cache folder before the viewer extracts a page itself.
//
// The two processes share nothing but the cache folder FLCACHE_<n>_<pid> in
// the private cache root: its finished pages, its pages still being
// written, and the empty markers "cancel" (written by the viewer: stop and
// delete the folder) and "end" (written by the child when done: the
// viewer's next stop deletes the folder). Nothing here reports an error: a
// failure only means the viewer extracts every page itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "containers/background_extraction.h"
#include "containers/container_backend.h"

namespace folivant {

// What the viewer's side reads of the program, and how it starts a child.
struct PreExtractionEnvironment {
  // DocumentKind, the open container's ContainerFormat and ArchivePassword.
  std::function<int()> document_kind;
  std::function<ContainerFormat()> container_format;
  std::function<std::string()> archive_password;
  // The work folder of a prefix (GetTempWorkFolder): root + prefix + process
  // id + "/", made when missing; empty when it cannot be had.
  std::function<std::string(const std::string& prefix)> make_work_folder;
  // The executable started as the child.
  std::string program;
  // Starts `program` with `arguments` (an argument vector, no shell),
  // without waiting for it or keeping anything of it; false when it could
  // not be started.
  std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> start_child;
};

// The program's globals, GetTempWorkFolder, this program's own executable
// (/proc/self/exe, resolved) and StartDetachedChild.
PreExtractionEnvironment ProgramPreExtractionEnvironment();

// Starts `program` detached (StartDetachedProgram: the process is handed to
// the system, so no zombie of it stays with us, and this process's memory
// is not copied on the way), with its standard channels on /dev/null and
// its arguments' bytes as they are.
bool StartDetachedChild(const std::string& program, const std::vector<std::string>& arguments);

class PreExtraction {
 public:
  explicit PreExtraction(PreExtractionEnvironment env) : env_(std::move(env)) {}

  // Stops the run before, then starts a child for the container
  // `archive_path` at `start_page` (a page number of the viewer's page
  // list), unless the container has a password in use, is not the open
  // container (DocumentKind 2) or is a 7z container. The archive path is
  // handed over as an absolute path.
  void StartBackgroundExtraction(int start_page, const std::string& archive_path);

  // Deletes the folder of a finished run ("end" present), or asks a running
  // child to stop ("cancel"); then forgets the run. A run whose child has
  // not been started yet loses its folder and never starts.
  void StopBackgroundExtraction();
  // The program's end: stops the run as StopBackgroundExtraction does, and
  // deletes the folder of a run still going. A child whose read waits on a
  // file system that does not answer never sees the cancel, and would
  // leave its folder behind; once it goes on, it finds the folder gone
  // and ends without leaving one, touching nothing of a folder made anew
  // under the name meanwhile.
  void EndBackgroundExtraction();

  // How the start of a child is put off: `defer` gets the start and runs it
  // later (the program: once the document's first page is on the screen,
  // so that the fork and the child's own start-up do not hold that page
  // back). Without it the child starts at once. The folder is made at
  // once either way; a start that runs after a stop or a newer start does
  // nothing. The start refers to this object, which must outlive it.
  void SetChildStartDeferral(std::function<void(std::function<void()> start)> defer) {
    defer_ = std::move(defer);
  }
  // True while a run's child waits for its deferred start.
  bool ChildStartPending() const { return child_pending_; }

  // True when the page `entry` (exactly as in the page list) lies finished
  // in the current run's folder, as a regular file reached without a
  // symbolic link; `cached_path` then holds its path (it is set whenever the
  // entry has a cache name). Never true for a page still being written, for
  // 7z containers or without a run.
  bool FindCachedPage(const std::string& entry, std::string& cached_path) const;
  // FindCachedPage in two halves: the check returned looks at the files
  // (FindCachedPage's answer), and may run on any thread, as it holds what
  // it needs; empty when the entry can have no finished file (no run, a
  // 7z container, no cache name).
  std::function<bool(std::string& cached_path)> CachedPageCheck(const std::string& entry) const;

  // The current run's folder (a trailing "/"), empty without a run.
  const std::string& PreExtractFolder() const { return folder_; }
  // Raised by 1 at each start of a child; the first run's folder has n = 1.
  std::uint16_t PreExtractRunCount() const { return run_count_; }

 private:
  // Starts the child of the run `ticket` if it is still the current run
  // and its child has not started.
  void StartPendingChild(std::uint64_t ticket, const std::vector<std::string>& arguments);

  PreExtractionEnvironment env_;
  std::function<void(std::function<void()> start)> defer_;
  std::string folder_;
  std::uint16_t run_count_ = 0;
  std::uint64_t ticket_ = 0;
  bool child_pending_ = false;
};

// The program's instance, over ProgramPreExtractionEnvironment.
PreExtraction& ProgramPreExtraction();

}  // namespace folivant
