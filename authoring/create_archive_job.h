#pragma once
// The creation job: the create command stores it, and the progress window
// runs it at its first activation. Only one job exists at a time; it keeps
// its values until the next StoreCreateArchiveJob.
#include <array>
#include <string>

#include "authoring/comic_archive_writer.h"
#include "authoring/create_progress.h"
#include "containers/container_backend.h"
#include "containers/page_list_control.h"

namespace folivant {

struct CreateArchiveJob {
  // PendingRequestList: the page list (not owned; it outlives the job).
  const PageListControl* PendingRequestList = nullptr;
  // The container the user chose (CreateJobArchive), or, when that exists
  // already, its temporary form with the chosen one in CreateJobFinalPath.
  std::string CreateJobArchive;
  std::string CreateJobFinalPath;
  bool CreateJobIsZip = true;
  // The rar program on the RAR road (IsRarProgram); empty on the ZIP road.
  std::string CreateJobRarProgram;
};

// The stored job.
const CreateArchiveJob& PendingCreateArchiveJob();

// Stores the job and does nothing else; the caller then shows the progress
// window modally.
void StoreCreateArchiveJob(const PageListControl& list, const std::string& archive, const std::string& final_path,
                           bool is_zip, const std::string& rar_program);

// The container a job makes: the final path when one is set, else the
// archive. The writer always writes through that container's temporary
// name and renames it into place, so a job stored either way ends the same.
std::string CreateJobTarget(const CreateArchiveJob& job);

// Runs the stored job (nothing happens without one) and wipes the password
// the dialogs left (env.choices->NewContainerPassword) once the run is
// over, whatever its end.
CreateArchiveResult RunCreateArchiveJob(CreateProgressWindow& window, CreateArchiveEnvironment& env);

// The environment of the running program: DocumentKind, the open
// container's format, the back-ends in `backends` (by ContainerFormat, not
// owned; null ones extract nothing), the pre-extraction cache, the run's
// work folder, PauseWithEvents, the event loop, warning boxes, the slide-show
// globals and GetNewContainerChoices().
CreateArchiveEnvironment ProgramCreateArchiveEnvironment(const std::array<ContainerBackend*, 4>& backends);

}  // namespace folivant
