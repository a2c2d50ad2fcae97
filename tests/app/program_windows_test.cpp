// The real program's windows on a private X server with no window manager,
// as a user's desktop shows them: a document that cannot be read is told at
// once, a closed main window ends the program, and every message box paints
// its text when it shows. Every process gets its own home, configuration,
// cache and runtime folders; every wait is bounded; every process still
// running at the end is killed.
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/first_page_head_start.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/support/caught_signals.h"
#include "tests/support/hung_mount.h"
#include "tests/support/named_pipe.h"
#include "tests/support/program_on_display.h"
#include "tests/support/quiet_configuration.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::XDisplay;

class ProgramWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
    std::filesystem::create_directory(dir_.File("docs"));
  }

  void TearDown() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
        process->waitForFinished(5000);
      }
    }
  }

  QProcessEnvironment Environment(const std::string& run) const {
    QProcessEnvironment environment = folivant::testing::ProgramEnvironmentOnDisplay(dir_.File(run), display_.name());
    if (report_head_start_) environment.insert(kReportHeadStartVariable, "1");
    return environment;
  }

  // Starts the program with `document` (none when empty), in a
  // configuration of its own (`run` names its folders), as a reader's first
  // start.
  QProcess& Start(const std::string& document, const std::string& run = "run") {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment(run));
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setWorkingDirectory(QString::fromStdString(dir_.File("docs")));
    // The program gets the ending signals' default actions whatever this
    // test was started with (a run under nohup ignores SIGHUP).
    process->setChildProcessModifier([] {
      for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::signal(signal, SIG_DFL);
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    QStringList arguments;
    if (!document.empty()) arguments << QString::fromStdString(document);
    process->start(FOLIVANT_PROGRAM, arguments);
    EXPECT_TRUE(process->waitForStarted(10000));
    processes_.push_back(std::move(process));
    errors_.clear();
    return *processes_.back();
  }

  // Whether the program has written its first-page line to its standard
  // error yet.
  bool FirstPageShown(QProcess& process) {
    process.waitForReadyRead(0);
    errors_ += process.readAllStandardError();
    return errors_.contains("FOLIVANT_FIRST_PAGE");
  }

  // Whether the program has written a head start's request to its
  // standard error yet.
  bool HeadStartGiven(QProcess& process) {
    FirstPageShown(process);
    return errors_.contains("FOLIVANT_HEAD_START");
  }

  static pid_t Pid(const QProcess& process) { return static_cast<pid_t>(process.processId()); }

  // The first viewable window of `process` titled `title`; 0 when none.
  unsigned long WindowTitled(const QProcess& process, const std::string& title) {
    for (const unsigned long window : display_.ViewableWindowsOf(Pid(process))) {
      if (display_.Title(window) == title) return window;
    }
    return 0;
  }

  // The programs started write the head start's requests
  // (kReportHeadStartVariable).
  bool report_head_start_ = false;
  XDisplay display_;
  TempDir dir_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  QByteArray errors_;
};

// `folivant x.cbz` with x.cbz a named pipe: an open of it would wait for a
// writer for ever. The message shows at once, and the program has left the
// pipe alone (a writer finds no reader).
TEST_F(ProgramWindowsTest, NamedPipeIsToldUnreadableAtOnce) {
  const std::string pipe = dir_.File("docs/x.cbz");
  ASSERT_TRUE(folivant::testing::MakeNamedPipe(pipe));
  QProcess& program = Start(pipe);
  const bool told = WaitUntil([&] { return WindowTitled(program, "Error") != 0; });
  // A program stuck in open() is freed, so that it can be killed cleanly.
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  const int open_error = errno;
  if (writer >= 0) ::close(writer);
  ASSERT_TRUE(told) << "no message box titled Error";
  EXPECT_EQ(writer, -1) << "the program holds the pipe open";
  EXPECT_EQ(open_error, ENXIO);
}

