#pragma once
// The outside rar program of the RAR road: finding it, and running one of
// its "a" commands. It is always started with an argument vector (never
// through a shell), in a session of its own and with its output discarded;
// "--" ends its switches, so no archive or page name is ever taken for a
// switch. A password never goes on its command line: "-p" without a value
// makes rar ask for it, and the answer is written to its standard input
// (the session of its own leaves it no terminal to ask on instead).
#include <functional>
#include <string>
#include <vector>

namespace folivant {

// True when `path` names an existing regular file (after symbolic links)
// called exactly "rar" that we may execute.
bool IsRarProgram(const std::string& path);

// The rar program to use: `configured` (configuration line 23) when it is
// one, else the first "rar" on PATH that is one; empty when there is none.
std::string FindRarProgram(const std::string& configured);

// The arguments that add `files` under their bare names (-ep) to `archive`,
// with "-p" (asking for the password) when `with_password`.
std::vector<std::string> RarAddArguments(const std::string& archive, const std::vector<std::string>& files,
                                         bool with_password);

struct RarRunResult {
  bool started = false;
  bool finished = false;   // ended by itself (not killed)
  int exit_code = -1;      // meaningful when finished
  bool cancelled = false;  // killed because a cancel was requested
  bool timed_out = false;  // killed at the time limit
  std::string error;       // why it could not be started
  bool ok() const { return started && finished && exit_code == 0; }
};

struct RarRunOptions {
  // The password rar asks for (written twice: rar asks again to verify);
  // nullptr when none is given.
  const std::string* password = nullptr;
  // Polled while the program runs; true kills it. Null: not polled.
  std::function<bool()> cancel_requested;
  // Called between polls, so the interface stays alive.
  std::function<void()> yield;
  int time_limit_ms = 10 * 60 * 1000;
};

// Runs `program` with `arguments` until it ends, is cancelled or passes
// the time limit (platform/program_run.h); a cancelled or timed-out process
// is killed, with whatever it started, and reaped.
RarRunResult RunRarProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const RarRunOptions& options);

}  // namespace folivant
