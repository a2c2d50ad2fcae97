/*
 * Builds a RAR archive by running the outside rar program, once for each text member and once for
 * each batch of pages. Start only checks the program and remembers the path; the archive itself
 * comes into being when the first run adds something to it. Finish then judges the file found at
 * that path, and Abandon deletes it.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "app/manage_files.h"
#include "authoring/comic_archive_writer.h"
#include "authoring/container_road.h"
#include "authoring/new_container_choices.h"
#include "authoring/rar_program.h"
#include "platform/file_io.h"
#include "platform/regular_file.h"

namespace folivant {
namespace {

class RarRoad final : public ContainerRoad {
 public:
  explicit RarRoad(RarRoadSettings settings) : settings_(std::move(settings)) {}
  // Every batch needs the password again, so it can be wiped only when the road ends.
  ~RarRoad() override { WipeText(settings_.password); }

  // The -ep switch makes rar store a page under its source file's bare name, and entry_name is
  // never passed on, so the source files must already carry the wanted names.
  bool NeedsNamedCopies() const override { return true; }

  bool Start(const std::string& path, std::string& failure) override {
    if (!IsRarProgram(settings_.program)) {
      failure = settings_.program + ": not an executable rar program";
      return false;
    }
    path_ = path;
    return true;
  }

  RoadStatus AddMember(const std::string& name, const std::string& text, const std::string& folder) override {
    // Without a folder for the member's file, the member is left out.
    if (folder.empty()) return RoadStatus::kOk;
    // The two are joined as they are, so `folder` must end with its separator.
    const std::string file = folder + name;
    // A member that cannot be written to disk is left out too; only a failed rar run counts as a
    // failure.
    if (!platform::WriteFileAtomically(file, text)) return RoadStatus::kOk;
    RarRunOptions options;
    options.yield = settings_.yield;
    options.time_limit_ms = settings_.time_limit_ms;
    const RarRunResult run = RunRarProgram(settings_.program, RarAddArguments(path_, {file}, false), options);
    DeleteFileIfExists(file);
    return run.ok() ? RoadStatus::kOk : RoadStatus::kFailed;
  }

  RoadStatus AddPages(std::vector<PageToAdd>& batch, std::vector<std::string>&, int& added, std::string& failure,
                      const PageDone& page_done) override {
    std::vector<std::string> files;
    for (const PageToAdd& page : batch) files.push_back(page.source);
    const bool with_password = !settings_.password.empty();
    RarRunOptions options;
    options.password = with_password ? &settings_.password : nullptr;
    options.cancel_requested = settings_.cancel_requested;
    options.yield = settings_.yield;
    options.time_limit_ms = settings_.time_limit_ms;
    const RarRunResult run = RunRarProgram(settings_.program, RarAddArguments(path_, files, with_password), options);
    if (!run.started) {
      failure = settings_.program + ": " + run.error;
      return RoadStatus::kFailed;
    }
    // Asked before ok(), which is false for a killed run as well and would turn a cancel into a
    // failure.
    if (run.cancelled) return RoadStatus::kCancelled;
    if (!run.ok()) return RoadStatus::kFailed;
    added += static_cast<int>(batch.size());
    // The program wrote the batch as a whole.
    if (page_done) {
      // The answer of page_done is ignored, as the batch is already in the archive; a cancel
      // arrives through cancel_requested during the run.
      for (const PageToAdd& page : batch) page_done(page.entry_name);
    }
    return RoadStatus::kOk;
  }

  bool Finish() override {
    // A program that wrote no archive, or too short a one, failed whatever
    // it said.
    const platform::UniqueFd fd = platform::OpenRegularFile(path_, O_NOFOLLOW);
    struct stat st;
    // The size is read from the opened descriptor, so it belongs to the very file that was opened.
    return fd.ok() && ::fstat(fd.get(), &st) == 0 && st.st_size >= kMinRarArchiveLength;
  }

  void Abandon() override { DeleteFileIfExists(path_); }

 private:
  RarRoadSettings settings_;
  std::string path_;
};

}  // namespace

std::unique_ptr<ContainerRoad> MakeRarRoad(RarRoadSettings settings) {
  return std::make_unique<RarRoad>(std::move(settings));
}

}  // namespace folivant
