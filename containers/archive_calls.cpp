#include "containers/archive_calls.h"

#include <atomic>

#include "platform/runtime_module.h"

namespace folivant {
namespace {

std::atomic<bool> simulate_missing{false};

}  // namespace

const modules::ArchiveModule* ArchiveCalls() {
  static platform::ModuleTable<modules::ArchiveModule> module(modules::kArchiveModuleFile,
                                                              modules::kArchiveModuleEntry);
  if (simulate_missing.load(std::memory_order_relaxed)) return nullptr;
  return module.Get();
}

void SimulateMissingArchiveModule(bool missing) {
  simulate_missing.store(missing, std::memory_order_relaxed);
}

}  // namespace folivant
