#pragma once
// One run of an outside program under watch: started with an argument
// vector (never a shell) whose bytes reach it as they are (exact_command.h),
// standard input closed unless the caller writes to it, in a process group
// of its own, and waited for until it ends by itself, is cancelled or
// passes a time limit. Stopping it kills the program and every process it
// started in its group, and waits for it: no run leaves a process behind.
#include <QByteArray>
#include <QProcess>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace folivant::platform {

struct ProgramRunOptions {
  // Where the program's output goes: nowhere, its standard output to
  // `on_output` (its standard error nowhere), or both merged to `on_output`.
  enum class Output { kDiscarded, kStandardOutput, kMerged };
  Output output = Output::kDiscarded;
  // Called with the output as it arrives (while the event loop runs or the
  // run is waited for) and with what is left once the program has ended.
  std::function<void(const QByteArray&)> on_output;
  // True: a pipe the caller writes with Write() and closes with
  // CloseInput(). False: standard input is /dev/null.
  bool input = false;
  // Runs in the child before the program (see SetExactCommand). The own
  // process group is made after it, unless it gave the child a session of
  // its own, which is one.
  std::function<void()> child_setup;
};

// Why a wait ended.
enum class ProgramRunEnd { kEnded, kCancelled, kTimedOut, kGivenUp };

struct ProgramWatch {
  // Runs between polls (about every 20 ms), before anything is asked: lets
  // the interface run.
  std::function<void()> between;
  // Asked next: true stops the program (kCancelled).
  std::function<bool()> cancel;
  // Then the time limit on the monotonic clock (platform/clock.h), counted
  // from the start of the wait; 0 waits without one (kTimedOut).
  std::int64_t time_limit_ms = 0;
  // Asked last: true stops the program (kGivenUp), for the caller's own
  // reasons.
  std::function<bool()> give_up;
};

class ProgramRun {
 public:
  // Starts the program and waits until it has started or failed to.
  ProgramRun(const std::string& program, const std::vector<std::string>& arguments, ProgramRunOptions options = {});
  // Stops a program still running.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return started_; }
  // Why it could not be started.
  const std::string& start_error() const { return start_error_; }

  // The program's process id while it runs; 0 when it does not.
  std::int64_t process_id() const { return process_.processId(); }

  // Writes to the program's standard input (options.input).
  void Write(const QByteArray& bytes);
  void CloseInput();

  // Not running (any more): ended, stopped, or never started.
  bool Ended() const;
  // Ended by itself, not killed; its exit code (meaningful only then).
  bool EndedByItself() const;
  int exit_code() const;
  // Ended by itself with exit code 0; the output left is handed on first.
  bool Succeeded();

  // Waits until the program ends or `watch` stops it; a stopped program is
  // killed (Stop). The output left is handed on before this returns.
  ProgramRunEnd Wait(const ProgramWatch& watch);

  // Kills the program and its process group, and waits for it to end
  // (a few seconds at most: a process stuck in the kernel may outlast it).
  void Stop();

 private:
  void TakeOutput();

  QProcess process_;
  ProgramRunOptions options_;
  bool started_ = false;
  std::string start_error_;
};

}  // namespace folivant::platform
