#include "platform/exact_command.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/utf8.h"

namespace folivant::platform {
namespace {

// The byte argument vector, made in the parent: the child only reads it.
struct ByteCommand {
  std::vector<std::string> words;
  std::vector<char*> argv;
  // QProcess's own start would run the same program: when ours cannot,
  // its failure to start is the one reported.
  bool same_as_qprocess = false;
};

bool RunnableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgramOnPath(const std::string& program) {
  if (program.empty()) return {};
  if (program.front() == '/') return RunnableFile(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    // An empty entry would mean the current folder: never looked in.
    const std::string folder(folders.substr(0, colon));
    if (!folder.empty() && RunnableFile(folder + "/" + program)) return folder + "/" + program;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

namespace {

// `program` as run: itself when it holds a "/", else found on PATH.
std::string ResolveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  return FindProgramOnPath(program);
}

}  // namespace

void SetExactCommand(QProcess& process, const std::string& program, const std::vector<std::string>& arguments,
                     std::function<void()> child_setup) {
  QStringList text_arguments;
  for (const std::string& argument : arguments) text_arguments << QString::fromStdString(argument);
  process.setProgram(QString::fromStdString(program));
  process.setArguments(text_arguments);

  auto command = std::make_shared<ByteCommand>();
  const std::string resolved = ResolveProgram(program);
  bool all_text = IsValidUtf8(resolved);
  if (!resolved.empty()) {
    command->words.reserve(arguments.size() + 1);
    command->words.push_back(resolved);
    for (const std::string& argument : arguments) {
      all_text = all_text && IsValidUtf8(argument);
      command->words.push_back(argument);
    }
    for (std::string& word : command->words) command->argv.push_back(word.data());
    command->argv.push_back(nullptr);
  }
  command->same_as_qprocess = all_text;
  process.setChildProcessModifier([command, setup = std::move(child_setup)] {
    if (setup) setup();
    if (!command->argv.empty()) ::execv(command->argv[0], command->argv.data());
    // QProcess goes on to run its own text form, which names the same
    // program only when every byte was UTF-8; any other would run with
    // changed names.
    if (!command->same_as_qprocess) ::_exit(127);
  });
}

}  // namespace folivant::platform
