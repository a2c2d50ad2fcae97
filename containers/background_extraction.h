#pragma once
// The pre-extraction child: the work of a hidden second process of the
// program, which unpacks the pages around the reader's page into a cache
// folder before the viewer asks for them.
//
// It lists the container, puts the pages in the viewer's reading order
// (OrderPageList), so that page numbers mean the same pages in both
// processes, and extracts the start page s, then s - 1, s + 1, s - 2, ...
// Each page is written under its partial name (cached_page_name.h) and
// renamed to its final name once complete. Before every pass it looks for
// the viewer's "cancel" marker; after every 30 pages it pauses half a second
// with its event loop running; it stops after 501 or 502 pages, once the
// pages it wrote reach its byte budget, or when the free space of the
// folder's disk falls under the floor. At the end
// it deletes the folder when asked to cancel (by the marker or by an ending
// signal to the child), else it writes the marker "end". The folder is
// held from the start, and every page, marker and removal goes through
// what is held: a folder taken away (the viewer's end, while a read of the
// container waited) ends the run as a cancel does, and one made anew under
// its name, by another run given the same name, is never written to or
// deleted. A folder whose name leads elsewhere ends the run with no marker.
//
// Nothing here shows a message: every back-end is asked with prompts and
// error reports off, and failures of single pages leave them missing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/document_opening.h"
#include "containers/container_backend.h"

namespace folivant {

// Pages extracted per burst, the pause after each burst, and the count
// after which the child stops.
inline constexpr int kPreExtractBurst = 30;
inline constexpr float kPreExtractPauseSeconds = 0.5f;
inline constexpr int kPreExtractLimit = 500;

// The bytes of pages the child writes at most: this, or a tenth of the free
// space of the cache folder's disk when that is less. Each entry may unpack
// to a whole gigabyte, so a count of pages alone does not bound what a
// container of huge pages puts on the disk; past the budget the viewer
// extracts what it shows itself. The page that reaches the budget is still
// kept whole, so the child writes at most one page beyond it.
inline constexpr std::uint64_t kPreExtractByteCap = std::uint64_t{2} << 30;

// The budget for a disk with `free_bytes` free; the cap alone when the free
// space is not known.
std::uint64_t PreExtractByteBudget(std::optional<std::uint64_t> free_bytes);

// The names of the two markers in a cache folder.
inline constexpr const char* kCancelMarker = "cancel";
inline constexpr const char* kEndMarker = "end";

// What the child reads of the program.
struct BackgroundExtractionEnvironment {
  // The back-end for a format; null when the program has none for it, which
  // ends the child as a failed listing would.
  std::function<ContainerBackend*(ContainerFormat)> backend;
  // The half-second pause with the event loop running (PauseWithEvents).
  std::function<void(float seconds)> pause;
  // The byte budget of the run; when not set, PreExtractByteBudget of the
  // cache folder's free space as the run starts.
  std::optional<std::uint64_t> byte_budget;
  // True once the process has been told to end (an ending signal): the run
  // stops before its next page and deletes the folder, as a cancel does.
  std::function<bool()> ending;
};

// The program's own: the ZIP, RAR and ACE back-ends, without prompts,
// PauseWithEvents and the process's ending signals. The back-ends belong to the environment (shared by its
// copies) and go with the last of them, closing the archives they keep open.
BackgroundExtractionEnvironment ProgramBackgroundExtractionEnvironment();

// The child's whole work; its result is the process's exit status: 0, or 1
// when the page argument is not a 16-bit whole number (nothing is done then).
// The first form runs with the program's environment, made for this run
// alone: every archive it opened is closed when it returns.
int RunBackgroundExtraction(const PreExtractArguments& arguments);
int RunBackgroundExtraction(const PreExtractArguments& arguments, const BackgroundExtractionEnvironment& env);

// Extracts page `page` (1-based) of `pages` from `archive` into
// `cache_folder` (a trailing "/"): under its partial name first, renamed to
// its final name when the back-end reports it complete. The folder is
// opened once, and the back-end writes through that opening (its /proc
// entry), so a folder put in its place meanwhile receives nothing. A page
// number out of range, a refused name or any failure leaves the page
// missing; true when the page is in place. `written`, when given, receives
// the bytes the back-end left in the folder for the page (its partial file
// too, when it failed and left one).
bool PreExtractPage(int page, const PageEntries& pages, const std::string& archive,
                    const std::string& cache_folder, ContainerBackend& backend, ContainerFormat format,
                    std::uint64_t* written = nullptr);

// Deletes a cache folder with everything in it, hidden and read-only files
// and locked subfolders included, never following a symbolic link. A cache
// folder ("FLCACHE_<n>_<pid>") that has lost its owner's permissions is
// given them back first, as its owner may. False when something stays.
bool DeleteCacheFolder(const std::string& folder);

// Creates the empty marker `name` in `folder` (a trailing "/"), never
// through a symbolic link; a locked cache folder is opened up first, as for
// DeleteCacheFolder. False when it could not be made.
bool CreateMarker(const std::string& folder, const char* name);

}  // namespace folivant
