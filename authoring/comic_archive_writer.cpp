#include "authoring/comic_archive_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string_view>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "app/document_state.h"
#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "app/stale_temporaries.h"
#include "authoring/container_road.h"
#include "authoring/page_entry_names.h"
#include "containers/container_description.h"
#include "containers/slideshow_timings.h"
#include "containers/zip/password_bytes.h"
#include "platform/fs_fault.h"
#include "platform/interface_language.h"
#include "platform/path_parts.h"
#include "platform/process_start_time.h"
#include "platform/unique_fd.h"

namespace folivant {
namespace {

using platform::CheckFsFault;
using platform::FsOp;

// What a run's tag is made of: six letters and digits.
constexpr std::size_t kTagLength = 6;
constexpr std::string_view kTagCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kTemporaryMark = ".fltmp-";

std::string RandomTag() {
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kTagCharacters.size() - 1);
  std::string tag(kTagLength, 'a');
  for (char& c : tag) c = kTagCharacters[pick(random)];
  return tag;
}

// The temporary's path for a run to a target, but for its tag: the tag of
// a given length goes between `before_tag` and `after_tag` in `folder`.
// Where the tag stands depends on its length alone, never on its letters.
struct RunTemporaryForm {
  std::string folder;
  std::string before_tag;
  std::string after_tag;
};

RunTemporaryForm RunTemporaryFormOf(const std::string& target, std::size_t tag_length) {
  RunTemporaryForm form;
  form.folder = platform::GetFolderPart(target);
  const std::string name = platform::GetFileNamePart(target);
  // The extension is the file name's own: a dot in a folder's name is none.
  const std::size_t dot = name.rfind('.');
  const std::string stem = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  const std::size_t mark = kTemporaryMark.size() + tag_length;
  // The target's name may already be as long as a name can be: the part
  // before the mark gives way.
  if (extension.size() <= kFittedExtensionMaxBytes) {
    form.before_tag = FitFileName(stem, kFileNameMaxBytes - mark - extension.size()) + std::string(kTemporaryMark);
    form.after_tag = extension;
  } else {
    form.before_tag = FitFileName(stem + extension, kFileNameMaxBytes - mark) + std::string(kTemporaryMark);
  }
  return form;
}

// Whether `name` is the file name of the form with a tag of letters and
// digits of the form's length.
bool HasRunTemporaryForm(std::string_view name, const RunTemporaryForm& form) {
  const std::size_t length = form.before_tag.size() + kTagLength + form.after_tag.size();
  if (name.size() != length || !name.starts_with(form.before_tag) || !name.ends_with(form.after_tag)) return false;
  const std::string_view tag = name.substr(form.before_tag.size(), kTagLength);
  return tag.find_first_not_of(kTagCharacters) == std::string_view::npos;
}

// Removes the temporaries that runs of earlier processes to `target` left
// in its folder (a kill or a crash in the middle of a run), by the rules
// of the program's other leftovers (stale_temporaries.h): a regular file
// of the exact form, last written before this process started. So no run
// of this process (one cancelled and still held by its mount included) and
// no run another instance is writing now loses its file. Whatever cannot
// be listed or removed is left as it is.
void RemoveLeftoverRunTemporaries(const std::string& target) {
  const std::string folder = platform::GetFolderPart(target);
  // The folder as the run reaches it: through a link as well.
  const platform::UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return;
  const RunTemporaryForm form = RunTemporaryFormOf(target, kTagLength);
  RemoveStaleTemporariesIn(dir.get(), platform::ProcessStartTime(),
                           [&form](std::string_view name) { return HasRunTemporaryForm(name, form); });
}

// A folder of this run inside the work folder, so that page copies never
// meet the viewer's own files there. Empty when it cannot be made.
std::string MakeRunFolder(CreateArchiveEnvironment& env) {
  const std::string work = env.work_folder ? env.work_folder() : std::string();
  if (work.empty()) return {};
  if (CheckFsFault(FsOp::MakeDir, work)) return {};
  std::string pattern = work + "create-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return platform::AddTrailingBackslash(pattern);
}

// Copies one page file; false when the copy is not there complete.
bool CopyPageFile(const std::string& source, const std::string& destination) {
  if (CheckFsFault(FsOp::Open, source) || CheckFsFault(FsOp::Write, destination)) return false;
  std::error_code ec;
  std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) return true;
  DeleteFileIfExists(destination);
  return false;
}

