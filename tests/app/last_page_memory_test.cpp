/*
 * Checks how the page at which a reader leaves a comic container is saved to the position list, a
 * text file of `key page` lines, and looked up again. The tests seed that file in a temporary
 * folder, leave a container through the fixture's helper and compare the file byte for byte. A
 * stubbed fingerprint supplies the key, so expected lines can be spelled out. The in-memory lists
 * that a save fills are compared too. Where the peer program is built in, two processes write to
 * one folder and lost entries are counted.
 */
#include "app/last_page_memory.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::Exists;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

class LastPageMemoryTest : public ::testing::Test {
 protected:
  LastPageMemoryTest() {
    // Remembering has to be switched on here: with "0" in this line a save doesn't even create the
    // file.
    lines_[CfgRememberReadingPosition] = "1";
    for (const char* name : {"Saga.cbz", "Saga.CB7", "Saga.cba", "saga.cBr", "Saga.zip", "Saga.rar", "Saga.7z",
                             "Saga.ace"}) {
      WriteBytes(dir_.File(name), "PK");
    }
  }

  // Leaves `name`, a container of `count` pages, with `current` (and
  // `second`) shown; its fingerprint is "500".
  void Leave(const std::string& name, int count, int current, int second = -1) {
    LeftDocument document;
    document.document_kind = kind_;
    document.container_path = dir_.File(name);
    document.page_count = count;
    document.current_page = current;
    document.second_page = second;
    SaveRememberedPage(document, lines_, dir_.path(), lists_, fingerprint_);
  }

  std::string File() const { return dir_.File(kPositionListFileName); }

  TempDir dir_;
  ConfigLineArray lines_;
  RememberedLists lists_;
  int kind_ = 2;
  // Ignores the path, so each container gets key 500, even one that isn't on disk. Tests replace
  // it to play a container without a fingerprint.
  FingerprintFunction fingerprint_ = [](const std::string&) { return std::optional<std::string>("500"); };
};

