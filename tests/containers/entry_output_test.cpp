#include "containers/zip/entry_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "containers/zip/zip_messages.h"
#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant::zip {
namespace {

namespace fs = std::filesystem;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;

bool Write(const std::string& name, const std::string& folder, const std::string& bytes, std::uint16_t date = 0,
           std::uint16_t time = 0) {
  return WriteEntryFile(name, folder, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), date, time);
}

std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_directory()) files.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(EntryOutputTest, HostileNamesStayInsideTheFolder) {
  struct Case {
    std::string name;
    std::optional<std::vector<std::string>> parts;
  } cases[] = {
      {"page.jpg", {{"page.jpg"}}},
      {"a/b/page.jpg", {{"a", "b", "page.jpg"}}},
      {"a\\b\\page.jpg", {{"a", "b", "page.jpg"}}},
      {"../../etc/passwd", {{"etc", "passwd"}}},
      {"a/../../b.jpg", {{"a", "b.jpg"}}},
      {"/abs/p.jpg", {{"abs", "p.jpg"}}},
      {"C:\\Windows\\p.jpg", {{"Windows", "p.jpg"}}},
      {"c:p.jpg", {{"p.jpg"}}},
      {"./x/./p.jpg", {{"x", "p.jpg"}}},
      {"x//p.jpg", {{"x", "p.jpg"}}},
      {"..", std::nullopt},
      {"a/..", {{"a"}}},
      {"", std::nullopt},
      {"/", std::nullopt},
      {std::string("bad\0name.jpg", 12), std::nullopt},
      {std::string(255, 'n'), {{std::string(255, 'n')}}},
      {std::string(256, 'n'), std::nullopt},
      {"dir/" + std::string(300, 'n') + "/p.jpg", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeEntryPath(c.name), c.parts) << c.name;

  TempDir dir;
  const std::string target = dir.File("target");
  ASSERT_TRUE(Write("../../escaped.jpg", target, "x"));
  ASSERT_TRUE(Write("/abs/p.jpg", target, "y"));
  ASSERT_TRUE(Write("C:\\dos\\q.jpg", target, "z"));
  EXPECT_FALSE(Write("..", target, "no"));
  EXPECT_EQ(FilesBelow(dir.path()),
            (std::vector<std::string>{"target/abs/p.jpg", "target/dos/q.jpg", "target/escaped.jpg"}));
}

TEST(EntryOutputTest, MakesFoldersAndJoinsWithOrWithoutSeparator) {
  TempDir dir;
  ASSERT_TRUE(Write("one.jpg", dir.File("new/levels"), "1"));
  ASSERT_TRUE(Write("two.jpg", dir.File("new/levels") + "/", "2"));
  ASSERT_TRUE(Write("Sub/Deeper/three.jpg", dir.path(), "3"));
  EXPECT_EQ(ReadBytes(dir.File("new/levels/one.jpg")), "1");
  EXPECT_EQ(ReadBytes(dir.File("new/levels/two.jpg")), "2");
  // Folder names keep their case on this platform.
  EXPECT_EQ(ReadBytes(dir.File("Sub/Deeper/three.jpg")), "3");
  // No temporary file is left anywhere.
  for (const std::string& f : FilesBelow(dir.path())) EXPECT_EQ(f.find(".fltmp"), std::string::npos) << f;
}

TEST(EntryOutputTest, ReplacesFilesButNeverFollowsLinks) {
  TempDir dir;
  const std::string target = dir.File("t");
  ASSERT_TRUE(Write("page.jpg", target, "old"));
  ASSERT_TRUE(Write("page.jpg", target, "new"));
  EXPECT_EQ(ReadBytes(target + "/page.jpg"), "new");

  // A link planted under the final name is replaced, its target untouched.
  folivant::testing::WriteBytes(dir.File("outside.txt"), "keep");
  ASSERT_EQ(::symlink(dir.File("outside.txt").c_str(), (target + "/link.jpg").c_str()), 0);
  ASSERT_TRUE(Write("link.jpg", target, "data"));
  EXPECT_EQ(ReadBytes(dir.File("outside.txt")), "keep");
  EXPECT_FALSE(fs::is_symlink(target + "/link.jpg"));
  EXPECT_EQ(ReadBytes(target + "/link.jpg"), "data");

  // A link planted as a folder level is not entered.
  fs::create_directory(dir.File("elsewhere"));
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), (target + "/sub").c_str()), 0);
  EXPECT_FALSE(Write("sub/evil.jpg", target, "x"));
  EXPECT_TRUE(fs::is_empty(dir.File("elsewhere")));

  // A folder under the final name cannot be replaced.
  fs::create_directory(target + "/folder.jpg");
  EXPECT_FALSE(Write("folder.jpg", target, "x"));
}

