// 7z comics opened through the real main window, opening engine and 7z
// back-end: the pages are shown from the unpacked archive, and a 7z comic
// that cannot be opened leaves the one on view readable.
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "platform/clock.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/message_box.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using platform::ScopedOpenFileDialogAnswerer;

class MainWindowSevenZipTest : public testing::RealOpeningTest {
 protected:
  // A 7z archive in the documents folder holding PNG pages of the given
  // colours (p1.png, p2.png ...), made with `switches`; without pages, a
  // text member alone.
  std::string MakeComic(const std::string& name, const std::vector<QColor>& colours,
                        const QStringList& switches = {}) {
    const std::string folder = staging.File(name + ".d");
    fs::create_directory(folder);
    QStringList members;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const std::string page = "p" + std::to_string(i + 1) + ".png";
      QImage image(20, 30, QImage::Format_RGB32);
      image.fill(colours[i]);
      EXPECT_TRUE(image.save(QString::fromStdString(folder + "/" + page)));
      members << QString::fromStdString(page);
    }
    if (colours.empty()) {
      testing::WriteBytes(folder + "/notes.txt", "about");
      members << "notes.txt";
    }
    const std::string archive = docs.File(name);
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start("7zz", QStringList{"a", "-bso0", "-bsp0"} + switches +
                             QStringList{QString::fromStdString(archive)} + members);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    return archive;
  }
};

TEST_F(MainWindowSevenZipTest, ComicOpensAndFailedOpensLeaveItOnView) {
  const std::string comic = MakeComic("Saga 01.cb7", {Qt::red, Qt::blue});
  Open(comic);
  ASSERT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/2 (100%)");
  EXPECT_EQ(DocumentKind, kDocumentContainer);
  EXPECT_EQ(pages.Tag(), comic);
  ASSERT_EQ(pages.Items().size(), 2u);
  EXPECT_EQ(PageColour(sevenz, 1), qRgb(0, 0, 255) & 0xFFFFFFu);

  const std::string locked = MakeComic("Locked.cb7", {Qt::green}, {"-psecret"});
  const std::string hidden = MakeComic("Hidden.cb7", {Qt::green}, {"-psecret", "-mhe=on"});
  const std::string pageless = MakeComic("Notes.cb7", {});
  const std::vector<std::string> items = pages.Items();
  ExpectFailedOpensLeaveTheComic(sevenz,
                                 {
                                     {locked, "Folivant", locked + " 7Zip Error", MsgIcon::Exclamation},
                                     {hidden, "Folivant", hidden + " 7Zip Error", MsgIcon::Exclamation},
                                     {pageless, "Notes.cb7", "It has not been found any image in compressed file", MsgIcon::None},
                                 },
                                 comic, "Saga 01.cb7 \\ p1.png  1/2 (100%)");

  // A comic that opens takes the place of the one on view, whose unpacked
  // pages go.
  const std::string next = MakeComic("Saga 02.cb7", {Qt::yellow});
  Open(next);
  EXPECT_EQ(Caption(), "Saga 02.cb7 \\ p1.png  1/1 (100%)");
  EXPECT_EQ(PageColour(sevenz, 0), qRgb(255, 255, 0) & 0xFFFFFFu);
  EXPECT_FALSE(fs::exists(items[0]));
}

