// The start-up run modes as real processes of the program, on Qt's offscreen
// platform. Every process gets its own home, configuration, data and runtime
// folders inside the test's temporary folder, every wait is bounded, and
// every process still running at the end of a test is killed.
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "app/config_lines.h"
#include "app/last_page_memory.h"
#include "app/text_scrambler.h"
#include "containers/container_kind.h"
#include "tests/support/quiet_configuration.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::CrLfLines;
using folivant::testing::Exists;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::WriteBytes;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = 20s;

// Polls until `condition` has held without a break for `steady`.
bool WaitUntilSteady(const std::function<bool()>& condition, Clock::duration steady,
                     Clock::duration limit = kLimit) {
  const auto end = Clock::now() + limit;
  auto since = Clock::now();
  bool was = false;
  while (Clock::now() < end) {
    const bool holds = condition();
    if (holds && !was) since = Clock::now();
    if (holds && Clock::now() - since >= steady) return true;
    was = holds;
    QThread::msleep(20);
  }
  return false;
}

class StartupProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"home", "config", "runtime", "tmp", "docs"}) {
      std::filesystem::create_directory(dir_.File(folder));
    }
    ::chmod(dir_.File("runtime").c_str(), 0700);
    picture_ = dir_.File("docs/cover.jpg");
    second_picture_ = dir_.File("docs/page 2.jpg");
    container_ = dir_.File("docs/Saga 01.cbz");
    for (const std::string& path : {picture_, second_picture_}) WriteBytes(path, "x");
    WriteComic(container_);
  }

  // A ZIP container with one page, made by Debian's Python.
  static void WriteComic(const std::string& path) {
    const int status = QProcess::execute(
        "/usr/bin/python3", {"-c", "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('p1.jpg', 'x')",
                             QString::fromStdString(path)});
    ASSERT_EQ(status, 0);
  }

  void TearDown() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
        process->waitForFinished(5000);
      }
    }
  }

  // XDG_CACHE_HOME and the other XDG folders the session may set are left
  // out, so that the cache root falls back to the home folder.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = folivant::testing::EnvironmentWithoutUserFolders();
    env.insert("HOME", QString::fromStdString(dir_.File("home")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_.File("config")));
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir_.File("data")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.File("runtime")));
    env.insert("TMPDIR", QString::fromStdString(dir_.File("tmp")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
  }

  // Starts `program` with `arguments`, in `working_folder` when one is
  // given, with PWD naming it as a shell would (or `shell_folder`).
  QProcess& Start(const std::vector<std::string>& arguments, const std::string& working_folder = {},
                  const std::optional<std::string>& shell_folder = {},
                  const std::string& program = FOLIVANT_PROGRAM) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = Environment();
    if (!working_folder.empty()) {
      process->setWorkingDirectory(QString::fromStdString(working_folder));
      env.insert("PWD", QString::fromStdString(shell_folder.value_or(working_folder)));
    }
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    process->start(QString::fromStdString(program), list);
    EXPECT_TRUE(process->waitForStarted(10000));
    processes_.push_back(std::move(process));
    return *processes_.back();
  }

  // Runs a start that is expected to end by itself; its exit status, or -1
  // when it was still running at the limit.
  int RunToEnd(const std::vector<std::string>& arguments, const std::string& working_folder = {},
               const std::optional<std::string>& shell_folder = {}) {
    QProcess& process = Start(arguments, working_folder, shell_folder);
    if (!process.waitForFinished(static_cast<int>(std::chrono::milliseconds(kLimit).count()))) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  }

  static int Pid(const QProcess& process) { return static_cast<int>(process.processId()); }
  static bool Running(const QProcess& process) { return process.state() == QProcess::Running; }

  std::string Root() const { return dir_.File("runtime/folivant"); }
  // Without XDG_CACHE_HOME the cache root is below the home folder.
  std::string CacheRoot() const { return dir_.File("home/.cache/folivant"); }
  std::string ConfigFile() const { return dir_.File("config/folivant/folivant.cfg"); }
  std::string WorkFolder(int pid) const { return CacheRoot() + "/FL" + std::to_string(pid); }

  // The published hand-off value; 0 when there is none.
  int Published() const {
    const std::string text = ReadBytes(Root() + "/ActiveWindow.Handle");
    try {
      return text.empty() ? 0 : std::stoi(text);
    } catch (...) {
      return 0;
    }
  }

  // Starts a viewer and waits until its main window takes hand-offs.
  QProcess& StartPublishedViewer(const std::vector<std::string>& arguments,
                                 const std::string& working_folder = {}) {
    QProcess& viewer = Start(arguments, working_folder);
    const int pid = Pid(viewer);
    EXPECT_TRUE(WaitUntil([&] { return Published() == pid; })) << "the viewer never published its window";
    return viewer;
  }

  // The stand-in viewer of the hand-off tests, recording every path it is
  // handed to `record`; waits until it takes hand-offs.
  QProcess& StartRecordingViewer(const std::string& record) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment());
    process->start(FOLIVANT_HANDOFF_PEER, {"receive", QString::fromStdString(record), "publish"});
    EXPECT_TRUE(process->waitForStarted(10000));
    while (!process->canReadLine() && process->waitForReadyRead(10000)) {
    }
    EXPECT_TRUE(process->readLine().startsWith("ready ")) << "the stand-in viewer did not start";
    processes_.push_back(std::move(process));
    return *processes_.back();
  }

  // Starts the program on `arguments` in `working_folder` and reads its
  // first-page report: the size of the first page it painted ("WxH"), or
  // empty when it painted none within the limit. The viewer is killed
  // afterwards, so that the next start runs on its own.
  std::string FirstPagePainted(const std::vector<std::string>& arguments, const std::string& working_folder) {
    QProcess process;
    QProcessEnvironment env = Environment();
    env.insert("FOLIVANT_REPORT_FIRST_PAGE", "1");
    env.insert("PWD", QString::fromStdString(working_folder));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(working_folder));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    process.start(FOLIVANT_PROGRAM, list);
    EXPECT_TRUE(process.waitForStarted(10000));
    std::string size;
    const auto end = Clock::now() + kLimit;
    while (size.empty() && Clock::now() < end && process.state() == QProcess::Running) {
      if (!process.canReadLine() && !process.waitForReadyRead(200)) continue;
      const std::string line = process.readLine().toStdString();
      const std::size_t at = line.find(" page=");
      if (line.starts_with("FOLIVANT_FIRST_PAGE") && at != std::string::npos) size = line.substr(at + 6);
    }
    if (!size.empty() && size.back() == '\n') size.pop_back();
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(5000);
    return size;
  }

  // The lines of the configuration file, empty when there is none.
  std::vector<std::string> Settings() const { return CrLfLines(ReadBytes(ConfigFile())); }

  TempDir dir_;
  std::string picture_, second_picture_, container_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(StartupProcessTest, PathGoesToTheViewerShowingPicturesAndTheSecondStartEnds) {
  QProcess& first = StartPublishedViewer({picture_});
  const std::vector<std::string> configuration = CrLfLines(ReadBytes(ConfigFile()));
  ASSERT_EQ(configuration.size(), std::size_t{kConfigLineCount});

  QProcess& second = Start({second_picture_});
  ASSERT_TRUE(second.waitForFinished(20000)) << "the second start became a viewer";
  EXPECT_EQ(second.exitCode(), 0);
  // It read no configuration (a viewer raises the start counter), made no
  // work folder and took nothing over. (The first viewer itself writes the
  // handed-over picture into its recent documents.)
  const std::vector<std::string> after = CrLfLines(ReadBytes(ConfigFile()));
  ASSERT_EQ(after.size(), std::size_t{kConfigLineCount});
  EXPECT_EQ(after[CfgStartCount], configuration[CfgStartCount]);
  EXPECT_FALSE(Exists(WorkFolder(Pid(second))));
  EXPECT_TRUE(Running(first));
  EXPECT_EQ(Published(), Pid(first));

  // The first viewer opens what it is handed: a container makes it withdraw
  // its window, so later starts run on their own. The start that handed it
  // over leaves no work folder, though it began on the container's first
  // page before it knew of the viewer.
  QProcess& third = Start({container_});
  const int third_pid = Pid(third);
  ASSERT_TRUE(third.waitForFinished(20000)) << "the container start became a viewer";
  EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(third.exitCode(), 0);
  EXPECT_FALSE(Exists(WorkFolder(third_pid)));
  EXPECT_TRUE(WaitUntil([&] { return Published() == 0; })) << "the container never reached the viewer";
  EXPECT_TRUE(Running(first));
}

