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

// Sets the program and arguments `process` starts with. `child_setup` (may
// be empty) runs in the child just before the program does; like anything
// between fork and exec it may only make async-signal-safe calls. Replaces
// any child process modifier set before. A program name without "/" is
// looked up on PATH now. A program that cannot be run fails to start as
// with QProcess's own start.
void SetExactCommand(QProcess& process, const std::string& program, const std::vector<std::string>& arguments,
                     std::function<void()> child_setup = {});

// The first runnable regular file called `name` in a folder of PATH, as
// bytes (an absolute `name` itself when it is one); empty when there is none.
std::string FindProgramOnPath(const std::string& name);

}  // namespace folivant::platform