// A comic named with bytes that are not UTF-8 (Latin-1, CP437, Shift-JIS,
// a lone continuation byte, an overlong sequence), beside a valid UTF-8
// name, opens through the opening engine with each page's own picture,
// and so does one in a folder so named; nothing is said.
TEST_F(MainWindowSevenZipTest, ComicsNamedWithAnyBytesOpen) {
  const std::string names[] = {"caf\xE9", "\x82t\x82", "\x93\xfa\x96\x7b", "a\x80z", "x\xC0\xAFy", "caf\xC3\xA9"};
  int made = 0;
  for (const std::string& name : names) {
    for (const std::string& path : {docs.File(name + ".cb7"), docs.File(name) + "/comic.cb7"}) {
      SCOPED_TRACE(path);
      fs::create_directories(fs::path(path).parent_path());
      fs::rename(MakeComic("made" + std::to_string(++made) + ".cb7", {Qt::red, Qt::blue}), path);
      ScopedMessageBoxAnswerer boxes;
      Open(path);
      EXPECT_EQ(pages.Tag(), path);
      ASSERT_EQ(pages.Items().size(), 2u);
      EXPECT_EQ(PageColour(sevenz, 0), qRgb(255, 0, 0) & 0xFFFFFFu);
      EXPECT_EQ(PageColour(sevenz, 1), qRgb(0, 0, 255) & 0xFFFFFFu);
      EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    }
  }
}

// With no 7z program configured or on PATH, opening a 7z comic asks for it:
// declining keeps the comic on view with no further message; picking the
// program opens the new comic and the configuration remembers the choice.
TEST_F(MainWindowSevenZipTest, MissingProgramIsAskedForAndDecliningKeepsTheComic) {
  const std::string comic = MakeComic("Saga 01.cb7", {Qt::red});
  const std::string next = MakeComic("Saga 02.cb7", {Qt::yellow});
  const std::string seven_zip = QStandardPaths::findExecutable("7zz").toStdString();
  ASSERT_FALSE(seven_zip.empty());
  Open(comic);
  ASSERT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/1 (100%)");

  harness.store.ConfigLines[CfgSevenZipPath] = "";
  const testing::TempDir no_programs;
  const testing::ScopedEnv path("PATH", no_programs.path());
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    ScopedOpenFileDialogAnswerer dialogs;
    Open(next);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, LanguageCatalogue().GetString("FRMPDF_7ZIPNECCESARY"));
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Question);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/1 (100%)");
    EXPECT_EQ(PageColour(sevenz, 0), qRgb(255, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(harness.store.Line(CfgSevenZipPath), "");
  }
  {
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    ScopedOpenFileDialogAnswerer dialogs({seven_zip});
    Open(next);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(Caption(), "Saga 02.cb7 \\ p1.png  1/1 (100%)");
    EXPECT_EQ(PageColour(sevenz, 0), qRgb(255, 255, 0) & 0xFFFFFFu);
    EXPECT_EQ(harness.store.Line(CfgSevenZipPath), seven_zip);
    // Marked for the deferred writer, or (when its timer ran during the
    // unpack) already written by it.
    EXPECT_TRUE(harness.store.ConfigLineChanged[CfgSevenZipPath] ||
                harness.FileLines()[CfgSevenZipPath] == seven_zip);
    EXPECT_TRUE(window->isEnabled());
  }
}

// The 7z program looked for on a mount that does not answer (held) or
// answers each request after 0.3 s: a folder of PATH there, or the
// configured program. The comic opens with the program of the healthy
// folder of PATH after it, the window answering meanwhile and never asking
// the mount itself.
TEST_F(MainWindowSevenZipTest, AProgramLookedForOnAMountThatDoesNotAnswerHoldsNoWindow) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/bin");
  const std::string seven_zip = QStandardPaths::findExecutable("7zz").toStdString();
  ASSERT_FALSE(seven_zip.empty());
  const testing::ScopedEnv path("PATH", mount.Slow() + "/bin:" + fs::path(seven_zip).parent_path().string());
  struct Case {
    const char* name;
    bool held;
    bool configured_there;
  };
  const Case cases[] = {
      {"PATH held", true, false},
      {"PATH slow", false, false},
      {"configured program held", true, true},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string comic = MakeComic("Saga " + std::to_string(++made) + ".cb7", {Qt::red});
    harness.store.ConfigLines[CfgSevenZipPath] = c.configured_there ? mount.Slow() + "/bin/7zz" : "";
    if (c.held) {
      mount.Hold();
    } else {
      mount.Delay(300);
    }
    ScopedMessageBoxAnswerer boxes;
    testing::InterfaceLatency latency;
    Open(comic);
    const std::chrono::milliseconds longest = latency.Longest();
    mount.Release();
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount itself";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(pages.Tag(), comic);
    EXPECT_EQ(Caption(), "Saga " + std::to_string(made) + ".cb7 \\ p1.png  1/1 (100%)");
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  }
}

