// The real program on a private X server opening documents whose names are
// bytes that are not UTF-8, as a file system holds them: started with such
// a name on its command line, and handed such a name by a second start. The
// window's caption names the document (its bytes that are not UTF-8 shown
// as U+FFFD) with its page count, page 1 shows its own colour, and once its
// window closes the program ends and leaves nothing behind: no process,
// no work folder, no published hand-off. The program is started by
// posix_spawn with the name's exact bytes as its argument (a QProcess
// argument is text and would lose them). Every wait is bounded; a process
// still running at the end is killed.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixture_bytes.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/program_on_display.h"
#include "tests/support/quiet_configuration.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::TempDir;
using folivant::testing::WaitUntil;
using folivant::testing::XDisplay;

// A started program: its process id, and its exit status once reaped.
struct Started {
  pid_t pid = -1;
  std::optional<int> status;

  // Whether it has ended (reaping it when it has).
  bool Ended() {
    if (status) return true;
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) != pid) return false;
    status = raw;
    return true;
  }
  bool EndedNormally() const { return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0; }
};

// A picture of one colour, as PNG bytes.
std::string PngOf(QRgb colour, int width = 300, int height = 200) {
  return testing::OneColourPicture(width, height, colour);
}

// A PDF of one 64 x 64 picture of `colour` per page.
std::string OneColourPdf(QRgb colour, int pages) {
  std::vector<std::string> objects;
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(3 + 3 * p) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  std::string pixels;
  for (int i = 0; i < 64 * 64; ++i) {
    pixels += static_cast<char>(qRed(colour));
    pixels += static_cast<char>(qGreen(colour));
    pixels += static_cast<char>(qBlue(colour));
  }
  for (int p = 0; p < pages; ++p) {
    const int page = 3 + 3 * p;
    const std::string content = "q 100 0 0 100 0 0 cm /Im0 Do Q";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " +
                      std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Length " +
                      std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
  }
  return folivant::testing::PdfFromObjects(objects);
}

// The caption's text for a name: what the program shows for its bytes.
std::string Shown(const std::string& name) { return QString::fromStdString(name).toStdString(); }

constexpr QRgb kRed = qRgb(220, 30, 30);
constexpr QRgb kGreen = qRgb(30, 190, 60);
constexpr QRgb kBlue = qRgb(40, 60, 210);
constexpr QRgb kYellow = qRgb(230, 210, 40);

class ByteNamesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "Xvfb (package xvfb) is not installed or did not start";
    std::filesystem::create_directory(dir_.File("docs"));
    root_ = dir_.File("run");
    env_ = folivant::testing::ProgramEnvironmentOnDisplay(root_, display_.name());
    folivant::testing::WriteQuietConfiguration(root_ + "/config/folivant/folivant.cfg");
  }

  void TearDown() override {
    for (Started& started : started_) {
      if (!started.Ended()) {
        ::kill(started.pid, SIGKILL);
        ::waitpid(started.pid, nullptr, 0);
      }
    }
  }

  // Starts the program with `document` as its one argument, byte for byte.
  Started& Start(const std::string& document) {
    std::vector<std::string> environment;
    for (const QString& entry : env_.toStringList()) environment.push_back(entry.toStdString());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = FOLIVANT_PROGRAM;
    std::string argument = document;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Started started;
    const int error = ::posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << "the program did not start";
    started_.push_back(started);
    return started_.back();
  }

  // The title of the main window of `started` once it names `name` and page
  // 1 of `pages`; empty when none did within the wait.
  std::string AwaitCaption(Started& started, const std::string& name, int pages) {
    const std::string page_one = "  1/" + std::to_string(pages);
    std::string title;
    WaitUntil(
        [&] {
          for (const unsigned long window : display_.ViewableWindowsOf(started.pid)) {
            const std::string shown = display_.Title(window);
            if (shown.starts_with(Shown(name)) && shown.find(page_one) != std::string::npos) {
              title = shown;
              main_window_ = window;
              return true;
            }
          }
          return false;
        },
        20s);
    return title;
  }

  // Whether the main window shows a good part of it in `colour`: page 1's
  // own picture, not another file's, not the mark of a page that cannot be
  // read.
  bool ShowsColour(QRgb colour) {
    return WaitUntil(
        [&] {
          int width = 0;
          int height = 0;
          std::size_t matching = 0;
          for (const std::uint32_t pixel : display_.Grab(main_window_, width, height)) {
            if ((pixel & 0xFFFFFFu) == (colour & 0xFFFFFFu)) ++matching;
          }
          return matching >= 2000;
        },
        20s);
  }

  // Closes the PDF import window, which stays over the main window with
  // its report, as a window manager does.
  void CloseImportWindow(Started& started) {
    const bool closed = WaitUntil([&] {
      const std::vector<unsigned long> windows = display_.ViewableWindowsOf(started.pid);
      for (const unsigned long window : windows) {
        if (window != main_window_) display_.RequestClose(window);
      }
      return windows.size() == 1;
    }, 20s, 200ms);
    EXPECT_TRUE(closed) << "the import window stays";
  }

  // A second start that handed its document over: it ends, with success,
  // without a window of its own.
  void ExpectHandedOver(Started& sender) {
    ASSERT_TRUE(WaitUntil([&] { return sender.Ended(); }, 20s)) << "the second start did not end";
    EXPECT_TRUE(sender.EndedNormally());
  }

  // Closes every window of `started`, the newest first, as a window manager
  // does; the program ends by itself, and leaves no work folder, no
  // hand-off socket and no published hand-off behind.
  void CloseAndExpectNothingLeft(Started& started) {
    const bool ended = WaitUntil(
        [&] {
          if (started.Ended()) return true;
          const std::vector<unsigned long> windows = display_.ViewableWindowsOf(started.pid);
          if (!windows.empty()) display_.RequestClose(windows.back());
          return false;
        },
        60s, 200ms);
    ASSERT_TRUE(ended) << "still running after its windows were closed";
    EXPECT_TRUE(started.EndedNormally());
    // The pre-extraction child, detached, may end after the viewer and
    // delete its own folder then.
    std::vector<std::string> left;
    WaitUntil([&] {
      left = Leftovers();
      return left.empty();
    });
    EXPECT_EQ(left, std::vector<std::string>{});
  }

  // The work folders, hand-off sockets and published hand-off below the
  // program's folders.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> left;
    std::error_code error;
    for (const char* folder : {"/cache/folivant", "/runtime", "/tmp"}) {
      for (std::filesystem::recursive_directory_iterator it(root_ + folder, error), end; !error && it != end;
           it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("FL") || name.starts_with("handoff-") || name == "ActiveWindow.Handle") {
          left.push_back(it->path().string());
        }
      }
    }
    return left;
  }

  // `bytes` at `path`, written under a plain name and renamed, as the
  // tools that make them take their names as text.
  void Place(const std::string& path, const std::string& bytes) {
    const std::string plain = dir_.File("plain");
    folivant::testing::WriteBytes(plain, bytes);
    std::filesystem::rename(plain, path);
  }

  // A 7z comic of two pages, the first of `colour`.
  void PlaceSevenZip(const std::string& path, QRgb colour) {
    const std::string made = dir_.File("plain.7z");
    ASSERT_TRUE(folivant::testing::AddToSevenZip(made, "p1.png", PngOf(colour)));
    ASSERT_TRUE(folivant::testing::AddToSevenZip(made, "p2.png", PngOf(kYellow)));
    std::filesystem::rename(made, path);
  }

  // A ZIP comic of three pages, the first of `colour`.
  void PlaceZip(const std::string& path, QRgb colour) {
    const std::string staged = dir_.File("stagedzip");
    std::filesystem::create_directory(staged);
    folivant::testing::WriteBytes(staged + "/p1.png", PngOf(colour));
    folivant::testing::WriteBytes(staged + "/p2.png", PngOf(kGreen));
    folivant::testing::WriteBytes(staged + "/p3.png", PngOf(kBlue));
    QProcess maker;
    maker.setWorkingDirectory(QString::fromStdString(staged));
    maker.start("/usr/bin/zip", {"-q", "-0", "../plain.zip", "p1.png", "p2.png", "p3.png"});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0);
    std::filesystem::rename(dir_.File("plain.zip"), path);
  }

  XDisplay display_;
  TempDir dir_;
  std::string root_;
  QProcessEnvironment env_;
  // A deque keeps every reference handed out valid.
  std::deque<Started> started_;
  unsigned long main_window_ = 0;
};

