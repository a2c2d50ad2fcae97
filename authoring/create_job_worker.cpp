#include "authoring/create_job_worker.h"

#include <atomic>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "app/manage_files.h"
#include "authoring/create_archive_job.h"
#include "authoring/create_run_link.h"
#include "authoring/frm_progress_create_cb.h"
#include "containers/page_list_control.h"

namespace folivant {
namespace {

std::atomic<int> workers_running{0};

// The progress window as the worker sees it: what it shows is posted to
// the window, and Cancel is read from the link.
class RelayedProgress final : public CreateProgressWindow {
 public:
  RelayedProgress(frmProgressCreateCb* window, std::shared_ptr<CreateRunLink> link)
      : window_(window), link_(std::move(link)) {}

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
  bool CreacionCancelada() const override { return link_->Cancelled(); }
  // The window closes with the box that follows (ShowFailure), so that the
  // box comes while the command still runs, as when the run was the
  // window's own; without a box, at the run's end.
  void UnloadForFailure() override { unload_ = true; }

  void ShowFailure(const std::function<void(const std::string&)>& show, const std::string& text) {
    const bool unload = std::exchange(unload_, false);
    frmProgressCreateCb* window = window_;
    link_->OnInterface<bool>([window, unload, show, text] {
      if (unload) window->UnloadForFailure();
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

  CreateRunLink& Link() { return *link_; }

 private:
  void Show(std::function<void(frmProgressCreateCb&)> show) {
    frmProgressCreateCb* window = window_;
    link_->Post([window, show = std::move(show)] { show(*window); });
  }

  frmProgressCreateCb* const window_;
  const std::shared_ptr<CreateRunLink> link_;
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
  if (env.extract_entry) {
    env.extract_entry = [relay, extract = env.extract_entry](const std::string& archive, const std::string& entry,
                                                             const std::string& folder, const std::string& name) {
      return relay->Link()
          .OnInterface<bool>([extract, archive, entry, folder, name] { return extract(archive, entry, folder, name); })
          .value_or(false);
    };
  }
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
    env.report_skipped_pages = [relay, report = env.report_skipped_pages](const std::vector<std::string>& pages) {
      relay->Link().OnInterface<bool>([report, pages] {
        report(pages);
        return true;
      });
    };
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

  auto link = std::make_shared<CreateRunLink>(&window);
  auto relay = std::make_shared<RelayedProgress>(&window, link);
  run->env = std::move(env);
  const std::function<void(const std::string&)> show_failure = run->env.show_failure;
  run->env.choices = &run->choices;
  AdaptForWorker(run->env, relay);
  window.RunOnWorker(link);

  ++workers_running;
  try {
    std::thread([run, relay] {
      WriteComicArchive(run->is_zip, run->list, run->target, run->rar_program, run->env, *relay);
      WipeText(run->choices.NewContainerPassword);
      relay->Ended();
      --workers_running;
    }).detach();
  } catch (const std::system_error& e) {
    // No thread to write with: nothing was written, and the user is told
    // as of any failure that ends a run.
    --workers_running;
    WipeText(run->choices.NewContainerPassword);
    window.UnloadForFailure();
    if (show_failure) show_failure(run->target + ": " + e.what());
  }
}

int CreateJobWorkersRunning() { return workers_running.load(); }

}  // namespace folivant