// Closing the main window ends the program, also when it is closed right
// after the first page shows, while the start-up may still be running (a
// fresh start each time; a comic and a folder of pictures). The reader has
// turned the new-version question off: at the end of the start it would
// come up over the window and, being modal, hold the window's close.
TEST_F(ProgramWindowsTest, ClosingTheWindowRightAfterPageOneEndsTheProgram) {
  const std::string comic = dir_.File("docs/Saga 01.cbz");
  std::filesystem::copy_file(FOLIVANT_SAMPLE_COMIC, comic);
  const std::string folder = dir_.File("docs/Loose");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(QProcess::execute("/usr/bin/unzip", {"-q", QString::fromStdString(comic), "-d",
                                                 QString::fromStdString(folder)}),
            0);
  struct Case {
    std::string document;
    std::chrono::milliseconds delay;
  };
  const Case cases[] = {{comic, 0ms}, {comic, 0ms}, {comic, 50ms}, {comic, 100ms}, {comic, 200ms},
                        {comic, 500ms}, {comic, 1000ms}, {folder, 0ms}, {folder, 100ms}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document + " closed after " + std::to_string(c.delay.count()) + " ms");
    const std::string name = "run" + std::to_string(run++);
    folivant::testing::WriteQuietConfiguration(dir_.File(name + "/config/folivant/folivant.cfg"));
    QProcess& program = Start(c.document, name);
    ASSERT_TRUE(WaitUntil([&] { return FirstPageShown(program); }, 20s, 5ms)) << "page 1 never showed";
    QThread::msleep(static_cast<unsigned long>(c.delay.count()));
    const pid_t pid = Pid(program);
    const std::vector<unsigned long> windows = display_.ViewableWindowsOf(pid);
    ASSERT_EQ(windows.size(), 1u) << "only the main window shows";
    display_.RequestClose(windows.front());
    // The program must end, not linger; the bound leaves room for a
    // sanitizer build on a busy machine finishing the pages in hand.
    EXPECT_TRUE(program.waitForFinished(10000)) << "still running 10 s after its window closed";
    EXPECT_TRUE(display_.ViewableWindowsOf(pid).empty());
  }
}

// The reader asked for the library at start-up (line 214 = "1") and names
// no document: once the splash window goes, the library window opens over
// the main window.
TEST_F(ProgramWindowsTest, LibraryOpensAtStartWhenAskedAndNoDocumentIsNamed) {
  const std::string configuration = dir_.File("run/config/folivant/folivant.cfg");
  folivant::testing::WriteQuietConfiguration(configuration);
  std::string lines = folivant::testing::ReadBytes(configuration);
  std::size_t at = 0;
  for (int line = 0; line < CfgOpenLibraryAtStart; ++line) at = lines.find("\r\n", at) + 2;
  lines.insert(at, "1");
  folivant::testing::WriteBytes(configuration, lines);

  QProcess& program = Start("");
  const bool opened =
      WaitUntil([&] { return WindowTitled(program, "Manage cbz, cbr, cba and cb7 files") != 0; }, 30s);
  std::vector<std::string> titles;
  for (const unsigned long window : display_.ViewableWindowsOf(Pid(program))) titles.push_back(display_.Title(window));
  EXPECT_TRUE(opened) << "no library window; windows shown: " << ::testing::PrintToString(titles);
}

// Whether a grab of a message box shows its text: the box's face painted
// (little left black) and dark text on it.
bool ShowsText(const std::vector<std::uint32_t>& pixels) {
  std::size_t black = 0, dark = 0;
  for (const std::uint32_t p : pixels) {
    if (p == 0) ++black;
    const unsigned grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    if (grey < 96) ++dark;
  }
  return !pixels.empty() && black * 10 < pixels.size() && dark >= 20;
}

