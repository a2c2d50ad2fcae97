#include "app/new_instance.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace folivant {
namespace {

// Retries a call interrupted by a signal.
template <class Call>
auto Retry(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// The session starter of util-linux (an essential package): it forks once
// more, starts the program in a session of its own in that fork and ends
// at once, so the program belongs to no process of ours.
constexpr const char* kSessionStarter = "/usr/bin/setsid";

}  // namespace

// Started through posix_spawn, which makes the new process without copying
// this one's memory (as fork would, marking every page of it copy-on-write:
// with page pictures of hundreds of megabytes held, the next writes into
// them would then take a fault per 4 KiB page, a stall of a second or so
// in the middle of a reader's page turns).
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          DetachedOutput output) {
  // An absolute path, so that it cannot pass for an option of the starter;
  // whether it can run is checked here, as the starter's fork would tell
  // nobody.
  if (program.empty() || program.front() != '/' || ::access(program.c_str(), X_OK) != 0) return false;
  std::vector<std::string> texts = {kSessionStarter, "--fork", program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  if (::posix_spawn_file_actions_init(&files) != 0) return false;
  if (::posix_spawnattr_init(&attributes) != 0) {
    ::posix_spawn_file_actions_destroy(&files);
    return false;
  }
  ::posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output == DetachedOutput::kDiscarded) {
    ::posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The standard streams and nothing else: a descriptor this process holds
  // without close-on-exec (a lock's, a duplicate) never reaches the program.
  if (::posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1) != 0) {
    ::posix_spawn_file_actions_destroy(&files);
    ::posix_spawnattr_destroy(&attributes);
    return false;
  }
  // No signal of this process's handling or blocking reaches the program.
  sigset_t none, all;
  ::sigemptyset(&none);
  ::sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t middle = -1;
  const int spawned = ::posix_spawn(&middle, kSessionStarter, &files, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return false;
  int status = 0;
  Retry([&] { return ::waitpid(middle, &status, 0); });
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string OwnExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

bool StartNewInstance(const std::string& path) { return StartDetachedProgram(OwnExecutablePath(), {path}); }

}  // namespace folivant
