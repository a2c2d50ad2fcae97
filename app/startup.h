#pragma once
// The start-up procedure: the fixed sequence that decides the run mode, hands
// a path to a viewer that already runs, prepares configuration, catalogue,
// lists and work folder, and shows the first window.
//
// Every step that touches the system goes through StartupSteps, so the
// sequence, its conditions and its waits are tested with a recording fake;
// the program's own steps are in program_startup.h.
//
// Three outcomes per process:
// - a pre-extraction child, recognised by exactly the arguments the viewer
//   gives it ("-ext" archive "-fol" folder "-pag" page). It touches no
//   configuration, catalogue, window or work folder, and is not counted as a
//   running instance;
// - a hand-off start: another instance runs and took the path; this process
//   ends having read no configuration and shown no window;
// - a viewer: all steps.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_lines.h"
#include "app/document_opening.h"
#include "app/instance_handoff.h"

namespace folivant {

// A picture, folder or PDF path waits this many times this long for the
// running instance to publish its window; a container path does not wait.
inline constexpr int kHandoffWaitTries = 20;
inline constexpr float kHandoffWaitSeconds = 0.1f;

// The program's arguments after its name, each as it came: every one of
// them is the reader's, even one that looks like an option (a document may
// be called "-reverse").
std::vector<std::string> CommandArguments(int argc, char** argv);

// What Qt's application object is given: the program's name alone. Qt takes
// options of its own (-platform, -reverse, -style, ...) out of the arguments
// it sees, so none of the reader's reach it; Qt's own settings come from the
// environment (QT_QPA_PLATFORM, ...). The application object keeps both
// references for its whole life, so they name storage that lasts as long as
// the program. `program` may be null (a program started with no arguments at
// all); the product's name stands in for it then.
struct QtApplicationArguments {
  int& argc;
  char** argv;
};
QtApplicationArguments QtArgumentsFor(const char* program);

// The child's arguments when `arguments` (without the program name) are
// exactly "-ext" archive "-fol" folder "-pag" page; otherwise nullopt.
std::optional<PreExtractArguments> ParsePreExtractArguments(const std::vector<std::string>& arguments);

// The command line as one text: the arguments joined by single blanks, so a
// path split by a shell at its blanks is put back together.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Whether the lower-cased text after the last "." of the command line is a
// container extension (cb7, 7z, zip, cbz, rar, cbr, ace, cba).
bool IsContainerCommandLine(std::string_view command_line);

// The command line as the path this program opens, remembers and hands to
// a running instance: a relative name means nothing once stored or handed
// on, so it is made absolute against this process's `working_folder` before
// any use; nothing else
// about it changes (no links resolved, no "." or ".." removed, bytes kept).
// When the command line does not name an existing path as it stands, the
// name inside its surrounding blanks and double quote is the one made
// absolute, with those kept around it, since the receiver cleans them off
// before its second try. Empty command lines, absolute ones and an unknown
// (empty) working folder give the command line unchanged.
std::string AbsoluteCommandLine(const std::string& command_line, const std::string& working_folder,
                        const std::function<bool(const std::string&)>& path_exists);

struct StartDocument {
  std::string path;  // empty: no document, the splash window shows
  int page = 1;
  friend bool operator==(const StartDocument&, const StartDocument&) = default;
};

// The document to open and its page. When resuming is on (line 95 "1")
// and the last document (line 96) exists: without a command line that
// document at its page (line 97), with the same path on the command line
// the page of line 97. Any other command line opens at its remembered page
// (page 1 when none is remembered). A line-97 page that is not 1 to 32767
// gives page 1.
StartDocument ChooseStartDocument(const std::string& command_line, const ConfigLineArray& lines,
                                  const std::function<bool(const std::string&)>& path_exists,
                                  const std::function<int(const std::string&)>& remembered_page);

// The program's side of each step, in the order the procedure calls them.
class StartupSteps {
 public:
  virtual ~StartupSteps() = default;

  // The child's work starts (the viewer's timer of the child window); the
  // procedure returns right after.
  virtual void StartPreExtractionChild(const PreExtractArguments& arguments) = 0;

  // The previous-instance test (it also registers this process).
  virtual bool IsAnotherInstanceRunning() = 0;
  // Deletes work folders left by ended processes.
  virtual void SweepStaleWorkFolders() = 0;
  virtual WindowHandle GetRunningInstanceWindow() = 0;
  // This process's working folder as the reader sees it; empty when it
  // cannot be read.
  virtual std::string WorkingFolder() = 0;
  virtual HandoffResult SendPathToRunningInstance(WindowHandle handle, const std::string& path) = 0;
  virtual void PauseWithEvents(float seconds) = 0;

  // Loads the hidden resource window.
  virtual void LoadResourceWindow() = 0;
  // The run's start time and counters.
  virtual void BeginRun() = 0;
  // Places, migrates and loads the configuration file, creates the text
  // catalogue and chooses the language, validates the lines and writes the
  // whole file.
  virtual void LoadConfiguration() = 0;
  virtual const ConfigLineArray& ConfigLines() = 0;
  // Reads "cbps.flp" and "cbpos.flp".
  virtual void LoadRememberedLists() = 0;
  // Creates the run's work folder.
  virtual void CreateRunWorkFolder() = 0;
  // Arranges for the temporaries that interrupted saves of earlier runs left
  // in the program's folders to be removed later, off the first page's path.
  // Locks on live temporaries keep it safe while another instance runs.
  virtual void ScheduleStaleTemporaryCleanUp() = 0;
  virtual void StartGdiPlus() = 0;

  virtual bool PathExists(const std::string& path) = 0;
  virtual int GetRememberedPage(const std::string& path) = 0;
  // Whether the last document, which the start would resume, is there.
  // The program asks so that a mount that does not answer holds no window
  // back: a path that has not answered soon counts as there, and its
  // opening waits for the answer with the window shown.
  virtual bool ResumableDocumentThere(const std::string& path) { return PathExists(path); }

  // The document the start opens and its page (an empty path: none), known
  // before any window of the viewer is built.
  virtual void StartDocumentChosen(const std::string& /*path*/, int /*page*/) {}

  // Shows the splash window, not modally; it shows the main window later.
  virtual void ShowSplashWindow() = 0;
  virtual void ShowMainWindow() = 0;
  // Lets the event loop run once.
  virtual void YieldToEvents() = 0;
  virtual void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front,
                            int image_mode, int page, bool append) = 0;
  virtual void RemindNewVersion() = 0;
};

enum class StartupOutcome {
  kExtractionChild,  // the child's work runs; the process ends when it is done
  kHandedOver,       // another instance took the path; end now
  kViewer,           // the first window shows; run the event loop
};

// Runs the start-up procedure for the program's arguments (without the
// program name). Sets IsExtractionChild and DocumentFromOtherInstance.
StartupOutcome RunStartup(const std::vector<std::string>& arguments, StartupSteps& steps);

}  // namespace folivant