TEST_F(StartupProcessTest, StartRunsOnItsOwnWhileTheFirstShowsAContainer) {
  QProcess& first = Start({container_});
  const int first_pid = Pid(first);
  // The window publishes itself when it loads and withdraws as the
  // container opens.
  ASSERT_TRUE(WaitUntil([&] { return Exists(Root() + "/handoff-" + std::to_string(first_pid)); }));
  ASSERT_TRUE(WaitUntilSteady([&] { return Published() == 0; }, 500ms));

  QProcess& second = Start({picture_});
  const int second_pid = Pid(second);
  // After waiting in vain for a published window it shows the picture
  // itself, and its window is the one that takes further paths.
  EXPECT_TRUE(WaitUntil([&] { return Published() == second_pid; }));
  EXPECT_TRUE(Exists(WorkFolder(second_pid)));
  EXPECT_TRUE(Running(second));
  EXPECT_TRUE(Running(first));
}

TEST_F(StartupProcessTest, StartRunsOnItsOwnAfterTheFirstWasKilled) {
  QProcess& first = StartPublishedViewer({});
  const int first_pid = Pid(first);
  ::kill(first_pid, SIGKILL);
  ASSERT_TRUE(first.waitForFinished(10000));
  // The killed viewer left its published value, and a pre-extraction folder
  // of its own is left as a crash would leave it; a 7z folder in the
  // runtime root is what an earlier version of the program left there.
  ASSERT_EQ(Published(), first_pid);
  const std::string stale = CacheRoot() + "/FLCACHE_1_" + std::to_string(first_pid);
  std::filesystem::create_directory(stale);
  WriteBytes(stale + "/page.jpg", "x");
  const std::string stale_in_runtime = Root() + "/FL7Z" + std::to_string(first_pid);
  std::filesystem::create_directory(stale_in_runtime);
  WriteBytes(stale_in_runtime + "/page.jpg", "x");

  QProcess& second = Start({picture_});
  const int second_pid = Pid(second);
  EXPECT_TRUE(WaitUntil([&] { return Published() == second_pid; }));
  EXPECT_TRUE(Running(second));
  // No other instance ran, so what ended processes left is swept (in the
  // background): the killed viewer's own work folder and hand-off socket
  // with the rest.
  EXPECT_TRUE(WaitUntil([&] { return !Exists(stale) && !Exists(stale_in_runtime); }));
  EXPECT_TRUE(WaitUntil([&] { return !Exists(WorkFolder(first_pid)); }));
  EXPECT_TRUE(WaitUntil([&] { return !Exists(Root() + "/handoff-" + std::to_string(first_pid)); }));
  EXPECT_TRUE(Exists(WorkFolder(second_pid)));
  // The runtime root holds only the lock, the socket and the published value.
  for (const auto& entry : std::filesystem::directory_iterator(Root())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.starts_with("handoff-") || name.starts_with("ActiveWindow.") || name.starts_with("instance."))
        << name;
  }
}

