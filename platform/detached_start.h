#pragma once
// Starting a program as a process of its own, which this one neither waits
// for nor reaps, with its arguments passed on byte for byte.
#include <string>
#include <vector>

namespace folivant::platform {

// What a detached program's standard output and error go to.
enum class DetachedOutput { kInherited, kDiscarded };

// Starts `program` (an absolute path) with `arguments` as a process of its
// own: an argument vector (never a shell), every argument's bytes as they
// are, standard input from /dev/null, no descriptor of this process but the
// standard streams, in a session of its own, and not a child of this
// process (nothing waits for it, nothing is left to reap), without copying
// this process's memory on the way. False when it could not be started (a
// path that is not absolute, no such program, not executable, not a program
// its exec can run, such as a script without "#!" or with a missing
// interpreter; no process left).
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          DetachedOutput output = DetachedOutput::kInherited);

// For tests: while set, each program's process stops itself (SIGSTOP) just
// before its exec, until it is continued.
void StopDetachedProgramsBeforeExecForTest(bool stop);

}  // namespace folivant::platform
