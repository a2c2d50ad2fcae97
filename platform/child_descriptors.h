#pragma once
// What a new process does with its descriptors between its start (fork,
// vfork or clone) and its exec, so that the program it runs gets the
// standard streams and nothing else of ours.
#include <sys/resource.h>

#include <algorithm>

// Marks the functions that run in such a child. The child may share the
// parent's memory, locks and all, and run on a stack of a few kilobytes:
// these functions allocate nothing, write nothing but small locals of their
// own, and make only plain system calls. They are built without the address
// checker's instrumentation, whose bookkeeping needs more stack and memory
// of its own than such a child may use.
#define FOLIVANT_CHILD_CODE __attribute__((no_sanitize_address))

namespace folivant::platform {

// Descriptors are tried one by one up to here at most, where nothing can
// list the open ones.
inline constexpr int kDescriptorScanCap = 1 << 16;

// One past the last descriptor tried one by one, for a soft limit of open
// descriptors `soft_limit` (RLIM_INFINITY when unlimited or unknown): the
// limit, as no descriptor can be opened at or above it, but never more than
// kDescriptorScanCap. The limit may be a billion (containers set it so),
// and a call per number would then take minutes; the kernel's descriptor
// table, which would tell the highest one in use, cannot be read without
// /proc. This program never holds tens of thousands of descriptors at once,
// so none of its own lies above the cap.
constexpr int DescriptorScanEnd(rlim_t soft_limit) {
  if (soft_limit == RLIM_INFINITY) return kDescriptorScanCap;
  return static_cast<int>(std::clamp<rlim_t>(soft_limit, 3, kDescriptorScanCap));
}

// Marks every descriptor above the standard streams close-on-exec. Marked
// rather than closed, so that a close-on-exec pipe that reports a failed
// exec (QProcess's own) still works until the exec.
FOLIVANT_CHILD_CODE void CloseOtherDescriptorsOnExec();

}  // namespace folivant::platform
