// One run of an outside program under watch: its end, its output, and
// stops that leave no process behind.
#include "platform/program_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "tests/support/test_support.h"

namespace folivant::platform {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A shell script at `path` running `body`.
std::string WriteScript(const std::string& path, const std::string& body) {
  WriteBytes(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The state letter of /proc/PID/stat; 0 when there is no such process.
char StateOf(pid_t pid) {
  const std::string text = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t comm_end = text.rfind(") ");
  return comm_end == std::string::npos || comm_end + 2 >= text.size() ? 0 : text[comm_end + 2];
}

// Waits until `pid` no longer runs (gone, or a zombie left to whoever
// reaps it); false when it still runs after 20 s.
bool WaitUntilGone(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (StateOf(pid) != 0 && StateOf(pid) != 'Z') {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The program's end and exit code, and its output as each way of taking it
// hands it on.
TEST(ProgramRun, ExitCodeAndOutput) {
  TempDir dir;
  const std::string program = WriteScript(dir.File("talk\xE9"), "echo out; echo err >&2; exit 3");
  using Output = ProgramRunOptions::Output;
  const struct {
    Output output;
    std::string expected;
  } cases[] = {{Output::kDiscarded, ""}, {Output::kStandardOutput, "out\n"}, {Output::kMerged, "out\nerr\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.output));
    std::string output;
    ProgramRunOptions options;
    options.output = c.output;
    options.on_output = [&output](const QByteArray& bytes) { output += bytes.toStdString(); };
    ProgramRun run(program, {}, std::move(options));
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.Wait({}), ProgramRunEnd::kEnded);
    EXPECT_TRUE(run.Ended());
    EXPECT_TRUE(run.EndedByItself());
    EXPECT_EQ(run.exit_code(), 3);
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(output, c.expected);
  }
}

// Standard input is closed unless the caller writes it.
TEST(ProgramRun, StandardInputIsClosedOrWhatIsWritten) {
  for (const bool input : {false, true}) {
    SCOPED_TRACE(input);
    std::string output;
    ProgramRunOptions options;
    options.output = ProgramRunOptions::Output::kMerged;
    options.on_output = [&output](const QByteArray& bytes) { output += bytes.toStdString(); };
    options.input = input;
    ProgramRun run("/bin/cat", {}, std::move(options));
    ASSERT_TRUE(run.started());
    if (input) {
      run.Write("secret\n");
      run.CloseInput();
    }
    EXPECT_EQ(run.Wait({}), ProgramRunEnd::kEnded);
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(output, input ? "secret\n" : "");
  }
}

// A program that cannot run is not started, says why, and has ended.
TEST(ProgramRun, AMissingProgramIsNotStarted) {
  TempDir dir;
  ProgramRun run(dir.File("missing"), {});
  EXPECT_FALSE(run.started());
  EXPECT_FALSE(run.start_error().empty());
  EXPECT_TRUE(run.Ended());
  EXPECT_FALSE(run.EndedByItself());
  EXPECT_EQ(run.Wait({}), ProgramRunEnd::kEnded);
}

// Cancelled, given up, or destroyed while it runs, the program is killed
// with the process it started, whether it leads a session of its own (set
// up by the caller) or only the group the run gives it.
TEST(ProgramRun, AStopKillsTheProgramAndWhatItStarted) {
  enum class Stop { kCancel, kGiveUp, kDestroy };
  for (const Stop stop : {Stop::kCancel, Stop::kGiveUp, Stop::kDestroy}) {
    for (const bool own_session : {false, true}) {
      SCOPED_TRACE(static_cast<int>(stop) * 10 + own_session);
      TempDir dir;
      const std::string report = dir.File("child");
      const std::string program = WriteScript(
          dir.File("parent"), "sleep 1000 & echo $! > '" + report + ".part'; mv '" + report + ".part' '" + report +
                                  "'; wait");
      const auto child_started = [&] { return std::filesystem::exists(report); };
      ProgramRunOptions options;
      if (own_session) options.child_setup = [] { ::setsid(); };
      auto run = std::make_unique<ProgramRun>(program, std::vector<std::string>{}, std::move(options));
      ASSERT_TRUE(run->started());
      ProgramWatch watch;
      if (stop == Stop::kCancel) watch.cancel = child_started;
      if (stop == Stop::kGiveUp) watch.give_up = child_started;
      if (stop == Stop::kDestroy) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!child_started() && std::chrono::steady_clock::now() < end) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(run->Ended());
        run.reset();
      } else {
        EXPECT_EQ(run->Wait(watch), stop == Stop::kCancel ? ProgramRunEnd::kCancelled : ProgramRunEnd::kGivenUp);
        EXPECT_TRUE(run->Ended());
        EXPECT_FALSE(run->EndedByItself());
      }
      const std::string text = ReadBytes(report);
      ASSERT_FALSE(text.empty());
      const pid_t child = static_cast<pid_t>(std::stol(text));
      const bool gone = WaitUntilGone(child);
      EXPECT_TRUE(gone) << "the program's child still runs";
      if (!gone && ReadBytes("/proc/" + std::to_string(child) + "/comm") == "sleep\n") ::kill(child, SIGKILL);
    }
  }
}

// The time limit counts on the program's clock from the start of the
// wait; the program is killed once it has passed.
TEST(ProgramRun, TheTimeLimitKillsTheProgram) {
  FakeClock clock;
  ScopedClockOverride use_clock(&clock);
  ProgramRun run("/bin/sleep", {"1000"});
  ASSERT_TRUE(run.started());
  int polls = 0;
  ProgramWatch watch;
  watch.between = [&] {
    ++polls;
    clock.AdvanceMs(1000);
  };
  watch.time_limit_ms = 5000;
  EXPECT_EQ(run.Wait(watch), ProgramRunEnd::kTimedOut);
  EXPECT_EQ(polls, 5);
  EXPECT_TRUE(run.Ended());
  EXPECT_FALSE(run.EndedByItself());
}

}  // namespace
}  // namespace folivant::platform
