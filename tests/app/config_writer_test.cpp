#include "app/config_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/text_scrambler.h"
#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using platform::FsOp;
using platform::ScopedFsFault;
using testing::TempDir;

const ProgramLocation kProgram{"/opt/folivant", "folivant"};

// Lines "v0".."v291".
ConfigLineArray NumberedLines(const std::string& prefix = "v") {
  ConfigLineArray lines;
  for (int k = 0; k < kConfigLineCount; ++k) lines[static_cast<std::size_t>(k)] = prefix + std::to_string(k);
  return lines;
}

std::string JoinedCrLf(const ConfigLineArray& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

ConfigLineArray FileLines(const std::string& path) {
  CReadWriteFile file;
  file.b_SetPath(path, true, false);
  ConfigLineArray lines;
  EXPECT_TRUE(ReadConfigLines(file, lines));
  return lines;
}

bool AnyMarked(const ConfigStore& store) {
  for (bool flag : store.ConfigLineChanged) {
    if (flag) return true;
  }
  return false;
}

class RecordingAssociations final : public FileAssociations {
 public:
  struct Call {
    std::string ext, folder, exe_name, prog_id, description, icon_path;
  };
  std::map<std::string, std::string> registered;
  std::vector<Call> calls;

  void AssociateFileType(const std::string& ext, const std::string& folder,
                         const std::string& exe_name, const std::string& prog_id,
                         const std::string& description, const std::string& icon_path) override {
    calls.push_back({ext, folder, exe_name, prog_id, description, icon_path});
  }
  std::string GetExtensionProgId(const std::string& ext) override {
    const auto it = registered.find(ext);
    return it == registered.end() ? "" : it->second;
  }
  std::vector<std::string> RegisteredExtensions() const {
    std::vector<std::string> out;
    for (const Call& call : calls) out.push_back(call.ext);
    return out;
  }
};

// A configuration file holding NumberedLines(), a store loaded from it and
// a writer whose first (interval-switching) tick has passed.
class ConfigWriterTest : public ::testing::Test {
 protected:
  ConfigWriterTest() {
    path_ = dir_.File("folivant.cfg");
    testing::WriteBytes(path_, JoinedCrLf(NumberedLines()));
    file_.b_SetPath(path_, true, false);
    store_.ConfigLines = NumberedLines();
  }

  ConfigWriter& StartedWriter() {
    writer_.tmrReWriteCfg_Timer();
    return writer_;
  }

  TempDir dir_;
  std::string path_;
  CReadWriteFile file_;
  ConfigStore store_;
  NoFileAssociations no_associations_;
  ConfigWriter writer_{store_, file_, no_associations_, kProgram};
};

TEST_F(ConfigWriterTest, FirstTickOnlySwitchesToTheFiveSecondInterval) {
  QTimer& timer = writer_.tmrReWriteCfg();
  EXPECT_EQ(timer.objectName(), "tmrReWriteCfg");
  EXPECT_EQ(timer.interval(), 400);
  EXPECT_FALSE(timer.isActive());

  const std::string before = testing::ReadBytes(path_);
  store_.ChangeLine(CfgWheelJump, "7");
  writer_.tmrReWriteCfg_Timer();
  EXPECT_EQ(timer.interval(), 5000);
  EXPECT_EQ(testing::ReadBytes(path_), before);
  EXPECT_TRUE(store_.ConfigDirty);
  EXPECT_TRUE(store_.ConfigLineChanged[CfgWheelJump]);

  writer_.tmrReWriteCfg_Timer();
  const ConfigLineArray on_disk = FileLines(path_);
  EXPECT_EQ(on_disk[CfgWheelJump], "7");
  EXPECT_EQ(on_disk[CfgWheelJump + 1], "v34");
  EXPECT_FALSE(store_.ConfigDirty);
  EXPECT_FALSE(AnyMarked(store_));
}

TEST_F(ConfigWriterTest, RealTimerFirstTimeoutWritesNothingAndKeepsRunning) {
  QTimer& timer = writer_.tmrReWriteCfg();
  const std::string before = testing::ReadBytes(path_);
  timer.start();
  store_.ChangeLine(CfgWheelJump, "7");  // marked right after the window loaded
  QEventLoop loop;
  QTimer::singleShot(700, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 5000);
  EXPECT_EQ(testing::ReadBytes(path_), before);
  EXPECT_TRUE(store_.ConfigLineChanged[CfgWheelJump]);
  timer.stop();
}

TEST_F(ConfigWriterTest, OnlyMarkedLinesReplaceTheFileAsItStandsNow) {
  StartedWriter();
  // Another instance changed line 40 on disk after this store was loaded.
  ConfigLineArray other = NumberedLines();
  other[40] = "theirs";
  testing::WriteBytes(path_, JoinedCrLf(other));
  store_.ConfigLines[41] = "unmarked edit";  // in memory only, never marked
  store_.ChangeLine(42, "mine");

  writer_.tmrReWriteCfg_Timer();

  const ConfigLineArray on_disk = FileLines(path_);
  EXPECT_EQ(on_disk[40], "theirs");
  EXPECT_EQ(on_disk[41], "v41");
  EXPECT_EQ(on_disk[42], "mine");
  EXPECT_EQ(store_.ConfigLines[40], "v40") << "the writer never reads other lines back";
  const std::string bytes = testing::ReadBytes(path_);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), kConfigLineCount);
}

