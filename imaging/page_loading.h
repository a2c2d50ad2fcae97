#pragma once
// Page loading: one page of the open document from its page-list entry to a
// decoded, turned and filtered picture.
//
// LoadPageImage finds the page's file (a loose picture or PDF page picture by
// its path, a container page in the pre-extraction folder, or a container
// entry extracted on demand into the run's work folder), decodes it at full
// size or as a thumbnail, puts a placeholder in place of an unreadable file,
// turns it by its EXIF orientation and runs the page filters. An extracted
// copy is deleted before the call returns, on every path, errors included.
//
// The target picture is only written once the page is complete, so a page
// that is not found, or an error raised on the way, leaves it as it was.
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "containers/archive_password.h"
#include "containers/container_backend.h"
#include "imaging/filter_library.h"
#include "imaging/page_filters.h"

namespace folivant {
namespace zip {
class CZip;
}  // namespace zip

class EarlyPage;

// Size of the picture of the last LoadPageImage that found its page, after
// the EXIF turn and before the filters (a margin crop does not change it).
extern std::int32_t LoadedPictureWidth;
extern std::int32_t LoadedPictureHeight;

// Result codes of LoadPictureFile and LoadThumbnailPicture.
inline constexpr int kPictureNeedsDecoder = 0;  // no installed decoder reads this type
inline constexpr int kPictureNotValid = 1;      // not a readable picture
inline constexpr int kPictureLoaded = 2;

// What page loading reads of the running program. The viewer fills one
// from its globals (DocumentKind, ContainerFormat, RunFolders, the
// configuration store, its back-ends); tests point it at state of their own.
struct PageLoadEnvironment {
  // DocumentKind (app/document_state.h): 2 pages are container entries,
  // anything else pages are paths.
  int document_kind = -1;
  // The open container's format; picks the back-end below.
  ContainerFormat container_format = ContainerFormat::Zip;
  // The back-ends by ContainerFormat (index 0 RAR, 1 ZIP, 2 ACE, 3 7z), not
  // owned. A missing one makes every page of that format "not found".
  std::array<ContainerBackend*, 4> backends{};
  // The pre-extraction lookup: true with the path of the finished file when
  // the background extraction already holds `entry`. Empty: nothing is
  // pre-extracted.
  std::function<bool(const std::string& entry, std::string& path)> find_cached_page;
  // The first page made ahead (imaging/first_page_head_start.h): the entry
  // of the container, extracted and being decoded, or null. Asked for
  // full-size pages of ZIP containers only. Empty: nothing is made ahead.
  std::function<std::shared_ptr<EarlyPage>(const std::string& container, const std::string& entry)>
      take_early_page;
  // The pre-extraction lookup in two halves, for a page found on a page
  // worker: given on the interface thread, it hands back a self-contained
  // check that the worker runs (true with the path of the finished file,
  // as find_cached_page); empty: nothing can be pre-extracted for `entry`.
  // Without it a page worker leaves the lookup to find_cached_page, here.
  std::function<std::function<bool(std::string& path)>(const std::string& entry)> cached_page_check;
  // The directory of the open ZIP container, as a reader a page worker
  // copies to extract its page with a reader of its own (DocumentZipDirectory).
  // Empty: ZIP pages are extracted on the interface thread.
  std::function<std::shared_ptr<const zip::CZip>()> zip_directory;
  // RunFolders.RunWorkFolder ("/" at its end, or empty): made on demand.
  std::string* run_work_folder = nullptr;
  // Line 242 (CfgUseExifOrientation) is read from here.
  const ConfigStore* config = nullptr;
  // The page filters' context; null runs no filters.
  const PageFilterContext* filters = nullptr;
  // The library of the EXIF and cache turns.
  FilterLibrary* library = nullptr;
  // The two placeholders; null pictures stand for the program's own
  // (DrawPagePlaceholder).
  QImage not_valid_placeholder;
  QImage needs_decoder_placeholder;
  // A picture buffer kept between loads and decoded into: the picture a
  // load replaces becomes the next load's buffer, so pages of one size reuse
  // their memory instead of touching fresh memory every time.
  QImage spare;
};

// Decodes `path` at its natural size onto white into `picture`: 2 loaded,
// 1 not a readable picture, 0 a picture type that no installed decoder
// reads; on 0 and 1 `picture` is left null. `extension` (without the dot)
// is not needed, the decoder knows the type by the file; it is kept for the
// callers that state it. `picture`'s own buffer is decoded into when its
// size and format fit and nothing else shares it, so a reused picture costs
// no fresh memory.
int LoadPictureFile(QImage& picture, const std::string& path, const std::string& extension);

// A thumbnail fitted into size x size by scaled decoding
// (cThumbnailGenerator); when there is none, the full decode of
// LoadPictureFile. Same result codes.
int LoadThumbnailPicture(QImage& picture, const std::string& path, const std::string& extension,
                         std::int32_t size);

// Turns `picture` upright by the EXIF orientation of the file at `path`: 3
// a half turn, 5 and 6 a quarter turn clockwise, 7 and 8 anticlockwise,
// anything else nothing (mirrored orientations are turned, not mirrored). A
// failed turn leaves the picture as it was, silently.
void ApplyExifOrientation(QImage& picture, const std::string& path, FilterLibrary& library);

// Loads the page named `page_name` (its page-list entry: a container entry
// name, else a full path) into `picture`.
// - container_path: the page list's tag, the container of an entry;
// - report_errors: handed to the back-end, which then shows its messages;
// - thumb_size: 0 a full-size picture, else a thumbnail of that edge;
// - apply_filters: run the page filters after a full-size load;
// - skip_exif: no EXIF turn (else turned when line 242 is "1").
// True when the file was found (extracted): `picture` holds the page or a
// placeholder and LoadedPictureWidth/Height are set. True with the
// placeholder too for a full-size load whose extraction failed for a cause
// not the page's own (wrong password, asked for once more first; no work
// folder or an unwritable one; an encrypted member that cannot be read),
// which is reported once per document: the page stays in the document.
// False when the file is missing or the entry itself cannot be extracted;
// `picture` is then untouched. Errors of the back-end, the turning and the
// filters reach the caller, with `picture` untouched and the extracted copy
// deleted.
bool LoadPageImage(QImage& picture, const std::string& page_name, const std::string& container_path,
                   bool report_errors, std::int32_t thumb_size, bool apply_filters, bool skip_exif,
                   PageLoadEnvironment& env);

// What a page worker needs to find a page's file by itself: a loose
// picture's path (a PDF's page picture among them), a 7z page's unpacked
// file, or a container entry with the work folder and a copy of the
// password taken when the job started, and either the ZIP container's
// directory or the RAR or ACE back-end's extraction for workers.
struct PageOnWorker {
  std::string page_name;
  std::string container;
  // Both null for a loose picture and a 7z page.
  std::shared_ptr<const zip::CZip> directory;
  std::shared_ptr<WorkerExtraction> extraction;
  // The container's format (the work file's name depends on it).
  ContainerFormat format = ContainerFormat::Zip;
  // A 7z page: the file unpacked when the container was listed
  // (ContainerBackend::UnpackedFile), placed into the work folder.
  std::string unpacked;
  std::string work_folder;
  PasswordCopy password;
  // The pre-extraction check (cached_page_check), or empty.
  std::function<bool(std::string& path)> cached;
};

// A page's file as found on the interface thread (where the back-ends, the
// password prompts and the messages live); what is left of a load can then
// run on a worker thread (FinishPage).
struct LocatedPage {
  // False: LoadPageImage would answer false (the page is not found).
  bool found = false;
  // The file to decode; empty while found: a failure that is not the page's
  // own, shown as the placeholder of a picture that cannot be read.
  std::string file;
  std::string extension;  // of the page's name, without the dot
  // Holds an extracted copy of the page; the last holder deletes it.
  std::shared_ptr<void> extracted;
  // The page made ahead, when it is this one: its picture is taken instead
  // of decoding `file` again.
  std::shared_ptr<EarlyPage> early;
  // Set (with `found`, and no file yet): the file is found on the page
  // worker (FindPageOnWorker) instead.
  std::shared_ptr<PageOnWorker> on_worker;
  // The page was extracted from an encrypted member and so proved the
  // password: reported on the interface thread (PasswordOpenedAPage).
  bool proved_password = false;
};

// LoadPageImage's first half: finds or extracts the page's file, telling
// the reader what fails as LoadPageImage does.
LocatedPage LocatePage(const std::string& page_name, const std::string& container_path, bool report_errors,
                       std::int32_t thumb_size, PageLoadEnvironment& env);

// LocatePage for a page that the page workers prepare: a loose picture of
// a folder, a PDF's page picture, a 7z page already unpacked or a ZIP, RAR
// or ACE entry is left to the worker to find (on_worker set), so that the
// interface thread asks the document's file system nothing; any other page
// is located here by LocatePage (full size, `report_errors` handed on).
// Found here first: the page made ahead.
LocatedPage LocatePageForWorker(const std::string& page_name, const std::string& container_path,
                                bool report_errors, PageLoadEnvironment& env);

// The worker's half of a page left to it: finds the loose picture, or
// places the 7z page's unpacked file into the work folder, or finds the
// pre-extracted copy, or extracts the entry into the work folder with a
// reader of its own (a copy of the ZIP directory, or the RAR or ACE
// back-end's extraction for workers); then wipes the password. Shows nothing and touches
// nothing shared. False for any failure (missing file, wrong password,
// damaged entry, no work folder): the page is then loaded again on the
// interface thread, where its cause is told as always.
bool FindPageOnWorker(LocatedPage& located);

// What the rest of a load reads of the environment, copied so that it can
// run on another thread: the EXIF choice, the filters' settings at this
// moment (none: no filters), the turning library and the placeholders.
struct PageFinishing {
  std::int32_t thumb_size = 0;
  bool exif = false;
  std::optional<PageFilterSnapshot> filters;
  FilterLibrary* library = nullptr;
  // Null for the program's own.
  QImage not_valid_placeholder;
  QImage needs_decoder_placeholder;
};
PageFinishing FinishingOf(const PageLoadEnvironment& env, std::int32_t thumb_size, bool apply_filters,
                          bool skip_exif);

// A finished page: the picture, its size after the EXIF turn and before
// the filters, and a failure of the filters (the picture then keeps the
// last stage that completed; only the interface thread can switch the
// options off and tell the reader).
struct FinishedPage {
  QImage picture;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::optional<PageFilterFailure> filter_failure;
};

// LoadPageImage's second half for a found page: decodes (into `spare` when
// it fits), puts the placeholder in place of an unreadable file, turns by
// EXIF and runs the filters of the snapshot. Reads nothing of the program:
// safe on a worker thread.
FinishedPage FinishPage(const LocatedPage& located, const PageFinishing& finishing, QImage spare);

// The name under which a container entry is extracted into the work folder:
// the entry's own file name with ".fltmp." before its extension
// ("scans/page 01.jpg" gives "page 01.fltmp.jpg"). For RAR and ZIP
// containers, whose entry names may be stored in code page 850, it is
// passed through OemToPlainAscii. Always one plain folder entry, and short
// enough that kWorkCopyPrefixBytes more still fit in a file name: a longer
// entry name is cut (FitFileName), the extension kept.
std::string WorkFileName(const std::string& entry, ContainerFormat format);

// The room a work name leaves for the "<n>." each extracted copy is given
// (an unsigned number of up to ten digits and its dot).
inline constexpr std::size_t kWorkCopyPrefixBytes = 11;

}  // namespace folivant