TEST_F(LastPageMemoryTest, WhereTheReaderLeaves) {
  struct Case {
    const char* what;
    int current;
    int second;
    std::string file;
  };
  // Page 1 and the end of the container aren't worth storing. In a pair the second page decides
  // whether the end is reached: 19 with 20 of 20 stores nothing, while 18 with 19 stores the first
  // page, 18.
  const std::vector<Case> cases = {
      {"page 7 of 20", 7, -1, "500 7\r\n"},
      {"page 1", 1, -1, ""},
      {"the last page", 20, -1, ""},
      {"pages 19 and 20 as a pair", 19, 20, ""},
      {"pages 18 and 19 as a pair", 18, 19, "500 18\r\n"},
      {"page 2", 2, -1, "500 2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from an old entry for the same key shows that an empty result means the entry was
    // removed, not merely left unwritten.
    WriteBytes(File(), "500 9\r\n");
    Leave("Saga.cbz", 20, c.current, c.second);
    EXPECT_EQ(ReadBytes(File()), c.file);
  }
}

TEST_F(LastPageMemoryTest, OnlyComicContainersAreRemembered) {
  for (const char* name : {"Saga.CB7", "Saga.cba", "saga.cBr"}) {
    SCOPED_TRACE(name);
    WriteBytes(File(), "");
    Leave(name, 20, 7);
    EXPECT_EQ(ReadBytes(File()), "500 7\r\n");
  }
  // `gone.cbz` has the right extension and gets a fingerprint from the stub, but was never
  // created, so its absence alone keeps it out.
  for (const char* name : {"Saga.zip", "Saga.rar", "Saga.7z", "Saga.ace", "gone.cbz"}) {
    SCOPED_TRACE(name);
    WriteBytes(File(), "");
    Leave(name, 20, 7);
    EXPECT_EQ(ReadBytes(File()), "");
  }
  kind_ = 1;  // loose pictures
  Leave("Saga.cbz", 20, 7);
  EXPECT_EQ(ReadBytes(File()), "");
}

TEST_F(LastPageMemoryTest, SwitchedOffOrWithoutAFingerprintNothingIsWritten) {
  lines_[CfgRememberReadingPosition] = "0";
  Leave("Saga.cbz", 20, 7);
  EXPECT_FALSE(Exists(File()));
  lines_[CfgRememberReadingPosition] = "1";
  fingerprint_ = [](const std::string&) { return std::optional<std::string>(); };
  Leave("Saga.cbz", 20, 7);
  EXPECT_FALSE(Exists(File())) << "a container that vanished stores nothing";
  fingerprint_ = [](const std::string&) { return std::optional<std::string>("500"); };
  Leave("Saga.cbz", 20, 7);
  EXPECT_EQ(ReadBytes(File()), "500 7\r\n") << "the first save creates the file";
}

TEST_F(LastPageMemoryTest, OtherLinesAreKeptOrDroppedByTheirPage) {
  // Lines whose page reads as 1 are dropped, and zero, negative or non-numeric pages count as 1.
  // So do 0x10 and 1e3, which are not taken as 16 and 1000.
  WriteBytes(File(),
             "100 4\r\n"
             "101 0\r\n"
             "102 abc\r\n"
             "103 -3\r\n"
             "104 1\r\n"
             "105 nan\r\n"
             "106 inf\r\n"
             "107 0x10\r\n"
             "108 \r\n"
             "109 1e3\r\n"
             "nokey\r\n"
             "\r\n"
             "500 3\r\n"
             "110 2.5\r\n"
             "500 9\r\n");
  Leave("Saga.cbz", 20, 12);
  EXPECT_EQ(ReadBytes(File()), "100 4\r\nnokey\r\n500 12\r\n110 2.5\r\n500 12\r\n")
      << "both lines of the container rewritten; 2.5 reads as page 2";
  // The arrays still hold, as page 1, entries just dropped from the file. Fifteen lines give
  // fourteen entries: `nokey` and the blank line yield one between them, with an empty key and
  // page 0.
  EXPECT_EQ(lists_.PositionKeys.items,
            (std::vector<std::string>{"100", "101", "102", "103", "104", "105", "106", "107", "108", "109", "",
                                      "500", "110", "500"}));
  EXPECT_EQ(lists_.PositionPages.items, (std::vector<std::int32_t>{4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 12, 2, 12}));

  Leave("Saga.cbz", 20, 1);
  EXPECT_EQ(ReadBytes(File()), "100 4\r\nnokey\r\n110 2.5\r\n") << "both lines of the container removed";
}

TEST_F(LastPageMemoryTest, NewEntriesGoAtTheEndAndTheArraysFollowTheFile) {
  WriteBytes(File(), "100 4\r\n");
  Leave("Saga.cbz", 20, 8);
  EXPECT_EQ(ReadBytes(File()), "100 4\r\n500 8\r\n");
  EXPECT_EQ(lists_.PositionKeys.items, (std::vector<std::string>{"100", "500"}));
  EXPECT_EQ(lists_.PositionPages.items, (std::vector<std::int32_t>{4, 8}));
  EXPECT_EQ(RememberedPage(dir_.File("Saga.cbz"), lines_, lists_, fingerprint_), 8);
}

// A position list with LF line ends (edited by hand, or copied from another
// system) keeps every entry when the next position is saved, written back
// with CR LF.
TEST_F(LastPageMemoryTest, AnLfEndedListKeepsEveryPosition) {
  std::string lf;
  std::string crlf;
  // Pages run from 2 to 41 because a line for page 1 would be dropped by the save. Keys 1000 to
  // 1299 stay clear of the stub's 500, which is appended as entry 301.
  for (int i = 0; i < 300; ++i) {
    const std::string line = std::to_string(1000 + i) + " " + std::to_string(2 + i % 40);
    lf += line + "\n";
    crlf += line + "\r\n";
  }
  WriteBytes(File(), lf);
  Leave("Saga.cbz", 20, 8);
  EXPECT_EQ(ReadBytes(File()), crlf + "500 8\r\n");
  EXPECT_EQ(lists_.PositionKeys.size(), 301u);
  EXPECT_EQ(RememberedPage(dir_.File("Saga.cbz"), lines_, lists_, fingerprint_), 8);
}

#ifdef FOLIVANT_READING_MEMORY_PEER
// Two viewers, as two real processes, leaving containers at the same time:
// the entries of both land.
TEST_F(LastPageMemoryTest, TwoViewersSavingAtOnceBothLand) {
  constexpr int kEach = 150;
  QProcess first;
  QProcess second;
  const QString folder = QString::fromStdString(dir_.path());
  const QString container = QString::fromStdString(dir_.File("Saga.cbz"));
  // Both processes start before either is waited for, so their saves can overlap. Their keys
  // don't: 1000 to 1149 and 5000 to 5149.
  first.start(FOLIVANT_READING_MEMORY_PEER, {"pages", folder, container, "1000", QString::number(kEach)});
  second.start(FOLIVANT_READING_MEMORY_PEER, {"pages", folder, container, "5000", QString::number(kEach)});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(second.exitCode(), 0);

  RememberedLists lists;
  LoadRememberedLists(dir_.path(), lists);
  std::map<std::string, std::int32_t> pages;
  for (std::int64_t i = lists.PositionKeys.lower; i <= lists.PositionKeys.upper(); ++i) {
    pages[lists.PositionKeys[i]] = lists.PositionPages[i];
  }
  int lost = 0;
  for (int i = 0; i < kEach; ++i) {
    for (int base : {1000, 5000}) {
      const auto it = pages.find(std::to_string(base + i));
      if (it == pages.end() || it->second != 2 + i % 17) ++lost;
    }
  }
  EXPECT_EQ(lost, 0);
  // Catches stray keys that the loop above wouldn't notice: 2 x 150 entries and no more.
  EXPECT_EQ(pages.size(), 2u * kEach);
}
#endif

}  // namespace
}  // namespace folivant
