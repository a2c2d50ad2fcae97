// The real program sent the signals that end a session (SIGTERM from a
// logout, a shutdown or kill, SIGHUP from a closed terminal, SIGINT from
// Ctrl+C), on a private X server, with a 20-page comic the test makes: it
// closes as its window's close does, asking nothing. The settings and the
// reading position are written, the pre-extraction child ends and no work
// folder stays; a modal window up is closed first; a second signal during
// the close ends the process at once. Every process gets its own home,
// configuration, cache and runtime folders; every wait is bounded; every
// process still running at the end is killed.
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_lines.h"
#include "app/ratings_store.h"
#include "containers/container_kind.h"
#include "tests/support/caught_signals.h"
#include "tests/support/program_on_display.h"
#include "tests/support/quiet_configuration.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::CatchesSignal;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::XDisplay;

constexpr int kPages = 20;

// Page p of the comic is 100 + p pixels wide: the first-page report tells
// which page a start opened at.
std::string PageSize(int page) { return std::to_string(100 + page) + "x150"; }

class EndingSignalsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
    std::filesystem::create_directory(dir_.File("docs"));
    std::filesystem::create_directory(dir_.File("pages"));
    QStringList zip_arguments = {"-q", "-j", QString::fromStdString(comic_)};
    for (int page = 1; page <= kPages; ++page) {
      QImage picture(100 + page, 150, QImage::Format_RGB32);
      picture.fill(qRgb(10 * page, 90, 160));
      const std::string file = dir_.File("pages/p" + std::string(page < 10 ? "0" : "") + std::to_string(page) + ".png");
      ASSERT_TRUE(picture.save(QString::fromStdString(file), "png"));
      zip_arguments << QString::fromStdString(file);
    }
    ASSERT_EQ(QProcess::execute("/usr/bin/zip", zip_arguments), 0);
  }

  void TearDown() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
        process->waitForFinished(5000);
      }
    }
  }

  std::string ConfigFile(const std::string& run) const { return dir_.File(run + "/config/folivant/folivant.cfg"); }
  std::vector<std::string> Settings(const std::string& run) const { return folivant::testing::CrLfLines(ReadBytes(ConfigFile(run))); }

  // A reader's configuration without the new-version question (it would
  // come up over the window at the end of every start), with `lines` set.
  void WriteConfiguration(const std::string& run, const std::map<int, std::string>& lines = {}) {
    const std::string file = ConfigFile(run);
    folivant::testing::WriteQuietConfiguration(file);
    std::vector<std::string> settings = Settings(run);
    for (const auto& [line, value] : lines) settings[static_cast<std::size_t>(line)] = value;
    std::string text;
    for (const std::string& setting : settings) text += setting + "\r\n";
    folivant::testing::WriteBytes(file, text);
  }

  QProcessEnvironment Environment(const std::string& run) const {
    QProcessEnvironment env = folivant::testing::ProgramEnvironmentOnDisplay(dir_.File(run), display_.name());
    env.remove("FOLIVANT_HOLD_ENDING_MS");
    return env;
  }

  // Starts the program on the comic in the folders of `run`, and waits for
  // its first page: its size, empty when none came.
  QProcess& Start(const std::string& run, std::string& first_page, const std::map<QString, QString>& extra = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = Environment(run);
    for (const auto& [name, value] : extra) env.insert(name, value);
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setReadChannel(QProcess::StandardError);
    // The program gets the signals' default actions whatever this test
    // was started with (a run under nohup ignores SIGHUP).
    process->setChildProcessModifier([] {
      for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::signal(signal, SIG_DFL);
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    process->start(FOLIVANT_PROGRAM, {QString::fromStdString(comic_)});
    EXPECT_TRUE(process->waitForStarted(10000));
    processes_.push_back(std::move(process));
    QProcess& program = *processes_.back();
    first_page.clear();
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (first_page.empty() && std::chrono::steady_clock::now() < end && program.state() == QProcess::Running) {
      if (!program.canReadLine() && !program.waitForReadyRead(200)) continue;
      const std::string line = program.readLine().toStdString();
      const std::size_t at = line.find(" page=");
      if (line.starts_with("FOLIVANT_FIRST_PAGE") && at != std::string::npos) first_page = line.substr(at + 6);
    }
    if (!first_page.empty() && first_page.back() == '\n') first_page.pop_back();
    return program;
  }

  static pid_t Pid(const QProcess& process) { return static_cast<pid_t>(process.processId()); }

  // The program's main window: its one viewable window once page 1 shows.
  unsigned long MainWindow(const QProcess& program) {
    std::vector<unsigned long> windows;
    WaitUntil([&] { return !(windows = display_.ViewableWindowsOf(Pid(program))).empty(); });
    return windows.empty() ? 0 : windows.front();
  }

  // The page the window's title names ("... 5/20 ..."); 0 for none.
  int ShownPage(unsigned long window) {
    const std::string title = display_.Title(window);
    // A page still being prepared is named with its mark: it is not shown
    // yet, and a close meanwhile leaves the reader on the page before.
    if (title.find("LOADING") != std::string::npos) return 0;
    const std::size_t slash = title.find("/" + std::to_string(kPages));
    std::size_t start = slash;
    while (start != std::string::npos && start > 0 && title[start - 1] >= '0' && title[start - 1] <= '9') --start;
    if (slash == std::string::npos || start == slash) return 0;
    return std::stoi(title.substr(start, slash - start));
  }

  // Turns to `page` with Page Down and Page Up, as a reader would, and
  // waits until the title has named it for a while. A key that comes while
  // a page change is still under way is dropped by the program, so one
  // whose page does not come is pressed again.
  bool TurnTo(unsigned long window, int page) {
    const auto steady_at_page = [&] {
      return WaitUntil([&] { return ShownPage(window) != page; }, 500ms) ? false : ShownPage(window) == page;
    };
    return WaitUntil(
        [&] {
          const int shown = ShownPage(window);
          if (shown == page) return steady_at_page();
          if (shown != 0) display_.PressKey(window, shown < page ? "Next" : "Prior");
          WaitUntil([&] { return ShownPage(window) != shown; }, 3s);
          return ShownPage(window) == page && steady_at_page();
        },
        60s);
  }

  // Presses `key` until the window's title names `page` (for a key whose
  // second press changes nothing).
  bool PressUntilPage(unsigned long window, const char* key, int page) {
    return WaitUntil([&] {
      display_.PressKey(window, key);
      return WaitUntil([&] { return ShownPage(window) == page; }, 2s);
    }, 60s);
  }

  // Sends `signal` once the program catches it, and waits for its end:
  // true when it ended by itself with status 0.
  static bool EndsNormallyOn(QProcess& program, int signal) {
    EXPECT_TRUE(WaitUntil([&] { return CatchesSignal(Pid(program), signal); }))
        << "the program does not catch signal " << signal;
    ::kill(Pid(program), signal);
    if (!program.waitForFinished(30000)) {
      ADD_FAILURE() << "still running 30 s after signal " << signal;
      return false;
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by signal " << program.exitCode();
    EXPECT_EQ(program.exitCode(), 0);
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
  }

  // The work folders left in the cache root of `run` (the run's own FL
  // folder and the pre-extraction child's FLCACHE folders).
  std::vector<std::string> WorkFolders(const std::string& run) const {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File(run + "/cache/folivant"), error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("FL")) found.push_back(name);
    }
    return found;
  }

  // The child deletes its folder on its own once told to stop.
  void ExpectNoWorkFolderLeft(const std::string& run) {
    EXPECT_TRUE(WaitUntil([&] { return WorkFolders(run).empty(); }, 20s))
        << "left: " << ::testing::PrintToString(WorkFolders(run));
  }

  // The rating stored for the comic in the ratings of `run`.
  std::int16_t StoredRating(const std::string& run) const {
    RatingsStore ratings;
    ratings.LoadRatings(dir_.File(run + "/config/folivant"));
    const std::optional<double> key = GetFileFingerprint(comic_);
    return key ? ratings.GetRating(*key) : std::int16_t{-1};
  }

  XDisplay display_;
  TempDir dir_;
  std::string comic_ = dir_.File("docs/Twenty.cbz");
  std::vector<std::unique_ptr<QProcess>> processes_;
};