class ArchiveRun {
 public:
  ArchiveRun(bool is_zip, const PageListControl& list, const std::string& target, const std::string& rar_program,
             CreateArchiveEnvironment& env, CreateProgressWindow& window)
      : is_zip_(is_zip),
        list_(list),
        target_(target),
        rar_program_(rar_program),
        env_(env),
        choices_(*env.choices),
        window_(window),
        from_container_(env.document_kind == kDocumentContainer) {}

  ~ArchiveRun() {
    DeleteCopies(batch_);
    if (!run_folder_.empty()) ::rmdir(run_folder_.c_str());
  }

  CreateArchiveResult Run() {
    if (choices_.NewContainerProtection == kProtectionCancelled) return CreateArchiveResult::kNotRun;
    if (env_.yield) env_.yield();
    items_ = list_.Items();
    const int count = static_cast<int>(items_.size());
    // Nothing to write, and the window's counter would divide by zero.
    if (count == 0) {
      window_.FinalizarProgreso(true);
      return CreateArchiveResult::kFailed;
    }
    road_ = MakeRoad();
    std::string failure;
    if (!StartUnderANameOfItsOwn(failure)) return FailWithBox(failure);
    started_ = true;
    run_folder_ = MakeRunFolder(env_);

    window_.IniciarProgreso(target_, PageFileNamePart(items_[0], !from_container_), count);
    if (!AddMembers()) return Fail();

    const bool sorted = env_.is_files_in_list_sorted ? env_.is_files_in_list_sorted(items_)
                                                     : IsFilesInListSorted(items_, !from_container_);
    std::vector<std::string> file_names;
    file_names.reserve(items_.size());
    for (const std::string& item : items_) file_names.push_back(PageFileNamePart(item, !from_container_));
    const std::vector<std::string> names = PageEntryNames(file_names, is_zip_, sorted);
    // The window counts the pages written: it moves on to the next page
    // once a page's bytes are in the container's file, or once a page left
    // out follows only pages written.
    int done = 0;
    const auto page_done = [&] {
      ++done;
      if (done < count) window_.AumentarProgreso(names[static_cast<std::size_t>(done)]);
      return !window_.CreacionCancelada();
    };
    // Pages left out while the pages before them wait in the batch.
    int skipped_after_batch = 0;
    for (int i = 0; i < count; ++i) {
      const std::string& name = names[static_cast<std::size_t>(i)];
      PageToAdd page;
      page.entry_name = name;
      if (TakePage(items_[i], page)) {
        batch_.push_back(std::move(page));
      } else {
        skipped_.push_back(name);
        if (batch_.empty()) {
          page_done();
        } else {
          ++skipped_after_batch;
        }
      }
      if ((i == count - 1 && !batch_.empty()) || static_cast<int>(batch_.size()) == kPagesPerBatch) {
        const RoadStatus status =
            road_->AddPages(batch_, skipped_, added_, failure, [&](const std::string&) { return page_done(); });
        DeleteCopies(batch_);
        batch_.clear();
        if (!failure.empty()) return FailWithBox(failure);
        if (status == RoadStatus::kFailed) return Fail();
        if (status == RoadStatus::kCancelled) return Cancel();
        for (; skipped_after_batch > 0; --skipped_after_batch) page_done();
      }
      if (window_.CreacionCancelada()) return Cancel();
    }
    // A container of members only is no comic.
    if (added_ == 0 || !road_->Finish()) return Fail();
    // A cancel that came while the last batch or the completion was held
    // (a target on a slow mount) still keeps the container from its place.
    // The road has let go of the finished file: it is deleted here.
    if (window_.CreacionCancelada()) {
      DeleteFileIfExists(temporary_);
      return Cancel();
    }
    if (CheckFsFault(FsOp::Rename, target_) || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
      DeleteFileIfExists(temporary_);
      window_.FinalizarProgreso(true);
      return CreateArchiveResult::kFailed;
    }
    if (!skipped_.empty() && env_.report_skipped_pages) env_.report_skipped_pages(skipped_);
    window_.FinalizarProgreso(false);
    return CreateArchiveResult::kCreated;
  }