TEST_F(ConfigWriterTest, TwoStoresOnOneFileKeepEachOthersLines) {
  ConfigStore other_store;
  other_store.ConfigLines = NumberedLines();
  ConfigWriter other_writer(other_store, file_, no_associations_, kProgram);
  other_writer.tmrReWriteCfg_Timer();
  StartedWriter();

  store_.ChangeLine(CfgWheelJump, "a33");
  other_store.ChangeLine(CfgWheelChangesPage, "b32");
  writer_.tmrReWriteCfg_Timer();
  other_writer.tmrReWriteCfg_Timer();

  const ConfigLineArray on_disk = FileLines(path_);
  EXPECT_EQ(on_disk[CfgWheelJump], "a33");
  EXPECT_EQ(on_disk[CfgWheelChangesPage], "b32");
}

TEST_F(ConfigWriterTest, DirectCallWithNothingPendingTouchesNoFile) {
  StartedWriter();
  std::vector<std::string> touched;
  ScopedFsFault watch([&](FsOp, const std::string& path) {
    touched.push_back(path);
    return 0;
  });
  writer_.tmrReWriteCfg_Timer();
  EXPECT_TRUE(touched.empty());
}

TEST_F(ConfigWriterTest, FailedWriteLeavesFileWholeAndRetriesAtNextTick) {
  for (FsOp failing : {FsOp::Open, FsOp::Write, FsOp::Sync, FsOp::Rename}) {
    SCOPED_TRACE(static_cast<int>(failing));
    ConfigStore store;
    store.ConfigLines = NumberedLines();
    ConfigWriter writer(store, file_, no_associations_, kProgram);
    writer.tmrReWriteCfg_Timer();
    testing::WriteBytes(path_, JoinedCrLf(NumberedLines()));
    const std::string before = testing::ReadBytes(path_);

    store.ChangeLine(50, "new");
    {
      ScopedFsFault fault([&](FsOp op, const std::string& path) {
        return op == failing && path == path_ ? EIO : 0;
      });
      writer.tmrReWriteCfg_Timer();
    }
    EXPECT_EQ(testing::ReadBytes(path_), before);
    EXPECT_TRUE(store.ConfigDirty);
    EXPECT_TRUE(store.ConfigLineChanged[50]);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "folivant.cfg" || name == "folivant.cfg.lock") << name;
    }

    writer.tmrReWriteCfg_Timer();
    EXPECT_EQ(FileLines(path_)[50], "new");
    EXPECT_FALSE(store.ConfigDirty);
    EXPECT_FALSE(store.ConfigLineChanged[50]);
  }
}

