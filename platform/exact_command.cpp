#include "platform/exact_command.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <string_view>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "platform/child_descriptors.h"
#include "platform/file_kind.h"

namespace folivant::platform {
namespace {

// The byte argument vector, made in the parent: the child only reads it.
// Empty when the program was not found.
struct ByteCommand {
  std::vector<std::string> words;
  std::vector<char*> argv;
};

ByteCommand MakeByteCommand(const std::string& resolved, const std::vector<std::string>& arguments) {
  ByteCommand command;
  if (resolved.empty()) return command;
  command.words.reserve(arguments.size() + 1);
  command.words.push_back(resolved);
  command.words.insert(command.words.end(), arguments.begin(), arguments.end());
  for (std::string& word : command.words) command.argv.push_back(word.data());
  command.argv.push_back(nullptr);
  return command;
}

// `program` as run: itself when it holds a "/", else found on PATH.
std::string ResolveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  return FindProgramOnPath(program);
}

// The functions below run in a child between fork (or vfork) and exec
// (see FOLIVANT_CHILD_CODE).

// Makes every later exec in this child fail with `error` and run nothing,
// through a system-call filter of the child's own. QProcess's start goes on
// to exec its text form of the command, which may name another program
// (bytes that are not UTF-8 become U+FFFD) or one in the current folder (a
// bare name not found on PATH); failing there with the error our own exec
// met, it reports the failed start exactly as for any program that cannot
// run. False when the kernel refuses the filter. The filter looks at the
// call's number only: this child makes no calls of another architecture.
FOLIVANT_CHILD_CODE bool FailEveryExecWith(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

}  // namespace

std::string FindProgramOnPath(const std::string& program) {
  if (program.empty()) return {};
  if (program.front() == '/') return IsExecutableFile(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    // Only absolute folders are looked in: an empty entry, "." or any
    // other relative one would be found from the current folder, where
    // whoever chose the files we open could have put a program.
    const std::string folder(folders.substr(0, colon));
    if (!folder.empty() && folder.front() == '/' && IsExecutableFile(folder + "/" + program)) {
      return folder + "/" + program;
    }
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

void SetExactCommand(QProcess& process, const std::string& program, const std::vector<std::string>& arguments,
                     std::function<void()> child_setup) {
  QStringList text_arguments;
  for (const std::string& argument : arguments) text_arguments << QString::fromStdString(argument);
  process.setProgram(QString::fromStdString(program));
  process.setArguments(text_arguments);

  auto command = std::make_shared<ByteCommand>(MakeByteCommand(ResolveProgram(program), arguments));
  process.setChildProcessModifier([command, setup = std::move(child_setup)] {
    if (setup) setup();
    CloseOtherDescriptorsOnExec();
    if (!command->argv.empty()) ::execv(command->argv[0], command->argv.data());
    // Not found on PATH: as QProcess reports a missing program.
    const int error = command->argv.empty() ? ENOENT : errno;
    // Where no filter can be set, ending here is the one way to run
    // nothing else; the start then shows as an exit with code 127.
    if (!FailEveryExecWith(error)) ::_exit(127);
  });
}

}  // namespace folivant::platform
