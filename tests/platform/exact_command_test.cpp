// Outside programs started through QProcess with their path and arguments
// kept byte for byte, whatever bytes the names hold.
#include "platform/exact_command.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QProcess>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/path_parts.h"
#include "platform/program_start.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A script at `path` that writes each argument on a line of its own, then
// its working folder, and exits with `code`.
void WriteEchoProgram(const std::string& path, int code = 0) {
  WriteBytes(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\npwd\nexit " + std::to_string(code) +
                       "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Runs `process` to its end; its standard output.
std::string RunToEnd(QProcess& process) {
  process.start();
  EXPECT_TRUE(process.waitForFinished(30000));
  return process.readAllStandardOutput().toStdString();
}

// The program, in a folder named with the same bytes, gets every argument
// as it was given, in the working folder QProcess was told, with standard
// input as QProcess set it up; names that are valid UTF-8 run as QProcess's
// own start runs them.
TEST(ExactCommand, ProgramAndArgumentsKeepTheirBytes) {
  const std::string names[] = {"caf\xE9", "\x82t\x82", "\x93\xfa\x96\x7b", "a\x80z", "x\xC0\xAFy", "caf\xC3\xA9"};
  TempDir dir;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::filesystem::create_directory(dir.File(name));
    const std::string program = dir.File(name) + "/echo " + name;
    WriteEchoProgram(program);
    const std::vector<std::string> arguments = {"-o" + dir.File(name), name, "--", ""};
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(dir.path()));
    process.setStandardInputFile(QProcess::nullDevice());
    SetExactCommand(process, program, arguments);
    EXPECT_EQ(RunToEnd(process), "-o" + dir.File(name) + "\n" + name + "\n--\n\n" + dir.path() + "\n");
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }
}

