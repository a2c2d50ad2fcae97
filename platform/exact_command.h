#pragma once
// Starting an outside program with its program path and arguments exactly
// as given, byte for byte.
//
// QProcess takes them as text and hands them to the child encoded as UTF-8,
// so a file name whose bytes are not UTF-8 (a Latin-1 "caf\xE9.cb7") would
// reach the program with U+FFFD in place of those bytes, naming nothing or
// another file. Here the QProcess still does everything else (standard
// channels, working folder, waiting, killing), but its child runs the
// program itself, with a byte argument vector prepared before the start.
// A command whose bytes are all UTF-8 runs exactly as QProcess would run it.
#include <functional>
#include <string>
#include <vector>

class QProcess;

namespace folivant::platform {

// Sets the program and arguments `process` starts with. In the child, every
// signal's handling is put back to its default and none is blocked
// (ResetSignalsToDefault), then `child_setup` (may be empty) runs, just
// before the program does. The child may
// share this process's memory (QProcess may start it with vfork), so
// `child_setup` may only make plain system calls: it must allocate nothing,
// take no lock and write no memory but its own stack. Replaces any child
// process modifier set before. A program name without "/" is looked up on
// PATH now. A program that cannot be run (missing, not executable, not a
// program) fails to start: waitForStarted() is false, error() is
// FailedToStart and errorString() names the error of the exec, as with
// QProcess's own start (on a kernel without system-call filters, it shows
// as an exit with code 127 instead, and no other program runs). The program
// gets this process's environment: an environment set on `process` is not
// passed on. The program is found with FindProgramOnPath (program_start.h),
// on the calling thread: a bare name only from a worker; the interface
// thread finds it first with FindProgramWhileAnswering (program_search.h),
// which waits for no mount.
void SetExactCommand(QProcess& process, const std::string& program, const std::vector<std::string>& arguments,
                     std::function<void()> child_setup = {});

}  // namespace folivant::platform