// A picture named in Latin-1 by command line; a .cb7 named in Shift-JIS
// handed over to it by a second start.
TEST_F(ByteNamesProgramTest, APictureByCommandLineTakesAComicByHandOff) {
  if (QStandardPaths::findExecutable("7zz").isEmpty()) GTEST_SKIP() << "7zz (package 7zip) is not installed";
  const std::string picture_name = "caf\xE9.png";
  const std::string picture = dir_.File("docs/" + picture_name);
  Place(picture, PngOf(kRed));
  const std::string comic_name = "\x93\xFA\x96\x7B.cb7";
  const std::string comic = dir_.File("docs/" + comic_name);
  PlaceSevenZip(comic, kGreen);

  Started& viewer = Start(picture);
  EXPECT_NE(AwaitCaption(viewer, picture_name, 1), "") << "the picture never showed";
  EXPECT_TRUE(ShowsColour(kRed)) << "page 1 is not the picture's own";
  ExpectHandedOver(Start(comic));
  EXPECT_NE(AwaitCaption(viewer, comic_name, 2), "") << "the handed-over comic never showed";
  EXPECT_TRUE(ShowsColour(kGreen)) << "page 1 is not the comic's own";
  CloseAndExpectNothingLeft(viewer);
}

// A .cbz in a folder named with a lone continuation byte, by command line;
// then a picture in that folder by command line, which takes a PDF named in
// CP437 by hand-off.
TEST_F(ByteNamesProgramTest, AComicInAFolderSoNamedAndAPdfByHandOff) {
  if (QStandardPaths::findExecutable("pdftohtml").isEmpty()) {
    GTEST_SKIP() << "pdftohtml (package poppler-utils) is not installed";
  }
  const std::string folder = dir_.File("docs/a\x80z");
  std::filesystem::create_directory(folder);
  const std::string comic_name = "\xC0\xAF.cbz";
  const std::string comic = folder + "/" + comic_name;
  PlaceZip(comic, kBlue);
  Started& first = Start(comic);
  EXPECT_NE(AwaitCaption(first, comic_name, 3), "") << "the comic never showed";
  EXPECT_TRUE(ShowsColour(kBlue)) << "page 1 is not the comic's own";
  CloseAndExpectNothingLeft(first);

  const std::string picture_name = "\x82t\x82.png";
  Place(folder + "/" + picture_name, PngOf(kYellow));
  const std::string pdf_name = "\x82t\x82.pdf";
  const std::string pdf = dir_.File("docs/" + pdf_name);
  Place(pdf, OneColourPdf(kRed, 2));
  Started& second = Start(folder + "/" + picture_name);
  EXPECT_NE(AwaitCaption(second, picture_name, 1), "") << "the picture never showed";
  EXPECT_TRUE(ShowsColour(kYellow)) << "page 1 is not the picture's own";
  // The second start waits for its answer until the import window, which
  // stays with its report, is closed.
  Started& sender = Start(pdf);
  EXPECT_NE(AwaitCaption(second, pdf_name, 2), "") << "the handed-over PDF never showed";
  CloseImportWindow(second);
  EXPECT_TRUE(ShowsColour(kRed)) << "page 1 is not the PDF's own";
  ExpectHandedOver(sender);
  CloseAndExpectNothingLeft(second);
}

// A .cb7 named with an overlong sequence and a PDF named in Shift-JIS, each
// by command line.
TEST_F(ByteNamesProgramTest, AComicAndAPdfByCommandLine) {
  if (QStandardPaths::findExecutable("7zz").isEmpty()) GTEST_SKIP() << "7zz (package 7zip) is not installed";
  if (QStandardPaths::findExecutable("pdftohtml").isEmpty()) {
    GTEST_SKIP() << "pdftohtml (package poppler-utils) is not installed";
  }
  const std::string comic_name = "\xC0\xAF.cb7";
  const std::string comic = dir_.File("docs/" + comic_name);
  PlaceSevenZip(comic, kBlue);
  Started& first = Start(comic);
  EXPECT_NE(AwaitCaption(first, comic_name, 2), "") << "the comic never showed";
  EXPECT_TRUE(ShowsColour(kBlue)) << "page 1 is not the comic's own";
  CloseAndExpectNothingLeft(first);

  const std::string pdf_name = "\x93\xFA\x96\x7B.pdf";
  const std::string pdf = dir_.File("docs/" + pdf_name);
  Place(pdf, OneColourPdf(kGreen, 3));
  Started& second = Start(pdf);
  EXPECT_NE(AwaitCaption(second, pdf_name, 3), "") << "the PDF never showed";
  CloseImportWindow(second);
  EXPECT_TRUE(ShowsColour(kGreen)) << "page 1 is not the PDF's own";
  CloseAndExpectNothingLeft(second);
}

}  // namespace
}  // namespace folivant
