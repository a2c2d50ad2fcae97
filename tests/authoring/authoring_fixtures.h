#pragma once
// Shared pieces of the container writer's tests: a recording progress
// window, a folder of page files, an environment over a private work
// folder, and a stand-in for the outside rar program.
#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "authoring/comic_archive_writer.h"
#include "authoring/create_progress.h"
#include "authoring/new_container_choices.h"
#include "tests/authoring/run_temporaries.h"
#include "tests/containers/zip_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant::testing {

// Records what the writer shows, and presses Cancel when told to.
class RecordingProgressWindow final : public CreateProgressWindow {
 public:
  void IniciarProgreso(const std::string& archive, const std::string& first_name, int count) override {
    log.push_back("Iniciar " + archive + " " + first_name + " " + std::to_string(count));
  }
  void AumentarProgreso(const std::string& name) override {
    log.push_back("Aumentar " + name);
    ++steps;
    if (cancel_at_step > 0 && steps >= cancel_at_step) cancelled = true;
  }
  void FinalizarProgreso(bool error) override { log.push_back(error ? "Finalizar error" : "Finalizar ok"); }
  bool CreacionCancelada() const override { return cancelled; }
  void UnloadForFailure() override { log.push_back("Unload"); }

  std::vector<std::string> log;
  int steps = 0;
  int cancel_at_step = 0;  // presses Cancel at this AumentarProgreso (0: never)
  bool cancelled = false;
};

// The content of page `i`: distinct bytes of a few kilobytes.
inline std::string PageBytes(int i) { return RandomBytes(2000 + 37 * static_cast<std::size_t>(i), 100 + i); }

// Writes pages named `names` into `folder`; their paths in list order.
inline std::vector<std::string> WritePages(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < names.size(); ++i) {
    paths.push_back(folder + "/" + names[i]);
    WriteBytes(paths.back(), PageBytes(static_cast<int>(i)));
  }
  return paths;
}

// "p01.jpg" ... in order.
inline std::vector<std::string> PageNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back((i < 10 ? "p0" : "p") + std::to_string(i) + ".jpg");
  return names;
}

// An environment for loose pictures over a private work folder, with
// nothing shown: failures and skipped pages are recorded.
struct TestEnvironment {
  TempDir work;
  NewContainerChoices choices;
  std::vector<std::string> failures;
  std::vector<std::string> skipped;
  int pauses = 0;
  CreateArchiveEnvironment env;

  TestEnvironment() {
    choices.NewContainerProtection = kProtectionNone;
    env.document_kind = 1;
    env.work_folder = [this] { return work.path() + "/"; };
    env.pause = [this](double) { ++pauses; };
    env.yield = [] {};
    env.show_failure = [this](const std::string& text) { failures.push_back(text); };
    env.report_skipped_pages = [this](const std::vector<std::string>& pages) {
      skipped.insert(skipped.end(), pages.begin(), pages.end());
    };
    env.choices = &choices;
  }

  // Nothing of a run stays in the work folder.
  bool WorkFolderEmpty() const { return CountEntries(work.path()) == 0; }

  static int CountEntries(const std::string& folder) {
    int n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") ++n;
      }
      ::closedir(d);
    }
    return n;
  }
};

}  // namespace folivant::testing
