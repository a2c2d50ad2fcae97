#include "imaging/prepared_pages.h"

#include <QCoreApplication>

#include <exception>
#include <string>
#include <utility>

#include "imaging/background_work.h"
#include "imaging/page_memory.h"
#include "imaging/page_mount_turns.h"
#include "imaging/picture_release.h"
#include "imaging/picture_rotation.h"

namespace folivant {

// Shared by the owner and its running jobs: the owner's arrival call
// while the owner lives.
struct PreparedPages::Core {
  // Read and cleared on the interface thread only.
  bool alive = true;
  std::function<void()> arrived;
};

void PreparePageJob(PageJob& job, QImage spare) {
  try {
    // A page left to the worker to find: one not found is loaded again on
    // the interface thread, which tells why.
    if (job.located.on_worker && !FindPageOnWorker(job.located)) {
      job.failed = true;
      return;
    }
    job.finished = FinishPage(job.located, job.finishing, std::move(spare));
    FilterLibrary& library = job.finishing.library ? *job.finishing.library : ProgramFilterLibrary();
    ApplyCachedRotation(0, job.wanted_rotation, job.finished.picture, job.reached_rotation,
                        [&library](const QImage& source, QImage& target, int code) {
                          return RotatePicture(source, target, code, false, false, library);
                        });
    const QImage& picture = job.finished.picture;
    const PageCopyPlan plan = job.TakeCopyPlan();
    if (plan.Wanted() && !picture.isNull() && picture.size() == plan.page_size)
      job.copy = ShrunkPageCopy(picture, plan.drawn);
  } catch (const std::exception&) {
    job.failed = true;
  }
}

namespace {

// The path a job reads of its document's file system: the unpacked file,
// the container or the loose picture the worker finds, else the file found here (a work copy,
// or nothing for the page made ahead).
std::string PathReadBy(const LocatedPage& located) {
  if (located.on_worker) {
    // A 7z page is placed from the archive's local unpack.
    if (!located.on_worker->unpacked.empty()) return located.on_worker->unpacked;
    return located.on_worker->container.empty() ? located.on_worker->page_name : located.on_worker->container;
  }
  return located.file;
}

}  // namespace

PreparedPages::PreparedPages(std::function<void()> arrived) : core_(std::make_shared<Core>()) {
  core_->arrived = std::move(arrived);
}

PreparedPages::~PreparedPages() {
  // A running job is not waited for: it may wait on a mount that does not
  // answer. It owns what it uses (the job, its copies of the settings and
  // the core), and its arrival call is dropped once this is gone.
  core_->alive = false;
  DropAll();
}

std::shared_ptr<PageJob> PreparedPages::Start(std::shared_ptr<PageJob> job, QImage spare, bool urgent) {
  jobs_.push_back(job);
  auto run = [core = core_, job, spare = std::move(spare)]() mutable {
    if (!job->cancelled.load(std::memory_order_acquire)) {
      PreparePageJob(*job, std::move(spare));
    } else {
      job->failed = true;
    }
    // The extracted copy is deleted before the job counts as done, and the
    // password of a job never begun wiped; the picture stays until the
    // interface thread takes it.
    job->located.extracted.reset();
    job->located.on_worker.reset();
    job->done.store(true, std::memory_order_release);
    if (QCoreApplication* app = QCoreApplication::instance()) {
      std::weak_ptr<Core> weak = core;
      PostToInterface(app, [weak] {
        const std::shared_ptr<Core> owner = weak.lock();
        if (owner && owner->alive && owner->arrived) owner->arrived();
      });
    }
  };
  // In the turn of the mount it reads: a share that does not answer holds
  // its own jobs, not the workers of every document.
  PageJobOnMount on_mount;
  on_mount.path = PathReadBy(job->located);
  on_mount.urgent = urgent;
  on_mount.run = std::move(run);
  on_mount.abandoned = [job] { return job->cancelled.load(std::memory_order_acquire); };
  StartPageJobOnMount(std::move(on_mount));
  return job;
}

void PreparedPages::MakeMappedPicture(QSize size, QImage::Format format, std::function<void(QImage)> made) {
  auto run = [core = core_, size, format, made = std::move(made)]() mutable {
    auto picture = std::make_shared<QImage>(NewMappedPagePicture(size, format));
    if (QCoreApplication* app = QCoreApplication::instance()) {
      std::weak_ptr<Core> weak = core;
      PostToInterface(app, [weak, picture, made = std::move(made)] {
        const std::shared_ptr<Core> owner = weak.lock();
        if (owner && owner->alive) made(std::move(*picture));
        ReleasePicture(std::move(*picture));
      });
    }
  };
  PageWorkers().start(std::move(run), 0);
}

void PreparedPages::DropAll() {
  for (const std::shared_ptr<PageJob>& job : jobs_) job->cancelled.store(true, std::memory_order_release);
  jobs_.clear();
  // Those waiting for the turn of a mount that does not answer end now.
  LetAbandonedPageJobsGo();
}

}  // namespace folivant
