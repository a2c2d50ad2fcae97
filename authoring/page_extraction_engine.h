#pragma once
// The page extraction engine: copies a run of pages of the open document
// into a folder, each under the name the naming settings give it, and
// through the current image improvement when that is asked for and applies.
//
// A container page is taken from the pre-extraction cache when it lies
// there, else the container's back-end writes it under a hidden temporary
// name into the staging folder (the destination itself unless the
// environment names another). The improved copy is made from that plain
// page file: decoded, filtered and written again under another temporary
// name there. A temporary file is then moved to the page's name, a
// cached page or a loose picture copied there; both go through the shell
// file operation, which asks before it replaces a file and never leaves a
// partial file under the page's name. Temporary files are deleted after
// their page, whatever happened.
//
// Pages that cannot be produced or copied are not counted; the run goes on
// and reports "not all copied" at the end, with the system's reason for the
// first page that could not be written. The engine yields to the event
// loop before every page and reads the stop request after every page.
#include <array>
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "authoring/page_extraction_job.h"
#include "containers/container_backend.h"

class QWidget;

namespace folivant {

struct PageLoadEnvironment;

// What the engine reports to and reads from its progress window.
class ExtractionProgress {
 public:
  virtual ~ExtractionProgress() = default;
  // At the first page: its name, the number of pages and the destination.
  virtual void IniciarProgreso(const std::string& first_name, int count, const std::string& destination) = 0;
  // At every later page.
  virtual void AumentarProgreso(const std::string& name) = 0;
  // Once at the end; `error` when some page was not extracted or the run
  // was stopped. `reason` is the errno value of the first page that could
  // not be written, 0 when none is known (a stop, a replacement refused).
  virtual void FinalizarProgreso(bool error, int reason) = 0;
  // The stop request, read after every page.
  virtual bool ExtraccionCancelada() const = 0;
  // The window that owns the copy's questions and error boxes.
  virtual QWidget* CopyOwner() { return nullptr; }
};

// What the engine reads of the running program.
struct ExtractionEnvironment {
  int document_kind = kDocumentNone;
  ContainerFormat container_format = ContainerFormat::Zip;
  std::string open_pdf_path;
  // frmMain.b_show_last_folder: the pages come from different folders.
  bool pages_from_different_folders = false;
  // Lines 65, 86, 92, 104, 230, 242, 270, 271 and 290 are read here.
  const ConfigStore* store = nullptr;
  // RunImagesExtracted grows by one for each page that reached the
  // destination; null counts nothing.
  RunUsage* usage = nullptr;
  // The back-ends by ContainerFormat (0 RAR, 1 ZIP, 2 ACE, 3 7z), not owned.
  std::array<ContainerBackend*, 4> backends{};
  // The pre-extraction lookup (FindCachedPage); empty: nothing is cached.
  std::function<bool(const std::string& entry, std::string& cached_path)> find_cached_page;
  // The readable text of a listed ZIP entry name (ZipPageDisplayName); empty
  // keeps the names as listed.
  std::function<std::string(const std::string& listed_name)> zip_display_name;
  // The viewer's page loading with its page filters: the improved copy is
  // decoded and filtered through it. Null: pages are never improved.
  PageLoadEnvironment* page_loading = nullptr;
  // frmMain.AñadirReciente.
  std::function<void(const std::string& path)> add_recent;
  // Lets the event loop run (a pending Stop click among others); empty runs
  // QCoreApplication::processEvents.
  std::function<void()> yield;
  // The run's work folder ("/" at its end), made when missing; empty when
  // it cannot be had. Read by a run on a worker (StartExtractJob) only, as
  // it starts: its pages are made in a folder of their own in there.
  std::function<std::string()> work_folder;
  // Where a page is made before it goes into the destination ("/" at its
  // end): a container page extracted, an improved copy written. Empty: the
  // destination's own folder, under hidden names.
  std::string staging_folder;
  // Runs `make` (a page taken from the cache or the container, an improved
  // copy decoded and written) on the thread the back-ends and the viewer's
  // page loading belong to, and waits for its end; false when it did not
  // run (the run was stopped). Empty: `make` runs on the calling thread.
  // When set, nothing is made without a staging folder: the destination
  // is written by the calling thread alone.
  std::function<bool(const std::function<void()>& make)> on_interface;
};

// The image improvement would change an extracted page: the colour
// improvement is on (line 86 not "0"), or the margin crop applies (line 290
// "1", or "2" for a container whose name ends in cbr, cba, cbz or cb7).
bool ExtractionFiltersApply(const ConfigStore& store, int document_kind, const std::string& container_path);

// Extracts pages first_page to last_page (1-based, both included) of
// `list` into `target_folder`. Bounds outside the list are clamped to it;
// when first_page > last_page nothing is extracted and the progress is
// finished at once without error. The destination goes to the recent list
// after the run, unless an unexpected error ended it.
void ExtractPagesToFolder(const ExtractPageList& list, int first_page, int last_page,
                          const std::string& target_folder, ExtractionEnvironment& env,
                          ExtractionProgress& progress);

// Runs the stored job of `job` into its ExtractTargetFolder and clears the
// pending mark.
void RunExtractJob(ExtractionJobState& job, ExtractionEnvironment& env, ExtractionProgress& progress);

}  // namespace folivant