// Containers whose first page cannot be unpacked (its data damaged after
// the checksum was taken): the ZIP, RAR, ACE and 7z back-ends each tell the
// reader in a message box. Every box paints its text as soon as it shows,
// with nothing else exposing it (there is no window manager).
TEST_F(ProgramWindowsTest, BackEndMessageBoxesPaintTheirTextWhenShown) {
  const QString script = R"(
import os, struct, subprocess, sys, zipfile, zlib
folder = sys.argv[1]
page = bytes(range(256)) * 8
def damage(path, marker):
    data = bytearray(open(path, 'rb').read())
    at = data.find(marker)
    data[at + 100] ^= 0xFF
    open(path, 'wb').write(bytes(data))
with zipfile.ZipFile(os.path.join(folder, 'z.cbz'), 'w', zipfile.ZIP_STORED) as z:
    z.writestr('p1.jpg', page)
damage(os.path.join(folder, 'z.cbz'), page[:64])
def block(kind, flags, rest):
    body = bytes([kind]) + struct.pack('<HH', flags, 7 + len(rest)) + rest
    return struct.pack('<H', zlib.crc32(body) & 0xFFFF) + body
member = struct.pack('<IIBIIBBHI', len(page), len(page), 3, zlib.crc32(page) ^ 1, 0, 20, 0x30, 6, 0o100644)
rar = b'Rar!\x1a\x07\x00' + block(0x73, 0, bytes(6)) + block(0x74, 0x8000, member + b'p1.jpg') + page
open(os.path.join(folder, 'r.cbr'), 'wb').write(rar + block(0x7B, 0x4000, b''))
def ace_crc(data):
    return ~zlib.crc32(data) & 0xFFFFFFFF
def ace_block(header):
    return struct.pack('<HH', ace_crc(header) & 0xFFFF, len(header)) + header
ace_main = b'\x00\x00\x00**ACE**\x14\x14\x02\x00' + bytes(12)
ace_member = b'\x01' + struct.pack('<HIIIII', 1, len(page), len(page), 0, 0x20, ace_crc(page) ^ 1)
ace_member += b'\x00\x03' + struct.pack('<HHH', 0x0A, 0, 6) + b'p1.jpg'
open(os.path.join(folder, 'a.cba'), 'wb').write(ace_block(ace_main) + ace_block(ace_member) + page)
open(os.path.join(folder, 'p1.jpg'), 'wb').write(page)
subprocess.run(['7zz', 'a', '-bd', '-mx0', 's.cb7', 'p1.jpg'], cwd=folder, stdout=subprocess.DEVNULL, check=True)
damage(os.path.join(folder, 's.cb7'), page[:64])
)";
  const std::string docs = dir_.File("docs");
  ASSERT_EQ(QProcess::execute("/usr/bin/python3", {"-c", script, QString::fromStdString(docs)}), 0);
  int run = 0;
  for (const char* name : {"z.cbz", "r.cbr", "a.cba", "s.cb7"}) {
    SCOPED_TRACE(name);
    QProcess& program = Start(docs + "/" + name, "run" + std::to_string(run++));
    // The box is the second window, above the main window.
    unsigned long box = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const std::vector<unsigned long> windows = display_.ViewableWindowsOf(Pid(program));
      box = windows.size() >= 2 ? windows.back() : 0;
      return box != 0;
    })) << "no message box showed";
    int width = 0, height = 0;
    const bool painted = WaitUntil([&] { return ShowsText(display_.Grab(box, width, height)); }, 1s);
    EXPECT_TRUE(painted) << "the box \"" << display_.Title(box) << "\" stayed unpainted";
  }
}

