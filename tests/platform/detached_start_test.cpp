#include "platform/detached_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using folivant::testing::Exists;
using folivant::testing::TempDir;

bool WaitForFile(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Exists(path)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The argument reaches the program byte for byte: not valid UTF-8, with
// quotes, blanks and characters a shell would act on.
TEST(DetachedStartTest, ArgumentsPassUnchanged) {
  TempDir dir;
  const std::string path = dir.File("caf\xe9 \"1\" $HOME;*.jpg");
  ASSERT_TRUE(StartDetachedProgram("/usr/bin/touch", {path}));
  EXPECT_TRUE(WaitForFile(path));
}

// The program gets the standard streams, here all three on /dev/null, and
// none of the descriptors this process holds open without close-on-exec.
// The script tells its process number, then becomes `sleep`, whose
// descriptors are the ones it was started with.
TEST(DetachedStartTest, TheProgramGetsOnlyTheStandardStreams) {
  TempDir dir;
  const std::string report = dir.File("report");
  const std::string program = dir.File("player\xE9");
  testing::WriteBytes(program, "#!/bin/sh\necho $$ > '" + report + ".part'\nmv '" + report + ".part' '" + report +
                                   "'\nexec sleep 30\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const int held = ::open(dir.path().c_str(), O_RDONLY);
  ASSERT_GE(held, 3);
  const int high = ::fcntl(held, F_DUPFD, 200);
  ASSERT_TRUE(StartDetachedProgram(program, {}, DetachedOutput::kDiscarded));
  ::close(held);
  ::close(high);
  ASSERT_TRUE(WaitForFile(report));
  std::string pid = testing::ReadBytes(report);
  if (!pid.empty()) pid.pop_back();
  const std::string proc = "/proc/" + pid;
  // Read once `sleep` has set itself up (its loader opens files of its own
  // for a moment).
  const std::vector<std::string> expected = {"0 /dev/null", "1 /dev/null", "2 /dev/null"};
  std::vector<std::string> descriptors;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (testing::ReadBytes(proc + "/comm") == "sleep\n") {
      descriptors.clear();
      std::error_code error;
      for (std::filesystem::directory_iterator it(proc + "/fd", error), last; !error && it != last;
           it.increment(error)) {
        descriptors.push_back(it->path().filename().string() + " " +
                              std::filesystem::read_symlink(it->path(), error).string());
      }
      std::sort(descriptors.begin(), descriptors.end());
      if (descriptors == expected) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(descriptors, expected);
  if (!pid.empty()) ::kill(std::stoi(pid), SIGKILL);
}

// A program path that is not absolute is refused, even one that PATH or the
// current folder would lead to.
TEST(DetachedStartTest, ProgramThatCannotStartIsReported) {
  TempDir dir;
  EXPECT_FALSE(StartDetachedProgram(dir.File("no such program"), {"x"}));
  EXPECT_FALSE(StartDetachedProgram("", {"x"}));
  const std::string marker = dir.File("ran");
  const std::string tool = dir.File("tool");
  testing::WriteBytes(tool, "#!/bin/sh\ntouch '" + marker + "'\n");
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  testing::ScopedEnv path("PATH", dir.path() + ":/usr/bin:/bin");
  EXPECT_FALSE(StartDetachedProgram("tool", {}));
  EXPECT_FALSE(StartDetachedProgram(std::filesystem::relative(tool).string(), {}));
  EXPECT_TRUE(StartDetachedProgram(tool, {}));
  EXPECT_TRUE(WaitForFile(marker));
}

// Started is said only of a program that runs: an executable file whose
// exec fails (a script without a "#!" line, one whose interpreter is
// missing) is reported as not started; a good script runs and does its work.
TEST(DetachedStartTest, OnlyAProgramWhoseExecSucceedsIsStarted) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* first_line;
    bool starts;
  };
  const std::string missing_shell = dir.File("no such shell");
  for (const Case& c : {Case{"plain", "", false}, Case{"no interpreter", "#!NO_SHELL\n", false},
                        Case{"good", "#!/bin/sh\n", true}}) {
    SCOPED_TRACE(c.name);
    const std::string marker = dir.File(std::string(c.name) + ".ran");
    std::string first_line = c.first_line;
    if (const std::size_t at = first_line.find("NO_SHELL"); at != std::string::npos) {
      first_line.replace(at, 8, missing_shell);
    }
    const std::string program = dir.File(c.name);
    testing::WriteBytes(program, first_line + "touch '" + marker + "'\n");
    std::filesystem::permissions(program, static_cast<std::filesystem::perms>(0755));
    EXPECT_EQ(StartDetachedProgram(program, {}, DetachedOutput::kDiscarded), c.starts);
    if (c.starts) {
      EXPECT_TRUE(WaitForFile(marker));
    }
  }
}

// The program is no child of this process, leads a session of its own, and
// starts with no signal blocked or ignored, whatever this thread blocks and
// this process ignores.
TEST(DetachedStartTest, TheProgramHasASessionOfItsOwnAndDefaultSignals) {
  TempDir dir;
  const std::string report = dir.File("report");
  sigset_t usr1, before;
  ::sigemptyset(&usr1);
  ::sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &before), 0);
  const auto ignored_before = std::signal(SIGUSR2, SIG_IGN);
  // The shell reads its own state with its built-ins before it starts any
  // other program: while it waits for one, it blocks every signal itself.
  const bool started = StartDetachedProgram(
      "/bin/sh", {"-c", "{ IFS= read -r s < /proc/$$/stat; printf '%s\\n' \"$s\"; "
                        "while IFS= read -r l; do printf '%s\\n' \"$l\"; done < /proc/$$/status; } > '" +
                            report + ".part' && mv '" + report + ".part' '" + report + "'"});
  std::signal(SIGUSR2, ignored_before);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WaitForFile(report));
  const std::string text = testing::ReadBytes(report);
  // /proc/PID/stat: pid (comm) state ppid pgrp session ...
  const std::size_t comm_end = text.find(") ");
  ASSERT_NE(comm_end, std::string::npos) << text;
  std::istringstream stat(text.substr(comm_end + 2));
  char state = 0;
  long ppid = 0, group = 0, session = 0;
  stat >> state >> ppid >> group >> session;
  EXPECT_EQ(session, std::stol(text));
  EXPECT_NE(ppid, static_cast<long>(::getpid()));
  const auto field = [&text](const std::string& name) {
    const std::size_t at = text.find("\n" + name + ":\t");
    return at == std::string::npos ? std::string("<none>") : text.substr(at + name.size() + 3, 16);
  };
  EXPECT_EQ(field("SigBlk"), "0000000000000000");
  EXPECT_EQ(field("SigIgn"), "0000000000000000");
}

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), last; !error && it != last; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = testing::ReadBytes(it->path().string() + "/stat");
    const std::size_t comm_end = text.rfind(") ");
    if (comm_end == std::string::npos) continue;
    std::istringstream stat(text.substr(comm_end + 2));
    char state = 0;
    long ppid = 0;
    stat >> state >> ppid;
    if (ppid == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

// The state letter of /proc/PID/stat ('T' stopped); 0 when unreadable.
char StateOf(pid_t pid) {
  const std::string text = testing::ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t comm_end = text.rfind(") ");
  return comm_end == std::string::npos || comm_end + 2 >= text.size() ? 0 : text[comm_end + 2];
}

// A start whose step in between is killed while the program's process has
// not yet called its exec keeps that process's stack until it has: the
// program still runs, and the start reports it started.
TEST(DetachedStartTest, KillingTheStepInBetweenLeavesTheProgramItsStack) {
  TempDir dir;
  const std::string made = dir.File("started");
  StopDetachedProgramsBeforeExecForTest(true);
  struct Reset {
    ~Reset() { StopDetachedProgramsBeforeExecForTest(false); }
  } reset;
  bool started = false;
  std::thread starting([&] { started = StartDetachedProgram("/usr/bin/touch", {made}); });
  // The step is our child, the program's process its child, stopped just
  // before its exec.
  pid_t step = 0, program = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end && (program == 0 || StateOf(program) != 'T')) {
    for (const pid_t child : ChildrenOf(::getpid())) {
      for (const pid_t grandchild : ChildrenOf(child)) {
        step = child;
        program = grandchild;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool stopped = program != 0 && StateOf(program) == 'T';
  EXPECT_TRUE(stopped);
  if (stopped) {
    EXPECT_EQ(::kill(step, SIGKILL), 0);
    // Waits for the step to be gone (reaped by the start) before the
    // program goes on: a freed stack would end it at once.
    while (std::chrono::steady_clock::now() < end && StateOf(step) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(StateOf(step), 0);
  }
  if (program != 0) ::kill(program, SIGCONT);
  starting.join();
  EXPECT_TRUE(started);
  EXPECT_TRUE(WaitForFile(made));
}

// Starting a program copies nothing of this process's memory: memory it
// holds is written afterwards without a fault per page (as a copy-on-write
// fork would leave it, all 16,384 pages of 64 MiB).
TEST(DetachedStartTest, StartingAProgramCopiesNothingOfThisProcess) {
  TempDir dir;
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  std::vector<char> held(kBytes, 1);
  const auto faults_writing = [&held] {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    for (std::size_t at = 0; at < held.size(); at += 4096) held[at] = static_cast<char>(held[at] + 1);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    return after.ru_minflt - before.ru_minflt;
  };
  const std::string made = dir.File("started");
  ASSERT_TRUE(StartDetachedProgram("/usr/bin/touch", {made}));
  ASSERT_TRUE(WaitForFile(made));
  EXPECT_LT(faults_writing(), 1000) << "the held memory was marked copy-on-write";
}

}  // namespace
}  // namespace folivant::platform