TEST_F(ConfigWriterTest, FileDeletedDuringTheRunIsWrittenWholeAtNextTick) {
  StartedWriter();
  store_.ConfigLines = NumberedLines("s");
  store_.ChangeLine(5, "changed");
  ASSERT_TRUE(std::filesystem::remove(path_));

  writer_.tmrReWriteCfg_Timer();

  ASSERT_TRUE(testing::Exists(path_));
  EXPECT_EQ(FileLines(path_), store_.ConfigLines);
  EXPECT_EQ(testing::ReadBytes(path_).size(), JoinedCrLf(store_.ConfigLines).size());
  EXPECT_FALSE(AnyMarked(store_));
  EXPECT_FALSE(store_.ConfigDirty);
}

TEST_F(ConfigWriterTest, ReadOnlyFileIsNotReplaced) {
  StartedWriter();
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  const std::string before = testing::ReadBytes(path_);
  store_.ChangeLine(60, "new");
  writer_.tmrReWriteCfg_Timer();
  EXPECT_EQ(testing::ReadBytes(path_), before);
  EXPECT_TRUE(store_.ConfigLineChanged[60]);
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// Two real processes share the file: each marks its own line and ticks
// many times, interleaved with the other. With the merge under the lock,
// the last value of each is on disk at the end.
TEST_F(ConfigWriterTest, TwoProcessesMergeTheirLinesOnDisk) {
  constexpr int kRounds = 150;
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  auto spawn = [&](int line, const std::string& tag) -> pid_t {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(gate[1]);
    char byte;
    if (::read(gate[0], &byte, 1) < 0) ::_exit(3);  // waits until the parent opens the gate
    CReadWriteFile file;
    file.b_SetPath(path_, true, false);
    ConfigStore store;
    if (!ReadConfigLines(file, store.ConfigLines)) ::_exit(4);
    NoFileAssociations associations;
    ConfigWriter writer(store, file, associations, kProgram);
    writer.tmrReWriteCfg_Timer();
    for (int round = 0; round < kRounds; ++round) {
      store.ChangeLine(line, tag + std::to_string(round));
      writer.tmrReWriteCfg_Timer();
      if (store.ConfigDirty) ::_exit(5);
    }
    ::_exit(0);
  };
  const pid_t a = spawn(CfgWheelJump, "a");
  const pid_t b = spawn(CfgWheelChangesPage, "b");
  ::close(gate[0]);
  ::close(gate[1]);  // both children read end-of-file and start together
  for (pid_t pid : {a, b}) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const ConfigLineArray on_disk = FileLines(path_);
  EXPECT_EQ(on_disk[CfgWheelJump], "a" + std::to_string(kRounds - 1));
  EXPECT_EQ(on_disk[CfgWheelChangesPage], "b" + std::to_string(kRounds - 1));
  EXPECT_EQ(on_disk[CfgWheelJump + 1], "v34");
}

TEST_F(ConfigWriterTest, SharedListIsReloadedFromTheFileBeforeAChange) {
  ConfigLineArray other = NumberedLines();
  for (int line = CfgRecentFile1; line <= CfgRecentFile10; ++line) {
    other[static_cast<std::size_t>(line)] = "/theirs/" + std::to_string(line);
  }
  other[CfgBackColour] = "theirs";
  testing::WriteBytes(path_, JoinedCrLf(other));

  ASSERT_TRUE(ReloadSharedListLines(store_, file_, CfgRecentFile1, CfgRecentFile10));
  EXPECT_EQ(store_.ConfigLines[CfgRecentFile1], "/theirs/12");
  EXPECT_EQ(store_.ConfigLines[CfgRecentFile10], "/theirs/21");
  EXPECT_EQ(store_.ConfigLines[CfgBackColour], "v22") << "lines outside the list stay";
  EXPECT_FALSE(AnyMarked(store_));

  const ConfigLineArray before = store_.ConfigLines;
  EXPECT_FALSE(ReloadSharedListLines(store_, file_, 300, 310));
  EXPECT_FALSE(ReloadSharedListLines(store_, file_, 21, 12));
  CReadWriteFile missing;
  missing.b_SetPath(dir_.File("missing.cfg"), true, false);
  EXPECT_FALSE(ReloadSharedListLines(store_, missing, CfgRecentFile1, CfgRecentFile10));
  EXPECT_EQ(store_.ConfigLines, before);

  // A change of this instance to the list, not written yet, is newer than
  // the file's copy: the list stays as it is in memory.
  store_.ChangeLine(CfgRecentFile3, "/ours/new");
  const ConfigLineArray pending = store_.ConfigLines;
  EXPECT_FALSE(ReloadSharedListLines(store_, file_, CfgRecentFile1, CfgRecentFile10));
  EXPECT_EQ(store_.ConfigLines, pending);
}

TEST(GetAssociatedVersionTest, ReadsTheVersionOutOfTheTypeName) {
  struct Case {
    std::string type_name;
    int claimed;   // claim_foreign true
    int left;      // claim_foreign false
  };
  const Case cases[] = {
      {"Folivant_2_31", 231, 231},
      {"Folivant_2_20", 220, 220},
      {"Folivant_3_05", 305, 305},
      {"Folivant.2.31", 231, 231},     // any separator character
      {"MyFolivant_2_31", 231, 231},   // the name need not lead
      {"Folivant_X_YZ", 0, 0},         // letters where the digits belong
      {"Folivant_2_3a", 0, 0},
      {"Folivant_2", 0, 0},            // too short to hold a version
      {"Folivant", 0, 0},
      {"", 0, 9999},                   // registered to nothing
      {"OtherViewer.Document", 0, 9999},
      {"folivant_2_31", 0, 9999},      // the name is matched with its case
      {"abc", 0, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_name);
    RecordingAssociations associations;
    associations.registered["cbz"] = c.type_name;
    EXPECT_EQ(GetAssociatedVersion(associations, "cbz", true), c.claimed);
    EXPECT_EQ(GetAssociatedVersion(associations, "cbz", false), c.left);
  }
}

class AssociationRefreshTest : public ConfigWriterTest {
 protected:
  AssociationRefreshTest() {
    associations_.registered = {{"cbz", "OtherViewer.Comic"},
                                {"jpg", "PictureViewer.Image"},
                                {"png", "Folivant_2_31"},
                                {"bmp", "Folivant_2_20"},
                                {"cba", "Folivant_2_40"}};
  }
  std::vector<std::string> RunRefreshWithStartCount(const std::string& count) {
    store_.ConfigLines[CfgStartCount] = ScrambleTextA(count);
    store_.AssociationRefreshPending = true;
    refresh_writer_.tmrReWriteCfg_Timer();  // interval switch only
    EXPECT_TRUE(associations_.calls.empty());
    refresh_writer_.tmrReWriteCfg_Timer();
    EXPECT_FALSE(store_.AssociationRefreshPending);
    return associations_.RegisteredExtensions();
  }

  RecordingAssociations associations_;
  ConfigWriter refresh_writer_{store_, file_, associations_, kProgram};
};

TEST_F(AssociationRefreshTest, FirstStartAlsoRenewsThisVersion) {
  // cbr and cb7 are registered to nothing, cba to a newer version.
  EXPECT_EQ(RunRefreshWithStartCount("1"),
            (std::vector<std::string>{"cbr", "cbz", "cb7", "bmp", "png"}));
  const RecordingAssociations::Call& call = associations_.calls.front();
  EXPECT_EQ(call.folder, "/opt/folivant");
  EXPECT_EQ(call.exe_name, "folivant");
  EXPECT_EQ(call.prog_id, "Folivant_2_31");
  EXPECT_EQ(call.description, "Folivant");
  EXPECT_EQ(call.icon_path, "/opt/folivant/folivant");
}

TEST_F(AssociationRefreshTest, LaterStartRenewsOnlyOlderAndForeignContainers) {
  EXPECT_EQ(RunRefreshWithStartCount("2"), (std::vector<std::string>{"cbr", "cbz", "cb7", "bmp"}));
}

TEST_F(AssociationRefreshTest, RunsOncePerStart) {
  RunRefreshWithStartCount("1");
  const std::size_t calls = associations_.calls.size();
  refresh_writer_.tmrReWriteCfg_Timer();
  EXPECT_EQ(associations_.calls.size(), calls);
}

}  // namespace
}  // namespace folivant