  // A failure outside the steps above (out of memory, a failure of the
  // platform): nothing stays behind, and the user is told in a box.
  CreateArchiveResult Abort(const std::string& description) { return FailWithBox(description); }

 private:
  // Starts the road on a temporary of this run's own (RunTemporaryPath),
  // one nothing stands at: a run cancelled while its mount held it, and
  // let go later, deletes or writes only its own file, never the one of a
  // run to the same target started meanwhile; and no run replaces a file
  // it did not make. The ZIP road creates its file new (it fails where one
  // appeared since the look). What runs of earlier processes to the target
  // left there goes first (the program's runs are on a worker, so the
  // folder's listing never holds the interface thread).
  bool StartUnderANameOfItsOwn(std::string& failure) {
    RemoveLeftoverRunTemporaries(target_);
    for (int tries = 0; tries < 100; ++tries) {
      temporary_ = RunTemporaryPath(target_, RandomTag());
      struct stat st;
      if (::lstat(temporary_.c_str(), &st) == 0) continue;
      if (errno != ENOENT) {
        failure = temporary_ + ": " + platform::ReasonText(errno);
        return false;
      }
      return road_->Start(temporary_, failure);
    }
    failure = temporary_ + ": " + platform::ReasonText(EEXIST);
    return false;
  }

  std::unique_ptr<ContainerRoad> MakeRoad() {
    const bool with_password = choices_.NewContainerProtection == kProtectionPassword &&
                               !choices_.NewContainerPassword.empty();
    if (is_zip_) {
      ZipRoadSettings settings;
      if (with_password) {
        // The first form is the one the reader tries first.
        std::vector<std::string> forms = zip::PasswordByteForms(choices_.NewContainerPassword);
        settings.password_bytes = forms.front();
        for (std::string& form : forms) WipeText(form);
      }
      settings.extract_again = [this](PageToAdd& page) { return ExtractInto(page.cached_entry, page); };
      return MakeZipRoad(std::move(settings));
    }
    RarRoadSettings settings;
    settings.program = rar_program_;
    if (with_password) settings.password = choices_.NewContainerPassword;
    settings.cancel_requested = [this] { return window_.CreacionCancelada(); };
    settings.yield = env_.yield;
    settings.time_limit_ms = env_.rar_time_limit_ms;
    return MakeRarRoad(std::move(settings));
  }

  bool AddMembers() {
    if (env_.with_slideshow) {
      const std::string text =
          FormatSlideshowTimings(env_.loop_pages, choices_.EditedPageTimes, static_cast<int>(items_.size()));
      if (road_->AddMember(kSlideshowMemberName, text, run_folder_) != RoadStatus::kOk) return false;
    }
    const ContainerInfo fields = {choices_.NewContainerAuthor, choices_.NewContainerDate, choices_.NewContainerType};
    if (const std::optional<std::string> text =
            FormatContainerDescription(fields, choices_.NewContainerComment, choices_.NewContainerAddBanner)) {
      if (road_->AddMember(kDescriptionMemberName, *text, run_folder_) != RoadStatus::kOk) return false;
    }
    return true;
  }

  // Where page `item` is read from: the cached file or the picture file
  // itself when the road reads pages where they lie, else a copy in the
  // run's folder under its copy name (the entry name on the RAR road); an
  // entry extracted there when the page is not at hand.
  bool TakePage(const std::string& item, PageToAdd& page) {
    std::string cached;
    if (from_container_) {
      if (env_.find_cached_page && env_.find_cached_page(item, cached)) {
        if (!road_->NeedsNamedCopies()) {
          page.source = cached;
          page.cached_entry = item;
          return true;
        }
        if (CopyInto(cached, page)) return true;
      }
      return ExtractInto(item, page);
    }
    if (!road_->NeedsNamedCopies()) {
      page.source = item;
      return true;
    }
    return CopyInto(item, page);
  }

