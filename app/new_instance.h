#pragma once
// Starting programs as processes of their own: another viewer for a
// document that this one will not take, with the document's path passed on
// byte for byte.
#include <string>
#include <vector>

namespace folivant {

// What a detached program's standard output and error go to.
enum class DetachedOutput { kInherited, kDiscarded };

// Starts `program` (an absolute path) with `arguments` as a process of its
// own: an argument vector (never a shell), every argument's bytes as they
// are, standard input from /dev/null, no descriptor of this process but the
// standard streams, in a session of its own, and not a child of this
// process (nothing waits for it, nothing is left to reap), without copying
// this process's memory on the way. False when it could not be started (no
// such program, not executable, not a program its exec can run, such as a
// script without "#!" or with a missing interpreter; no process left).
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          DetachedOutput output = DetachedOutput::kInherited);

// The executable of this process (/proc/self/exe resolved); empty when it
// cannot be read.
std::string OwnExecutablePath();

// Another instance of this program with `path` as its one argument, which
// it opens as its start document.
bool StartNewInstance(const std::string& path);

}  // namespace folivant