TEST_F(StartupProcessTest, RuntimeFolderLeftOpenToOthersIsEmptiedNotFollowed) {
  // The runtime folder exists but anyone could write into it, and someone
  // did: links under the names of the program's own files, pointing at a
  // file of the user's and at names where files would appear.
  ASSERT_EQ(::mkdir(Root().c_str(), 0700), 0);
  ASSERT_EQ(::chmod(Root().c_str(), 0777), 0);
  const std::string notes = dir_.File("docs/notes.txt");
  WriteBytes(notes, "precious");
  const auto plant = [&](const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (Root() + "/" + name).c_str()), 0) << name;
  };
  plant("ActiveWindow.Handle", notes);
  plant("ActiveWindow.lock", dir_.File("docs/from-handle-lock"));
  plant("instance.gate", dir_.File("docs/from-gate"));
  plant("instance.lock", dir_.File("docs/from-instance-lock"));

  QProcess& viewer = StartPublishedViewer({picture_});
  EXPECT_TRUE(Running(viewer));
  struct stat st {};
  ASSERT_EQ(::lstat(Root().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat((Root() + "/ActiveWindow.Handle").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadBytes(notes), "precious");
  for (const char* name : {"from-handle-lock", "from-gate", "from-instance-lock"}) {
    EXPECT_FALSE(Exists(dir_.File(std::string("docs/") + name))) << name;
  }
}

TEST_F(StartupProcessTest, ChildTouchesNoConfigurationAndMakesNoWorkFolder) {
  std::filesystem::create_directory(dir_.File("config/folivant"));
  const std::string configuration = "0\r\n1\r\nhand-written\r\n";
  WriteBytes(ConfigFile(), configuration);
  struct stat before {};
  ASSERT_EQ(::stat(ConfigFile().c_str(), &before), 0);

  EXPECT_EQ(RunToEnd({"-ext", container_, "-fol", dir_.File("tmp/FLCACHE_1_1/"), "-pag", "3"}), 0);

  EXPECT_EQ(ReadBytes(ConfigFile()), configuration);
  struct stat after {};
  ASSERT_EQ(::stat(ConfigFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // Nothing in the configuration folder beside the file, no private
  // temporary root (so no work folder, lock or socket), nothing in the
  // home folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("config/folivant")), {}), 1);
  EXPECT_FALSE(Exists(Root()));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.File("tmp")));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.File("home")));
}

