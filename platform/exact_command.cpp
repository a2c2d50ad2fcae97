#include "platform/exact_command.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "platform/child_descriptors.h"
#include "platform/program_start.h"

namespace folivant::platform {
namespace {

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

void SetExactCommand(QProcess& process, const std::string& program, const std::vector<std::string>& arguments,
                     std::function<void()> child_setup) {
  QStringList text_arguments;
  for (const std::string& argument : arguments) text_arguments << QString::fromStdString(argument);
  process.setProgram(QString::fromStdString(program));
  process.setArguments(text_arguments);

  auto command = std::make_shared<ByteCommand>(MakeByteCommand(ResolveProgram(program), arguments));
  process.setChildProcessModifier([command, setup = std::move(child_setup)] {
    // The program starts as a detached one does: with no signal ignored or
    // blocked because this process ignores or blocks it (both are kept
    // across exec), and before `setup`, which may set its own.
    ResetSignalsToDefault();
    if (setup) setup();
    CloseOtherDescriptorsOnExec();
    // Returns only when the program could not run (ENOENT when it was not
    // found on PATH, as QProcess reports a missing program).
    const int error = ExecByteCommand(*command);
    // Where no filter can be set, ending here is the one way to run
    // nothing else; the start then shows as an exit with code 127.
    if (!FailEveryExecWith(error)) ::_exit(127);
  });
}

}  // namespace folivant::platform
