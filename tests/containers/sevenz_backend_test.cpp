#include "containers/sevenz_backend.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/config_lines.h"
#include "app/config_writer.h"
#include "app/manage_files.h"
#include "platform/file_dialog/open_dialogs.h"
#include "platform/free_space.h"
#include "platform/message_box.h"
#include "tests/support/child_test.h"
#include "tests/support/deep_tree.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using platform::ScopedOpenFileDialogAnswerer;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Runs 7zz in `folder` with the given arguments; the fixture builder.
void SevenZip(const std::string& folder, const QStringList& arguments) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(folder));
  process.setStandardInputFile(QProcess::nullDevice());
  process.start("7zz", arguments);
  ASSERT_TRUE(process.waitForFinished(60000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The files (any kind) below `folder`, relative to it.
std::set<std::string> TreeOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

class SevenZipBackendTest : public ::testing::Test {
 protected:
  SevenZipBackendTest() {
    fs::create_directory(base());
    fs::create_directory(source());
  }

  // The back-end's base folder, and a folder the fixtures are made in.
  std::string base() const { return dir_.File("base") + "/"; }
  std::string source() const { return dir_.File("src") + "/"; }

  SevenZipBackend Backend(SevenZipLimits limits = {}, std::string program = "7zz") {
    return SevenZipBackend([this] { return base(); }, limits, std::move(program), &config_);
  }

  // A stand-in for 7zz at `name` in the test folder: a shell script that
  // notes its first argument in "runs.log", then runs `body` (where "$@"
  // are its arguments).
  std::string FakeProgram(const std::string& name, const std::string& body) {
    const std::string program = dir_.File(name);
    WriteBytes(program, "#!/bin/sh\necho \"$1\" >> '" + dir_.File("runs.log") + "'\n" + body + "\n");
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }
  // The first arguments of the stand-in's runs so far (the runs of one
  // listing overlap, so their order is not kept).
  std::multiset<std::string> Runs() const {
    std::multiset<std::string> runs;
    const std::string log = ReadBytes(dir_.File("runs.log"));
    for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
      runs.insert(log.substr(at, end - at));
    }
    return runs;
  }

  // An archive `name` in the test folder holding `files` (name, content),
  // made from a fresh source tree with the extra 7zz switches.
  std::string MakeArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                          const QStringList& switches = {}) {
    fs::remove_all(source());
    fs::create_directory(source());
    QStringList members;
    for (const auto& [member, content] : files) {
      fs::create_directories(fs::path(source() + member).parent_path());
      WriteBytes(source() + member, content);
      members << QString::fromStdString(member.substr(0, member.find('/')));
    }
    members.removeDuplicates();
    const std::string archive = dir_.File(name);
    SevenZip(source(), QStringList{"a", "-bso0", "-bsp0"} + switches + QStringList{QString::fromStdString(archive)} +
                           members);
    fs::remove_all(source());
    fs::create_directory(source());
    return archive;
  }

  std::string Catalogue(const char* key) { return LanguageCatalogue().GetString(key); }

  TempDir dir_;
  ConfigStore config_;
  // Swallows the boxes of tests that do not look at them.
  ScopedMessageBoxAnswerer quiet_;
};

TEST_F(SevenZipBackendTest, ListsOnlyRegularPictureFilesAndExtractsThem) {
  ScopedMessageBoxAnswerer boxes;
  fs::create_directories(source() + "sub");
  WriteBytes(source() + "a.jpg", "page a");
  WriteBytes(source() + "sub/b.png", "page b");
  WriteBytes(source() + "notes.txt", "about");
  fs::create_symlink("a.jpg", source() + "link.jpg");
  fs::create_symlink("sub", source() + "linked_folder");
  const std::string archive = dir_.File("plain.cb7");
  SevenZip(source(), {"a", "-bso0", "-snl", QString::fromStdString(archive), "a.jpg", "sub", "notes.txt",
                      "link.jpg", "linked_folder"});

  SevenZipBackend backend = Backend();
  PageEntries pages{"old"};
  std::string info;
  ListRequest request;
  request.want_info = true;
  request.info_entry = &info;
  ASSERT_TRUE(backend.List(archive, pages, request));
  const std::string folder = backend.current_folder();
  EXPECT_EQ(folder, base() + "FL7Z/");
  EXPECT_EQ(pages, (PageEntries{folder + "a.jpg", folder + "sub/b.png"}));
  EXPECT_EQ(info, folder + "notes.txt");
  EXPECT_TRUE(boxes.shown().empty());

  const std::string out = dir_.File("out");
  fs::create_directory(out);
  WriteBytes(out + "/page.jpg", "older page");
  ASSERT_TRUE(backend.Extract(archive, pages[1], out, "page.jpg", true));
  EXPECT_EQ(ReadBytes(out + "/page.jpg"), "page b");
  EXPECT_EQ(TreeOf(out), (std::set<std::string>{"page.jpg"}));
}

