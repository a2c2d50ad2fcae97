#include "authoring/page_extraction_engine.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "app/value_helpers.h"
#include "authoring/page_extraction_naming.h"
#include "imaging/page_filters.h"
#include "imaging/page_loading.h"
#include "imaging/page_picture_writer.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetExtension;
using platform::GetFileNamePart;
using platform::GetFolderPart;

namespace {

// The types the picture writer can write; others are copied plain at once,
// without decoding them for nothing.
bool WriterKnowsExtension(const std::string& name) {
  const std::string ext = AsciiLower(GetExtension(name));
  return ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "gif" || ext == "png" || ext == "bmp";
}

// A hidden name in the destination for a page on its way: the back-end or
// the picture writer writes there, and the file is moved to the page's
// name only once it is complete and the user agreed to replace a file of
// that name. The extension stays, as the writer picks the format by it; an
// extension too long for a file name beside the rest is cut (the writer's
// extensions are all short).
std::string TemporaryName(const std::string& name) {
  // Named on the interface thread and on workers alike.
  static std::atomic<unsigned> counter{0};
  return FitFileName(".flextract-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".fltmp." +
                     GetExtension(name));
}

// Deletes the page's temporary files when the page is done, however it
// ends; a file already moved into place is gone from its temporary name.
class TemporaryFiles {
 public:
  TemporaryFiles() = default;
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles() {
    for (const std::string& path : paths_) DeleteFileIfExists(path);
  }
  void Add(std::string path) { paths_.push_back(std::move(path)); }

 private:
  std::vector<std::string> paths_;
};

// Marks put in place of the loader's placeholder pictures: a page that loads
// as one of them could not be decoded, and is copied plain instead of
// writing the placeholder under the page's name.
const QImage& UnreadableMark() {
  static const QImage mark = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(0);
    return image;
  }();
  return mark;
}
const QImage& NoDecoderMark() {
  static const QImage mark = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(0xFFFFFF);
    return image;
  }();
  return mark;
}

struct RunContext {
  const ExtractPageList& list;
  const std::string& target_folder;
  ExtractionEnvironment& env;
  ExtractionProgress& progress;
  const ConfigStore& store;
  bool improve = false;
  // The page loading of the improved copies: the viewer's, reading plain
  // files, with the marks as placeholders.
  PageLoadEnvironment improved_loading;
};

// Decodes the page file `plain`, runs the page filters and writes the
// result to `improved_path`. False, with nothing written there, when the
// page cannot be decoded or the writer cannot write it.
bool MakeImprovedCopy(RunContext& run, const std::string& plain, const std::string& improved_path) {
  if (!WriterKnowsExtension(improved_path)) return false;
  QImage picture;
  try {
    // The EXIF turn is made when the viewer makes it (line 242): the writer
    // then leaves the orientation out, so the copy stands as the page is seen.
    if (!LoadPageImage(picture, plain, run.list.tag, false, 0, true, false, run.improved_loading)) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (picture.isNull() || picture.cacheKey() == UnreadableMark().cacheKey() ||
      picture.cacheKey() == NoDecoderMark().cacheKey()) {
    return false;
  }
  PictureSaveSettings settings;
  settings.quality_line = run.store.Line(CfgRotatedSaveQuality);
  settings.saving_automatically = run.store.Line(CfgAutoSaveRotated) == "1";
  const bool rotated = run.store.Line(CfgUseExifOrientation) == "1";
  return SavePagePicture(picture, improved_path, plain, rotated, settings) == kPictureSaved;
}

// Puts `source` at `target`: moved when it is a temporary file of ours,
// else copied. The user is asked before an existing file is replaced, and a
// folder of the target's name is never written into. A symbolic link at
// the target's name, to a folder or anything else, is an existing file:
// asked about, and replaced itself, never written through. On failure
// `why` is the system's reason, 0 when none (the replacement refused).
bool PlaceInDestination(RunContext& run, const std::string& source, const std::string& target, bool move, int& why) {
  if (platform::IsFolderNoFollow(target)) {
    why = EISDIR;
    return false;
  }
  return ShellCopyOrMoveFileToName(run.progress.CopyOwner(), source, target, /*confirm=*/true, move, &why);
}

// Runs `make` where the environment says (on_interface), else here. False
// when it did not run.
bool MakeWhereTheProgramLives(const ExtractionEnvironment& env, const std::function<void()>& make) {
  if (!env.on_interface) {
    make();
    return true;
  }
  return env.on_interface(make);
}

// The plain file of the page `entry` (named `name` in the destination):
// the cached file or one the back-end extracts into `staging` (marked in
// `temporary`, set `ours`), or the loose picture itself. Empty when none
// could be had.
std::string TakePlainPage(RunContext& run, const std::string& entry, const std::string& name,
                          const std::string& staging, TemporaryFiles& temporary, bool& ours) {
  ExtractionEnvironment& env = run.env;
  if (env.document_kind != kDocumentContainer) return entry;
  std::string plain;
  const bool made = MakeWhereTheProgramLives(env, [&] {
    std::string cached;
    if (env.find_cached_page && env.find_cached_page(entry, cached)) {
      plain = cached;
      return;
    }
    const auto index = static_cast<std::size_t>(env.container_format);
    ContainerBackend* backend = index < env.backends.size() ? env.backends[index] : nullptr;
    if (backend == nullptr || staging.empty()) return;
    const std::string temporary_name = TemporaryName(name);
    // Marked before the extraction: a back-end that fails half way may
    // have left part of the file.
    temporary.Add(staging + temporary_name);
    if (!backend->Extract(run.list.tag, entry, staging, temporary_name, false)) return;
    plain = staging + temporary_name;
    ours = true;
  });
  return made ? plain : std::string();
}

// Produces the page `entry` at `target` (the destination folder and the
// page's name). True when the last copy or move reported success; else
// `why` is the system's reason when the page could not be written, 0 when
// none is known. The page is made in the staging folder, where the
// program's back-ends live; it is put into the destination by the calling
// thread.
bool ExtractOnePage(RunContext& run, const std::string& entry, const std::string& target, int& why) {
  ExtractionEnvironment& env = run.env;
  const std::string name = GetFileNamePart(target);
  // A run on a worker never has the destination written elsewhere.
  const std::string staging = !env.staging_folder.empty() ? env.staging_folder
                              : env.on_interface          ? std::string()
                                                          : GetFolderPart(target);
  TemporaryFiles temporary;

  bool plain_is_ours = false;
  const std::string plain = TakePlainPage(run, entry, name, staging, temporary, plain_is_ours);
  if (plain.empty() || !PathExists(plain)) return false;

  if (run.improve && !staging.empty()) {
    const std::string improved = staging + TemporaryName(name);
    temporary.Add(improved);
    bool made = false;
    MakeWhereTheProgramLives(env, [&] { made = MakeImprovedCopy(run, plain, improved); });
    if (made) return PlaceInDestination(run, improved, target, true, why);
  }
  return PlaceInDestination(run, plain, target, plain_is_ours, why);
}

}  // namespace