// Escape while the search of PATH waits for a folder that does not answer
// gives the open up: the comic on view stays, nothing is said (waited out,
// the search would find the program in the healthy folder and open it).
TEST_F(MainWindowSevenZipTest, EscapeGivesUpAProgramSearchThatWaits) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/bin");
  const std::string comic = MakeComic("Saga 01.cb7", {Qt::red});
  const std::string next = MakeComic("Saga 02.cb7", {Qt::yellow});
  Open(comic);
  ASSERT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/1 (100%)");
  const std::string seven_zip = QStandardPaths::findExecutable("7zz").toStdString();
  ASSERT_FALSE(seven_zip.empty());
  const testing::ScopedEnv path("PATH", mount.Slow() + "/bin:" + fs::path(seven_zip).parent_path().string());
  harness.store.ConfigLines[CfgSevenZipPath] = "";
  mount.Hold();
  ScopedMessageBoxAnswerer boxes;
  bool busy = false;
  QTimer escape;
  QObject::connect(&escape, &QTimer::timeout, [&] {
    if (mount.Waiting() == 0) return;
    escape.stop();
    busy = window->cursor().shape() == Qt::BusyCursor;
    QTest::keyClick(window, Qt::Key_Escape);
  });
  escape.start(5);
  Open(next);
  mount.Release();
  EXPECT_TRUE(busy) << "no busy pointer while the search waited";
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  EXPECT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/1 (100%)");
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
}

// Closing the window while a 7z comic unpacks (a timer's close, since user
// input waits for the unpack) waits for the open to end: the window then
// unloads with the new comic on view, and the unpacked tree of the comic
// given up for it has been deleted by then.
TEST_F(MainWindowSevenZipTest, CloseDuringAnUnpackWaitsForTheOpen) {
  const std::string comic = MakeComic("Saga 01.cb7", {Qt::red});
  const std::string next = MakeComic("Saga 02.cb7", {Qt::yellow});
  Open(comic);
  ASSERT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/1 (100%)");

  // A 7z program slow enough for the close to come while it unpacks.
  const std::string program = staging.File("slow7z");
  testing::WriteBytes(program, "#!/bin/sh\nsleep 0.3\nexec 7zz \"$@\"\n");
  fs::permissions(program, fs::perms::owner_all);
  harness.store.ConfigLines[CfgSevenZipPath] = program;

  std::string unloaded_with;
  harness.services.save_remembered_page = [&] { unloaded_with = pages.Tag(); };
  std::optional<bool> unloaded_at_close;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!fs::exists(sevenz_base.File("FL7Zb"))) return;
    closer.stop();
    window->close();
    unloaded_at_close = window->IsUnloaded();
  });
  closer.start(0);
  Open(next);
  ASSERT_EQ(unloaded_at_close, false);
  EXPECT_EQ(Caption(), "Saga 02.cb7 \\ p1.png  1/1 (100%)");
  EXPECT_FALSE(window->IsUnloaded());

  QCoreApplication::processEvents();
  EXPECT_TRUE(window->IsUnloaded());
  EXPECT_EQ(unloaded_with, next);
  EXPECT_FALSE(fs::exists(sevenz_base.File("FL7Z.gone")));
}

// Counts the paint events of the object it watches.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int paints = 0;
};

// The command lines of the processes on the system that name `path` in
// one of their arguments, each with its process id in front. A process
// that has ended, reaped or not, has no command line left and is not
// counted: it writes nothing more.
std::vector<std::string> ProcessesNaming(const std::string& path) {
  std::vector<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends between the open and the read fails the read
    // (ESRCH); ReadBytes gives what it got instead of throwing.
    std::string line = testing::ReadBytes((entry.path() / "cmdline").string());
    if (line.find(path) == std::string::npos) continue;
    std::replace(line.begin(), line.end(), '\0', ' ');
    found.push_back(pid + ": " + line);
  }
  return found;
}