// The running viewer resolves names against its own working folder, so a
// start elsewhere hands over its names made absolute against its own; and
// every argument, even one Qt would take for an option of its own, is part
// of the name.
TEST_F(StartupProcessTest, StartInAnotherFolderHandsOverItsNamesAbsoluteAndWhole) {
  const std::string record = dir_.File("handed.txt");
  StartRecordingViewer(record);
  const std::string docs = dir_.File("docs");
  const std::string link = dir_.File("docs-link");
  std::filesystem::create_directory_symlink(docs, link);

  struct Case {
    std::vector<std::string> arguments;
    std::string working_folder;
    std::optional<std::string> shell_folder;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"page01.jpg"}, docs, {}, docs + "/page01.jpg"},
      {{"./vol 1/../page01.jpg"}, docs, {}, docs + "/vol 1/../page01.jpg"},
      {{"my", "page.jpg"}, docs, {}, docs + "/my page.jpg"},
      {{"line\nbreak.jpg"}, docs, {}, docs + "/line\nbreak.jpg"},
      {{"-reverse"}, docs, {}, docs + "/-reverse"},
      {{"-platform", "comic.cbz"}, docs, {}, docs + "/-platform comic.cbz"},
      {{"-style", "fusion"}, docs, {}, docs + "/-style fusion"},
      {{"--help"}, docs, {}, docs + "/--help"},
      {{picture_}, dir_.File("home"), {}, picture_},
      // Reached through a symbolic link, the folder keeps the name the
      // reader used; a PWD naming another folder is not believed.
      {{"page01.jpg"}, link, {}, link + "/page01.jpg"},
      {{"page01.jpg"}, docs, dir_.File("home"), docs + "/page01.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::filesystem::remove(record);
    ASSERT_EQ(RunToEnd(c.arguments, c.working_folder, c.shell_folder), 0) << "the start did not hand over";
    EXPECT_EQ(ReadBytes(record), c.expected + "\n");
  }
}

TEST_F(StartupProcessTest, RunningViewerOpensARelativeNameGivenInAnotherFolder) {
  // A reader who turned the new-version question off: no box is up in the
  // first viewer when the hand-off comes.
  folivant::testing::WriteQuietConfiguration(ConfigFile());
  QProcess& first = StartPublishedViewer({}, dir_.File("home"));
  // The container reaches the first viewer, which withdraws its window as it
  // opens it; a name it could not find would have left the window published
  // and the second start waiting on the first's message.
  EXPECT_EQ(RunToEnd({"Saga 01.cbz"}, dir_.File("docs")), 0);
  EXPECT_TRUE(WaitUntil([&] { return Published() == 0; })) << "the first viewer did not open the container";
  EXPECT_TRUE(Running(first));
}

TEST_F(StartupProcessTest, QtOptionsAmongTheArgumentsAreNames) {
  // Qt would take "comic.cbz" for a platform plugin it cannot find, and end
  // the program.
  QProcess& viewer = Start({"-platform", "comic.cbz"}, dir_.File("docs"));
  const int pid = Pid(viewer);
  EXPECT_TRUE(WaitUntil([&] { return Published() == pid; })) << "the viewer never showed its window";
  EXPECT_TRUE(Running(viewer));
}