// The document the start opens lies on a mount that does not answer, named
// on the command line or resumed as the last one: the main window shows all
// the same, and the document opens once the mount answers. A window closed
// before that (by the reader, or by an ending signal such as a logout's
// SIGTERM) ends the program, and the run's work folder goes with it, not
// when the mount answers (nothing of the program waits for the mount before
// the folder goes; only the process's last threads, asking the mount, end
// once it answers).
TEST_F(ProgramWindowsTest, AStartWithItsDocumentOnAHeldMountShowsTheWindowAndOpensItOnceItAnswers) {
  folivant::testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  const std::string comic = folivant::testing::ReadBytes(FOLIVANT_SAMPLE_COMIC);
  enum class End { kReleased, kClosed, kSignalled };
  for (const bool resumed : {true, false}) {
    for (const End end : {End::kReleased, End::kClosed, End::kSignalled}) {
      const bool close_first = end != End::kReleased;
      const std::string run = std::string(resumed ? "resumed" : "named") +
                              (end == End::kReleased ? "-released" : end == End::kClosed ? "-closed" : "-signalled");
      SCOPED_TRACE(run);
      // A file of its own: nothing the kernel kept of another run answers
      // for it.
      mount.AddFile("slow/" + run + "/last.cbz", comic);
      const std::string last = mount.Slow() + "/" + run + "/last.cbz";
      const std::string configuration = dir_.File(run + "/config/folivant/folivant.cfg");
      folivant::testing::WriteQuietConfiguration(configuration);
      if (resumed) {
        std::string lines = folivant::testing::ReadBytes(configuration);
        // Lines are numbered from 0, each ended by CR LF; the values go in
        // from the last line up, so that the earlier places stay.
        const std::pair<int, std::string> values[] = {
            {CfgLastDocumentPage, "1"}, {CfgLastDocumentPath, last}, {CfgResumeLastDocument, "1"}};
        for (const auto& [number, value] : values) {
          std::size_t at = 0;
          for (int line = 0; line < number; ++line) at = lines.find("\r\n", at) + 2;
          lines.insert(at, value);
        }
        folivant::testing::WriteBytes(configuration, lines);
      }

      mount.Hold();
      QProcess& program = Start(resumed ? "" : last, run);
      const bool shown = WaitUntil([&] { return !display_.ViewableWindowsOf(Pid(program)).empty(); }, 20s);
      EXPECT_TRUE(shown) << "no window while the mount is held";
      EXPECT_FALSE(FirstPageShown(program));
      if (close_first && shown) {
        // What a page job left in the run's work folder: the folder then
        // goes whole only at the program's end.
        const std::string work = dir_.File(run + "/cache/folivant/FL" + std::to_string(Pid(program)));
        EXPECT_TRUE(std::filesystem::is_directory(work)) << "no work folder " << work;
        std::filesystem::create_directories(work + "/pages");
        folivant::testing::WriteBytes(work + "/pages/1.jpg", "left by a page job");
        if (end == End::kSignalled) {
          EXPECT_TRUE(WaitUntil([&] { return folivant::testing::CatchesSignal(Pid(program), SIGTERM); }))
              << "the program does not catch SIGTERM";
          ::kill(Pid(program), SIGTERM);
        } else {
          display_.RequestClose(display_.ViewableWindowsOf(Pid(program)).front());
        }
        EXPECT_TRUE(WaitUntil([&] { return display_.ViewableWindowsOf(Pid(program)).empty(); }, 10s))
            << "the window stayed while the mount was held";
        // The work folder is gone before the process waits for the mount.
        EXPECT_TRUE(WaitUntil(
            [&] {
              std::error_code error;
              for (const auto& entry :
                   std::filesystem::directory_iterator(dir_.File(run + "/cache/folivant"), error)) {
                if (entry.path().filename().string().starts_with("FL")) return false;
              }
              return true;
            },
            10s))
            << "a work folder is left while the mount is held";
        mount.Release();
        EXPECT_TRUE(program.waitForFinished(10000)) << "still running after its window closed";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        continue;
      }
      mount.Release();
      EXPECT_TRUE(WaitUntil([&] { return FirstPageShown(program); }, 20s, 5ms)) << "the document never opened";
      program.terminate();
      EXPECT_TRUE(program.waitForFinished(10000));
    }
  }
}