// The reader is at page 5 of 20 when the signal comes: the program ends with
// status 0 as after its window's close, the configuration holds the comic at
// page 5 for the next start, which opens there, and no work folder (21
// unpacked pages between the viewer and its child) stays in the cache.
TEST_F(EndingSignalsProgramTest, AnEndingSignalClosesTheProgramAtTheReadersPage) {
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case& c : {Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}, Case{SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(c.name);
    const std::string run = c.name;
    WriteConfiguration(run);
    std::string first_page;
    QProcess& program = Start(run, first_page);
    ASSERT_EQ(first_page, PageSize(1)) << "page 1 never showed";
    const unsigned long window = MainWindow(program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(TurnTo(window, 5)) << "the comic never reached page 5";

    EXPECT_TRUE(EndsNormallyOn(program, c.signal));
    const std::vector<std::string> settings = Settings(run);
    ASSERT_EQ(settings.size(), std::size_t{kConfigLineCount});
    EXPECT_EQ(settings[CfgLastDocumentPath], comic_);
    EXPECT_EQ(settings[CfgLastDocumentPage], "5");
    ExpectNoWorkFolderLeft(run);

    QProcess& next = Start(run, first_page);
    EXPECT_EQ(first_page, PageSize(5)) << "the next start did not open at page 5";
    ::kill(Pid(next), SIGKILL);
    next.waitForFinished(5000);
  }
}

// A modal window up when the signal comes is closed first, answering as its
// close does, and the close asks nothing: the new-version question (a box
// of the message-box layer) over page 1; the rating question at the end of
// the comic, up (the reader pressed Page Down on the last page) or due at
// the close (asking is on and the reader is on the last page). Either way
// the comic ends "Finished", as the rating question's Cancel leaves it.
TEST_F(EndingSignalsProgramTest, ModalWindowsCloseFirstAndTheCloseAsksNothing) {
  struct Case {
    const char* name;
    bool new_version_question;
    bool rating_question_up;
    std::string page_stored;
    std::int16_t rating;
  };
  const Case cases[] = {
      {"new-version question up", true, false, "1", kRatingNotSeen},
      {"rating question up", false, true, "", kRatingFinished},
      {"rating question due at the close", false, false, "", kRatingFinished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = "run" + std::to_string(&c - cases);
    if (c.new_version_question) {
      // A first start: the question comes at the end of it.
      Environment(run);
    } else {
      WriteConfiguration(run, {{CfgAskRating, "1"}});
    }
    std::string first_page;
    QProcess& program = Start(run, first_page);
    ASSERT_EQ(first_page, PageSize(1)) << "page 1 never showed";
    const unsigned long window = MainWindow(program);
    ASSERT_NE(window, 0u);
    if (!c.new_version_question) {
      ASSERT_TRUE(PressUntilPage(window, "End", kPages)) << "the comic never reached its last page";
    }
    if (c.rating_question_up) {
      // Once the last page is in place; until then the key only turns.
      ASSERT_TRUE(WaitUntil([&] {
        display_.PressKey(window, "Next");
        return WaitUntil([&] { return display_.ViewableWindowsOf(Pid(program)).size() == 2; }, 1s);
      })) << "the rating question never came up";
    }
    if (c.new_version_question || c.rating_question_up) {
      ASSERT_TRUE(WaitUntil([&] { return display_.ViewableWindowsOf(Pid(program)).size() == 2; }))
          << "no modal window came up";
    }

    EXPECT_TRUE(EndsNormallyOn(program, SIGTERM));
    const std::vector<std::string> settings = Settings(run);
    ASSERT_EQ(settings.size(), std::size_t{kConfigLineCount});
    EXPECT_EQ(settings[CfgLastDocumentPath], c.page_stored.empty() ? "" : comic_);
    EXPECT_EQ(settings[CfgLastDocumentPage], c.page_stored);
    EXPECT_EQ(StoredRating(run), c.rating);
    ExpectNoWorkFolderLeft(run);
  }
}

// Once the program is closing on a signal (held here by the test's variable
// for a minute), a second ending signal ends the process at once, by that
// signal.
TEST_F(EndingSignalsProgramTest, ASecondSignalDuringTheCloseEndsTheProcessAtOnce) {
  struct Case {
    int second;
    const char* name;
  };
  for (const Case& c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(std::string("SIGTERM, then ") + c.name);
    const std::string run = std::string("second-") + c.name;
    WriteConfiguration(run);
    std::string first_page;
    QProcess& program = Start(run, first_page, {{"FOLIVANT_HOLD_ENDING_MS", "60000"}});
    ASSERT_EQ(first_page, PageSize(1)) << "page 1 never showed";
    const pid_t pid = Pid(program);
    ASSERT_TRUE(WaitUntil([&] { return CatchesSignal(pid, SIGTERM); })) << "the program does not catch SIGTERM";
    ::kill(pid, SIGTERM);
    // Handled: the signals have their default action back.
    ASSERT_TRUE(WaitUntil([&] { return !CatchesSignal(pid, SIGTERM) && !CatchesSignal(pid, c.second); }));
    ASSERT_EQ(program.state(), QProcess::Running) << "the close was not held";
    ::kill(pid, c.second);
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after the second signal";
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
  }
}

}  // namespace
}  // namespace folivant
