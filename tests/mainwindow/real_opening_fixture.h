// The real main window, offscreen, opening documents through the real
// opening engine and the real ZIP, RAR and 7z back-ends, whose password
// prompt is the real frmPasswordInput. Containers are made by Debian's zip
// and Python, RAR archives by tests/support/rar5_writer.h.
#pragma once
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/instance_handoff.h"
#include "app/remembered_passwords.h"
#include "app/window_helpers.h"
#include "containers/ace_backend.h"
#include "containers/archive_password.h"
#include "containers/opening_engine.h"
#include "containers/rar_backend.h"
#include "containers/sevenz_backend.h"
#include "containers/zip_backend.h"
#include "imaging/page_cache.h"
#include "imaging/viewing_state.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_page_view.h"
#include "mainwindow/main_window_scrolling.h"
#include "mainwindow/main_window_viewer.h"
#include "mainwindow/password_input_prompt.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "viewer/page_layout.h"
#include "tests/mainwindow/main_window_harness.h"
#include "tests/support/fixture_bytes.h"
#include "tests/support/hung_mount.h"

namespace folivant::testing {

inline constexpr WindowHandle kTestWindowHandle = 31337;

// The filter library lies beside the program, one folder above the tests;
// loaded here, the program's own load by name finds it already there.
inline bool LoadFilterLibraryOfTheBuild() {
  const std::filesystem::path tests = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return dlopen((tests.parent_path() / "libimfx.so").c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr;
}

// A page's name and its bytes.
using PageFiles = std::vector<std::pair<std::string, std::string>>;

// Distinct bytes per page, with bytes of every value, so that a page read
// with the wrong key or from another container does not pass for it.
inline std::string PageBytes(int number) {
  std::string bytes = "page " + std::to_string(number) + ":";
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>((i * 7 + number * 13) & 0xFF));
  return bytes;
}

// Runs Debian's Python with `script` and `arguments`; true on exit status 0.
inline bool RunPython(const char* script, const QStringList& arguments) {
  QStringList all = {"-c", QString::fromUtf8(script)};
  all += arguments;
  return QProcess::execute("/usr/bin/python3", all) == 0;
}

// Writes `pages` into `folder` and makes `archive` of them with
// `zip -0 -P password`, stored as pictures mostly are: a deflated entry
// read with a wrong key may also fail as a damaged stream, depending on
// the garbage the key gives. zip picks each entry's encryption header at random,
// so 1 wrong password in 256 passes the header's check against the CRC and
// only fails later, as damaged data: the archive is made again until
// `wrong_password` fails that check for every entry, so that it is always
// reported as a wrong password. The script also checks that `password`
// passes the check zip meant it to pass.
inline bool MakeEncryptedZip(const std::string& archive, const std::string& folder, const PageFiles& pages,
                             const std::string& password, const std::string& wrong_password) {
  QStringList arguments = {QString::fromStdString(archive), QString::fromStdString(folder),
                           QString::fromStdString(password), QString::fromStdString(wrong_password)};
  for (const auto& [name, bytes] : pages) {
    WriteBytes(folder + "/" + name, bytes);
    arguments.push_back(QString::fromStdString(name));
  }
  static const char* const kScript = R"(
import os, struct, subprocess, sys, zipfile, zlib
archive, folder, password, wrong = sys.argv[1], sys.argv[2], sys.argv[3].encode(), sys.argv[4].encode()
names = sys.argv[5:]

def crc_byte(value, byte):
    return zlib.crc32(bytes([byte]), value ^ 0xFFFFFFFF) ^ 0xFFFFFFFF

def header_check(key, header):
    k = [0x12345678, 0x23456789, 0x34567890]
    def update(byte):
        k[0] = crc_byte(k[0], byte)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = crc_byte(k[2], k[1] >> 24)
    for byte in key:
        update(byte)
    plain = 0
    for byte in header:
        t = (k[2] | 2) & 0xFFFF
        plain = byte ^ (((t * (t ^ 1)) >> 8) & 0xFF)
        update(plain)
    return plain

for attempt in range(200):
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(['/usr/bin/zip', '-q', '-0', '-P', password, archive] + names, cwd=folder, check=True)
    data = open(archive, 'rb').read()
    usable = True
    for info in zipfile.ZipFile(archive).infolist():
        start = info.header_offset
        dos_time, = struct.unpack_from('<H', data, start + 10)
        name_length, extra_length = struct.unpack_from('<HH', data, start + 26)
        header = data[start + 30 + name_length + extra_length:][:12]
        expected = (dos_time >> 8) if info.flag_bits & 8 else (info.CRC >> 24)
        if not info.flag_bits & 1 or header_check(password, header) != expected:
            sys.exit(2)
        if header_check(wrong, header) == info.CRC >> 24:
            usable = False
    if usable:
        sys.exit(0)
sys.exit(3)
)";
  return RunPython(kScript, arguments);
}

