#include "authoring/rar_program.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <unistd.h>

#include "platform/exact_command.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"
#include "platform/program_start.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

constexpr int kPollMs = 20;

}  // namespace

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
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (!options.password) process.setStandardInputFile(QProcess::nullDevice());
  // A session of its own: no controlling terminal, so a password prompt
  // reads the standard input we write, never the user's terminal. The
  // archive's and the pages' names reach rar as their bytes.
  platform::SetExactCommand(process, program, arguments, [] { ::setsid(); });
  process.start(QIODevice::ReadWrite);
  if (!process.waitForStarted(-1)) {
    result.error = process.errorString().toStdString();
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
    process.write(answer);
    answer.fill('\0');
    process.closeWriteChannel();
  }
  QElapsedTimer clock;
  clock.start();
  while (!process.waitForFinished(kPollMs)) {
    if (process.state() == QProcess::NotRunning) break;
    if (options.yield) options.yield();
    if (options.cancel_requested && options.cancel_requested()) {
      result.cancelled = true;
      break;
    }
    if (clock.elapsed() > options.time_limit_ms) {
      result.timed_out = true;
      break;
    }
  }
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(-1);
    return result;
  }
  result.finished = process.exitStatus() == QProcess::NormalExit;
  result.exit_code = process.exitCode();
  return result;
}

}  // namespace folivant