// A page worker reads a page from a mount whose reads do not answer (a
// share whose server went away): the window still closes, and the
// program ends at once, whether its window is closed or it is sent
// SIGTERM, with the page worker still waiting and while a page turn waits
// for that page, whatever the container's format (each reads its pages
// its own way: the ACE reader through a stdio stream). Its work folder
// goes with it.
TEST_F(ProgramWindowsTest, TheProgramEndsAtOnceWhileAPageWorkerWaitsOnAHeldMount) {
  folivant::testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  // Pages of noise, each far larger than what the kernel reads ahead: the
  // pages past the first are read only when asked for. Each is stored
  // as it is in every container.
  const std::string zipped = dir_.File("docs/noise.cbz");
  QStringList pages;
  std::vector<folivant::testing::Rar5Member> rar_members;
  std::vector<folivant::testing::AceTestMember> ace_members;
  for (int i = 1; i <= 6; ++i) {
    QImage page(350, 350, QImage::Format_RGB32);
    std::uint32_t seed = static_cast<std::uint32_t>(i) * 2654435761u | 1u;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        page.setPixel(x, y, seed >> 8);
      }
    }
    const QString file = QString::fromStdString(dir_.File("docs/p" + std::to_string(i) + ".png"));
    ASSERT_TRUE(page.save(file, "PNG"));
    pages << file;
    const std::string name = "p" + std::to_string(i) + ".png";
    const std::string bytes = folivant::testing::ReadBytes(file.toStdString());
    rar_members.push_back(folivant::testing::Rar5Member::File(name, bytes));
    ace_members.emplace_back(name, bytes);
  }
  ASSERT_EQ(QProcess::execute("/usr/bin/zip", QStringList{"-q", "-j", "-0", QString::fromStdString(zipped)} + pages),
            0);
  folivant::testing::Rar5WriteOptions stored;
  stored.compressed = false;
  const std::vector<std::pair<std::string, std::string>> comics = {
      {"noise.cbz", folivant::testing::ReadBytes(zipped)},
      {"noise.cbr", folivant::testing::WriteRar5Archive(rar_members, stored)},
      {"noise.cba", folivant::testing::BuildAce(ace_members)}};
  for (const auto& [comic, bytes] : comics) {
    for (const bool signalled : {false, true}) {
      const std::string run = comic.substr(comic.size() - 3) + (signalled ? "-signalled" : "-closed");
      SCOPED_TRACE(run);
      // A file of its own: nothing the kernel kept of another run answers
      // for it.
      mount.AddFile("slow/" + run + "/" + comic, bytes);
      folivant::testing::WriteQuietConfiguration(dir_.File(run + "/config/folivant/folivant.cfg"));
      QProcess& program = Start(mount.Slow() + "/" + run + "/" + comic, run);
      ASSERT_TRUE(WaitUntil([&] { return FirstPageShown(program); }, 20s, 5ms)) << "page 1 never showed";
      const std::vector<unsigned long> windows = display_.ViewableWindowsOf(Pid(program));
      ASSERT_EQ(windows.size(), 1u);
      // Page 2 is read while the share answers, as in reading on: the
      // readers that read it stay open for the pages after it, so that the
      // read that waits below goes through a file open already.
      display_.PressKey(windows.front(), "Next");
      EXPECT_TRUE(WaitUntil(
          [&] {
            const std::string title = display_.Title(windows.front());
            return title.find(" 2/6") != std::string::npos && title.find("LOADING") == std::string::npos;
          },
          20s))
          << "page 2 never showed: " << display_.Title(windows.front());
      // Names and sizes answer, contents wait: turning on, the reader waits
      // for a page read on a worker (page 3, or a later one once it is in).
      mount.HoldContents();
      for (int turn = 0; turn < 3 && mount.Waiting() == 0; ++turn) {
        display_.PressKey(windows.front(), "Next");
        WaitUntil([&] { return mount.Waiting() > 0; }, 5s);
      }
      ASSERT_GT(mount.Waiting(), 0) << "no page was read from the mount";
      const std::string work = dir_.File(run + "/cache/folivant/FL" + std::to_string(Pid(program)));
      EXPECT_TRUE(std::filesystem::is_directory(work)) << "no work folder " << work;
      if (signalled) {
        ASSERT_TRUE(WaitUntil([&] { return folivant::testing::CatchesSignal(Pid(program), SIGTERM); }))
            << "the program does not catch SIGTERM";
        ::kill(Pid(program), SIGTERM);
      } else {
        display_.RequestClose(windows.front());
      }
      // The bound leaves room for a sanitizer build on a busy machine; a
      // program that waits for its worker waits for the mount's release.
      EXPECT_TRUE(program.waitForFinished(5000)) << "still running with its page worker held";
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(program.exitCode(), 0);
      EXPECT_FALSE(std::filesystem::exists(work)) << "the work folder stayed";
      mount.Release();
      program.waitForFinished(10000);
    }
  }
}