// A page handed out is the unpacked file itself under a second name, not
// a second copy on the disk; a read-only one is copied, so that its user
// can delete what it was given.
TEST_F(SevenZipBackendTest, ExtractMakesNoSecondCopy) {
  const std::string archive = MakeArchive("a.cb7", {{"p.jpg", "pic"}, {"q.jpg", "read-only"}});
  SevenZipBackend backend = Backend();
  PageEntries pages;
  ASSERT_TRUE(backend.List(archive, pages, {}));
  ASSERT_EQ(pages.size(), 2u);
  fs::permissions(pages[1], fs::perms::owner_read);
  const std::string out = dir_.File("out");
  fs::create_directory(out);
  struct stat unpacked {}, given {};
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable);
    const std::string& page = pages[writable ? 0 : 1];
    ASSERT_TRUE(backend.Extract(archive, page, out, "page.jpg", true));
    ASSERT_EQ(::stat(page.c_str(), &unpacked), 0);
    ASSERT_EQ(::stat((out + "/page.jpg").c_str(), &given), 0);
    EXPECT_EQ(given.st_ino == unpacked.st_ino, writable);
    EXPECT_EQ(ReadBytes(out + "/page.jpg"), writable ? "pic" : "read-only");
    EXPECT_TRUE(DeleteFileIfExists(out + "/page.jpg"));
    EXPECT_EQ(ReadBytes(page), writable ? "pic" : "read-only");
  }
  EXPECT_TRUE(TreeOf(out).empty());
}

TEST_F(SevenZipBackendTest, ExtractRefusesWhatTheListingDidNotGive) {
  const std::string archive = MakeArchive("a.cb7", {{"p.jpg", "pic"}});
  SevenZipBackend backend = Backend();
  PageEntries pages;
  ASSERT_TRUE(backend.List(archive, pages, {}));
  const std::string folder = backend.current_folder();
  fs::create_symlink("/etc/hostname", folder + "link.jpg");
  const std::string out = dir_.File("out");
  fs::create_directory(out);
  for (const std::string& entry : {std::string("/etc/hostname"), folder + "../FL7Z/p.jpg", folder + "link.jpg",
                                  folder + "missing.jpg", folder}) {
    SCOPED_TRACE(entry);
    ScopedMessageBoxAnswerer boxes;
    EXPECT_FALSE(backend.Extract(archive, entry, out, "x.jpg", true));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  }
  EXPECT_TRUE(TreeOf(out).empty());
}

TEST_F(SevenZipBackendTest, UnreadableArchivesFailWithTheErrorMessageAndLeaveNothing) {
  const std::string data_encrypted = MakeArchive("data.cb7", {{"p.jpg", "pic"}}, {"-psecret"});
  const std::string names_encrypted = MakeArchive("names.cb7", {{"p.jpg", "pic"}}, {"-psecret", "-mhe=on"});
  const std::string valid = MakeArchive("valid.cb7", {{"p.jpg", std::string(5000, 'x')}});
  const std::string truncated = dir_.File("cut.cb7");
  WriteBytes(truncated, ReadBytes(valid).substr(0, 40));
  const std::string garbage = dir_.File("garbage.cb7");
  WriteBytes(garbage, "this is no archive at all");

  for (const std::string& archive : {data_encrypted, names_encrypted, truncated, garbage, dir_.File("none.cb7")}) {
    SCOPED_TRACE(archive);
    ScopedMessageBoxAnswerer boxes;
    SevenZipBackend backend = Backend();
    PageEntries pages{"kept"};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(backend.List(archive, pages, {}));
    // An encrypted archive must not sit waiting for a password.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(pages, PageEntries{"kept"});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Folivant");
    EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(TreeOf(base()).empty());
  }
}

