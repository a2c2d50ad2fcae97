#pragma once
// What every start of an outside program shares, whichever way it is
// started (a QProcess in exact_command.h, a process of its own in
// detached_start.h): where the program is found, the byte argument vector
// it is given, and the steps its new process takes before the program runs.
#include <string>
#include <vector>

#include "platform/child_descriptors.h"

namespace folivant::platform {

// The first runnable regular file called `name` in an absolute folder of
// PATH, as bytes (an absolute `name` itself when it is one); empty when
// there is none. Empty and relative entries of PATH (".") are never
// searched: the current folder is nowhere a program is looked for.
// Asks the file system: on the interface thread, only for a program on a
// local disk (see program_search.h for the search that waits for no mount).
std::string FindProgramOnPath(const std::string& name);

// The paths FindProgramOnPath tries for `name`, in its order, asking
// nothing: the absolute `name` alone, else `name` in each absolute folder
// of PATH.
std::vector<std::string> ProgramCandidates(const std::string& name);

// The executable of this process (/proc/self/exe resolved), as bytes;
// empty when it cannot be read.
std::string OwnExecutablePath();

// The program's path and arguments as an argument vector for exec, made in
// the parent: the new process only reads it. Empty when the program was not
// found (an empty path).
struct ByteCommand {
  std::vector<std::string> words;
  std::vector<char*> argv;
};

ByteCommand MakeByteCommand(const std::string& resolved, const std::vector<std::string>& arguments);

// The functions below run in a new process between its start and its exec
// (see FOLIVANT_CHILD_CODE).

// Puts every signal's handling back to its default, then lets every signal
// through. The handlers first: they are the parent's, and must not run here
// once the signals are let through. Both ways of starting run it; a
// detached start also blocks every signal around its clone, so that none
// reaches the new process before this, while a QProcess forks as Qt does.
FOLIVANT_CHILD_CODE void ResetSignalsToDefault();

// Runs `command` with this process's environment. Returns only when it
// could not: the reason, ENOENT for an empty command (a program not found).
FOLIVANT_CHILD_CODE int ExecByteCommand(const ByteCommand& command);

}  // namespace folivant::platform
