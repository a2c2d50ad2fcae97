#include "platform/detached_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/futex.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/child_descriptors.h"
#include "platform/program_start.h"

namespace folivant::platform {
namespace {

// Retries a call interrupted by a signal.
template <class Call>
auto Retry(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// What the two new processes are given, in this process's memory, which
// they share; `error` is the one thing they write into it.
struct Start {
  const ByteCommand* command = nullptr;
  bool discard_output = false;
  bool stop_before_exec = false;
  char* program_stack = nullptr;  // its top: stacks grow down
  volatile int error = 0;         // why the program could not be started
  // The program's process, set by the system as it is made (0 while none
  // was), and a word the system clears once that process no longer runs on
  // `program_stack`: at its exec or its end.
  pid_t program_pid = 0;
  pid_t program_on_stack = 1;
};

std::atomic<bool> stop_before_exec_for_test{false};

// Opens /dev/null as descriptor `target`.
FOLIVANT_CHILD_CODE bool OpenNullAs(int target, int flags) {
  const int fd = ::open("/dev/null", flags | O_CLOEXEC);
  if (fd < 0) return false;
  // dup2 clears close-on-exec on the copy; where the number is already the
  // one wanted, the flag is cleared by hand.
  if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
  return ::dup2(fd, target) == target;
}

// The program's own process: a session of its own, the standard streams
// and nothing else, every signal at its default and none blocked, then the
// program. When its exec fails, the reason is left in `error`.
FOLIVANT_CHILD_CODE int RunProgram(void* argument) {
  auto* start = static_cast<Start*>(argument);
  bool ready = ::setsid() >= 0 && OpenNullAs(STDIN_FILENO, O_RDONLY);
  if (ready && start->discard_output) {
    ready = OpenNullAs(STDOUT_FILENO, O_WRONLY) && OpenNullAs(STDERR_FILENO, O_WRONLY);
  }
  int error = errno;
  if (ready) {
    CloseOtherDescriptorsOnExec();
    ResetSignalsToDefault();
    if (start->stop_before_exec) ::kill(::getpid(), SIGSTOP);
    error = ExecByteCommand(*start->command);
  }
  start->error = error != 0 ? error : EINVAL;
  ::_exit(127);
}

// The step between: starts the program's process and ends, which leaves
// that process to the system's reaper. Being vfork-like, the start returns
// only once the program's exec has succeeded or its process has ended.
FOLIVANT_CHILD_CODE int StartAndLeave(void* argument) {
  auto* start = static_cast<Start*>(argument);
  const int flags = CLONE_VM | CLONE_VFORK | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID | SIGCHLD;
  if (::clone(RunProgram, start->program_stack, flags, start, &start->program_pid, nullptr,
              &start->program_on_stack) < 0) {
    start->error = errno;
  }
  ::_exit(0);
}

// Waits until the program's process, if one was made, has left its stack.
// The step waits for that itself, unless it was killed first.
void WaitUntilProgramLeftItsStack(Start& start) {
  if (__atomic_load_n(&start.program_pid, __ATOMIC_ACQUIRE) == 0) return;
  for (pid_t word; (word = __atomic_load_n(&start.program_on_stack, __ATOMIC_ACQUIRE)) != 0;) {
    ::syscall(SYS_futex, &start.program_on_stack, FUTEX_WAIT, word, nullptr, nullptr, 0);
  }
}

constexpr std::size_t kStackBytes = std::size_t{64} << 10;

}  // namespace

// The program's process is made by a step of our own in between, each with
// clone's vfork semantics (CLONE_VM | CLONE_VFORK, as posix_spawn makes its
// processes): neither copies this process's memory, as fork would, marking
// every page of it copy-on-write (with page pictures of hundreds of
// megabytes held, the next writes into them would then take a fault per
// 4 KiB page, a stall of a second or so in the middle of a reader's page
// turns). The step ends as soon as the program has been started, so the
// program is no child of ours; as the step shares our memory, the
// program's process can leave the reason its exec failed where we read it.
// (A session starter run in between could not tell: its fork ends before
// the program's exec can fail.) The stacks and what they read are kept
// until the program's process has left them, even when the step was killed
// before it: the program may still be started then.
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          DetachedOutput output) {
  // Only an absolute path is taken: no PATH lookup, no current folder.
  if (program.empty() || program.front() != '/') return false;
  const ByteCommand command = MakeByteCommand(FindProgramOnPath(program), arguments);
  if (command.argv.empty()) return false;

  void* stacks = ::mmap(nullptr, 2 * kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                        -1, 0);
  if (stacks == MAP_FAILED) return false;
  Start start;
  start.command = &command;
  start.discard_output = output == DetachedOutput::kDiscarded;
  start.stop_before_exec = stop_before_exec_for_test.load();
  start.program_stack = static_cast<char*>(stacks) + kStackBytes;
  char* const step_stack = static_cast<char*>(stacks) + 2 * kStackBytes;

  // No signal reaches the new processes before their handlers are reset:
  // until then they would run this process's handlers on its memory.
  sigset_t all, before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t step = ::clone(StartAndLeave, step_stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  int status = 0;
  if (step > 0) Retry([&] { return ::waitpid(step, &status, 0); });
  WaitUntilProgramLeftItsStack(start);
  ::munmap(stacks, 2 * kStackBytes);
  // Started when its exec succeeded, whatever became of the step since.
  return step > 0 && start.program_pid > 0 && start.error == 0;
}

void StopDetachedProgramsBeforeExecForTest(bool stop) { stop_before_exec_for_test = stop; }

}  // namespace folivant::platform
