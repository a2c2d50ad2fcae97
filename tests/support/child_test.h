#pragma once
// Running one test of the test program in a child process of its own, for
// conditions that must not reach the rest of the suite (a lowered limit of
// open descriptors, which the processes it starts inherit as well), and for
// tests of what a process does the first time, which an earlier test of the
// same process (a shard runs many) would already have done.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

namespace folivant::testing {

struct ChildTestRun {
  bool finished = false;  // ended within the time given
  bool passed = false;    // ended by itself with exit code 0, the test run and passed (not skipped)
  std::string output;     // its standard output and error
};

// Runs the test `name` of this program ("Suite.DISABLED_Case": disabled,
// so that it runs only when asked for) in a child process, with the
// variables `environment` added to this process's. A child still running
// after `timeout_ms` is killed.
inline ChildTestRun RunTestInChild(const std::string& name,
                                   const std::vector<std::pair<std::string, std::string>>& environment,
                                   int timeout_ms) {
  QProcess child;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const auto& [key, value] : environment) {
    variables.insert(QString::fromStdString(key), QString::fromStdString(value));
  }
  child.setProcessEnvironment(variables);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.setStandardInputFile(QProcess::nullDevice());
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=" + QString::fromStdString(name)});
  ChildTestRun run;
  run.finished = child.waitForFinished(timeout_ms);
  if (!run.finished) {
    child.kill();
    child.waitForFinished();
  }
  run.output = child.readAll().toStdString();
  // A filter that matches nothing, or a test that skips, also ends with 0:
  // only GoogleTest's line for the test passed counts.
  run.passed = run.finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
               run.output.find("[       OK ] " + name + " ") != std::string::npos;
  return run;
}

// Lowers this process's soft limit of open descriptors to `count`; false
// when it cannot.
inline bool LowerDescriptorLimit(rlim_t count) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  limit.rlim_cur = count;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace folivant::testing
