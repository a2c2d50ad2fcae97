#include "program/program_startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <ctime>
#include <unistd.h>
#include <system_error>
#include <vector>

#include "app/close_on_signal.h"
#include "app/config_lines.h"
#include "app/config_placement.h"
#include "app/config_validation.h"
#include "app/config_writer.h"
#include "app/document_state.h"
#include "app/file_associations.h"
#include "app/instance_handoff.h"
#include "app/language_choice.h"
#include "program/main_window_wiring.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "app/ratings_store.h"
#include "app/remembered_lists.h"
#include "app/splash_window.h"
#include "app/stale_temporaries.h"
#include "app/startup.h"
#include "program/toolkit_warm_up.h"
#include "app/window_helpers.h"
#include "app/work_folders.h"
#include "authoring/desktop_file_associations.h"
#include "containers/ace_backend.h"
#include "containers/container_kind.h"
#include "containers/fingerprint_text.h"
#include "containers/known_reads.h"
#include "containers/engine_document_opening.h"
#include "containers/opening_engine.h"
#include "containers/pre_extraction.h"
#include "containers/rar_backend.h"
#include "containers/sevenz_backend.h"
#include "containers/zip_backend.h"
#include "containers/zip/zip_messages.h"
#include "imaging/background_work.h"
#include "imaging/first_page_head_start.h"
#include "imaging/viewing_state.h"
#include "mainwindow/dialog_launchers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_commands.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_page_mouse.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/password_input_prompt.h"
#include "mainwindow/reading_memory.h"
#include "mainwindow/run_state.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/question_keys.h"
#include "platform/clock.h"
#include "platform/ending_signals.h"
#include "platform/file_identity.h"
#include "platform/free_heap.h"
#include "platform/path_parts.h"
#include "platform/pointer_preload.h"
#include "platform/process_start_time.h"
#include "platform/temp_root.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
namespace {

// How long after the first page is asked for the start counts as settled.
constexpr int kStartSettledMs = 1500;

// How long the start waits, before any window shows, for the mount of the
// document it opens to say whether the document is there.
constexpr int kStartAnswerMs = 500;

// What `question` gives about `path`, asked on a worker: nothing when it
// has not answered within kStartAnswerMs, as a mount that does not answer
// would not, or when it does not answer at all.
template <typename Result>
std::optional<Result> AnsweredSoon(const std::string& path, const std::string& key, std::function<Result()> question) {
  QObject receiver;
  platform::Asker asker(&receiver);
  QTimer::singleShot(kStartAnswerMs, &receiver, [&asker] { asker.GiveUp(0); });
  return platform::AwaitAnswer<Result>(asker, 0, path, key, std::move(question)).value;
}

// Whether something is at `path` (the name itself), asked so.
std::optional<bool> ThereSoon(const std::string& path) {
  return AnsweredSoon<bool>(path, platform::kExistsKey, [path] { return platform::PathExists(path); });
}

// Whether the document at `path` is there, asked so, with what was read of
// it. A file must also answer the reads its open begins with (its head and
// its end): a mount that answers a stat and hangs every read has not
// answered, and the head start is not given the document. What was read is
// handed on to the document's open (KeepPreRead), which then reads none of
// it again.
struct StartRead {
  bool there = false;
  std::shared_ptr<const PreRead> read;
};
std::optional<StartRead> ThereAndReadSoon(const std::string& path) {
  std::optional<StartRead> answer = AnsweredSoon<StartRead>(path, "exists and reads", [path] {
    StartRead start;
    start.there = platform::PathExists(path);
    if (start.there) start.read = PreReadFile(path);
    return start;
  });
  if (answer && answer->read) KeepPreRead(answer->read);
  return answer;
}

// Whether `path` is absolute and free of "." and ".." parts.
bool IsPlainAbsolutePath(std::string_view path) {
  if (!path.starts_with('/')) return false;
  for (std::size_t start = 1; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The working folder as the kernel names it (getcwd asks no mount); empty
// when it cannot be had.
std::string KernelWorkingFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.native();
}

// The working folder as the shell that started us names it: $PWD when it
// names this folder by a plain absolute path (it keeps the symbolic links
// the reader went through), otherwise the kernel's name for it.
// Whether $PWD is this folder is asked as ThereSoon asks: a working folder
// on a mount that has not answered soon is named by the kernel, which
// needs no answer of the mount.
std::string CurrentWorkingFolder() {
  const char* shell_folder = std::getenv("PWD");
  if (shell_folder && IsPlainAbsolutePath(shell_folder)) {
    const std::string named = shell_folder;
    if (AnsweredSoon<bool>(named, "same folder as the working one", [named] {
          return platform::SameFolder(named, ".");
        }).value_or(false)) {
      return named;
    }
  }
  return KernelWorkingFolder();
}

// The opening engine over the program's shared state, page list and archive
// readers. The readers of the other formats join it as they are written:
// until then a container of their format is reported as of unknown format.
OpeningEngineParts EngineParts(PageListControl& pages, ContainerBackend& zip, ContainerBackend& rar,
                               ContainerBackend& ace, ContainerBackend& sevenz) {
  OpeningEngineParts parts;
  parts.state = ProgramOpeningState();
  parts.page_list = &pages;
  parts.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
  parts.backends[static_cast<std::size_t>(ContainerFormat::Rar)] = &rar;
  parts.backends[static_cast<std::size_t>(ContainerFormat::Ace)] = &ace;
  parts.backends[static_cast<std::size_t>(ContainerFormat::SevenZip)] = &sevenz;
  parts.zip_names_are_ansi = ZipNamesAreAnsi;
  parts.text = [](std::string_view key) { return LanguageCatalogue().GetString(key); };
  parts.handle = ThisProcessWindowHandle();
  return parts;
}

EngineDocumentOpening::Parts DocumentParts(OpeningEngine& engine) {
  EngineDocumentOpening::Parts parts;
  parts.engine = &engine;
  parts.store = &GetConfigStore();
  parts.lists = &GetRememberedLists();
  parts.fingerprint = FingerprintTextOf;
  return parts;
}

// The program's side of every start-up step.
class ProgramStartupSteps final : public StartupSteps {
 public:
  // `engine` and `pages` are null in a child, which has no main window.
  ProgramStartupSteps(DocumentOpening& documents, OpeningEngine* engine, PageListControl* pages,
                      std::string command_line)
      : documents_(documents), engine_(engine), pages_(pages), command_line_(std::move(command_line)) {}

  ~ProgramStartupSteps() override {
    FinishConfigurationWrite();
    // The main window goes before the resource window it uses, and the
    // engine's side of it before the window.
    opening_window_.reset();
    main_window_.reset();
    resources_.reset();
  }

  void StartPreExtractionChild(const PreExtractArguments& arguments) override {
    // The child's window timer: its first tick does the whole work and ends
    // the process.
    child_work_.setSingleShot(true);
    QObject::connect(&child_work_, &QTimer::timeout,
                     [this, arguments] { QCoreApplication::exit(documents_.RunPreExtraction(arguments)); });
    child_work_.start(1000);
    // An ending signal stops the work as the viewer's cancel does (the work
    // asks between its pages) and the folder goes; one before the work
    // began brings it forward, to delete the folder at once.
    child_ending_ = std::make_unique<platform::EndingSignals>([this](int) {
      if (child_work_.isActive()) child_work_.start(0);
    });
  }

  bool IsAnotherInstanceRunning() override { return folivant::IsAnotherInstanceRunning(); }
  void SweepStaleWorkFolders() override {
    // Work folders live in the cache root, sockets in the runtime root; both
    // are swept, so that what an earlier version left in the runtime root
    // goes too.
    // The sweep runs in the background: what an ended run left may be many
    // thousands of files, and the window must not wait for them.
    const std::vector<std::string> roots = {platform::PrivateCacheRoot(), platform::PrivateTempRoot()};
    RunBackgroundRemoval([roots] {
      for (const std::string& root : roots) {
        if (!root.empty()) folivant::SweepStaleWorkFolders(root);
      }
    });
  }
  WindowHandle GetRunningInstanceWindow() override { return folivant::GetRunningInstanceWindow(); }
  std::string WorkingFolder() override { return CurrentWorkingFolder(); }
  HandoffResult SendPathToRunningInstance(WindowHandle handle, const std::string& path) override {
    return folivant::SendPathToRunningInstance(handle, path);
  }
  void PauseWithEvents(float seconds) override { folivant::PauseWithEvents(seconds); }

  void LoadResourceWindow() override {
    resources_ = std::make_unique<frmResources>(GetConfigStore());
    resources_->setWindowTitle(QString());
  }

  void BeginRun() override {
    RunUsage& usage = GetRunUsage();
    usage = RunUsage{};
    usage.RunStartTime = platform::GetClock().Now();
  }

  void LoadConfiguration() override {
    ConfigFileState& state = GetConfigFileState();
    const ConfigFolders folders = CurrentConfigFolders();
    // The full write flushes the file to the disk on a thread of its own
    // while the main window is built; it ends before any window shows.
    folivant::LoadConfiguration(
        folders, GetConfigStore(), state,
        [&](ConfigStore& store) {
          LanguageCatalogue().Init();
          ChooseInterfaceLanguage(store.ConfigLines, LanguageCatalogue(), folders.program_folder);
          ValidateConfigLines(*resources_);
        },
        [this](std::function<bool()> write) {
          try {
            config_write_ = std::async(std::launch::async, write);
          } catch (const std::system_error&) {
            // No thread to be had: the write is made here.
            ConcludeWholeConfigurationWrite(GetConfigStore(), write());
          }
        });
    resources_->AttachConfigWriter(std::make_unique<ConfigWriter>(
        GetConfigStore(), state.SettingsFile, associations_, CurrentProgramLocation()));
  }

  const ConfigLineArray& ConfigLines() override { return GetConfigStore().ConfigLines; }

  void LoadRememberedLists() override {
    // The lists live beside the configuration file.
    folivant::LoadRememberedLists(ProgramDataFolder(), GetRememberedLists());
  }

  void CreateRunWorkFolder() override { GetRunFolders().RunWorkFolder = GetTempWorkFolder("FL", false); }
  void ScheduleStaleTemporaryCleanUp() override {
    // Once the start has settled, and then on a page worker: the first page
    // never waits for a folder listing. Only files last written before this
    // process's start are candidates, so no save of this run is taken.
    const timespec started = platform::ProcessStartTime();
    QTimer::singleShot(kStartSettledMs, QCoreApplication::instance(), [started] {
      RunOnPageWorker([started, folders = OwnStoredFileFolders()] {
        for (const std::string& folder : folders) RemoveStaleTemporaries(folder, started);
      });
    });
  }
  void StartGdiPlus() override { documents_.StartGdiPlus(); }
  // Asked only of a command line that begins with a blank or a quote
  // (AbsoluteCommandLine), on a worker: a name on a mount that has not
  // answered soon is taken as missing, and so read cleaned, as the
  // receiver's second try reads it.
  bool PathExists(const std::string& path) override {
    const std::string asked = path.starts_with('/') ? path : platform::AddTrailingBackslash(KernelWorkingFolder()) + path;
    return ThereSoon(asked).value_or(false);
  }
  // The command line's page: the lookup reads the file, so the file's
  // mount is asked first. One that has not answered soon holds no window
  // back: the page is looked up once the opening has its answer.
  int GetRememberedPage(const std::string& path) override {
    const std::optional<StartRead> answer = ThereAndReadSoon(path);
    if (!answer) {
      unanswered_ = path;
      page_unknown_ = true;
      return 1;
    }
    // Its content key is taken from what was just read.
    const KnownReadScope known(answer->read);
    return documents_.GetRememberedPage(path);
  }
  bool ResumableDocumentThere(const std::string& path) override {
    const std::optional<StartRead> answer = ThereAndReadSoon(path);
    if (answer) return answer->there;
    unanswered_ = path;
    return true;
  }

  // The head start made ahead what the command line named; the page the
  // document opens at is known now.
  void StartDocumentChosen(const std::string& path, int page) override {
    FirstPageHeadStart* head_start = ProgramHeadStart();
    if (!head_start) return;
    // A document whose mount has not answered is not made ahead: the head
    // start's thread would wait for the mount, and the program's end with
    // it.
    if (path.empty() || path == unanswered_) {
      head_start->Forget();
    } else {
      head_start->Want(path, page);
    }
  }

  void ShowSplashWindow() override {
    FinishConfigurationWrite();
    frmMain& window = MainWindow();
    MainWindowSplashHost::Hooks hooks;
    hooks.remind_new_version = [this] { RemindNewVersion(); };
    hooks.document_kind = [] { return DocumentKind; };
    // The same command as the search menu: the dialog, then the comic it
    // chose.
    hooks.open_library_dialog = [this] {
      if (opening_window_) opening_window_->Launchers().menuSearch_Click();
    };
    splash_host_ = std::make_unique<MainWindowSplashHost>(&window, std::move(hooks));
    (new SplashWindow(splash_host_.get()))->show();
  }

  void ShowMainWindow() override {
    frmMain& window = MainWindow();
    FinishConfigurationWrite();
    // The document's opening sets the wait pointer right after the window's
    // first paint; loaded then, it would wait for the display server to
    // finish drawing that paint.
    platform::PreloadPointer(Qt::WaitCursor);
    window.show();
  }
  void YieldToEvents() override { QCoreApplication::processEvents(); }
  void OpenDocument(const std::string& path, bool from_this_window, bool bring_to_front, int image_mode,
                    int page, bool append) override {
    start_opening_ = true;
    if (page_unknown_ && path == unanswered_) {
      documents_.OpenDocumentAtRememberedPage(path, from_this_window, bring_to_front, image_mode, append);
    } else {
      documents_.OpenDocument(path, from_this_window, bring_to_front, image_mode, page, append);
    }
    // The first page has been asked for: what it did not take goes.
    if (FirstPageHeadStart* head_start = ProgramHeadStart()) head_start->Forget();
    // Once the start has settled (the first page's neighbours made, the
    // settings written, the listings dropped), the heap pages its scratch
    // memory left free go back to the system, on a page worker. A timer,
    // not a step: the start-up's last step may hold a question box open.
    QTimer::singleShot(kStartSettledMs, QCoreApplication::instance(),
                       [] { RunOnPageWorker(platform::ReturnFreeHeapPages); });
  }
  // The reminder asks over the main window and may close it; a window
  // closed while the start's document opened (an ending signal) is not
  // asked over.
  void RemindNewVersion() override {
    if (main_window_ && main_window_->IsUnloaded()) return;
    if (opening_window_) opening_window_->Launchers().RemindNewVersion();
  }

  // The start-up procedure has returned.
  void StartupEnded() { startup_ended_ = true; }
  // An ending signal's close waits for the start-up to reach its document's
  // open (or its end) and for the main window's load (a start without a
  // document loads it behind the splash window). The open runs the event
  // loop as any open does, and may wait there for a mount that does not
  // answer: the window closes then as it does when the reader closes it,
  // and the program's end ends that wait.
  bool ReadyToCloseOnSignal() const {
    return (startup_ended_ || start_opening_) && (!main_window_ || main_window_->IsLoaded());
  }
  // The main window's own close; a start that made no main window (it
  // handed its path over) just ends its event loop.
  void CloseMainWindowOnSignal() {
    if (main_window_) {
      main_window_->close();
    } else {
      QCoreApplication::exit(0);
    }
  }

 private:
  // The start's full configuration write, when it runs on its own thread.
  void FinishConfigurationWrite() {
    if (config_write_.valid()) ConcludeWholeConfigurationWrite(GetConfigStore(), config_write_.get());
  }
  // The main window, made (not yet shown) at its first use; its load runs
  // when it first shows.
  frmMain& MainWindow() {
    if (!main_window_) {
      MainWindowContext context;
      context.settings_file = &GetConfigFileState().SettingsFile;
      context.resources = resources_.get();
      context.services = &services_;
      context.command_line_document = command_line_;
      main_window_ = std::make_unique<frmMain>(std::move(context));
      SetMainWindowForHelpers(main_window_.get());
      reading_memory_.SetWindow(main_window_.get());
      if (engine_ && pages_) {
        opening_window_ = std::make_unique<MainWindowOpening>(*main_window_, *engine_, *pages_);
        opening_window_->UseProgramServices();
      }
    }
    return *main_window_;
  }

  static PressControl PressControlOf(HookedView view) {
    switch (view) {
      case HookedView::ImageVisible: return PressControl::Page;
      case HookedView::pctImageVisible: return PressControl::Background;
      case HookedView::pctLupa: return PressControl::MagnifierFrame;
      case HookedView::ImageLupa: return PressControl::MagnifierPicture;
    }
    return PressControl::Background;
  }

  // The page layout of the main window's page view; null before the window.
  const PageLayoutState* PageLayoutOnView() const {
    return opening_window_ ? &opening_window_->ViewerSide().PageDisplay().Layout().State() : nullptr;
  }

  DocumentOpening& documents_;
  OpeningEngine* engine_;
  PageListControl* pages_;
  std::string command_line_;
  // The start's document when its mount did not answer in time, and
  // whether its page is still to be looked up.
  std::string unanswered_;
  bool page_unknown_ = false;
  // The desktop's associations in the user's own folders, which the first
  // full tick of the configuration writer refreshes.
  DesktopFileAssociations associations_{XdgFoldersFromEnvironment()};
  ReadingMemory reading_memory_{ReadingMemoryParts{pages_, ProgramViewingState(), ProgramDataFolder,
                                                   &GetRememberedLists(), &GetRatingsStore(), FingerprintTextOf}};
  ProgramMainWindowServices services_{
      documents_, ThisProcessWindowHandle(),
      ViewerHooks{[] { ProgramPreExtraction().EndBackgroundExtraction(); },
                  [] { return GetViewerGlobals().PageChangeBusy; },
                  [this] { return PageLayoutOnView() && PageLayoutOnView()->LayoutBusy; },
                  [this] { reading_memory_.SaveRememberedPage(); },
                  [this] { reading_memory_.UpdateAutomaticRating(); },
                  [this](HookedView view, int button, double x, double y) {
                    if (!opening_window_) return;
                    opening_window_->Commands().PageMouse().MouseDown(PressControlOf(view), button, x, y);
                  },
                  [this](HookedView view) {
                    if (opening_window_) opening_window_->Commands().PageMouse().DblClick(PressControlOf(view));
                  },
                  [this] { reading_memory_.DocumentOpened(); }}};
  std::unique_ptr<frmResources> resources_;
  std::future<bool> config_write_;
  std::unique_ptr<frmMain> main_window_;
  std::unique_ptr<MainWindowOpening> opening_window_;
  std::unique_ptr<MainWindowSplashHost> splash_host_;
  bool startup_ended_ = false;
  // The start-up has come to its document's open.
  bool start_opening_ = false;
  // The pre-extraction child's work and its ending signals.
  QTimer child_work_;
  std::unique_ptr<platform::EndingSignals> child_ending_;
};

}  // namespace

int RunProgram(int argc, char** argv) {
  // Before any thread starts.
  platform::ShareOneHeap();
  // Made first, so ended last: once the windows and the application are
  // gone, the process finishes the folder removals it started before it
  // returns, with nothing on the screen.
  const BackgroundRemovalsAwaited removals_awaited;
  // Every argument is the reader's; Qt sees none of them.
  const std::vector<std::string> arguments = CommandArguments(argc, argv);
  const bool extraction_child = ParsePreExtractArguments(arguments).has_value();
  // The first page of the start's document is made on a thread of its own
  // while the main window is built. It is given the document only once the
  // start has asked the document's mount and had its answer
  // (StartDocumentChosen): a thread waiting on a mount that does not answer
  // would hold the program's end, which joins it.
  FirstPageHeadStart head_start(/*decode_after_application=*/true);
  SetProgramHeadStart(extraction_child ? nullptr : &head_start);
  struct HeadStartEnd {
    FirstPageHeadStart& head_start;
    ~HeadStartEnd() {
      head_start.Stop();
      SetProgramHeadStart(nullptr);
      // A start that ended without taking the run's work folder (handed to
      // the running viewer) leaves nothing of the head start behind.
      const std::string folder = head_start.WorkFolderUsed();
      if (!folder.empty() && GetRunFolders().RunWorkFolder.empty()) ::rmdir(folder.c_str());
    }
  };
  // The run's work folder goes whole once nothing can write into it any
  // more. The unload deletes the files the program put there by name, but
  // a page job may still finish afterwards and leave its copy, and a job
  // that finds the folder gone makes it again; so this waits until the
  // windows are gone and the head start has stopped, drops the page jobs
  // not begun and gives the running ones a moment to end (a closed
  // document's jobs are cancelled and skip their work), and only then
  // deletes the folder with whatever is in it. Nothing is on the screen by
  // then, and no event is handled after it.
  //
  // A job still running then waits on a file system that does not answer:
  // nothing waits for it. The process ends here, at once, without the
  // teardown still to come (the application object, the back-ends, the
  // program's static objects), which the job may reach when its file
  // system answers; what the program keeps is written by then. The folder
  // removals under way are let finish first. Closes handed to the closing
  // threads (platform/background_close.h) are never waited for either: one
  // that waits on its share ends with the process. The job, should it answer
  // before the process is gone, may leave the work folder behind: the next
  // start removes what ended processes left.
  struct RunFolderEnd {
    explicit RunFolderEnd(const int& exit_code) : exit_code(exit_code) {}
    RunFolderEnd(const RunFolderEnd&) = delete;
    RunFolderEnd& operator=(const RunFolderEnd&) = delete;
    ~RunFolderEnd() {
      PageWorkers().clear();
      // The page jobs running are given a moment to end.
      const bool ended = PageWorkers().waitForDone(500);
      const std::string& folder = GetRunFolders().RunWorkFolder;
      if (!folder.empty()) DeleteWorkFolderTree(folder);
      if (ended) return;
      WaitForBackgroundRemovals();
      // Only the program's own output is flushed: fflush(nullptr) locks
      // every stream, the one a page job reads through too (an ACE
      // container, a JPEG page), whose lock that job holds while its read
      // waits on the file system.
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(exit_code);
    }
    const int& exit_code;
  };

  // Every box is framed from the start, so that a child never shows one.
  InstallMessageBoxFrame();
  // The ZIP reader titles its messages with the catalogue's error text.
  zip::SetZipErrorTitleProvider([] { return LanguageCatalogue().GetString("ERROR"); });
  ResourcePageList pages;
  // Encrypted pages are asked for in frmPasswordInput over the main window.
  PasswordInputPrompt password_prompt;
  ZipBackend zip(&password_prompt);
  RarBackend rar(&password_prompt);
  AceBackend ace(&password_prompt);
  SevenZipBackend sevenz;
  OpeningEngine engine(EngineParts(pages, zip, rar, ace, sevenz));
  EngineDocumentOpening documents(DocumentParts(engine));

  const QtApplicationArguments qt = QtArgumentsFor(argc > 0 ? argv[0] : nullptr);

  // A child has no windows: it runs on a plain event loop.
  if (extraction_child) {
    QCoreApplication app(qt.argc, qt.argv);
    ProgramStartupSteps steps(documents, nullptr, nullptr, {});
    RunStartup(arguments, steps);
    return QCoreApplication::exec();
  }

  QApplication app(qt.argc, qt.argv);
  int exit_code = 0;
  // Ended after the head start and before the application object: the
  // page jobs may use Qt's readers.
  const RunFolderEnd run_folder_end(exit_code);
  // Ended before the application object: its decode may use Qt's readers.
  const HeadStartEnd head_start_end{head_start};
  head_start.ApplicationReady();
  const ToolkitWarmUp warm_up;
  QApplication::setApplicationName(kProductName);
  ProgramStartupSteps steps(documents, &engine, &pages, JoinCommandLine(arguments));
  // An ending signal (a logout, kill, a closed terminal, Ctrl+C) closes the
  // program as its main window's close does, asking nothing; the event loop
  // then returns as after that close.
  CloseOnSignal signal_close([&steps] { return steps.ReadyToCloseOnSignal(); },
                             [&steps] { steps.CloseMainWindowOnSignal(); });
  const platform::EndingSignals ending_signals([&signal_close](int) { signal_close.Begin(); });
  // The start-up runs inside the event loop. Qt ends the program when its
  // last window closes only while its loop runs; the main window shows, and
  // page 1 with it, before the start-up ends, and a window closed then
  // would otherwise leave the program running with no window.
  QTimer::singleShot(0, &app, [&] {
    const StartupOutcome outcome = RunStartup(arguments, steps);
    steps.StartupEnded();
    if (outcome == StartupOutcome::kHandedOver) QCoreApplication::exit(0);
  });
  exit_code = QApplication::exec();
  return exit_code;
}

}  // namespace folivant
