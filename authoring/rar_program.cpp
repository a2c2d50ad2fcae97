#include "authoring/rar_program.h"

#include <QByteArray>
#include <unistd.h>

#include <utility>

#include "platform/file_kind.h"
#include "platform/path_parts.h"
#include "platform/program_run.h"
#include "platform/program_start.h"

namespace folivant {
using platform::GetFileNamePart;

bool IsRarProgram(const std::string& path) {
  return !path.empty() && GetFileNamePart(path) == "rar" && platform::IsExecutableFile(path);
}

std::string FindRarProgram(const std::string& configured) {
  if (IsRarProgram(configured)) return configured;
  const std::string path = platform::FindProgramOnPath("rar");
  return IsRarProgram(path) ? path : std::string();
}

std::vector<std::string> RarAddArguments(const std::string& archive, const std::vector<std::string>& files,
                                         bool with_password) {
  std::vector<std::string> arguments = {"a", "-ep"};
  if (with_password) arguments.emplace_back("-p");
  arguments.emplace_back("--");
  arguments.push_back(archive);
  arguments.insert(arguments.end(), files.begin(), files.end());
  return arguments;
}

RarRunResult RunRarProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const RarRunOptions& options) {
  RarRunResult result;
  // A session of its own: no controlling terminal, so a password prompt
  // reads the standard input we write, never the user's terminal. The
  // archive's and the pages' names reach rar as their bytes.
  platform::ProgramRunOptions run_options;
  run_options.input = options.password != nullptr;
  run_options.child_setup = [] { ::setsid(); };
  platform::ProgramRun run(program, arguments, std::move(run_options));
  if (!run.started()) {
    result.error = run.start_error();
    return result;
  }
  result.started = true;
  if (options.password) {
    // Built in one buffer, so that no copy of the password is left behind
    // unwiped; rar asks for it twice.
    const std::string& password = *options.password;
    QByteArray answer;
    answer.reserve(static_cast<qsizetype>(2 * password.size() + 2));
    for (int i = 0; i < 2; ++i) {
      answer.append(password.data(), static_cast<qsizetype>(password.size()));
      answer.append('\n');
    }
    run.Write(answer);
    answer.fill('\0');
    run.CloseInput();
  }
  platform::ProgramWatch watch;
  watch.between = options.yield;
  watch.cancel = options.cancel_requested;
  watch.time_limit_ms = options.time_limit_ms;
  const platform::ProgramRunEnd end = run.Wait(watch);
  result.cancelled = end == platform::ProgramRunEnd::kCancelled;
  result.timed_out = end == platform::ProgramRunEnd::kTimedOut;
  if (end != platform::ProgramRunEnd::kEnded) return result;
  result.finished = run.EndedByItself();
  result.exit_code = run.exit_code();
  return result;
}

}  // namespace folivant
