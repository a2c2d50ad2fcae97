#include "platform/program_run.h"

#include <QObject>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

#include "platform/clock.h"
#include "platform/exact_command.h"

namespace folivant::platform {
namespace {

constexpr int kPollMs = 20;
// How long a killed program is waited for, in rounds of a new kill.
constexpr int kKillWaitMs = 100;
constexpr int kKillAttempts = 30;

}  // namespace

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                       ProgramRunOptions options)
    : options_(std::move(options)) {
  // A group of its own, so that a stop reaches whatever the program
  // started. A child the setup made a session leader already leads one
  // (and may not be moved to another).
  SetExactCommand(process_, program, arguments, [setup = options_.child_setup] {
    if (setup) setup();
    ::setpgid(0, 0);
  });
  if (!options_.input) process_.setStandardInputFile(QProcess::nullDevice());
  switch (options_.output) {
    case ProgramRunOptions::Output::kDiscarded:
      process_.setStandardOutputFile(QProcess::nullDevice());
      process_.setStandardErrorFile(QProcess::nullDevice());
      break;
    case ProgramRunOptions::Output::kStandardOutput:
      process_.setStandardErrorFile(QProcess::nullDevice());
      break;
    case ProgramRunOptions::Output::kMerged:
      process_.setProcessChannelMode(QProcess::MergedChannels);
      break;
  }
  if (options_.output != ProgramRunOptions::Output::kDiscarded && options_.on_output) {
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { TakeOutput(); });
  }
  process_.start(QIODevice::ReadWrite);
  started_ = process_.waitForStarted();
  if (!started_) start_error_ = process_.errorString().toStdString();
}

ProgramRun::~ProgramRun() { Stop(); }

void ProgramRun::Write(const QByteArray& bytes) { process_.write(bytes); }

void ProgramRun::CloseInput() { process_.closeWriteChannel(); }

bool ProgramRun::Ended() const { return !started_ || process_.state() == QProcess::NotRunning; }

bool ProgramRun::EndedByItself() const {
  return started_ && process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit;
}

int ProgramRun::exit_code() const { return process_.exitCode(); }

bool ProgramRun::Succeeded() {
  if (!EndedByItself() || process_.exitCode() != 0) return false;
  TakeOutput();
  return true;
}

ProgramRunEnd ProgramRun::Wait(const ProgramWatch& watch) {
  const Clock& clock = GetClock();
  const std::int64_t started = clock.MonotonicMs();
  ProgramRunEnd end = ProgramRunEnd::kEnded;
  while (started_ && !process_.waitForFinished(kPollMs)) {
    if (process_.state() == QProcess::NotRunning) break;
    if (watch.between) watch.between();
    if (watch.cancel && watch.cancel()) {
      end = ProgramRunEnd::kCancelled;
    } else if (watch.time_limit_ms > 0 && clock.MonotonicMs() - started >= watch.time_limit_ms) {
      end = ProgramRunEnd::kTimedOut;
    } else if (watch.give_up && watch.give_up()) {
      end = ProgramRunEnd::kGivenUp;
    }
    if (end != ProgramRunEnd::kEnded) {
      Stop();
      break;
    }
  }
  TakeOutput();
  return end;
}

void ProgramRun::Stop() {
  // The group is killed while the program is not yet reaped (still
  // running, or ended but not yet waited for): until then its number names
  // its group and no other.
  for (int attempt = 0; attempt < kKillAttempts && !Ended(); ++attempt) {
    const qint64 pid = process_.processId();
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process_.kill();
    process_.waitForFinished(kKillWaitMs);
  }
}

void ProgramRun::TakeOutput() {
  if (options_.output == ProgramRunOptions::Output::kDiscarded || !options_.on_output) return;
  const QByteArray output = process_.readAllStandardOutput();
  if (!output.isEmpty()) options_.on_output(output);
}

}  // namespace folivant::platform