// Runs a line jump or smooth scroll of `window` to its end, its steps timed
// by `clock` (installed as the program's clock), then the events it left.
inline void FinishScrolling(frmMain& window, platform::FakeClock& clock) {
  MainWindowScrolling* scrolling = ScrollingOf(window);
  for (int tick = 0; scrolling != nullptr && scrolling->Animating() && tick < 1000; ++tick) {
    clock.AdvanceMs(10);
    scrolling->Tick();
  }
  QApplication::processEvents();
}

// A page picture of one colour, as the bytes of a file of `format` ("PNG",
// "JPG" ...).
inline std::string PlainPicturePage(int width, int height, QRgb colour, const char* format) {
  return OneColourPicture(width, height, colour, format);
}

// The same as the bytes of a PNG file.
inline std::string PlainPngPage(int width, int height, QRgb colour) {
  return PlainPicturePage(width, height, colour, "PNG");
}

// The pages p01.png, p02.png ... of a test comic: `count` of them, page i
// (from 1) holding the bytes `page(i)` gives.
inline PageFiles NumberedPages(int count, const std::function<std::string(int)>& page) {
  PageFiles files;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.png", i);
    files.emplace_back(name, page(i));
  }
  return files;
}

// A time of day in local time (9 seconds past the minute).
inline std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Gives the file at `path` that modification time.
inline void SetModificationTime(const std::string& path, std::time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A plain ZIP archive of `pages`, made by Python's zipfile; none makes an
// empty archive.
inline bool MakeZip(const std::string& archive, const PageFiles& pages) {
  QStringList arguments = {QString::fromStdString(archive)};
  for (const auto& [name, bytes] : pages) {
    arguments.push_back(QString::fromStdString(name));
    arguments.push_back(QString::fromLatin1(QByteArray::fromStdString(bytes).toHex()));
  }
  return RunPython(
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "  for name, hex_bytes in zip(sys.argv[2::2], sys.argv[3::2]):\n"
      "    z.writestr(name, bytes.fromhex(hex_bytes))\n",
      arguments);
}

// Writes `members` (names may hold folders) into the new folder `staged`
// and packs them, in that order, into the 7z archive `archive` with Debian's
// 7zz; true when 7zz succeeded.
inline bool MakeSevenZip(const std::string& archive, const std::string& staged, const PageFiles& members) {
  QStringList names;
  for (const auto& [name, bytes] : members) {
    const std::filesystem::path file = std::filesystem::path(staged) / name;
    std::filesystem::create_directories(file.parent_path());
    WriteBytes(file.string(), bytes);
    names << QString::fromStdString(name);
  }
  QProcess maker;
  maker.setWorkingDirectory(QString::fromStdString(staged));
  maker.setStandardInputFile(QProcess::nullDevice());
  maker.start("7zz", QStringList{"a", "-bso0", "-bsp0", QString::fromStdString(archive)} + names);
  return maker.waitForFinished(60000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

class RealOpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    ResetSharedState();
    GetConfigStore() = ConfigStore{};
    GetConfigStore().ConfigLines[CfgRememberPasswords] = "1";
    harness.WriteConfiguration({});
    resources = std::make_unique<frmResources>(harness.store);
    harness.resources = resources.get();
    window = &harness.Open();
    SetMainWindowForHelpers(window);

    state = ProgramOpeningState();
    state.store = &harness.store;
    OpeningEngineParts parts;
    parts.state = state;
    parts.page_list = &pages;
    parts.text = [](std::string_view key) { return LanguageCatalogue().GetString(key); };
    parts.handle = kTestWindowHandle;
    parts.backends[static_cast<std::size_t>(ContainerFormat::Zip)] = &zip;
    parts.backends[static_cast<std::size_t>(ContainerFormat::Rar)] = &rar;
    parts.backends[static_cast<std::size_t>(ContainerFormat::Ace)] = &ace;
    parts.backends[static_cast<std::size_t>(ContainerFormat::SevenZip)] = &sevenz;
    engine = std::make_unique<OpeningEngine>(std::move(parts));
    opening = std::make_unique<MainWindowOpening>(*window, *engine, pages, state);
  }

  void TearDown() override {
    SetMainWindowForHelpers(nullptr);
    opening.reset();
    harness.window.reset();
    ResetSharedState();
  }

  static void ResetSharedState() {
    DocumentKind = kDocumentNone;
    CurrentPage = 0;
    SecondPage = -1;
    GetLoosePictureState() = {};
    GetOpenedDocumentDetails() = {};
    GetArchivePasswordState() = {};
    GetConfigGlobals().PresentationActive = false;
    GetConfigGlobals().DropInProgress = false;
    // Every test starts as if a document had been shown before, so none of
    // them gets the first document's half-second pause, in which the
    // window's timers (the deferred writer among them) would run.
    GetViewerGlobals() = {};
    GetViewerGlobals().DocumentShownBefore = true;
  }

  // Shows the window at 900 x 700 for plain reading: no automatic
  // background colour, no page transition, fit width and height, single
  // pages.
  void ShowForReading() {
    harness.store.ConfigLines[CfgAutoBackColour] = "0";
    harness.store.ConfigLines[CfgTransitionType] = "0";
    window->Item("menuVerAmbos")->setChecked(true);
    window->Item("menuDoublePage")->setChecked(false);
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
  }

  // The bytes of a small comic for a test's share: `count` plain 20 x 30
  // PNG pages, page i red at `red_step` * i; empty when it was not made.
  std::string PlainComicBytes(int count, int red_step) {
    const std::string comic = staging.File("plain-comic.cbz");
    if (!MakeZip(comic, NumberedPages(count, [red_step](int i) {
          return PlainPngPage(20, 30, qRgb(red_step * i, 0, 0));
        }))) {
      return {};
    }
    return ReadBytes(comic);
  }

  // Opens `path` from this window at `page`.
  void Open(const std::string& path, int page = 1) {
    engine->OpenDocument(path, true, false, kPictureNow, page, false);
  }

  // Puts a small comic of `count` plain pages (see PlainComicBytes) on
  // `mount` as "slow/comic.cbz" and opens it for reading: on page 1, its
  // first pages read.
  void OpenPlainComicOnSlow(HungMount& mount, int count, int red_step) {
    const std::string comic = PlainComicBytes(count, red_step);
    ASSERT_FALSE(comic.empty());
    mount.AddFile("slow/comic.cbz", comic);
    ShowForReading();
    Open(mount.Slow() + "/comic.cbz");
    opening->Viewer().FinishPreparedPages();
    QApplication::processEvents();
    ASSERT_EQ(CurrentPage, 1);
  }

  // Extracts `entry` from the container on view with the shared password;
  // its bytes, or nullopt when nothing was written.
  std::optional<std::string> Extract(const std::string& archive, const std::string& entry) {
    static int extractions = 0;
    const std::string name = "extracted" + std::to_string(++extractions);
    if (!ExtractZipEntry(archive, entry, out.path(), name, true, false)) return std::nullopt;
    return ReadBytes(out.File(name));
  }

  std::string Caption() const { return window->windowTitle().toStdString(); }

  // Page `number` as the page cache holds it for the view; null when it
  // holds none.
  static QImage CachedPicture(int number) {
    for (const PictureCache& slot : PageCache()) {
      if (slot.mPagNumber == number) return slot.mPictureData;
    }
    return {};
  }

  // The zoom at the end of the caption, " (85%)" or " (85% 90%)", from the
  // page layout's factors.
  std::string CaptionZoom() {
    const auto percent = [](double factor) { return std::to_string(std::lround(factor * 100)); };
    const PageLayoutState& layout = opening->ViewerSide().PageDisplay().Layout().State();
    if (layout.ZoomFactorWidth == layout.ZoomFactorHeight) return " (" + percent(layout.ZoomFactorWidth) + "%)";
    return " (" + percent(layout.ZoomFactorWidth) + "% " + percent(layout.ZoomFactorHeight) + "%)";
  }

  // The colour at (10, 15) of page `index` of the container on view,
  // extracted through `backend` as the page loader does.
  std::optional<QRgb> PageColour(ContainerBackend& backend, int index) {
    const std::string name = "page" + std::to_string(index) + ".png";
    if (!backend.Extract(pages.Tag(), pages.Items().at(static_cast<std::size_t>(index)), out.path() + "/", name,
                         false)) {
      return std::nullopt;
    }
    const QImage image(QString::fromStdString(out.File(name)));
    if (image.isNull()) return std::nullopt;
    return image.pixel(10, 15) & 0xFFFFFFu;
  }

  // A container that fails to open, and the one message box it gives.
  struct FailedOpen {
    std::string path;
    std::string title;
    std::string text;
    platform::MsgIcon icon;
  };
  // Opens each failing container in turn: each gives its message, and the
  // comic on view (`caption`, `comic`, its page list, a red first page
  // read through `backend`) stays.
  void ExpectFailedOpensLeaveTheComic(ContainerBackend& backend, const std::vector<FailedOpen>& failures,
                                      const std::string& comic, const std::string& caption) {
    const std::vector<std::string> items = pages.Items();
    for (const FailedOpen& failure : failures) {
      SCOPED_TRACE(failure.path);
      platform::ScopedMessageBoxAnswerer boxes;
      Open(failure.path);
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].title, failure.title);
      EXPECT_EQ(boxes.shown()[0].text, failure.text);
      EXPECT_EQ(boxes.shown()[0].icon, failure.icon);
      EXPECT_EQ(Caption(), caption);
      EXPECT_EQ(pages.Tag(), comic);
      EXPECT_EQ(pages.Items(), items);
      EXPECT_EQ(PageColour(backend, 0), qRgb(255, 0, 0) & 0xFFFFFFu);
    }
  }

  // The fit items checked, joined by "+" (empty when the zoom is free).
  std::string CheckedFit() const {
    std::string checked;
    for (const char* item : {"MenuVerAncho", "menuVerAmbos", "MenuVerAlto", "MenuVista100"}) {
      if (window->Item(item)->isChecked()) checked += std::string(checked.empty() ? "" : "+") + item;
    }
    return checked;
  }

  TempDir runtime;
  ScopedEnv runtime_env{"XDG_RUNTIME_DIR", runtime.path()};
  TempDir cache;
  ScopedEnv cache_env{"XDG_CACHE_HOME", cache.path()};
  TempDir docs;
  TempDir staging;
  TempDir out;
  MainWindowHarness harness;
  std::unique_ptr<frmResources> resources;
  frmMain* window = nullptr;
  OpeningState state;
  ResourcePageList pages;
  // Remembered passwords go to a list file of the test's own, never to the
  // desktop's keyring.
  TempDir password_folder;
  RememberedLists password_lists;
  RememberedPasswordStore passwords{[this] { return password_folder.path(); }, password_lists, nullptr};
  ScopedRememberedPasswordStore use_passwords{&passwords};
  PasswordInputPrompt prompt;
  ZipBackend zip{&prompt};
  RarBackend rar{&prompt};
  AceBackend ace{&prompt};
  TempDir sevenz_base;
  SevenZipBackend sevenz{[this] { return sevenz_base.path() + "/"; }, {}, "7zz", &harness.store};
  std::unique_ptr<OpeningEngine> engine;
  std::unique_ptr<MainWindowOpening> opening;
};

}  // namespace folivant::testing