// The program run from a folder the user owns (a build tree), with its
// configuration folder unable to hold the settings file for one start.
TEST_F(StartupProcessTest, ProgramFolderFallbackDoesNotOutrankTheUsersFileLater) {
  const std::string program_folder = dir_.File("program");
  std::filesystem::create_directory(program_folder);
  const std::string program = program_folder + "/folivant";
  std::filesystem::copy_file(FOLIVANT_PROGRAM, program);
  const std::string fallback = program_folder + "/folivant.cfg";
  std::filesystem::create_directories(ConfigFile());

  // The settings of the first start go to the program folder. Its full write
  // comes before its message, which nobody answers here.
  QProcess& first = Start({}, {}, {}, program);
  ASSERT_TRUE(WaitUntil(
      [&] { return CrLfLines(ReadBytes(fallback)).size() == std::size_t{kConfigLineCount}; }));
  ::kill(Pid(first), SIGKILL);
  first.waitForFinished(5000);
  const std::string fallback_settings = ReadBytes(fallback);

  // The user's own file, German (language 5), started 7 times.
  std::filesystem::remove(ConfigFile());
  std::string users_file;
  for (int line = 0; line < kConfigLineCount; ++line) {
    if (line == CfgLanguage) users_file += "5";
    if (line == CfgStartCount) users_file += ScrambleTextA("7");
    if (line == CfgFormatMarker) users_file += "201";
    users_file += "\r\n";
  }
  WriteBytes(ConfigFile(), users_file);

  QProcess& second = Start({}, {}, {}, program);
  EXPECT_TRUE(WaitUntil([&] { return Published() == Pid(second); }));
  const std::vector<std::string> settings = CrLfLines(ReadBytes(ConfigFile()));
  ASSERT_EQ(settings.size(), std::size_t{kConfigLineCount});
  EXPECT_EQ(settings[CfgLanguage], "5");
  EXPECT_EQ(settings[CfgStartCount], ScrambleTextA("8")) << "the user's file counts this start";
  EXPECT_FALSE(Exists(fallback));
  EXPECT_EQ(ReadBytes(program_folder + "/folivant_fallback.cfg"), fallback_settings);
}

// The reader left a comic at page 6: naming it on the command line again,
// by a relative or an absolute name, opens it there. Each page of the comic
// has a width of its own, which the first-page report tells.
TEST_F(StartupProcessTest, ACommandLineComicReopensAtItsRememberedPage) {
  const std::string comic = dir_.File("docs/Same.cbz");
  QStringList zip_arguments = {"-q", "-j", QString::fromStdString(comic)};
  for (int page = 1; page <= 8; ++page) {
    QImage picture(20 + page, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const std::string file = dir_.File("tmp/p" + std::to_string(page) + ".png");
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "png"));
    zip_arguments << QString::fromStdString(file);
  }
  ASSERT_EQ(QProcess::execute("/usr/bin/zip", zip_arguments), 0);

  // The first run leaves no configuration behind but its own defaults
  // (resuming the last document off, reading positions remembered).
  ASSERT_EQ(FirstPagePainted({comic}, dir_.File("home")), "21x30") << "a comic never read opens at page 1";
  ASSERT_EQ(Settings().size(), std::size_t{kConfigLineCount});
  ASSERT_NE(Settings()[CfgResumeLastDocument], "1");

  // What the viewer records when the reader leaves the comic at page 6.
  ConfigLineArray lines;
  lines[CfgRememberReadingPosition] = "1";
  RememberedLists lists;
  SaveRememberedPage({2, comic, 8, 6, -1}, lines, dir_.File("config/folivant"), lists,
                     [](const std::string& path) -> std::optional<std::string> {
                       const std::optional<double> key = GetFileFingerprint(path);
                       return key ? std::optional<std::string>(FingerprintText(*key)) : std::nullopt;
                     });
  ASSERT_FALSE(ReadBytes(dir_.File("config/folivant/cbpos.flp")).empty());

  struct Case {
    std::string argument;
    std::string working_folder;
  };
  for (const Case& c : {Case{"Same.cbz", dir_.File("docs")}, Case{comic, dir_.File("home")}}) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(FirstPagePainted({c.argument}, c.working_folder), "26x30");
  }
}