bool ExtractionFiltersApply(const ConfigStore& store, int document_kind, const std::string& container_path) {
  const PageFilterSettings settings = ReadPageFilterSettings(store, 0);
  return store.Line(CfgColourImprovement) != "0" || MarginCropApplies(settings, document_kind, container_path);
}

void ExtractPagesToFolder(const ExtractPageList& list, int first_page, int last_page,
                          const std::string& target_folder, ExtractionEnvironment& env,
                          ExtractionProgress& progress) {
  static const ConfigStore kEmptyStore{};
  const ConfigStore& store = env.store ? *env.store : kEmptyStore;
  RunContext run{list, target_folder, env, progress, store, false, {}};
  run.improve = env.page_loading != nullptr && store.Line(CfgExtractWithImprovement) != "0" &&
                ExtractionFiltersApply(store, env.document_kind, list.tag);
  if (run.improve) {
    run.improved_loading = *env.page_loading;
    run.improved_loading.document_kind = kDocumentImages;
    run.improved_loading.find_cached_page = nullptr;
    run.improved_loading.not_valid_placeholder = UnreadableMark();
    run.improved_loading.needs_decoder_placeholder = NoDecoderMark();
  }

  ExtractNaming naming;
  naming.document_kind = env.document_kind;
  naming.naming = store.Line(CfgExtractNaming);
  naming.prefix = store.Line(CfgExtractPrefix);
  naming.list_tag = list.tag;
  naming.open_pdf_path = env.open_pdf_path;
  naming.pages_from_different_folders = env.pages_from_different_folders;

  // Typed or stored bounds never reach past the list.
  const int count = static_cast<int>(list.items.size());
  const int first = std::max(first_page, 1);
  const int last = std::min(last_page, count);
  const std::string folder = AddTrailingBackslash(target_folder);

  bool error = false;
  int reason = 0;
  try {
    for (int i = first - 1; i <= last - 1; ++i) {
      if (env.yield) {
        env.yield();
      } else {
        QCoreApplication::processEvents();
      }
      const std::string& entry = list.items[static_cast<std::size_t>(i)];
      const bool zip_names = env.document_kind == kDocumentContainer &&
                             env.container_format == ContainerFormat::Zip && env.zip_display_name;
      const std::string name =
          ExtractedPageName(zip_names ? env.zip_display_name(entry) : entry, naming, i + 1, count);
      if (i == first - 1) {
        progress.IniciarProgreso(name, last - first + 1, target_folder);
      } else {
        progress.AumentarProgreso(name);
      }
      const std::string target = folder + name;
      // Without a destination no page has a place to go.
      int why = 0;
      const bool written = !folder.empty() && ExtractOnePage(run, entry, target, why);
      if (written && PathExists(target)) {
        if (env.usage) ++env.usage->RunImagesExtracted;
      } else {
        error = true;
        // Put in place and gone at once: the folder was removed meanwhile.
        if (written) why = ENOENT;
        if (reason == 0) reason = why;
      }
      if (progress.ExtraccionCancelada()) {
        error = true;
        break;
      }
    }
  } catch (const std::exception&) {
    progress.FinalizarProgreso(true, reason);
    return;
  }
  progress.FinalizarProgreso(error, reason);
  if (env.add_recent) env.add_recent(target_folder);
}

void RunExtractJob(ExtractionJobState& job, ExtractionEnvironment& env, ExtractionProgress& progress) {
  // Taken first: a new job stored while this one runs must not change it.
  const ExtractPageList list = job.PendingRequestList;
  const std::string target = job.ExtractTargetFolder;
  const int first = job.ExtractRequestFirstPage;
  const int last = job.ExtractRequestLastPage;
  ExtractPagesToFolder(list, first, last, target, env, progress);
  job.ExtractRequestPending = false;
}

}  // namespace folivant