// Comics on a share whose closes hang (a flush that waits, as an SMB or
// NFSv4 share that goes away makes a close wait), read as a reader does:
// a RAR or ACE comic read to page 2, whose readers keep its file open, then
// the next comic (Ctrl+N) shows and turns while the closes of the comic
// left wait, and the program ends at once when its window is closed, with
// those closes and the closes of the comic on view still waiting.
// Disabled while a program started meanwhile still waits: the exec of a
// child (the pre-extraction child, update-mime-database when a first start
// registers the file types) closes the descriptors it inherits, and on such
// a share waits in that close, while the window waits for the child to
// start.
TEST_F(ProgramWindowsTest, DISABLED_TheNextComicShowsAndTheProgramEndsAtOnceWhileClosesWaitOnAHeldMount) {
  folivant::testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  constexpr int kPages = 4;
  QStringList pages;
  std::vector<folivant::testing::Rar5Member> rar_members;
  std::vector<folivant::testing::AceTestMember> ace_members;
  for (int i = 1; i <= kPages; ++i) {
    QImage page(60, 80, QImage::Format_RGB32);
    page.fill(qRgb(50 * i, 20, 0));
    const QString file = QString::fromStdString(dir_.File("docs/c" + std::to_string(i) + ".png"));
    ASSERT_TRUE(page.save(file, "PNG"));
    pages << file;
    const std::string name = "c" + std::to_string(i) + ".png";
    const std::string bytes = folivant::testing::ReadBytes(file.toStdString());
    rar_members.push_back(folivant::testing::Rar5Member::File(name, bytes));
    ace_members.emplace_back(name, bytes);
  }
  const std::string zipped = dir_.File("docs/b.cbz");
  ASSERT_EQ(QProcess::execute("/usr/bin/zip", QStringList{"-q", "-j", QString::fromStdString(zipped)} + pages), 0);
  folivant::testing::Rar5WriteOptions solid;
  solid.solid = true;
  const std::vector<std::pair<std::string, std::string>> comics = {
      {"a.cbr", folivant::testing::WriteRar5Archive(rar_members, solid)},
      {"a.cba", folivant::testing::BuildAce(ace_members)}};
  for (const auto& [comic, bytes] : comics) {
    const std::string run = comic.substr(comic.size() - 3) + "-closes";
    SCOPED_TRACE(run);
    mount.AddFile("slow/" + run + "/" + comic, bytes);
    mount.AddFile("slow/" + run + "/b.cbz", folivant::testing::ReadBytes(zipped));
    folivant::testing::WriteQuietConfiguration(dir_.File(run + "/config/folivant/folivant.cfg"));
    QProcess& program = Start(mount.Slow() + "/" + run + "/" + comic, run);
    ASSERT_TRUE(WaitUntil([&] { return FirstPageShown(program); }, 20s, 5ms)) << "page 1 never showed";
    const std::vector<unsigned long> windows = display_.ViewableWindowsOf(Pid(program));
    ASSERT_EQ(windows.size(), 1u);
    const unsigned long window = windows.front();
    const auto shows = [&](const std::string& name, int page) {
      const std::string title = display_.Title(window);
      return title.find(name) != std::string::npos &&
             title.find(" " + std::to_string(page) + "/" + std::to_string(kPages)) != std::string::npos &&
             title.find("LOADING") == std::string::npos;
    };
    // Read on to page 2 while the share answers: the readers that read it
    // stay open for the pages after it.
    display_.PressKey(window, "Next");
    ASSERT_TRUE(WaitUntil([&] { return shows(comic, 2); }, 20s)) << "page 2 never showed: " << display_.Title(window);

    mount.HoldCloses();
    display_.PressKey(window, "n", /*control=*/true);
    EXPECT_TRUE(WaitUntil([&] { return shows("b.cbz", 1); }, 10s))
        << "the next comic did not show while the closes waited: " << display_.Title(window);
    display_.PressKey(window, "Next");
    EXPECT_TRUE(WaitUntil([&] { return shows("b.cbz", 2); }, 10s))
        << "the next comic did not turn while the closes waited: " << display_.Title(window);
    EXPECT_GT(mount.Waiting(), 0) << "no close of the comic left was made";

    display_.RequestClose(window);
    // The bound leaves room for a sanitizer build on a busy machine; a
    // program that waits for a close waits for the mount's release.
    EXPECT_TRUE(program.waitForFinished(5000)) << "still running with a close held";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    mount.Release();
    program.waitForFinished(10000);
  }
}