QWidget* ProgressWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "frmSevenZipProgress" && widget->isVisible()) return widget;
  }
  return nullptr;
}

// A 7z comic that takes seconds to unpack, read by the real 7zz: while it
// unpacks, a progress window shows, modal, and the main window keeps
// painting. Cancel or Esc there stops 7zz at once: no message, nothing of
// the unpack left on the disk, and the window takes the reader's input
// again.
TEST_F(MainWindowSevenZipTest, CancelOrEscStopsALongUnpack) {
  const std::string comic = MakeComic("Saga 01.cb7", {Qt::red});
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  Open(comic);
  ASSERT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/1 (100%)");

  // A page and 256 MB of zeros: a small archive with a long unpack.
  const std::string folder = staging.File("big.d");
  fs::create_directory(folder);
  QImage picture(20, 30, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/p1.png")));
  std::ofstream(folder + "/zeros.bin").close();
  fs::resize_file(folder + "/zeros.bin", std::uintmax_t{256} << 20);
  const std::string big = docs.File("Big.cb7");
  QProcess maker;
  maker.setWorkingDirectory(QString::fromStdString(folder));
  maker.setStandardInputFile(QProcess::nullDevice());
  maker.start("7zz", {"a", "-bso0", "-bsp0", "-mx1", QString::fromStdString(big), "p1.png", "zeros.bin"});
  ASSERT_TRUE(maker.waitForFinished(120000));
  ASSERT_EQ(maker.exitCode(), 0);
  fs::remove_all(folder);

  struct Case {
    const char* name;
    std::function<void(QWidget*)> stop;
  };
  const Case cases[] = {
      {"Cancel", [](QWidget* progress) {
         QTest::mouseClick(progress->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
       }},
      {"Esc", [](QWidget* progress) { QTest::keyClick(progress, Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMessageBoxAnswerer boxes;
    PaintCounter counter;
    window->installEventFilter(&counter);
    bool modal = false;
    bool unpacking = false;
    int paints_asked_at = -1;
    bool pressed = false;
    // The wait's clock jumps past the window's delay at each tick until the
    // window is up, so that it is up early in the unpack however fast the
    // machine is, and whenever the unpack's wait begins (the open may first
    // wait a moment for its path's answer). A few seconds in all: far from
    // the unpack's time limit.
    platform::FakeClock clock;
    platform::ScopedClockOverride use_clock(&clock);
    QTimer watcher;
    int advanced = 0;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      QWidget* progress = ProgressWindow();
      if (progress == nullptr && advanced < 30) {
        ++advanced;
        clock.AdvanceMs(1000);
      }
      if (pressed || progress == nullptr) return;
      modal = QApplication::activeModalWidget() == progress;
      // 7zz is writing the large member.
      unpacking = fs::exists(sevenz_base.File("FL7Z/zeros.bin")) || fs::exists(sevenz_base.File("FL7Zb/zeros.bin"));
      if (!unpacking) return;
      // The main window paints while the progress window is up.
      if (paints_asked_at < 0) {
        paints_asked_at = counter.paints;
        window->update();
        return;
      }
      if (counter.paints <= paints_asked_at) return;
      pressed = true;
      c.stop(progress);
    });
    watcher.start(10);
    Open(big);
    watcher.stop();
    window->removeEventFilter(&counter);

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(unpacking);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(Caption(), "Saga 01.cb7 \\ p1.png  1/1 (100%)");
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isEnabled());
    // 7zz is gone with its part: no program is left that could write into
    // the work folder afterwards, and nothing is in it.
    EXPECT_EQ(ProcessesNaming(sevenz_base.path()), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(sevenz_base.path()));
  }
}

// The bytes below `folder` (its files at any depth); 0 when it is not there.
std::uintmax_t BytesBelow(const std::string& folder) {
  std::uintmax_t total = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code size_error;
    if (it->is_regular_file(size_error)) total += it->file_size(size_error);
  }
  return total;
}

// A solid 7z comic on a slow share: 7zz unpacks the block whole before it
// writes its first byte, so the bar moves with what 7zz has read of the
// archive meanwhile instead of standing at 0% for most of the wait.
TEST_F(MainWindowSevenZipTest, TheBarMovesWhileASolidBlockIsReadFromASlowShare) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // A page and 12 MB that do not compress, in one solid block.
  const std::string folder = staging.File("solid.d");
  fs::create_directory(folder);
  QImage picture(20, 30, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/p1.png")));
  std::string noise(std::size_t{12} << 20, '\0');
  std::mt19937 bits(7);
  for (char& c : noise) c = static_cast<char>(bits() >> 24);
  testing::WriteBytes(folder + "/noise.bin", noise);
  const std::string made = staging.File("Solid.cb7");
  QProcess maker;
  maker.setWorkingDirectory(QString::fromStdString(folder));
  maker.setStandardInputFile(QProcess::nullDevice());
  maker.start("7zz", {"a", "-bso0", "-bsp0", "-mx5", QString::fromStdString(made), "p1.png", "noise.bin"});
  ASSERT_TRUE(maker.waitForFinished(120000));
  ASSERT_EQ(maker.exitCode(), 0);
  fs::remove_all(folder);
  mount.AllowWrites(testing::HungMount::Writes::kFull);
  const std::string comic = mount.Slow() + "/Solid.cb7";
  testing::WriteBytes(comic, testing::ReadBytes(made));
  mount.Delay(20);

  ScopedMessageBoxAnswerer boxes;
  int highest_before_writes = 0;
  int highest = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* progress = ProgressWindow();
    if (progress == nullptr) return;
    const int value = progress->findChild<QProgressBar*>("prgUnpack")->value();
    highest = std::max(highest, value);
    if (BytesBelow(sevenz_base.File("FL7Z")) + BytesBelow(sevenz_base.File("FL7Zb")) == 0) {
      highest_before_writes = std::max(highest_before_writes, value);
    }
  });
  watcher.start(10);
  Open(comic);
  watcher.stop();
  mount.Release();

  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(Caption(), "Solid.cb7 \\ p1.png  1/1 (100%)");
  EXPECT_GT(highest, 0) << "the progress window was up during the unpack";
  EXPECT_GT(highest_before_writes, 0) << "the bar stood still while 7zz read the archive";
}

