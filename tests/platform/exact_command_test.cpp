// Outside programs started through QProcess with their path and arguments
// kept byte for byte, whatever bytes the names hold.
#include "platform/exact_command.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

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
  if (not_utf8.waitForStarted()) {
    EXPECT_TRUE(not_utf8.waitForFinished(30000));
    EXPECT_NE(not_utf8.exitCode(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(ran)) << "the program named with U+FFFD ran";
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
  QProcess process;
  SetExactCommand(process, "tool", {"a\xE9"});
  process.setWorkingDirectory(QString::fromStdString(dir.path()));
  EXPECT_EQ(RunToEnd(process), "a\xE9\n" + dir.path() + "\n");
  EXPECT_EQ(process.exitCode(), 3);
}

}  // namespace
}  // namespace folivant::platform