  bool CopyInto(const std::string& source, PageToAdd& page) {
    if (run_folder_.empty()) return false;
    const std::string destination = run_folder_ + PageCopyName(page.entry_name);
    if (!CopyPageFile(source, destination)) return false;
    page.source = destination;
    page.work_copy = true;
    page.cached_entry.clear();
    return true;
  }

  bool ExtractInto(const std::string& entry, PageToAdd& page) {
    if (run_folder_.empty() || !env_.extract_entry) return false;
    const std::string copy_name = PageCopyName(page.entry_name);
    if (!env_.extract_entry(list_.Tag(), entry, run_folder_, copy_name)) return false;
    page.source = run_folder_ + copy_name;
    page.work_copy = true;
    page.cached_entry.clear();
    return true;
  }

  static void DeleteCopies(const std::vector<PageToAdd>& batch) {
    for (const PageToAdd& page : batch)
      if (page.work_copy) DeleteFileIfExists(page.source);
  }

  void Discard() {
    DeleteCopies(batch_);
    batch_.clear();
    if (started_) road_->Abandon();
    started_ = false;
  }

  CreateArchiveResult Fail() {
    Discard();
    window_.FinalizarProgreso(true);
    return CreateArchiveResult::kFailed;
  }

  CreateArchiveResult FailWithBox(const std::string& text) {
    Discard();
    window_.UnloadForFailure();
    if (env_.show_failure) env_.show_failure(text);
    return CreateArchiveResult::kFailed;
  }

  CreateArchiveResult Cancel() {
    if (env_.pause) env_.pause(0.2);
    Discard();
    window_.FinalizarProgreso(false);
    return CreateArchiveResult::kCancelled;
  }

  const bool is_zip_;
  const PageListControl& list_;
  const std::string target_;
  const std::string rar_program_;
  CreateArchiveEnvironment& env_;
  const NewContainerChoices& choices_;
  CreateProgressWindow& window_;
  const bool from_container_;
  std::vector<std::string> items_;
  std::unique_ptr<ContainerRoad> road_;
  std::string temporary_;
  std::string run_folder_;
  bool started_ = false;
  std::vector<PageToAdd> batch_;
  std::vector<std::string> skipped_;
  int added_ = 0;
};

}  // namespace

std::string RunTemporaryPath(const std::string& target, const std::string& tag) {
  const RunTemporaryForm form = RunTemporaryFormOf(target, tag.size());
  return form.folder + form.before_tag + tag + form.after_tag;
}

bool IsRunTemporaryName(std::string_view name, const std::string& target) {
  return HasRunTemporaryForm(name, RunTemporaryFormOf(target, kTagLength));
}

CreateArchiveResult WriteComicArchive(bool is_zip, const PageListControl& list, const std::string& target,
                                      const std::string& rar_program, CreateArchiveEnvironment& env,
                                      CreateProgressWindow& window) {
  if (env.choices == nullptr) return CreateArchiveResult::kNotRun;
  ArchiveRun run(is_zip, list, target, rar_program, env, window);
  try {
    return run.Run();
  } catch (const std::exception& e) {
    return run.Abort(e.what());
  }
}

CreateArchiveResult CreateZipArchive(const PageListControl& list, const std::string& target,
                                     CreateArchiveEnvironment& env, CreateProgressWindow& window) {
  return WriteComicArchive(true, list, target, std::string(), env, window);
}

CreateArchiveResult CreateRarArchive(const PageListControl& list, const std::string& target,
                                     const std::string& rar_program, CreateArchiveEnvironment& env,
                                     CreateProgressWindow& window) {
  return WriteComicArchive(false, list, target, rar_program, env, window);
}

}  // namespace folivant