// Cancel while a page whose name no file here can have is read on its own
// (the program stalls on it) stops that read at once: no message, nothing
// of the open left on the disk, and the window takes input again.
TEST_F(MainWindowSevenZipTest, CancelWhileAPageNamedPastTheLimitIsReadLeavesNothing) {
  const std::string comic = docs.File("Long.cb7");
  for (const std::string& name : {std::string("p1.png"), "p2" + testing::Repeat("\xE3\x81\xAE", 98) + ".png"}) {
    ASSERT_TRUE(testing::AddToSevenZip(comic, name, "page"));
  }
  const std::string stalling = staging.File("stalling7zz");
  testing::WriteBytes(stalling, "#!/bin/sh\nif [ \"$1\" = e ]; then exec sleep 60; fi\nexec 7zz \"$@\"\n");
  fs::permissions(stalling, fs::perms::owner_all);
  harness.store.ConfigLines[CfgSevenZipPath] = stalling;
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  ScopedMessageBoxAnswerer boxes;
  bool pressed = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* progress = ProgressWindow();
    if (progress == nullptr || pressed) return;
    pressed = true;
    QTest::mouseClick(progress->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
  });
  watcher.start(20);
  const auto started = std::chrono::steady_clock::now();
  Open(comic);
  watcher.stop();
  EXPECT_TRUE(pressed);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_NE(pages.Tag(), comic);
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(fs::is_empty(sevenz_base.path()));
}

}  // namespace
}  // namespace folivant
