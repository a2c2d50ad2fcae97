#include "platform/program_start.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "platform/file_kind.h"
#include "platform/path_parts.h"

namespace folivant::platform {

std::vector<std::string> ProgramCandidates(const std::string& program) {
  if (program.empty()) return {};
  if (program.front() == '/') return {program};
  std::vector<std::string> candidates;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    // Only absolute folders are looked in: an empty entry, "." or any
    // other relative one would be found from the current folder, where
    // whoever chose the files we open could have put a program.
    const std::string folder(folders.substr(0, colon));
    if (!folder.empty() && folder.front() == '/') candidates.push_back(AddTrailingBackslash(folder) + program);
    if (colon == std::string_view::npos) return candidates;
    folders.remove_prefix(colon + 1);
  }
}

std::string FindProgramOnPath(const std::string& program) {
  for (std::string& candidate : ProgramCandidates(program)) {
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::string OwnExecutablePath() {
  // The link's length is not known beforehand: a buffer the link fills
  // completely may have cut it, so it is read again into a larger one.
  std::string buffer(256, '\0');
  while (buffer.size() <= (std::size_t{1} << 20)) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
  return {};
}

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

FOLIVANT_CHILD_CODE void ResetSignalsToDefault() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &plain, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

FOLIVANT_CHILD_CODE int ExecByteCommand(const ByteCommand& command) {
  // Not found: as an exec reports a missing program.
  if (command.argv.empty()) return ENOENT;
  ::execv(command.argv[0], command.argv.data());
  return errno;
}

}  // namespace folivant::platform
