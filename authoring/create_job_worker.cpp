#include "authoring/create_job_worker.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/manage_files.h"
#include "authoring/create_archive_job.h"
#include "authoring/frm_progress_create_cb.h"
#include "authoring/job_window_link.h"
#include "containers/page_list_control.h"

namespace folivant {
namespace {

std::atomic<int> workers_running{0};

// The progress window as the worker sees it. What it is shown after
// Cancel (the run's end included) still reaches it while it lives.
class RelayedProgress final : public CreateProgressWindow, public JobWindowRelay<frmProgressCreateCb> {
 public:
  RelayedProgress(frmProgressCreateCb* window, std::shared_ptr<JobWindowLink> link)
      : JobWindowRelay(window, std::move(link), AfterCancel::kShown) {}

  void IniciarProgreso(const std::string& archive, const std::string& first_name, int count) override {
    archive_ = archive;
    Show([archive, first_name, count](frmProgressCreateCb& window) {
      window.IniciarProgreso(archive, first_name, count);
    });
  }
  void AumentarProgreso(const std::string& name) override {
    Show([name](frmProgressCreateCb& window) { window.ShowStep(name); });
  }
  void FinalizarProgreso(bool error) override {
    // Whether the container opens is asked here, of its mount, never by
    // the window.
    const bool opens = !error && CreatedContainerOpens(archive_);
    // Shown with the run's end (Ended), in one step: OK must not be
    // pressed while the window still takes the run for going on.
    result_ = std::pair{error, opens};
  }
  bool CreacionCancelada() const override { return Cancelled(); }
  // The window closes with the box that follows (ShowFailure), so that the
  // box comes while the command still runs, as when the run was the
  // window's own; without a box, at the run's end.
  void UnloadForFailure() override { unload_ = true; }

  void ShowFailure(const std::function<void(const std::string&)>& show, const std::string& text) {
    const bool unload = std::exchange(unload_, false);
    frmProgressCreateCb* shown_over = window();
    Link().OnInterface<bool>([shown_over, unload, show, text] {
      if (unload) shown_over->UnloadForFailure();
      if (show) show(text);
      return true;
    });
  }

  void Ended() {
    const bool unload = std::exchange(unload_, false);
    const std::optional<std::pair<bool, bool>> result = result_;
    Show([unload, result](frmProgressCreateCb& window) {
      if (result) window.ShowResult(result->first, result->second);
      window.RunEnded(unload);
    });
  }

 private:
  std::string archive_;
  bool unload_ = false;
  // FinalizarProgreso's error and whether the container opens.
  std::optional<std::pair<bool, bool>> result_;
};

// What the worker owns: copies of the job and the choices, and the
// environment it runs in.
struct WorkerRun {
  VectorPageList list;
  std::string target;
  bool is_zip = true;
  std::string rar_program;
  NewContainerChoices choices;
  CreateArchiveEnvironment env;
};

// `env` as the worker uses it: the program's state is asked on the
// interface thread, which the worker waits for; the worker never yields
// to an event loop, and the work folder is the one found before it starts.
void AdaptForWorker(CreateArchiveEnvironment& env, const std::shared_ptr<RelayedProgress>& relay) {
  const std::string work = env.work_folder ? env.work_folder() : std::string();
  env.work_folder = [work] { return work; };
  env.pause = nullptr;
  env.yield = nullptr;
  const std::shared_ptr<JobWindowLink>& link = relay->SharedLink();
  if (env.extract_entry) env.extract_entry = OnInterfaceOr(link, std::move(env.extract_entry), false);
  // The path found is an out-parameter, which OnInterfaceOr does not carry
  // back: the interface thread gives it as its value.
  if (env.find_cached_page) {
    env.find_cached_page = [relay, find = env.find_cached_page](const std::string& entry, std::string& path) {
      const std::optional<std::optional<std::string>> found =
          relay->Link().OnInterface<std::optional<std::string>>([find, entry]() -> std::optional<std::string> {
            std::string cached;
            if (!find(entry, cached)) return std::nullopt;
            return cached;
          });
      if (!found || !*found) return false;
      path = **found;
      return true;
    };
  }
  env.show_failure = [relay, show = env.show_failure](const std::string& text) { relay->ShowFailure(show, text); };
  if (env.report_skipped_pages) {
    env.report_skipped_pages = OnInterfaceWaited(link, std::move(env.report_skipped_pages));
  }
}

}  // namespace

void StartCreateArchiveJob(frmProgressCreateCb& window, CreateArchiveEnvironment env) {
  const CreateArchiveJob& job = PendingCreateArchiveJob();
  if (job.PendingRequestList == nullptr || env.choices == nullptr) return;
  auto run = std::make_shared<WorkerRun>();
  run->list.SetItems(job.PendingRequestList->Items());
  run->list.SetTag(job.PendingRequestList->Tag());
  run->target = CreateJobTarget(job);
  run->is_zip = job.CreateJobIsZip;
  run->rar_program = job.CreateJobRarProgram;
  // The program's choices serve the next command at once; the password
  // lives on in the worker's copy alone.
  run->choices = *env.choices;
  WipeText(env.choices->NewContainerPassword);

  auto link = std::make_shared<JobWindowLink>(&window);
  auto relay = std::make_shared<RelayedProgress>(&window, link);
  run->env = std::move(env);
  const std::function<void(const std::string&)> show_failure = run->env.show_failure;
  run->env.choices = &run->choices;
  AdaptForWorker(run->env, relay);
  window.RunOnWorker(link);

  std::string why;
  const bool started = StartJobWorker(
      workers_running,
      [run, relay] {
        WriteComicArchive(run->is_zip, run->list, run->target, run->rar_program, run->env, *relay);
        WipeText(run->choices.NewContainerPassword);
        relay->Ended();
      },
      &why);
  if (!started) {
    // No thread to write with: nothing was written, and the user is told
    // as of any failure that ends a run.
    WipeText(run->choices.NewContainerPassword);
    window.UnloadForFailure();
    if (show_failure) show_failure(run->target + ": " + why);
  }
}

int CreateJobWorkersRunning() { return workers_running.load(); }

}  // namespace folivant