// The pre-extraction child of an opened comic still runs: it starts once
// the first page is painted and extracts the pages into the viewer's run
// folder to the end.
TEST_F(StartupProcessTest, OpenedComicStillGetsItsPreExtractionChild) {
  const std::string comic = dir_.File("docs/Pages.cbz");
  QStringList zip_arguments = {"-q", "-j", QString::fromStdString(comic)};
  for (int page = 1; page <= 3; ++page) {
    QImage picture(30 + page, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    const std::string file = dir_.File("tmp/p" + std::to_string(page) + ".jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "jpg"));
    zip_arguments << QString::fromStdString(file);
  }
  ASSERT_EQ(QProcess::execute("/usr/bin/zip", zip_arguments), 0);

  QProcess& viewer = Start({comic});
  const std::string folder = CacheRoot() + "/FLCACHE_1_" + std::to_string(Pid(viewer));
  EXPECT_TRUE(WaitUntil([&] { return Exists(folder + "/end"); })) << "the child never finished";
  for (const char* page : {"p1.jpg", "p2.jpg", "p3.jpg"}) {
    EXPECT_TRUE(Exists(folder + "/" + page)) << page;
  }
  EXPECT_TRUE(Running(viewer));
}

// A name without a folder part is the file in the folder the program runs
// in, and the recent list holds it once, by its absolute path, however it
// was named.
TEST_F(StartupProcessTest, RelativeNamesOpenAndAreRememberedAbsolute) {
  const std::string docs = dir_.File("docs");
  QImage cover(17, 13, QImage::Format_RGB32);
  cover.fill(Qt::darkBlue);
  ASSERT_TRUE(cover.save(QString::fromStdString(picture_), "jpg"));
  for (const std::string& name : {std::string("cover.jpg"), std::string("./cover.jpg")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FirstPagePainted({name}, docs), "17x13");
  }

  struct Case {
    std::string argument;
    std::string working_folder;
  };
  for (const Case& c : {Case{"Saga 01.cbz", docs}, Case{container_, dir_.File("home")}}) {
    SCOPED_TRACE(c.argument);
    QProcess& viewer = Start({c.argument}, c.working_folder);
    EXPECT_TRUE(WaitUntil([&] {
      const std::vector<std::string> settings = Settings();
      return settings.size() == std::size_t{kConfigLineCount} && settings[CfgRecentFile1] == container_;
    })) << "the comic never became the newest recent document by its absolute path";
    ::kill(Pid(viewer), SIGKILL);
    viewer.waitForFinished(5000);
  }
  const std::vector<std::string> settings = Settings();
  ASSERT_EQ(settings.size(), std::size_t{kConfigLineCount});
  EXPECT_EQ(std::count(settings.begin() + CfgRecentFile1, settings.begin() + CfgRecentFile10 + 1, container_), 1)
      << "the comic is in the list once";
}

// A first start registers the program as the opener of the comic types once
// its configuration writer has run a full tick: the desktop entry, the MIME
// definitions and the default land in the folders XDG_DATA_HOME and
// XDG_CONFIG_HOME name, nothing below the home folder.
TEST_F(StartupProcessTest, StartTimeAssociationRefreshWritesOnlyTheNamedDesktopFolders) {
  QProcess& viewer = StartPublishedViewer({picture_});
  const std::string entry = dir_.File("data/applications/Folivant_2_31.desktop");
  const std::string defaults = dir_.File("config/mimeapps.list");
  EXPECT_TRUE(WaitUntil([&] {
    return Exists(entry) &&
           ReadBytes(defaults).find("application/vnd.comicbook+zip=Folivant_2_31.desktop") != std::string::npos;
  })) << "the comic types were never associated";
  EXPECT_TRUE(Exists(dir_.File("data/mime/packages/folivant-comics.xml")));
  EXPECT_NE(ReadBytes(entry).find("Exec="), std::string::npos);
  ::kill(Pid(viewer), SIGKILL);
  viewer.waitForFinished(5000);

  std::vector<std::string> desktop_files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(dir_.File("home"), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name == "mimeapps.list" || name == "mime" || name == "applications" || name.ends_with(".desktop")) {
      desktop_files.push_back(it->path().string());
    }
  }
  EXPECT_TRUE(desktop_files.empty()) << desktop_files.front();
}

}  // namespace
}  // namespace folivant
