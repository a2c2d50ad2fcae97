#include "containers/sevenz_backend.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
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
    return SevenZipBackend([this] { return base(); }, limits, std::move(program));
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

}  // namespace
}  // namespace folivant
