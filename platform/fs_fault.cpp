#include "platform/fs_fault.h"

#include <utility>

namespace folivant::platform {
namespace {
FsFaultHook& Hook() {
  static FsFaultHook hook;
  return hook;
}
}  // namespace

int CheckFsFault(FsOp op, const std::string& path) {
  const FsFaultHook& hook = Hook();
  return hook ? hook(op, path) : 0;
}

ScopedFsFault::ScopedFsFault(FsFaultHook hook) : previous_(std::move(Hook())) {
  Hook() = std::move(hook);
}

ScopedFsFault::~ScopedFsFault() { Hook() = std::move(previous_); }

}  // namespace folivant::platform