// The child's own setup runs before the program: a limit it sets binds it.
TEST(ExactCommand, ChildSetupRunsBeforeTheProgram) {
  TempDir dir;
  const std::string program = dir.File("limit\xE9");
  WriteBytes(program, "#!/bin/sh\nulimit -f\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  QProcess process;
  SetExactCommand(process, program, {}, [] {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(RunToEnd(process), "8\n");  // in blocks of 512 bytes
}

// A program that cannot be run fails to start; one named with bytes that
// are not UTF-8 never runs another program whose name those bytes turn
// into as text.
TEST(ExactCommand, AProgramThatCannotRunNeverRunsAnother) {
  TempDir dir;
  const std::string ran = dir.File("ran");
  WriteBytes(dir.File("caf\xEF\xBF\xBD"), "#!/bin/sh\ntouch '" + ran + "'\n");
  std::filesystem::permissions(dir.File("caf\xEF\xBF\xBD"), std::filesystem::perms::owner_all);

  QProcess missing;
  SetExactCommand(missing, dir.File("missing"), {"x"});
  missing.start();
  EXPECT_FALSE(missing.waitForStarted());
  EXPECT_EQ(missing.error(), QProcess::FailedToStart);

  QProcess not_utf8;
  SetExactCommand(not_utf8, dir.File("caf\xE9"), {"x"});
  not_utf8.start();
  EXPECT_FALSE(not_utf8.waitForStarted());
  EXPECT_EQ(not_utf8.error(), QProcess::FailedToStart);
  EXPECT_FALSE(std::filesystem::exists(ran)) << "the program named with U+FFFD ran";
}

// What a start showed: whether it started, the error and its text, and the
// errors signalled.
struct StartSeen {
  bool started = false;
  QProcess::ProcessError error = QProcess::UnknownError;
  QString error_text;
  std::vector<QProcess::ProcessError> signalled;
};

StartSeen Start(QProcess& process) {
  StartSeen seen;
  QObject::connect(&process, &QProcess::errorOccurred,
                   [&seen](QProcess::ProcessError error) { seen.signalled.push_back(error); });
  process.start();
  seen.started = process.waitForStarted();
  if (seen.started) process.waitForFinished(30000);
  seen.error = process.error();
  seen.error_text = process.errorString();
  return seen;
}

// A program that cannot run (missing, not executable, a script without
// "#!") fails to start whatever bytes its arguments hold: what the caller
// sees is what QProcess shows for the same program run by its own start.
TEST(ExactCommand, AProgramThatCannotRunFailsToStartWithAnyArguments) {
  TempDir dir;
  WriteBytes(dir.File("not executable"), "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(dir.File("not executable"), std::filesystem::perms::owner_read);
  WriteBytes(dir.File("no interpreter line"), "exit 0\n");
  std::filesystem::permissions(dir.File("no interpreter line"), std::filesystem::perms::owner_all);
  const struct {
    const char* label;
    std::string program;
  } programs[] = {
      {"missing", dir.File("missing")},
      {"missing in a folder named in Latin-1", dir.File("caf\xE9/missing")},
      {"not executable", dir.File("not executable")},
      {"a script without #!", dir.File("no interpreter line")},
  };
  const std::vector<std::string> argument_kinds[] = {{"plain", "x"}, {"caf\xE9.cbz"}, {"a\x80z", "x\xC0\xAFy"}};
  for (const auto& program : programs) {
    SCOPED_TRACE(program.label);
    QProcess own;
    own.setProgram(QString::fromStdString(program.program));
    own.setArguments({"plain"});
    const StartSeen expected = Start(own);
    ASSERT_FALSE(expected.started);
    for (const std::vector<std::string>& arguments : argument_kinds) {
      SCOPED_TRACE(arguments.front());
      QProcess process;
      SetExactCommand(process, program.program, arguments);
      const StartSeen seen = Start(process);
      EXPECT_FALSE(seen.started);
      EXPECT_EQ(seen.error, QProcess::FailedToStart);
      EXPECT_EQ(seen.error_text, expected.error_text);
      EXPECT_EQ(seen.signalled, std::vector<QProcess::ProcessError>{QProcess::FailedToStart});
      EXPECT_EQ(process.state(), QProcess::NotRunning);
    }
  }
}

// The program gets its three standard streams and none of the descriptors
// this process holds open, close-on-exec or not.
TEST(ExactCommand, TheProgramGetsOnlyTheStandardStreams) {
  TempDir dir;
  WriteBytes(dir.File("held"), "x");
  const int inherited = ::open(dir.File("held").c_str(), O_RDONLY);
  ASSERT_GE(inherited, 3);
  const int duplicate = ::dup(inherited);
  const int high = ::fcntl(inherited, F_DUPFD, 200);
  const int closed_on_exec = ::open(dir.File("held").c_str(), O_RDONLY | O_CLOEXEC);
  for (const std::string& argument : {std::string("plain"), std::string("caf\xE9")}) {
    SCOPED_TRACE(argument);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // The shell lists its own descriptors through a child of its own, so
    // the listing's folder is not among them.
    SetExactCommand(process, "/bin/sh", {"-c", "ls /proc/$$/fd; exit 0", argument});
    EXPECT_EQ(RunToEnd(process), "0\n1\n2\n");
  }
  for (const int fd : {inherited, duplicate, high, closed_on_exec}) ::close(fd);
}

// The program starts with no signal blocked or ignored, whatever this
// thread blocks and this process ignores (both would be kept across exec),
// as a detached start gives it; the child's own setup may still set its
// own. The shell reads its state with a built-in before it starts any
// other program.
TEST(ExactCommand, TheProgramStartsWithDefaultSignals) {
  sigset_t usr1, before;
  ::sigemptyset(&usr1);
  ::sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &before), 0);
  const auto ignored_before = std::signal(SIGUSR2, SIG_IGN);
  const auto signal_lines = [](std::function<void()> setup) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    SetExactCommand(process, "/bin/sh",
                    {"-c", "while IFS= read -r l; do case $l in SigBlk:*|SigIgn:*) printf '%s\\n' \"$l\";; esac; "
                           "done < /proc/$$/status"},
                    std::move(setup));
    return RunToEnd(process);
  };
  const std::string plain = signal_lines({});
  const std::string own = signal_lines([] { ::signal(SIGHUP, SIG_IGN); });
  std::signal(SIGUSR2, ignored_before);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(plain, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  EXPECT_EQ(own, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000001\n");
}

// The program's folder as this process's current folder while it lives.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::string& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() { std::filesystem::current_path(old_); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::filesystem::path old_;
};

// The current folder is never searched: not for an empty PATH entry, nor
// ".", nor a relative entry; the program starts nowhere, neither from the
// current folder nor from the working folder it would run in.
TEST(ExactCommand, ThePathNeverLeadsToTheCurrentFolder) {
  TempDir dir;
  const std::string ran = dir.File("ran");
  const std::string tool = "#!/bin/sh\ntouch '" + ran + "'\n";
  std::filesystem::create_directory(dir.File("rel"));
  for (const std::string& path : {dir.File("tool"), dir.File("rel/tool")}) {
    WriteBytes(path, tool);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  ScopedCurrentFolder current(dir.path());
  const char* paths[] = {"", ":", "/usr/bin:", ":/usr/bin", "/usr/bin::/bin", ".", "./", "/usr/bin:.", "rel", "rel:/bin"};
  for (const char* path : paths) {
    SCOPED_TRACE(std::string("PATH=") + path);
    testing::ScopedEnv scoped_path("PATH", path);
    EXPECT_EQ(FindProgramOnPath("tool"), "");
    QProcess process;
    SetExactCommand(process, "tool", {"x"});
    process.setWorkingDirectory(QString::fromStdString(dir.path()));
    const StartSeen seen = Start(process);
    EXPECT_FALSE(seen.started);
    EXPECT_EQ(seen.error, QProcess::FailedToStart);
    EXPECT_FALSE(std::filesystem::exists(ran));
  }
}

// A bare name is found on PATH, as bytes.
TEST(ExactCommand, ABareNameIsFoundOnPath) {
  TempDir dir;
  const std::string folder = dir.File("bin\xE9");
  std::filesystem::create_directory(folder);
  WriteEchoProgram(folder + "/tool", 3);
  testing::ScopedEnv path("PATH", dir.File("none") + "::" + folder + ":/usr/bin:/bin");
  EXPECT_EQ(FindProgramOnPath("tool"), folder + "/tool");
  EXPECT_EQ(FindProgramOnPath("absent-tool"), "");
  EXPECT_EQ(FindProgramOnPath(folder + "/tool"), folder + "/tool");
  {
    // A folder written with a trailing "/" gives the same path.
    testing::ScopedEnv slashed("PATH", folder + "/");
    EXPECT_EQ(FindProgramOnPath("tool"), folder + "/tool");
  }
  QProcess process;
  SetExactCommand(process, "tool", {"a\xE9"});
  process.setWorkingDirectory(QString::fromStdString(dir.path()));
  EXPECT_EQ(RunToEnd(process), "a\xE9\n" + dir.path() + "\n");
  EXPECT_EQ(process.exitCode(), 3);
}

// The program's own executable is this test program, as the kernel names it.
TEST(ExactCommand, OwnExecutableIsThisTestProgram) {
  const std::string own = OwnExecutablePath();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(GetFileNamePart(own), "platform_tests");
  EXPECT_EQ(::access(own.c_str(), X_OK), 0);
  EXPECT_TRUE(std::filesystem::equivalent(own, "/proc/self/exe"));
}

}  // namespace
}  // namespace folivant::platform