TEST_F(SevenZipBackendTest, ArchiveWithoutPagesIsToldSoOrGivesAnEmptyListSilently) {
  const std::string text_only = MakeArchive("text.cb7", {{"readme.txt", "x"}});
  const std::string nested = MakeArchive("nested.cb7", {{"inner.cbz", "x"}});
  struct Case {
    std::string archive;
    const char* key;
  };
  for (const Case& c : {Case{text_only, "FRMMSGBOX_NOPAGESINCOMPRFILE"},
                        Case{nested, "FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED"}}) {
    SCOPED_TRACE(c.archive);
    ScopedMessageBoxAnswerer boxes;
    SevenZipBackend backend = Backend();
    PageEntries pages{"kept"};
    EXPECT_FALSE(backend.List(c.archive, pages, {}));
    EXPECT_EQ(pages, PageEntries{"kept"});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, fs::path(c.archive).filename().string());
    EXPECT_EQ(boxes.shown()[0].text, Catalogue(c.key));

    ListRequest quiet;
    quiet.report_errors = false;
    EXPECT_TRUE(backend.List(c.archive, pages, quiet));
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(TreeOf(base()).empty());
  }
}

TEST_F(SevenZipBackendTest, FailedOpenKeepsTheShownContainerAndASuccessfulOneReplacesIt) {
  const std::string first = MakeArchive("first.cb7", {{"one.jpg", "first page"}});
  const std::string encrypted = MakeArchive("locked.cb7", {{"p.jpg", "x"}}, {"-psecret"});
  const std::string pageless = MakeArchive("text.cb7", {{"readme.txt", "x"}});
  const std::string second = MakeArchive("second.cb7", {{"two.jpg", "second page"}});
  const std::string out = dir_.File("out");
  fs::create_directory(out);

  SevenZipBackend backend = Backend();
  PageEntries shown;
  ASSERT_TRUE(backend.List(first, shown, {}));
  const PageEntries first_pages = shown;
  for (const std::string& failing : {encrypted, pageless}) {
    EXPECT_FALSE(backend.List(failing, shown, {}));
    EXPECT_EQ(shown, first_pages);
    ASSERT_TRUE(backend.Extract(first, shown[0], out, "p.jpg", true));
    EXPECT_EQ(ReadBytes(out + "/p.jpg"), "first page");
  }

  ASSERT_TRUE(backend.List(second, shown, {}));
  EXPECT_EQ(backend.current_folder(), base() + "FL7Zb/");
  EXPECT_EQ(TreeOf(base()), (std::set<std::string>{"FL7Zb", "FL7Zb/two.jpg"}));
  ASSERT_TRUE(backend.Extract(second, shown[0], out, "p.jpg", true));
  EXPECT_EQ(ReadBytes(out + "/p.jpg"), "second page");
  EXPECT_FALSE(backend.Extract(first, first_pages[0], out, "q.jpg", false));

  // The next one takes the first folder again.
  ASSERT_TRUE(backend.List(first, shown, {}));
  EXPECT_EQ(TreeOf(base()), (std::set<std::string>{"FL7Z", "FL7Z/one.jpg"}));
}

