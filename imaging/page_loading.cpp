#include "imaging/page_loading.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "app/work_folders.h"
#include "containers/archive_password.h"
#include "containers/extract_failure.h"
#include "containers/member_file_name.h"
#include "containers/sevenz_backend.h"
#include "containers/zip/zip_reader.h"
#include "containers/zip_backend.h"
#include "imaging/exif_properties.h"
#include "imaging/first_page_head_start.h"
#include "imaging/mem_dc.h"
#include "imaging/picture_decoder.h"
#include "imaging/picture_rotation.h"
#include "imaging/thumbnail_generator.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/rename_into_place.h"
#include "settings/icons/resource_pictures.h"
#include "text/language.h"

namespace folivant {
using platform::GetExtension;
using platform::GetFileNamePart;
using platform::GetFolderPart;


std::int32_t LoadedPictureWidth = 0;
std::int32_t LoadedPictureHeight = 0;

namespace {

// Deletes the extracted copy of a page when the load ends, however it ends.
class ExtractedCopy {
 public:
  ExtractedCopy() = default;
  ~ExtractedCopy() {
    if (!path_.empty()) DeleteFileIfExists(path_);
  }
  ExtractedCopy(const ExtractedCopy&) = delete;
  ExtractedCopy& operator=(const ExtractedCopy&) = delete;
  void Mark(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The run's work folder, made anew when it was never made or has been
// deleted since; empty when none can be had.
const std::string& EnsureWorkFolder(std::string& run_work_folder) {
  if (run_work_folder.empty() || !PathExists(run_work_folder))
    run_work_folder = GetTempWorkFolder("FL", false);
  return run_work_folder;
}

// Tells the reader, once per document, that no work folder could be made.
void ReportNoWorkFolder(const std::string& container_path, bool report_errors) {
  if (!report_errors || ReportedInDocument(ExtractFailure::kWorkFolder)) return;
  MarkReportedInDocument(ExtractFailure::kWorkFolder);
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"),
                           GetFileNamePart(container_path) + ": File create error", platform::MsgIcon::Critical);
}

// The file holding `page_name`, or empty when it is not found; `failure`
// then tells whether that is the page's own doing. An extracted copy is
// handed to `copy` for deletion. A page that the password given does not
// open has the password asked for once more in the document (only when
// errors are reported, as the reader is there to answer).
std::string LocatePageFile(const std::string& page_name, const std::string& container_path,
                           bool report_errors, PageLoadEnvironment& env, ExtractedCopy& copy,
                           ExtractFailure& failure) {
  failure = ExtractFailure::kPage;
  if (env.document_kind != kDocumentContainer) return PathExists(page_name) ? page_name : std::string();

  std::string cached;
  if (env.find_cached_page && env.find_cached_page(page_name, cached)) return cached;

  std::string scratch_folder;
  std::string& work_folder = env.run_work_folder ? *env.run_work_folder : scratch_folder;
  if (EnsureWorkFolder(work_folder).empty()) {
    failure = ExtractFailure::kWorkFolder;
    ReportNoWorkFolder(container_path, report_errors);
    return {};
  }
  const auto format_index = static_cast<std::size_t>(env.container_format);
  ContainerBackend* backend = format_index < env.backends.size() ? env.backends[format_index] : nullptr;
  if (!backend) return {};

  const std::string name = WorkFileName(page_name, env.container_format);
  const std::string path = work_folder + name;
  // Marked before the extraction: a back-end that fails or throws half way
  // may have left part of the file.
  copy.Mark(path);
  ArchivePasswordState& state = GetArchivePasswordState();
  // A cause that fails every page is told once in the document.
  const auto attempt = [&] {
    TakeExtractFailure();  // whatever was noted before is not this page's
    const ScopedToldFailures told(state.ReportedFailures);
    if (backend->Extract(container_path, page_name, work_folder, name, report_errors)) return true;
    failure = TakeExtractFailure();
    if (report_errors) MarkReportedInDocument(failure);
    return false;
  };
  if (attempt()) return path;
  if (failure == ExtractFailure::kWrongPassword && report_errors && !state.PasswordAskedAgain) {
    state.PasswordAskedAgain = true;
    if (backend->AskPasswordAgain(container_path) && attempt()) return path;
  }
  return {};
}

// An extracted copy's own name in its folder, "<n>.<name>": a number no
// other copy of this run has, so that a worker still reading or deleting
// an earlier copy of the same entry never meets this one.
std::string NumberedCopyName(const std::string& name) {
  static std::atomic<unsigned> next_copy{0};
  return std::to_string(++next_copy) + "." + name;
}

// The page made ahead, when it is the one asked for (full size, of a ZIP
// container): `located` then holds it.
bool TakeEarlyPage(LocatedPage& located, const std::string& page_name, const std::string& container_path,
                   std::int32_t thumb_size, PageLoadEnvironment& env) {
  if (thumb_size != 0 || env.document_kind != kDocumentContainer || env.container_format != ContainerFormat::Zip ||
      !env.take_early_page)
    return false;
  std::shared_ptr<EarlyPage> early = env.take_early_page(container_path, page_name);
  if (!early) return false;
  located.found = true;
  located.file = early->file();
  located.extension = GetExtension(page_name);
  located.extracted = early;
  located.early = std::move(early);
  return true;
}

// The program's own placeholders, each drawn when a load first needs it
// (on whichever thread that load runs): most readings never show one.
const QImage& ProgramPlaceholder(bool needs_decoder) {
  if (needs_decoder) {
    static const QImage needs_decoder_picture = DrawPagePlaceholder(true);
    return needs_decoder_picture;
  }
  static const QImage not_valid = DrawPagePlaceholder(false);
  return not_valid;
}

}  // namespace

std::string WorkFileName(const std::string& entry, ContainerFormat format) {
  const std::string name = MemberFileName(entry, format);
  // It holds ".fltmp." so it is never "" or "..", and it has no "/" after
  // the split. An entry's name may be as long as a file name can be, or
  // longer (a name from another system): the work name is cut to leave
  // room for the mark and for the number each copy gets.
  return FittedPartialFileName(name, kWorkCopyPrefixBytes);
}

int LoadPictureFile(QImage& picture, const std::string& path, const std::string& /*extension*/) {
  DecodedPicture decoded = DecodePictureFile(path, 0xFFFFFF, std::move(picture));
  picture = std::move(decoded.image);
  switch (decoded.status) {
    case PictureStatus::kLoaded:
      return kPictureLoaded;
    case PictureStatus::kNoDecoder:
      return kPictureNeedsDecoder;
    case PictureStatus::kInvalid:
      break;
  }
  return kPictureNotValid;
}

int LoadThumbnailPicture(QImage& picture, const std::string& path, const std::string& extension,
                         std::int32_t size) {
  cThumbnailGenerator generator;
  generator.DesiredWidth = size;
  generator.DesiredHeight = size;
  generator.FileName = path;
  CMemDC thumbnail;
  if (generator.GetThumbnail(thumbnail)) {
    picture = thumbnail.Picture(0, 0, -1, -1);
    if (!picture.isNull()) return kPictureLoaded;
  }
  return LoadPictureFile(picture, path, extension);
}

void ApplyExifOrientation(QImage& picture, const std::string& path, FilterLibrary& library) {
  std::string no_date;
  std::int16_t orientation = 1;
  ReadExifOrientationAndDate(path, false, true, no_date, orientation);
  int code = 0;
  switch (orientation) {
    case 3:
      code = kTurnHalf;
      break;
    case 5:
    case 6:
      code = kTurnClockwise;
      break;
    case 7:
    case 8:
      code = kTurnAnticlockwise;
      break;
    default:
      return;
  }
  QImage turned;
  if (RotatePicture(picture, turned, code, false, true, library)) picture = std::move(turned);
}

namespace {

// ---- 7z and PDF pages for a page worker ----
// Their files are made when the document is opened, in folders of this
// run: a 7z container is unpacked whole, a PDF converted into pictures.
// The worker places (7z) or looks for (PDF) the file; nothing is asked of
// the back-end's state there. Nothing when the page is not one of these,
// or its file is not known here (it is then located as any other page).
std::optional<LocatedPage> LocateMadePageForWorker(const std::string& page_name, const std::string& container_path,
                                                   PageLoadEnvironment& env) {
  auto worker = std::make_shared<PageOnWorker>();
  worker->page_name = page_name;
  if (env.document_kind == kDocumentContainer && env.container_format == ContainerFormat::SevenZip) {
    const auto format_index = static_cast<std::size_t>(env.container_format);
    const ContainerBackend* backend = format_index < env.backends.size() ? env.backends[format_index] : nullptr;
    worker->unpacked = backend ? backend->UnpackedFile(page_name) : std::string();
    std::string scratch_folder;
    std::string& work_folder = env.run_work_folder ? *env.run_work_folder : scratch_folder;
    // Without them the page is located here, where what fails is told.
    if (worker->unpacked.empty() || EnsureWorkFolder(work_folder).empty()) return std::nullopt;
    worker->work_folder = work_folder;
    worker->container = container_path;
  } else if (env.document_kind != kDocumentPdf) {
    return std::nullopt;
  }
  LocatedPage located;
  located.found = true;
  located.extension = GetExtension(page_name);
  located.on_worker = std::move(worker);
  return located;
}

// The worker's half of a 7z page: its unpacked file placed into the work
// folder under a name of its own, as an extraction would place it.
bool PlaceUnpackedPageOnWorker(LocatedPage& located, const PageOnWorker& worker) {
  if (worker.work_folder.empty()) return false;
  auto copy = std::make_shared<ExtractedCopy>();
  copy->Mark(worker.work_folder + NumberedCopyName(WorkFileName(worker.page_name, ContainerFormat::SevenZip)));
  if (!PlaceUnpackedFile(worker.unpacked, copy->Path())) return false;
  located.file = copy->Path();
  located.extracted = std::move(copy);
  return true;
}
// ---- end of 7z and PDF pages ----

// LocatePage after the page made ahead was looked for.
LocatedPage LocateHere(const std::string& page_name, const std::string& container_path, bool report_errors,
                       std::int32_t thumb_size, PageLoadEnvironment& env) {
  LocatedPage located;
  auto copy = std::make_shared<ExtractedCopy>();
  ExtractFailure failure = ExtractFailure::kPage;
  located.file = LocatePageFile(page_name, container_path, report_errors, env, *copy, failure);
  // A failure that is not the page's own keeps the page, shown as a page
  // that cannot be read; a thumbnail is left out instead, so that it
  // teaches nothing about the page's shape.
  located.found = !located.file.empty() || (failure != ExtractFailure::kPage && thumb_size == 0);
  // An extracted copy gets a name of its own (the work folder is local).
  if (!located.file.empty() && located.file == copy->Path()) {
    const std::string own = GetFolderPart(located.file) + NumberedCopyName(GetFileNamePart(located.file));
    if (platform::RenameNoReplace(located.file, own)) {
      copy->Mark(own);
      located.file = own;
    }
  }
  located.extension = GetExtension(page_name);
  located.extracted = std::move(copy);
  return located;
}

// For a page worker's page when the pre-extraction can only be looked up
// here (no check a worker can run): the pre-extracted file, when it holds
// `page_name`, goes into `located`.
bool TakePreExtractedHere(LocatedPage& located, const std::string& page_name, PageLoadEnvironment& env) {
  std::string cached;
  if (env.cached_page_check || !env.find_cached_page || !env.find_cached_page(page_name, cached)) return false;
  located.found = true;
  located.file = cached;
  located.extension = GetExtension(page_name);
  return true;
}

// LocatePageForWorker for a RAR or ACE entry: their back-ends keep state
// between calls that no worker may touch, so the worker is given an
// extraction of its own (ExtractionForWorker) with what the back-end knew
// of the container, copied here when the job starts. Without one (the
// back-end holds no listing of this container) or without a work folder,
// the page is located here, where what fails is told.
LocatedPage LocateRarOrAceForWorker(const std::string& page_name, const std::string& container_path,
                                    bool report_errors, PageLoadEnvironment& env) {
  LocatedPage located;
  if (TakePreExtractedHere(located, page_name, env)) return located;
  ContainerBackend* backend = env.backends[static_cast<std::size_t>(env.container_format)];
  std::string scratch_folder;
  std::string& work_folder = env.run_work_folder ? *env.run_work_folder : scratch_folder;
  auto worker = std::make_shared<PageOnWorker>();
  worker->extraction = backend ? backend->ExtractionForWorker(container_path) : nullptr;
  if (!worker->extraction || EnsureWorkFolder(work_folder).empty())
    return LocateHere(page_name, container_path, report_errors, 0, env);
  worker->page_name = page_name;
  worker->container = container_path;
  worker->format = env.container_format;
  worker->work_folder = work_folder;
  worker->password = PasswordCopy(GetArchivePasswordState().ArchivePassword);
  if (env.cached_page_check) worker->cached = env.cached_page_check(page_name);
  located.found = true;
  located.extension = GetExtension(page_name);
  located.on_worker = std::move(worker);
  return located;
}

}  // namespace

LocatedPage LocatePage(const std::string& page_name, const std::string& container_path, bool report_errors,
                       std::int32_t thumb_size, PageLoadEnvironment& env) {
  LocatedPage located;
  if (TakeEarlyPage(located, page_name, container_path, thumb_size, env)) return located;
  return LocateHere(page_name, container_path, report_errors, thumb_size, env);
}

LocatedPage LocatePageForWorker(const std::string& page_name, const std::string& container_path,
                                bool report_errors, PageLoadEnvironment& env) {
  LocatedPage located;
  if (TakeEarlyPage(located, page_name, container_path, 0, env)) return located;
  if (std::optional<LocatedPage> made = LocateMadePageForWorker(page_name, container_path, env)) return *made;
  // RAR and ACE entries: extracted on the worker by their back-ends'
  // extractions for workers.
  if (env.document_kind == kDocumentContainer &&
      (env.container_format == ContainerFormat::Rar || env.container_format == ContainerFormat::Ace)) {
    return LocateRarOrAceForWorker(page_name, container_path, report_errors, env);
  }
  auto worker = std::make_shared<PageOnWorker>();
  worker->page_name = page_name;
  if (env.document_kind == kDocumentContainer && env.container_format == ContainerFormat::Zip && env.zip_directory) {
    // ZIP entries are read by the program's own reader, of which a worker
    // can have one of its own over a copy of the directory.
    if (TakePreExtractedHere(located, page_name, env)) return located;
    std::string scratch_folder;
    std::string& work_folder = env.run_work_folder ? *env.run_work_folder : scratch_folder;
    worker->directory = env.zip_directory();
    // Without a work folder or a directory the page is located here, where
    // what fails is told.
    if (EnsureWorkFolder(work_folder).empty() || !worker->directory)
      return LocateHere(page_name, container_path, report_errors, 0, env);
    worker->work_folder = work_folder;
    worker->container = container_path;
    worker->password = PasswordCopy(GetArchivePasswordState().ArchivePassword);
    if (env.cached_page_check) worker->cached = env.cached_page_check(page_name);
  } else if (env.document_kind != kDocumentImages) {
    return LocateHere(page_name, container_path, report_errors, 0, env);
  }
  // A loose picture of a folder is looked for by the worker: the folder
  // may be on a share that is slow to answer.
  located.found = true;
  located.extension = GetExtension(page_name);
  located.on_worker = std::move(worker);
  return located;
}

bool FindPageOnWorker(LocatedPage& located) {
  const std::shared_ptr<PageOnWorker> worker = std::move(located.on_worker);
  located.on_worker.reset();
  if (!worker) return located.found;
  // The password goes as soon as the page is read, whatever happens.
  struct WipeAfter {
    PasswordCopy& password;
    ~WipeAfter() { password.Wipe(); }
  } wipe{worker->password};
  if (!worker->unpacked.empty()) return PlaceUnpackedPageOnWorker(located, *worker);
  if (!worker->directory && !worker->extraction) {
    if (!PathExists(worker->page_name)) return false;
    located.file = worker->page_name;
    return true;
  }
  std::string cached;
  if (worker->cached && worker->cached(cached)) {
    located.file = cached;
    return true;
  }
  if (worker->work_folder.empty()) return false;
  const std::string name = NumberedCopyName(WorkFileName(worker->page_name, worker->format));
  auto copy = std::make_shared<ExtractedCopy>();
  // Marked before the extraction: a write that fails half way may have
  // left part of the file.
  copy->Mark(worker->work_folder + name);
  // A copy of the directory is a reader of this thread's own. A container
  // replaced since it was listed fails the entry's checks (its local
  // header, its CRC): the page is then loaded on the interface thread,
  // where the change is noticed.
  bool proved = false;
  if (worker->extraction) {
    if (!worker->extraction->Extract(worker->page_name, worker->work_folder, name, worker->password.text(), proved))
      return false;
  } else {
    zip::CZip reader(*worker->directory);
    if (!ExtractZipEntryQuietly(reader, worker->container, worker->page_name, worker->work_folder, name,
                                worker->password.text(), proved))
      return false;
  }
  located.file = copy->Path();
  located.extracted = std::move(copy);
  located.proved_password = proved;
  return true;
}

PageFinishing FinishingOf(const PageLoadEnvironment& env, std::int32_t thumb_size, bool apply_filters,
                          bool skip_exif) {
  PageFinishing finishing;
  finishing.thumb_size = thumb_size;
  finishing.exif = !skip_exif && env.config && env.config->ConfigLines[CfgUseExifOrientation] == "1";
  if (thumb_size == 0 && apply_filters && env.filters) finishing.filters = SnapshotPageFilters(*env.filters);
  finishing.library = env.library ? env.library : &ProgramFilterLibrary();
  finishing.not_valid_placeholder = env.not_valid_placeholder;
  finishing.needs_decoder_placeholder = env.needs_decoder_placeholder;
  return finishing;
}

namespace {

// Decodes a located page into `work` (or puts the placeholder there) and
// turns it by its EXIF orientation; the result code of the decode.
int DecodeLocatedPage(QImage& work, const LocatedPage& located, const PageFinishing& finishing) {
  int code = kPictureNotValid;
  if (located.early && finishing.thumb_size == 0) {
    code = located.early->TakePicture(work);
  } else if (!located.file.empty()) {
    code = finishing.thumb_size != 0
               ? LoadThumbnailPicture(work, located.file, located.extension, finishing.thumb_size)
               : LoadPictureFile(work, located.file, located.extension);
  }
  if (code != kPictureLoaded) {
    const bool needs_decoder = code == kPictureNeedsDecoder;
    work = needs_decoder ? finishing.needs_decoder_placeholder : finishing.not_valid_placeholder;
    if (work.isNull()) work = ProgramPlaceholder(needs_decoder);
  }
  if (finishing.exif && code == kPictureLoaded) ApplyExifOrientation(work, located.file, *finishing.library);
  return code;
}

}  // namespace

FinishedPage FinishPage(const LocatedPage& located, const PageFinishing& finishing, QImage spare) {
  FinishedPage finished;
  QImage& work = finished.picture;
  work = std::move(spare);
  const int code = DecodeLocatedPage(work, located, finishing);
  finished.width = work.width();
  finished.height = work.height();
  if (code == kPictureLoaded && finishing.filters)
    finished.filter_failure = RunPageFilterSteps(work, *finishing.filters, *finishing.library, nullptr);
  return finished;
}

bool LoadPageImage(QImage& picture, const std::string& page_name, const std::string& container_path,
                   bool report_errors, std::int32_t thumb_size, bool apply_filters, bool skip_exif,
                   PageLoadEnvironment& env) {
  const LocatedPage located = LocatePage(page_name, container_path, report_errors, thumb_size, env);
  if (!located.found) return false;

  // The page is built in the spare buffer and only swapped into `picture`
  // once complete, so an error on the way leaves `picture` as it was. The
  // filters run here, not in FinishPage, so that a failing step switches
  // its options off and tells the reader.
  QImage work = std::move(env.spare);
  const int code = DecodeLocatedPage(work, located, FinishingOf(env, thumb_size, false, skip_exif));

  const std::int32_t width = work.width(), height = work.height();
  if (thumb_size == 0 && code == kPictureLoaded && apply_filters && env.filters)
    ApplyPageFilters(work, *env.filters);

  LoadedPictureWidth = width;
  LoadedPictureHeight = height;
  std::swap(picture, work);
  env.spare = std::move(work);
  return true;
}

}  // namespace folivant