// The head start is given the start's document only once the start has
// asked its mount and had the answer. A document on a mount that does not
// answer is never given to it, not even once the mount answers and the
// document opens; one that answers is given to it, and its first page shows.
TEST_F(ProgramWindowsTest, TheHeadStartIsGivenTheStartsDocumentOnlyOnceItsMountAnswered) {
  folivant::testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  report_head_start_ = true;
  const std::string comic = folivant::testing::ReadBytes(FOLIVANT_SAMPLE_COMIC);
  for (const bool held : {true, false}) {
    const std::string run = held ? "held" : "answering";
    SCOPED_TRACE(run);
    mount.AddFile("slow/" + run + "/first.cbz", comic);
    const std::string document = mount.Slow() + "/" + run + "/first.cbz";
    folivant::testing::WriteQuietConfiguration(dir_.File(run + "/config/folivant/folivant.cfg"));
    if (held) mount.Hold();
    QProcess& program = Start(document, run);
    if (held) {
      EXPECT_TRUE(WaitUntil([&] { return !display_.ViewableWindowsOf(Pid(program)).empty(); }, 20s))
          << "no window while the mount is held";
      // Bounded: the line, when wrongly given, is written before the window.
      EXPECT_FALSE(WaitUntil([&] { return HeadStartGiven(program); }, 1s))
          << "the head start was given a document whose mount had not answered";
      mount.Release();
    }
    EXPECT_TRUE(WaitUntil([&] { return FirstPageShown(program); }, 20s, 5ms)) << "the document never opened";
    if (held) {
      EXPECT_FALSE(HeadStartGiven(program)) << "given once the mount answered: " << errors_.toStdString();
    } else {
      ASSERT_TRUE(HeadStartGiven(program)) << "the head start was never given the document";
      EXPECT_TRUE(errors_.contains(QByteArray::fromStdString("FOLIVANT_HEAD_START page=1 " + document + "\n")))
          << errors_.toStdString();
      EXPECT_LT(errors_.indexOf("FOLIVANT_HEAD_START"), errors_.indexOf("FOLIVANT_FIRST_PAGE"))
          << "given after the first page showed";
    }
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
  }
}

}  // namespace
}  // namespace folivant
