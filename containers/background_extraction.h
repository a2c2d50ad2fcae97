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
// with its event loop running; it stops after 501 or 502 pages, or when the
// free space of the folder's disk falls under the floor. At the end
// it deletes the folder when asked to cancel, else it writes the marker
// "end". A folder that vanishes ends it with no marker.
//
// Nothing here shows a message: every back-end is asked with prompts and
// error reports off, and failures of single pages leave them missing.
#include <functional>
#include <string>

#include "app/document_opening.h"
#include "containers/container_backend.h"

namespace folivant {

// Pages extracted per burst, the pause after each burst, and the count
// after which the child stops.
inline constexpr int kPreExtractBurst = 30;
inline constexpr float kPreExtractPauseSeconds = 0.5f;
inline constexpr int kPreExtractLimit = 500;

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
};

// The program's own: the ZIP, RAR and ACE back-ends, without prompts, and
// PauseWithEvents. The back-ends belong to the environment (shared by its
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
// its final name when the back-end reports it complete. A page number out of
// range, a refused name or any failure leaves the page missing; true when
// the page is in place.
bool PreExtractPage(int page, const PageEntries& pages, const std::string& archive,
                    const std::string& cache_folder, ContainerBackend& backend, ContainerFormat format);

// Deletes a cache folder with everything in it, hidden files included,
// never following a symbolic link. False when something stays.
bool DeleteCacheFolder(const std::string& folder);

// Creates the empty marker `name` in `folder` (a trailing "/"), never
// through a symbolic link. False when it could not be made.
bool CreateMarker(const std::string& folder, const char* name);

}  // namespace folivant