TEST(EntryOutputTest, GivesTheFileTheEntrysDosTime) {
  TempDir dir;
  // 2021-07-15 13:45:58: date (41 << 9) | (7 << 5) | 15, time (13 << 11) | (45 << 5) | 29.
  const std::uint16_t date = (41 << 9) | (7 << 5) | 15;
  const std::uint16_t time = (13 << 11) | (45 << 5) | 29;
  ASSERT_TRUE(Write("dated.jpg", dir.path(), "d", date, time));
  std::tm expected{};
  expected.tm_year = 121;
  expected.tm_mon = 6;
  expected.tm_mday = 15;
  expected.tm_hour = 13;
  expected.tm_min = 45;
  expected.tm_sec = 58;
  expected.tm_isdst = -1;
  struct stat st;
  ASSERT_EQ(::stat(dir.File("dated.jpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, std::mktime(&expected));

  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(Write("undated.jpg", dir.path(), "u", 0, 0));
  ASSERT_EQ(::stat(dir.File("undated.jpg").c_str(), &st), 0);
  EXPECT_GE(st.st_mtime, before - 1);
}

TEST(EntryOutputTest, DosDateTimeFields) {
  struct Case {
    std::uint16_t date, time;
    bool valid;
  } cases[] = {
      {(45 << 9) | (1 << 5) | 1, 0, true},       // 2025-01-01 00:00:00
      {(44 << 9) | (2 << 5) | 29, 0, true},      // 2024-02-29 (leap year)
      {(45 << 9) | (2 << 5) | 29, 0, false},     // 2025-02-29
      {(45 << 9) | (4 << 5) | 31, 0, false},     // April 31
      {0, 0x6000, false},                        // month 0, day 0
      {(45 << 9) | (13 << 5) | 1, 0, false},     // month 13
      {(45 << 9) | (1 << 5) | 1, 24 << 11, false},
      {(45 << 9) | (1 << 5) | 1, (23 << 11) | (60 << 5), false},
      {(45 << 9) | (1 << 5) | 1, 30, false},     // 60 seconds
      {(45 << 9) | (1 << 5) | 1, (23 << 11) | (59 << 5) | 29, true},
  };
  for (const Case& c : cases) EXPECT_EQ(DosDateTimeToDate(c.date, c.time).has_value(), c.valid) << c.date << " " << c.time;
  const std::tm tm = *DosDateTimeToDate((41 << 9) | (7 << 5) | 15, (13 << 11) | (45 << 5) | 29);
  EXPECT_EQ(tm.tm_year + 1900, 2021);
  EXPECT_EQ(tm.tm_mon + 1, 7);
  EXPECT_EQ(tm.tm_mday, 15);
  EXPECT_EQ(tm.tm_sec, 58);
}

TEST(EntryOutputTest, FailedWritesLeaveNothingUnderTheFinalName) {
  TempDir dir;
  ASSERT_TRUE(Write("page.jpg", dir.path(), "old"));
  for (platform::FsOp op : {platform::FsOp::Write, platform::FsOp::Rename}) {
    platform::ScopedFsFault fault([op](platform::FsOp o, const std::string&) { return o == op ? ENOSPC : 0; });
    EXPECT_FALSE(Write("page.jpg", dir.path(), std::string(3 << 20, 'n')));
    EXPECT_FALSE(Write("fresh.jpg", dir.path(), "n"));
  }
  EXPECT_EQ(ReadBytes(dir.File("page.jpg")), "old");
  EXPECT_EQ(FilesBelow(dir.path()), std::vector<std::string>{"page.jpg"});
}

TEST(EntryOutputTest, FolderThatCannotBeMadeIsReported) {
  TempDir dir;
  std::vector<std::string> messages;
  ScopedZipMessageSink sink([&](const std::string& m) { messages.push_back(m); });
  platform::ScopedFsFault fault([](platform::FsOp o, const std::string&) { return o == platform::FsOp::MakeDir ? EACCES : 0; });
  EXPECT_FALSE(MakeFolderPath(dir.File("a/b")));
  EXPECT_FALSE(Write("p.jpg", dir.File("c"), "x"));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(dir.File("a")), std::string::npos);
  EXPECT_NE(messages[0].find(std::strerror(EACCES)), std::string::npos);
  EXPECT_TRUE(MakeFolderPath(dir.path()));  // an existing folder needs nothing
}

}  // namespace
}  // namespace folivant::zip
