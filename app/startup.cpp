#include "app/startup.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/product.h"
#include "app/remembered_lists.h"
#include "app/run_flags.h"
#include "app/value_helpers.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetExtension;

namespace {

constexpr std::array<std::string_view, 8> kContainerExtensions = {"cb7", "7z",  "zip", "cbz",
                                                                   "rar", "cbr", "ace", "cba"};

// The page of line 97 as a start page.
int StartPageFromLine(const std::string& text) {
  const std::optional<std::int32_t> page = ParseLong(text);
  return page ? UsableStartPage(*page) : 1;
}

// Hands the command line to the running instance. True when it was
// taken and this process is to end.
// `command_line` is already absolute.
bool HandOverToRunningInstance(const std::string& command_line, StartupSteps& steps) {
  WindowHandle handle = steps.GetRunningInstanceWindow();
  // A viewer that shows pictures publishes its window when it loads; a start
  // with a picture may come while it is still loading. Containers do not
  // wait: a viewer showing one withdraws its window on purpose.
  if (!IsContainerCommandLine(command_line)) {
    for (int tries = 0; handle == 0 && tries < kHandoffWaitTries; ++tries) {
      steps.PauseWithEvents(kHandoffWaitSeconds);
      handle = steps.GetRunningInstanceWindow();
    }
  }
  if (handle == 0) return false;
  // A value left by a viewer that crashed names nobody; the path is then
  // opened here rather than lost.
  return steps.SendPathToRunningInstance(handle, command_line) == HandoffResult::kDelivered;
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

QtApplicationArguments QtArgumentsFor(const char* program) {
  static std::string name;
  static int argc = 1;
  static char* argv[] = {nullptr, nullptr};
  name = program ? program : kProductName;
  argc = 1;
  argv[0] = name.data();
  return {argc, argv};
}

std::optional<PreExtractArguments> ParsePreExtractArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() != 6) return std::nullopt;
  if (arguments[0] != "-ext" || arguments[2] != "-fol" || arguments[4] != "-pag") return std::nullopt;
  return PreExtractArguments{arguments[1], arguments[3], arguments[5]};
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front()) line += ' ';
    line += argument;
  }
  return line;
}

bool IsContainerCommandLine(std::string_view command_line) {
  std::string extension = GetExtension(command_line);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kContainerExtensions.begin(), kContainerExtensions.end(), extension) !=
         kContainerExtensions.end();
}

namespace {

// `relative` without its "./" parts ("./page.jpg", "a/./b"), so that a
// name typed with or without them is remembered as one path. ".." parts
// stay: which folder they lead to depends on the links on the way.
std::string WithoutDotParts(std::string_view relative) {
  std::string out;
  out.reserve(relative.size());
  std::size_t start = 0;
  while (start < relative.size()) {
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) {
      out.append(relative.substr(start));
      break;
    }
    const std::string_view part = relative.substr(start, slash - start);
    if (part != ".") out.append(part).push_back('/');
    start = slash + 1;
  }
  return out;
}

}  // namespace

std::string AbsoluteCommandLine(const std::string& command_line, const std::string& working_folder,
                        const std::function<bool(const std::string&)>& path_exists) {
  if (working_folder.empty()) return command_line;
  const std::string folder = platform::AddTrailingBackslash(working_folder);
  // Only a name that begins with a blank or a double quote reads otherwise
  // once cleaned; any other is made absolute alike whether it is there or
  // not, so it is not asked about: a working folder on a mount that does
  // not answer would hold the start.
  const bool cleaning_changes_it = command_line.starts_with(' ') || command_line.starts_with('"');
  if (cleaning_changes_it && path_exists(command_line)) return folder + WithoutDotParts(command_line);
  // The receiver's second try: the name without blanks around it and
  // without a double quote at either end.
  std::size_t name_start = command_line.find_first_not_of(' ');
  if (name_start == std::string::npos) return command_line;
  if (command_line[name_start] == '"') ++name_start;
  if (name_start == command_line.size() || command_line[name_start] == '/') return command_line;
  return command_line.substr(0, name_start) + folder +
         WithoutDotParts(std::string_view(command_line).substr(name_start));
}

StartDocument ChooseStartDocument(const std::string& command_line, const ConfigLineArray& lines,
                                  const std::function<bool(const std::string&)>& path_exists,
                                  const std::function<int(const std::string&)>& remembered_page) {
  StartDocument start{command_line, 1};
  const std::string& last_document = lines[CfgLastDocumentPath];
  const bool resume = lines[CfgResumeLastDocument] == "1" && path_exists(last_document);
  if (command_line.empty()) {
    if (resume) {
      start.path = last_document;
      start.page = StartPageFromLine(lines[CfgLastDocumentPage]);
    }
  } else if (resume && command_line == last_document) {
    start.page = StartPageFromLine(lines[CfgLastDocumentPage]);
  } else {
    // The reader left this document at a page: it reopens there, whether or
    // not the last document is resumed.
    start.page = remembered_page(command_line);
  }
  return start;
}

StartupOutcome RunStartup(const std::vector<std::string>& arguments, StartupSteps& steps) {
  // 1. The pre-extraction child.
  if (const std::optional<PreExtractArguments> child = ParsePreExtractArguments(arguments)) {
    IsExtractionChild = true;
    steps.StartPreExtractionChild(*child);
    return StartupOutcome::kExtractionChild;
  }

  // 2. A normal start.
  IsExtractionChild = false;
  DocumentFromOtherInstance = false;
  // Relative names are made absolute at once: the path is opened, stored
  // in the recent list and handed on as the same document however it was
  // named.
  const std::string command_line = AbsoluteCommandLine(
      JoinCommandLine(arguments), steps.WorkingFolder(), [&](const std::string& name) { return steps.PathExists(name); });

  // 3-4. Stale work folders only while no other instance may be using them;
  // a path goes to the instance that runs, when it takes it.
  const bool another_running = steps.IsAnotherInstanceRunning();
  if (!another_running) steps.SweepStaleWorkFolders();
  if (another_running && !command_line.empty() && HandOverToRunningInstance(command_line, steps)) {
    return StartupOutcome::kHandedOver;
  }

  // 5-13. The resource window sees the lines still empty; the configuration
  // is complete and written before any window of the viewer shows.
  steps.LoadResourceWindow();
  steps.BeginRun();
  steps.LoadConfiguration();

  // 14-18.
  steps.LoadRememberedLists();
  steps.CreateRunWorkFolder();
  steps.ScheduleStaleTemporaryCleanUp();
  steps.StartGdiPlus();

  // 19-20. The first window.
  const StartDocument start = ChooseStartDocument(
      command_line, steps.ConfigLines(), [&](const std::string& path) { return steps.ResumableDocumentThere(path); },
      [&](const std::string& path) { return steps.GetRememberedPage(path); });
  steps.StartDocumentChosen(start.path, start.page);
  if (start.path.empty()) {
    steps.ShowSplashWindow();
    return StartupOutcome::kViewer;
  }
  steps.ShowMainWindow();
  steps.YieldToEvents();
  steps.OpenDocument(start.path, /*from_this_window=*/false, /*bring_to_front=*/true, kImageModeQueue,
                     start.page, /*append=*/false);
  steps.YieldToEvents();
  steps.RemindNewVersion();
  return StartupOutcome::kViewer;
}

}  // namespace folivant
