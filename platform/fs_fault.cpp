#include "platform/fs_fault.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace folivant::platform {
namespace {

// File operations run on page workers too. A hook is called under a shared
// lock and replaced under an exclusive one, so that a scope ending on one
// thread neither empties the hook in the middle of another thread's call
// nor leaves that call running on what the scope captured.
struct InstalledHook {
  std::shared_mutex mutex;
  FsFaultHook hook;
  FsReadFaultHook read_hook;
};

// Never destroyed: deletions running on a thread of their own while the
// process ends still ask it.
InstalledHook& Hook() {
  static InstalledHook* installed = new InstalledHook;
  return *installed;
}

}  // namespace

int CheckFsFault(FsOp op, const std::string& path) {
  InstalledHook& installed = Hook();
  const std::shared_lock<std::shared_mutex> lock(installed.mutex);
  return installed.hook ? installed.hook(op, path) : 0;
}

int CheckFsReadFault(const std::string& path, std::uint64_t offset, std::size_t size) {
  InstalledHook& installed = Hook();
  const std::shared_lock<std::shared_mutex> lock(installed.mutex);
  if (installed.hook) {
    if (const int fault = installed.hook(FsOp::Read, path)) return fault;
  }
  return installed.read_hook ? installed.read_hook(path, offset, size) : 0;
}

bool FsFaultHookInstalled() {
  InstalledHook& installed = Hook();
  const std::shared_lock<std::shared_mutex> lock(installed.mutex);
  return static_cast<bool>(installed.hook);
}

ScopedFsFault::ScopedFsFault(FsFaultHook hook) {
  InstalledHook& installed = Hook();
  const std::unique_lock<std::shared_mutex> lock(installed.mutex);
  previous_ = std::exchange(installed.hook, std::move(hook));
}

ScopedFsFault::~ScopedFsFault() {
  InstalledHook& installed = Hook();
  const std::unique_lock<std::shared_mutex> lock(installed.mutex);
  installed.hook = std::move(previous_);
}

ScopedFsReadFault::ScopedFsReadFault(FsReadFaultHook hook) {
  InstalledHook& installed = Hook();
  const std::unique_lock<std::shared_mutex> lock(installed.mutex);
  previous_ = std::exchange(installed.read_hook, std::move(hook));
}

ScopedFsReadFault::~ScopedFsReadFault() {
  InstalledHook& installed = Hook();
  const std::unique_lock<std::shared_mutex> lock(installed.mutex);
  installed.read_hook = std::move(previous_);
}

}  // namespace folivant::platform