TEST_F(SevenZipBackendTest, CapsRefuseArchivesBeforeUnpacking) {
  const std::string archive = MakeArchive("big.cb7", {{"a.jpg", std::string(3000, 'a')}, {"b.jpg", "b"}});
  SevenZipLimits few_files;
  few_files.max_files = 1;
  SevenZipLimits few_bytes;
  few_bytes.max_unpacked_bytes = 3000;
  SevenZipLimits enough;
  enough.max_files = 2;
  enough.max_unpacked_bytes = 3001;
  for (const SevenZipLimits& limits : {few_files, few_bytes}) {
    ScopedMessageBoxAnswerer boxes;
    SevenZipBackend backend = Backend(limits);
    PageEntries pages;
    EXPECT_FALSE(backend.List(archive, pages, {}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
    EXPECT_TRUE(TreeOf(base()).empty());
  }
  SevenZipBackend backend = Backend(enough);
  PageEntries pages;
  EXPECT_TRUE(backend.List(archive, pages, {}));
  EXPECT_EQ(pages.size(), 2u);
}

// An archive whose listing is over a cap is refused from the listing,
// however long the unpack would take: the stand-in's unpack would write the
// archive out and then hang, and its listing comes late.
TEST_F(SevenZipBackendTest, UnpackOverTheCapsIsStoppedAndCleaned) {
  const std::string archive = MakeArchive("bomb.cb7", {{"a.jpg", std::string(1 << 20, '\0')}});
  const std::string program = FakeProgram(
      "stalling7z", "if [ \"$1\" = x ]; then 7zz \"$@\"; exec sleep 30; fi\nsleep 0.5\nexec 7zz \"$@\"");
  SevenZipLimits limits;
  limits.max_unpacked_bytes = 1000;
  SevenZipBackend backend = Backend(limits, program);
  ScopedMessageBoxAnswerer boxes;
  PageEntries pages;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(backend.List(archive, pages, {}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
  EXPECT_TRUE(TreeOf(base()).empty());
}

// Only a real 7z archive is read: a bzip2 or gzip stream named .cb7 is
// refused from its listing, before any unpack could write what it holds.
TEST_F(SevenZipBackendTest, OnlyA7zArchiveIsRead) {
  const std::string program = FakeProgram("logging7z", "exec 7zz \"$@\"");
  SevenZipLimits limits;
  limits.max_unpacked_bytes = 1 << 20;
  for (const char* module : {"bz2", "gzip"}) {
    SCOPED_TRACE(module);
    const std::string archive = dir_.File(std::string(module) + ".cb7");
    ASSERT_EQ(QProcess::execute("/usr/bin/python3",
                                {"-c",
                                 QString("import sys, %1\nopen(sys.argv[1], 'wb').write(%1.compress(bytes(4 << 20)))")
                                     .arg(module),
                                 QString::fromStdString(archive)}),
              0);
    fs::remove(dir_.File("runs.log"));
    ScopedMessageBoxAnswerer boxes;
    SevenZipBackend backend = Backend(limits, program);
    PageEntries pages{"kept"};
    EXPECT_FALSE(backend.List(archive, pages, {}));
    EXPECT_EQ(pages, PageEntries{"kept"});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
    EXPECT_EQ(Runs(), std::multiset<std::string>{"l"});
    EXPECT_TRUE(TreeOf(base()).empty());
  }
}

// The cap holds while the program writes, whatever its listing said: a file
// that grows past the cap ends the program, and a folder that fills past
// it is stopped. What was written is deleted. The stand-in lists one small
// page and then writes more.
TEST_F(SevenZipBackendTest, UnpackIsHeldToTheCapWhateverTheListingSays) {
  const std::string archive = MakeArchive("a.cb7", {{"a.jpg", "x"}});
  const std::string listing = "if [ \"$1\" = l ]; then printf -- '----------\\nPath = a.jpg\\nSize = 10\\n\\n'; exit 0; fi\n"
                              "for a; do case \"$a\" in -o*) out=\"${a#-o}\";; esac; done\n";
  struct Case {
    const char* name;
    std::string unpack;
  };
  const Case cases[] = {
      {"one file past the cap", "exec head -c 3000000 /dev/zero > \"$out/a.jpg\""},
      {"files under it that fill past it",
       "for i in 1 2 3 4 5; do head -c 400000 /dev/zero > \"$out/p$i.jpg\"; done\nexec sleep 30"},
  };
  SevenZipLimits limits;
  limits.max_unpacked_bytes = 1 << 20;
  limits.time_limit = std::chrono::seconds(15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = FakeProgram("lying7z", listing + c.unpack);
    SevenZipBackend backend = Backend(limits, program);
    ScopedMessageBoxAnswerer boxes;
    PageEntries pages{"kept"};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(backend.List(archive, pages, {}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(pages, PageEntries{"kept"});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
    EXPECT_TRUE(TreeOf(base()).empty());
  }
}

// The page cap counts pages only: thousands of other files before them use
// none of it, and pages past it are left out.
TEST_F(SevenZipBackendTest, PageCapCountsPagesNotFiles) {
  fs::create_directories(source() + "a");
  fs::create_directories(source() + "b");
  for (int i = 0; i < 5000; ++i) WriteBytes(source() + "a/" + std::to_string(10000 + i) + ".txt", "");
  for (int i = 0; i < 10000; ++i) WriteBytes(source() + "b/" + std::to_string(10000 + i) + ".jpg", "");
  const std::string archive = dir_.File("many.cb7");
  SevenZip(source(), {"a", "-bso0", "-bsp0", "-mx1", QString::fromStdString(archive), "a", "b"});

  SevenZipBackend backend = Backend();
  PageEntries pages;
  ASSERT_TRUE(backend.List(archive, pages, {}));
  ASSERT_EQ(pages.size(), kSevenZipPageLimit);
  EXPECT_EQ(pages.front(), backend.current_folder() + "b/10000.jpg");
  EXPECT_EQ(pages.back(), backend.current_folder() + "b/19998.jpg");
}

// The archive's size plus the floor must be free on the unpack folder's
// disk; short of it the reader is told so (in Czech here), nothing is
// unpacked and the container on view stays.
TEST_F(SevenZipBackendTest, ShortDiskIsToldBeforeUnpacking) {
  LanguageCatalogue().SetLanguageSelected(6);
  const CLanguage& czech = LanguageCatalogue();
  const std::string shown = MakeArchive("shown.cb7", {{"one.jpg", "first page"}});
  const std::string big = MakeArchive("big.cb7", {{"a.jpg", std::string(100000, 'a')}});
  SevenZipBackend backend = Backend();
  PageEntries pages;
  ASSERT_TRUE(backend.List(shown, pages, {}));
  const PageEntries shown_pages = pages;
  const std::uint64_t needed = 100000 + platform::kFreeSpaceFloorBytes;
  for (const std::uint64_t free : {std::uint64_t{0}, needed - 1, needed}) {
    SCOPED_TRACE(free);
    std::vector<std::string> asked;
    platform::ScopedFreeSpace space([&](const std::string& path) -> std::optional<std::uint64_t> {
      asked.push_back(path);
      return free;
    });
    ScopedMessageBoxAnswerer boxes;
    const bool listed = backend.List(big, pages, {});
    EXPECT_EQ(asked, std::vector<std::string>{base()});
    if (free >= needed) {
      EXPECT_TRUE(listed);
      EXPECT_TRUE(boxes.shown().empty());
      EXPECT_EQ(pages.size(), 1u);
      break;
    }
    EXPECT_FALSE(listed);
    EXPECT_EQ(pages, shown_pages);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_NE(boxes.shown()[0].text.find(big), std::string::npos);
    constexpr std::uint64_t kMb = 1 << 20;
    EXPECT_EQ(boxes.shown()[0].text,
              big + "\n" + czech.GetString("MSGBOX_NOFREESPACE") + " " + base() + ": " +
                  std::to_string((needed + kMb - 1) / kMb) + " " + czech.GetString("MSGBOX_MBNEEDED") + ", " +
                  std::to_string(free / kMb) + " " + czech.GetString("MSGBOX_MBFREE") + ".");
    EXPECT_EQ(TreeOf(base()), (std::set<std::string>{"FL7Z", "FL7Z/one.jpg"}));
  }
  LanguageCatalogue().SetLanguageSelected(0);
}

// Opening the next archive never holds two unpacked archives: the one on
// view is gone before the next unpack starts.
TEST_F(SevenZipBackendTest, NextUnpackStartsWithTheShownOneDeleted) {
  const std::string first = MakeArchive("first.cb7", {{"one.jpg", "first page"}});
  const std::string second = MakeArchive("second.cb7", {{"two.jpg", "second page"}});
  const std::string seen = dir_.File("seen.log");
  const std::string program =
      FakeProgram("watching7z", "if [ \"$1\" = x ]; then find '" + base() + "' -type f >> '" + seen +
                                    "'; echo -- >> '" + seen + "'; fi\nexec 7zz \"$@\"");
  SevenZipBackend backend = Backend({}, program);
  PageEntries pages;
  ASSERT_TRUE(backend.List(first, pages, {}));
  ASSERT_TRUE(backend.List(second, pages, {}));
  EXPECT_EQ(pages, PageEntries{base() + "FL7Zb/two.jpg"});
  EXPECT_EQ(ReadBytes(seen), "--\n--\n");
  EXPECT_EQ(TreeOf(base()), (std::set<std::string>{"FL7Zb", "FL7Zb/two.jpg"}));
}

// While 7zz runs the event loop goes on: timers fire.
TEST_F(SevenZipBackendTest, WaitKeepsTimersRunning) {
  const std::string first = MakeArchive("first.cb7", {{"one.jpg", "first page"}});
  const std::string second = MakeArchive("second.cb7", {{"two.jpg", "second page"}});
  const std::string program = FakeProgram("slow7z", "sleep 0.3\nexec 7zz \"$@\"");
  SevenZipBackend backend = Backend({}, program);
  ScopedMessageBoxAnswerer boxes;

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(5);

  PageEntries pages;
  ASSERT_TRUE(backend.List(first, pages, {}));
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(Runs(), (std::multiset<std::string>{"l", "x"}));
  EXPECT_EQ(pages, PageEntries{base() + "FL7Z/one.jpg"});
  EXPECT_EQ(TreeOf(base()), (std::set<std::string>{"FL7Z", "FL7Z/one.jpg"}));

  // The next listing unpacks into the other folder.
  ASSERT_TRUE(backend.List(second, pages, {}));
  EXPECT_EQ(pages, PageEntries{base() + "FL7Zb/two.jpg"});
}

// The program is the configuration's SevenZip path when that names a program,
// else 7zz on PATH; with neither, the reader is asked whether 7-Zip is
// installed and where, and the answer is remembered in the configuration.
TEST_F(SevenZipBackendTest, MissingProgramIsAskedForAndRemembered) {
  const std::string archive = MakeArchive("a.cb7", {{"p.jpg", "pic"}});
  const std::string seven_zip = QStandardPaths::findExecutable("7zz").toStdString();
  ASSERT_FALSE(seven_zip.empty());
  const std::string missing_name = "folivant-no-such-7z";
  // A file the dialog's filter lets through that cannot be run.
  const std::string readme = dir_.File("7z-readme.txt");
  WriteBytes(readme, "7-Zip for Linux");

  struct Case {
    const char* name;
    std::string configured;       // line 103 beforehand
    std::string name_on_path;
    MsgResult answer;             // to the question, when asked
    std::string chosen;           // in the dialog, when shown ("" cancels)
    bool listed;
    std::size_t questions;
    std::size_t dialogs;
    std::string remembered;       // line 103 afterwards
  };
  const Case cases[] = {
      {"configured", seven_zip, missing_name, MsgResult::No, "", true, 0, 0, seven_zip},
      {"on PATH", dir_.File("gone/7zz"), "7zz", MsgResult::No, "", true, 0, 0, dir_.File("gone/7zz")},
      {"declined", "", missing_name, MsgResult::No, "", false, 1, 0, ""},
      {"cancelled", dir_.File("gone/7zz"), missing_name, MsgResult::Yes, "", false, 1, 1, dir_.File("gone/7zz")},
      {"chosen", "", missing_name, MsgResult::Yes, seven_zip, true, 1, 1, seven_zip},
      {"configured file is no program", readme, missing_name, MsgResult::No, "", false, 1, 0, readme},
      {"chosen file is no program", "", missing_name, MsgResult::Yes, readme, false, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_ = {};
    config_.ConfigLines[CfgSevenZipPath] = c.configured;
    ScopedMessageBoxAnswerer boxes({c.answer});
    ScopedOpenFileDialogAnswerer dialogs({c.chosen});
    SevenZipBackend backend = Backend({}, c.name_on_path);
    PageEntries pages{"kept"};
    EXPECT_EQ(backend.List(archive, pages, {}), c.listed);
    EXPECT_EQ(pages, c.listed ? PageEntries{base() + "FL7Z/p.jpg"} : PageEntries{"kept"});
    // A declined question or a cancelled dialog is the end: no error box.
    ASSERT_EQ(boxes.shown().size(), c.questions);
    if (c.questions > 0) {
      EXPECT_EQ(boxes.shown()[0].title, Catalogue("ERROR"));
      EXPECT_EQ(boxes.shown()[0].text, Catalogue("FRMPDF_7ZIPNECCESARY"));
      EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Question);
      EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::YesNo);
    }
    ASSERT_EQ(dialogs.shown().size(), c.dialogs);
    if (c.dialogs > 0) {
      EXPECT_EQ(dialogs.shown()[0].title, Catalogue("FRMPDF_7ZIPNECCESARY2"));
      EXPECT_EQ(dialogs.shown()[0].filter_pattern, "7z*");
      EXPECT_EQ(dialogs.shown()[0].start_folder, CurrentProgramLocation().folder);
    }
    EXPECT_EQ(config_.Line(CfgSevenZipPath), c.remembered);
    const bool stored = c.remembered != c.configured;
    EXPECT_EQ(config_.ConfigLineChanged[CfgSevenZipPath], stored);
    EXPECT_EQ(config_.ConfigDirty, stored);
    if (!c.listed) {
      EXPECT_TRUE(TreeOf(base()).empty());
    }
    fs::remove_all(base());
    fs::create_directory(base());
  }
}

TEST_F(SevenZipBackendTest, ProgramOutlivingItsTimeLimitIsStopped) {
  const std::string program = dir_.File("slow7z");
  WriteBytes(program, "#!/bin/sh\nexec sleep 30\n");
  fs::permissions(program, fs::perms::owner_all);
  const std::string archive = MakeArchive("a.cb7", {{"p.jpg", "x"}});
  SevenZipLimits limits;
  limits.time_limit = std::chrono::milliseconds(300);
  SevenZipBackend backend = Backend(limits, program);
  ScopedMessageBoxAnswerer boxes;
  PageEntries pages;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(backend.List(archive, pages, {}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, archive + " 7Zip Error");
}

TEST_F(SevenZipBackendTest, HostileNamesLandInsideTheUnpackFolder) {
  // "../evil.jpg" relative to a folder below the source, and an absolute
  // name: both made by 7zz itself with full paths kept.
  fs::create_directories(source() + "deep");
  WriteBytes(source() + "evil.jpg", "up");
  const std::string dotdot = dir_.File("dotdot.cb7");
  SevenZip(source() + "deep", {"a", "-bso0", "-spf", QString::fromStdString(dotdot), "../evil.jpg"});
  const std::string absolute = dir_.File("absolute.cb7");
  SevenZip(source(), {"a", "-bso0", "-spf", QString::fromStdString(absolute),
                      QString::fromStdString(source() + "evil.jpg")});
  fs::remove_all(source());
  const std::set<std::string> before = TreeOf(dir_.path());

  SevenZipBackend backend = Backend();
  for (const std::string& archive : {dotdot, absolute}) {
    SCOPED_TRACE(archive);
    PageEntries pages;
    ASSERT_TRUE(backend.List(archive, pages, {}));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rfind(backend.current_folder(), 0), 0u);
    EXPECT_EQ(ReadBytes(pages[0]), "up");
      for (const std::string& name : TreeOf(dir_.path())) {
      if (!before.contains(name)) {
        EXPECT_EQ(name.rfind("base/", 0), 0u) << name;
      }
    }
  }
  EXPECT_FALSE(fs::exists(source() + "evil.jpg"));
}

// ---- A deep folder chain with few descriptors ----

constexpr int kChainLevels = 1000;

std::string Chain() {
  std::string chain;
  for (int level = 0; level < kChainLevels; ++level) chain += "d/";
  return chain;
}

// With at most 100 descriptors open, a limit the 7zz runs inherit, the
// archive FOLIVANT_TEST_ARCHIVE (a.jpg "a", c/first.jpg "first" and
// c/<chain>/last.jpg "last") is unpacked into FOLIVANT_TEST_BASE: listed
// in full, and held to a cap that only the bottom page takes it past. The
// unpack folder is measured while 7zz writes and after, and listed once it
// is done; a walk holding a descriptor per level stops partway down.
TEST(SevenZipBackendChild, DISABLED_DeepChainWithFewDescriptors) {
  const char* archive = std::getenv("FOLIVANT_TEST_ARCHIVE");
  const char* base = std::getenv("FOLIVANT_TEST_BASE");
  const char* lying = std::getenv("FOLIVANT_TEST_LYING_PROGRAM");
  ASSERT_NE(archive, nullptr);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(lying, nullptr);
  ASSERT_TRUE(testing::LowerDescriptorLimit(100));
  ConfigStore config;
  const std::string folder = std::string(base) + "FL7Z/";
  const std::string bottom = folder + "c/" + Chain() + "last.jpg";
  {
    ScopedMessageBoxAnswerer boxes;
    SevenZipBackend backend([base] { return std::string(base); }, {}, "7zz", &config);
    PageEntries pages;
    ASSERT_TRUE(backend.List(archive, pages, {}));
    EXPECT_TRUE(boxes.shown().empty());
    // 7zz unpacked the whole chain under the limit ...
    ASSERT_EQ(ReadBytes(bottom), "last");
    // ... and the listing went down to its bottom.
    EXPECT_EQ(pages, (PageEntries{folder + "a.jpg", folder + "c/first.jpg", bottom}));
  }
  {
    // The stand-in's listing gives one byte; the unpack writes 10, of
    // which the bottom page's 4 take it past the cap.
    SevenZipLimits limits;
    limits.max_unpacked_bytes = 8;
    ScopedMessageBoxAnswerer boxes;
    SevenZipBackend backend([base] { return std::string(base); }, limits, lying, &config);
    PageEntries pages{"kept"};
    EXPECT_FALSE(backend.List(archive, pages, {}));
    EXPECT_EQ(pages, PageEntries{"kept"});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, std::string(archive) + " 7Zip Error");
    EXPECT_TRUE(fs::is_empty(base));
  }
}

TEST_F(SevenZipBackendTest, DeepChainIsListedAndMeasuredWithFewDescriptors) {
  if (QStandardPaths::findExecutable("7zz").isEmpty()) GTEST_SKIP() << "7zz (package 7zip) is not installed";
  const testing::DeepTreeFolder deep;
  const std::string from = deep.Path() + "/src/";
  const std::string base = deep.Path() + "/base/";
  fs::create_directory(from);
  fs::create_directory(base);
  ASSERT_TRUE(testing::MakeDeepTree(from + "c", kChainLevels, nullptr));
  WriteBytes(from + "c/" + Chain() + "last.jpg", "last");
  WriteBytes(from + "c/first.jpg", "first");
  WriteBytes(from + "a.jpg", "a");
  const std::string archive = dir_.File("deep.cb7");
  SevenZip(from, {"a", "-bso0", "-bsp0", QString::fromStdString(archive), "a.jpg", "c"});
  testing::RemoveDeepTree(from);
  const std::string lying = FakeProgram(
      "lying7z", "if [ \"$1\" = l ]; then printf -- '----------\\nPath = a.jpg\\nSize = 1\\n\\n'; exit 0; fi\n"
                 "exec 7zz \"$@\"");

  const testing::ChildTestRun child =
      testing::RunTestInChild("SevenZipBackendChild.DISABLED_DeepChainWithFewDescriptors",
                              {{"FOLIVANT_TEST_ARCHIVE", archive},
                               {"FOLIVANT_TEST_BASE", base},
                               {"FOLIVANT_TEST_LYING_PROGRAM", lying}},
                              180000);
  ASSERT_TRUE(child.finished) << child.output;
  EXPECT_TRUE(child.passed) << child.output;
}

}  // namespace
}  // namespace folivant
