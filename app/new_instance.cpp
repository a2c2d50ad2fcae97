#include "app/new_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace folivant {
namespace {

// Retries a call interrupted by a signal.
template <class Call>
auto Retry(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// Runs in the grandchild, after fork: only async-signal-safe calls.
[[noreturn]] void ExecProgram(const char* program, char* const* argv, int report_fd) {
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd >= 0 && null_fd != STDIN_FILENO) {
    ::dup2(null_fd, STDIN_FILENO);
    ::close(null_fd);
  }
  ::execv(program, argv);
  const int failure = errno;
  [[maybe_unused]] const ssize_t written = ::write(report_fd, &failure, sizeof failure);
  ::_exit(127);
}

}  // namespace

bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  // Everything the children use is made before fork.
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // The grandchild reports a failed exec through the pipe; a successful one
  // closes it unwritten.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;

  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (middle == 0) {
    // The middle process ends at once, so the program it starts belongs to
    // no process of ours.
    ::setsid();
    const pid_t child = ::fork();
    if (child == 0) ExecProgram(argv[0], argv.data(), report[1]);
    ::_exit(child < 0 ? 1 : 0);
  }
  ::close(report[1]);
  int status = 0;
  Retry([&] { return ::waitpid(middle, &status, 0); });
  bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  int failure = 0;
  if (started && Retry([&] { return ::read(report[0], &failure, sizeof failure); }) > 0) started = false;
  ::close(report[0]);
  return started;
}

std::string OwnExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool StartNewInstance(const std::string& path) { return StartDetachedProgram(OwnExecutablePath(), {path}); }

}  // namespace folivant
