#pragma once
// WriteComicArchive: writes a new comic container from the page list,
// through our own ZIP writer (".cbz") or the outside rar program (".cbr").
//
// The pages go in in list order under their file names (page_entry_names.h),
// with an index prefix when those names alone would not give the order or
// two pages would share a name in the container or the work folder, in
// batches of at most ten; before them, unencrypted, the slide-show member
// "ConfigPresentation.txt" and the description member "FileInfo.txt" when
// the choices ask for them. With a password, the pages are encrypted: the
// traditional PKWARE encryption on the ZIP road, rar's own on the RAR road.
//
// The container is written to a temporary of the run's own
// (RunTemporaryPath: the target with ".fltmp-" and six random letters and
// digits before its extension, fitted to the file-name limit; a name to
// show is the target's) in the target's folder, one nothing stands at,
// and renamed over the target in one step only once it is complete. Two
// runs to one target (one cancelled but still held by its mount) never
// touch each other's file. A failure,
// a cancel or a crash therefore leaves an existing target as it was, and
// whatever the run wrote is deleted; success is reported only once the
// container is in place. What a crash or a kill left goes when a later
// process starts a run to the same target: such temporaries last written
// before that process started are removed first.
//
// A page that cannot be taken (a file that cannot be read, an entry that
// cannot be extracted) is left out and reported when the run ends; a run
// that adds no page fails. Copies and extractions of pages in the work
// folder are deleted after their batch.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/create_progress.h"
#include "authoring/new_container_choices.h"
#include "containers/container_backend.h"
#include "containers/page_list_control.h"

namespace folivant {

// What the writer reads of the running program; tests fill one of their own.
struct CreateArchiveEnvironment {
  // DocumentKind: 2 the items are entries of the container at the list's
  // Tag; anything else, they are paths of picture files.
  int document_kind = 1;
  ContainerFormat container_format = ContainerFormat::Zip;
  // Extracts `entry` of `archive` to folder + name, reporting nothing.
  std::function<bool(const std::string& archive, const std::string& entry, const std::string& folder,
                     const std::string& name)>
      extract_entry;
  // The pre-extraction lookup: true with the cached file's path when the
  // page lies finished in the cache. Null: nothing is cached.
  std::function<bool(const std::string& entry, std::string& path)> find_cached_page;
  // The run's work folder ("/" at its end), made when missing; empty when
  // it cannot be had.
  std::function<std::string()> work_folder;
  // The order test of the page names; null uses IsFilesInListSorted.
  std::function<bool(const std::vector<std::string>& items)> is_files_in_list_sorted;
  // PauseWithEvents, and one yield to the event loop.
  std::function<void(double seconds)> pause;
  std::function<void()> yield;
  // Shows a failure that ends the run in a warning box of its own.
  std::function<void(const std::string& text)> show_failure;
  // Tells, after a run that made the container, which pages were left out.
  std::function<void(const std::vector<std::string>& pages)> report_skipped_pages;
  // NewContainerWithSlideshow and EditedLoopPages, and the dialogs' choices.
  bool with_slideshow = false;
  bool loop_pages = false;
  // Not owned; the job wipes its password when the run is over.
  NewContainerChoices* choices = nullptr;
  // The longest one rar process may run.
  int rar_time_limit_ms = 10 * 60 * 1000;
};

// How a run ended.
enum class CreateArchiveResult {
  kNotRun,     // the password dialog was cancelled: nothing was done or shown
  kCreated,    // the container is in place
  kFailed,     // nothing was changed; the window or a box said why
  kCancelled,  // the user cancelled; nothing was changed
};

// The name of the slide-show and description members.
inline constexpr char kSlideshowMemberName[] = "ConfigPresentation.txt";
inline constexpr char kDescriptionMemberName[] = "FileInfo.txt";
// Pages handed to one ZIP call or one rar process.
inline constexpr int kPagesPerBatch = 10;
// The shortest archive the rar program can have written for a run that
// added pages; anything shorter is a failure.
inline constexpr long long kMinRarArchiveLength = 152;

// The temporary a run to `target` with the random `tag` writes.
std::string RunTemporaryPath(const std::string& target, const std::string& tag);

// Whether `name` (one file name in the target's folder) is the name of
// RunTemporaryPath for `target` with some tag of six letters and digits.
bool IsRunTemporaryName(std::string_view name, const std::string& target);

// Writes the pages of `list` into the container `target`: the ZIP road
// when `is_zip`, else the RAR road with `rar_program`.
CreateArchiveResult WriteComicArchive(bool is_zip, const PageListControl& list, const std::string& target,
                                      const std::string& rar_program, CreateArchiveEnvironment& env,
                                      CreateProgressWindow& window);

CreateArchiveResult CreateZipArchive(const PageListControl& list, const std::string& target,
                                     CreateArchiveEnvironment& env, CreateProgressWindow& window);
CreateArchiveResult CreateRarArchive(const PageListControl& list, const std::string& target,
                                     const std::string& rar_program, CreateArchiveEnvironment& env,
                                     CreateProgressWindow& window);

}  // namespace folivant
