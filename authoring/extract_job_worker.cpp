#include "authoring/extract_job_worker.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "authoring/frm_extract_progress.h"
#include "authoring/job_window_link.h"
#include "imaging/page_loading.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"

namespace folivant {
namespace {

std::atomic<int> workers_running{0};

// The progress window as the worker sees it. After Stop the window is
// closing: it shows nothing more. What the program learns of the run (the
// pages counted, the destination for the recent list) is told through the
// link: it reaches the program while the window lives, which is as long as
// the command's own state does.
class RelayedExtractProgress final : public ExtractionProgress, public JobWindowRelay<frmProgressExtract> {
 public:
  RelayedExtractProgress(frmProgressExtract* window, std::shared_ptr<JobWindowLink> link)
      : JobWindowRelay(window, std::move(link), AfterCancel::kDropped) {}

  void IniciarProgreso(const std::string& first_name, int count, const std::string& destination) override {
    Show([first_name, count, destination](frmProgressExtract& window) {
      window.IniciarProgreso(first_name, count, destination);
    });
  }
  void AumentarProgreso(const std::string& name) override {
    TellCount();
    Show([name](frmProgressExtract& window) { window.ShowStep(name); });
  }
  // Shown with the run's end (Ended), after what the program is told: a
  // window that closes by itself closes last.
  void FinalizarProgreso(bool error, int reason) override {
    error_ = error;
    reason_ = reason;
  }
  bool ExtraccionCancelada() const override { return Cancelled(); }
  // Only ever the owner of a box, which the relay shows on the interface
  // thread while the window lives.
  QWidget* CopyOwner() override { return window(); }

  // The worker counts into `counted`; the program's counters are `program`
  // (null counts nothing).
  void CountInto(const RunUsage* counted, RunUsage* program) {
    counted_ = counted;
    program_ = program;
  }

  void Ended() {
    TellCount();
    const std::optional<bool> error = error_;
    const int reason = reason_;
    Show([error, reason](frmProgressExtract& window) { window.FinalizarProgreso(error.value_or(true), reason); });
  }

 private:
  // The pages counted since the last time, added to the program's count.
  void TellCount() {
    if (counted_ == nullptr || program_ == nullptr) return;
    const long long more = counted_->RunImagesExtracted - told_;
    if (more == 0) return;
    told_ = counted_->RunImagesExtracted;
    RunUsage* program = program_;
    Tell([program, more] { program->RunImagesExtracted += more; });
  }

  std::optional<bool> error_;
  int reason_ = 0;
  const RunUsage* counted_ = nullptr;
  RunUsage* program_ = nullptr;
  long long told_ = 0;
};

// What the worker owns: copies of the job, the environment, its
// configuration and the viewer's page loading.
struct WorkerRun {
  ExtractPageList list;
  int first = 0;
  int last = 0;
  std::string target;
  ExtractionEnvironment env;
  ConfigStore store;
  std::optional<PageLoadEnvironment> loading;
  std::string work_folder;
  RunUsage counted;
};

// `run.env` as the worker uses it: it points at the worker's copies, the
// program's state is asked on the interface thread, which the worker waits
// for, and the worker never yields to an event loop.
void AdaptForWorker(WorkerRun& run, const std::shared_ptr<RelayedExtractProgress>& relay) {
  ExtractionEnvironment& env = run.env;
  if (env.store != nullptr) {
    run.store = *env.store;
    env.store = &run.store;
  }
  if (env.page_loading != nullptr) {
    run.loading = *env.page_loading;
    env.page_loading = &*run.loading;
  }
  relay->CountInto(&run.counted, env.usage);
  env.usage = &run.counted;
  env.yield = [] {};
  const std::shared_ptr<JobWindowLink>& link = relay->SharedLink();
  if (env.zip_display_name) {
    env.zip_display_name =
        OnInterfaceOr(link, std::move(env.zip_display_name), [](const std::string& listed) { return listed; });
  }
  if (env.add_recent) {
    env.add_recent = [relay, add = env.add_recent](const std::string& path) {
      relay->Tell([add, path] { add(path); });
    };
  }
  env.on_interface =
      OnInterfaceOr(link, std::function<bool(const std::function<void()>&)>([](const std::function<void()>& make) {
                      make();
                      return true;
                    }),
                    false);
}

// A folder of the run's own inside the work folder ("/" at its end), so
// that its pages never meet the viewer's files there; empty when it cannot
// be made.
std::string MakeStagingFolder(const std::string& work) {
  if (work.empty() || platform::CheckFsFault(platform::FsOp::MakeDir, work)) return {};
  std::string pattern = platform::AddTrailingBackslash(work) + "extract-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return platform::AddTrailingBackslash(pattern);
}

void RunOnWorker(const std::shared_ptr<WorkerRun>& run, const std::shared_ptr<RelayedExtractProgress>& relay) {
  // The copy's question and its error boxes are shown on the interface
  // thread, over the window while it lives; once it is gone each box gives
  // its unanswered answer (nothing is replaced).
  platform::ScopedMessageBoxRelay boxes(OnInterfaceOr(
      relay->SharedLink(), platform::MessageBoxRelay([](const platform::MessageBoxRequest& request, QWidget* parent) {
        return platform::ShowMessageBox(request, parent);
      }),
      [](const platform::MessageBoxRequest& request, QWidget*) {
        return platform::ClosedMessageBoxAnswer(request.buttons);
      }));
  run->env.staging_folder = MakeStagingFolder(run->work_folder);
  ExtractPagesToFolder(run->list, run->first, run->last, run->target, run->env, *relay);
  // Every page's temporaries are gone with its page.
  if (!run->env.staging_folder.empty()) ::rmdir(run->env.staging_folder.c_str());
  relay->Ended();
}

}  // namespace

void StartExtractJob(frmProgressExtract& window, ExtractionJobState& job, ExtractionEnvironment env) {
  auto run = std::make_shared<WorkerRun>();
  // Taken first: a new job stored while this one runs must not change it.
  run->list = job.PendingRequestList;
  run->first = job.ExtractRequestFirstPage;
  run->last = job.ExtractRequestLastPage;
  run->target = job.ExtractTargetFolder;
  job.ExtractRequestPending = false;
  // The work folder is local: found here, before the worker starts.
  run->work_folder = env.work_folder ? env.work_folder() : std::string();
  run->env = std::move(env);

  auto link = std::make_shared<JobWindowLink>(&window);
  auto relay = std::make_shared<RelayedExtractProgress>(&window, link);
  AdaptForWorker(*run, relay);
  window.RunOnWorker(link);

  if (!StartJobWorker(workers_running, [run, relay] { RunOnWorker(run, relay); })) {
    // No thread to write with: nothing was written, and the window says
    // that not all pages were extracted.
    window.FinalizarProgreso(true, 0);
  }
}

int ExtractJobWorkersRunning() { return workers_running.load(); }

}  // namespace folivant
