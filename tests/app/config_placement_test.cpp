#include "app/config_placement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/config_validation.h"
#include "app/config_writer.h"
#include "app/language_choice.h"
#include "app/text_scrambler.h"
#include "app/value_helpers.h"
#include "app/work_folders.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "tests/support/named_pipe.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::FsOp;
using platform::ScopedFsFault;
using platform::ScopedMessageBoxAnswerer;
using testing::TempDir;

// 15 March 2024, noon UTC: the same calendar day in every time zone.
const std::chrono::system_clock::time_point kToday =
    std::chrono::sys_days{std::chrono::year{2024} / 3 / 15} + std::chrono::hours{12};

std::string Count(const std::string& scrambled) { return UnscrambleTextAOrError(scrambled); }

// A 292-line file with the given lines set, the others empty.
void WriteConfig(const std::string& path, const std::map<int, std::string>& set) {
  std::string bytes;
  for (int k = 0; k < kConfigLineCount; ++k) {
    const auto it = set.find(k);
    if (it != set.end()) bytes += it->second;
    bytes += "\r\n";
  }
  testing::WriteBytes(path, bytes);
}

ConfigLineArray ReadConfig(const std::string& path) {
  CReadWriteFile file;
  file.b_SetPath(path, true, false);
  ConfigLineArray lines;
  EXPECT_TRUE(ReadConfigLines(file, lines)) << path;
  return lines;
}

// Whether another writer would get the lock at `lock_path` now: an flock
// of an open file description of its own, tried without waiting.
bool LockIsFree(const std::string& lock_path) {
  const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return got;
}

std::map<int, std::string> CurrentFile(int count) {
  return {{CfgFormatMarker, "201"},
          {CfgStartCount, ScrambleTextA(std::to_string(count))},
          {CfgUsingSince, "01.01.2020"},
          {CfgLanguage, "3"},
          {CfgCountContainersOpened, "12"}};
}

class ConfigPlacementTest : public ::testing::Test {
 protected:
  ConfigPlacementTest() : clock_override_(&clock_), date_format_("%d.%m.%Y") {
    clock_.SetNow(kToday);
    folders_.program_folder = dir_.File("program");
    folders_.user_folder = dir_.File("user");
    std::filesystem::create_directory(folders_.program_folder);
    std::filesystem::create_directory(folders_.user_folder);
  }

  std::string ProgramFile() const { return folders_.program_folder + "/folivant.cfg"; }
  std::string UserFile() const { return folders_.user_folder + "/folivant.cfg"; }

  // One start's placement with a fresh store and state.
  void Place() {
    store_ = ConfigStore{};
    state_ = ConfigFileState{};
    PlaceConfigurationFile(folders_, store_, state_);
  }
  const std::string& Line(int line) const { return store_.Line(line); }
  std::string Bound() const { return state_.SettingsFile.GetPath(); }

  TempDir dir_;
  platform::FakeClock clock_;
  platform::ScopedClockOverride clock_override_;
  ScopedUserDateFormat date_format_;
  ConfigFolders folders_;
  ConfigStore store_;
  ConfigFileState state_;
};

TEST_F(ConfigPlacementTest, FirstStartCreatesTheUserFolderFile) {
  Place();
  EXPECT_EQ(Bound(), UserFile());
  EXPECT_TRUE(testing::Exists(UserFile()));
  EXPECT_FALSE(testing::Exists(ProgramFile()));
  EXPECT_TRUE(state_.ConfigWritable);
  EXPECT_EQ(Count(Line(CfgStartCount)), "1");
  EXPECT_EQ(Line(CfgUsingSince), "15.03.2024");
  for (int line : {CfgCountContainersOpened, CfgCountFoldersOpened, CfgCountPdfsOpened,
                   CfgCountImagesPrinted, CfgNoBanner}) {
    EXPECT_EQ(Line(line), "0") << line;
  }
  EXPECT_EQ(Line(CfgMarkerLine), ConfigMarkerLineText());
  EXPECT_EQ(Line(CfgMarkerLine).size(), 72u);
  EXPECT_EQ(Line(CfgMarkerLine).find_first_not_of("0123456789"), std::string::npos);
  EXPECT_FALSE(store_.ConfigDirty);
}

TEST_F(ConfigPlacementTest, PortableFileStaysInTheProgramFolderAndCounts) {
  // A user's own file copied into the program folder carries the usual
  // marker line.
  std::map<int, std::string> portable = CurrentFile(5);
  portable[CfgMarkerLine] = ConfigMarkerLineText();
  WriteConfig(ProgramFile(), portable);
  WriteConfig(UserFile(), CurrentFile(40));
  const std::string user_before = testing::ReadBytes(UserFile());

  Place();
  EXPECT_EQ(Bound(), ProgramFile());
  EXPECT_TRUE(state_.ConfigWritable);
  EXPECT_EQ(Count(Line(CfgStartCount)), "6");
  EXPECT_EQ(Count(ReadConfig(ProgramFile())[CfgStartCount]), "6");
  EXPECT_EQ(Line(CfgUsingSince), "01.01.2020") << "a set date of a current file stays";
  EXPECT_EQ(Line(CfgCountContainersOpened), "12");
  EXPECT_FALSE(state_.UnusableUserFile) << "nothing to tell the user";

  Place();
  EXPECT_EQ(Count(Line(CfgStartCount)), "7");
  EXPECT_EQ(testing::ReadBytes(UserFile()), user_before);
}

TEST_F(ConfigPlacementTest, OlderProgramFolderFileMovesToTheUserFolderAndIsReset) {
  std::map<int, std::string> old = CurrentFile(5);
  old[CfgFormatMarker] = "150";
  for (int line : {CfgCountFoldersOpened, CfgCountPdfsOpened, CfgCountImagesPrinted, CfgNoBanner}) {
    old[line] = std::string("9");  // a literal assigned here trips GCC 12's -Wrestrict
  }
  WriteConfig(ProgramFile(), old);

  Place();
  EXPECT_EQ(Bound(), UserFile());
  EXPECT_FALSE(testing::Exists(ProgramFile()));
  EXPECT_TRUE(state_.ConfigWritable);
  EXPECT_EQ(Line(CfgLanguage), "3") << "the settings came along";
  EXPECT_EQ(Count(ReadConfig(UserFile())[CfgStartCount]), "6") << "raised in the user folder";
  EXPECT_EQ(Count(Line(CfgStartCount)), "1") << "then restarted by the format reset";
  for (int line : {CfgCountContainersOpened, CfgCountFoldersOpened, CfgCountPdfsOpened,
                   CfgCountImagesPrinted, CfgNoBanner}) {
    EXPECT_EQ(Line(line), "0") << line;
  }
  EXPECT_EQ(Line(CfgUsingSince), "15.03.2024");
}

TEST_F(ConfigPlacementTest, ReadOnlyProgramFolderFileIsCopiedAndStays) {
  WriteConfig(ProgramFile(), CurrentFile(5));
  ASSERT_EQ(::chmod(ProgramFile().c_str(), 0444), 0);
  const std::string program_before = testing::ReadBytes(ProgramFile());

  Place();
  EXPECT_EQ(Bound(), UserFile());
  EXPECT_TRUE(state_.ConfigWritable);
  EXPECT_EQ(Count(Line(CfgStartCount)), "6") << "the copy keeps the count, then gets the raise";
  EXPECT_EQ(Line(CfgLanguage), "3");
  EXPECT_EQ(testing::ReadBytes(ProgramFile()), program_before);

  // Tested again at the next start; the user-folder file is then used as it is.
  Place();
  EXPECT_EQ(Bound(), UserFile());
  EXPECT_EQ(Count(Line(CfgStartCount)), "7");
  EXPECT_EQ(testing::ReadBytes(ProgramFile()), program_before);
}

TEST_F(ConfigPlacementTest, OlderProgramFolderFileGivesWayToAnExistingUserFile) {
  std::map<int, std::string> old = CurrentFile(5);
  old[CfgFormatMarker] = "150";
  old[CfgLanguage] = "7";
  WriteConfig(ProgramFile(), old);
  WriteConfig(UserFile(), CurrentFile(3));

  Place();
  EXPECT_EQ(Bound(), UserFile());
  EXPECT_EQ(Count(Line(CfgStartCount)), "4");
  EXPECT_EQ(Line(CfgLanguage), "3") << "the user file is used unchanged, nothing copied";
  EXPECT_FALSE(testing::Exists(ProgramFile()));
}

TEST_F(ConfigPlacementTest, LeftoverTemporaryFile) {
  const std::string leftover = folders_.program_folder + "/folivant_tmp.cfg";
  {
    SCOPED_TRACE("alone: it becomes the program-folder file");
    WriteConfig(leftover, CurrentFile(2));
    Place();
    EXPECT_FALSE(testing::Exists(leftover));
    EXPECT_EQ(Bound(), ProgramFile());
    EXPECT_EQ(Count(Line(CfgStartCount)), "3");
  }
  {
    SCOPED_TRACE("beside a program-folder file: it is deleted");
    std::map<int, std::string> other = CurrentFile(50);
    other[CfgLanguage] = "8";
    WriteConfig(leftover, other);
    Place();
    EXPECT_FALSE(testing::Exists(leftover));
    EXPECT_EQ(Count(Line(CfgStartCount)), "4");
    EXPECT_EQ(Line(CfgLanguage), "3");
  }
}

TEST_F(ConfigPlacementTest, StartCounterThatIsNoPositiveNumberRestartsAtOne) {
  for (const std::string& stored :
       {std::string("hand edited"), std::string(), ScrambleTextA("0"), ScrambleTextA("-4"),
        ScrambleTextA("abc"), ScrambleTextA("2147483647")}) {
    SCOPED_TRACE(stored);
    std::map<int, std::string> lines = CurrentFile(1);
    lines[CfgStartCount] = stored;
    WriteConfig(UserFile(), lines);
    Place();
    EXPECT_EQ(Count(Line(CfgStartCount)), "1");
    EXPECT_EQ(Line(CfgCountContainersOpened), "12") << "no format reset for a current file";
  }
}

TEST_F(ConfigPlacementTest, FirstUseDateIsSetOnlyWhenMissingOrReset) {
  std::map<int, std::string> lines = CurrentFile(1);
  lines.erase(CfgUsingSince);
  WriteConfig(UserFile(), lines);
  Place();
  EXPECT_EQ(Line(CfgUsingSince), "15.03.2024");
}

TEST_F(ConfigPlacementTest, WithoutUserFolderTheProgramFolderIsUsedAndTested) {
  folders_.user_folder.clear();
  const mode_t previous_mask = ::umask(002);
  Place();
  ::umask(previous_mask);
  EXPECT_EQ(Bound(), ProgramFile());
  EXPECT_TRUE(state_.ConfigWritable) << "the write test also runs for a new file";
  EXPECT_EQ(Count(Line(CfgStartCount)), "1");
  EXPECT_TRUE(IsTrustedProgramFolderFile(ProgramFile()))
      << "a file made in the program folder must pass at the next start";

  std::map<int, std::string> old = CurrentFile(5);
  old[CfgFormatMarker] = "150";
  WriteConfig(ProgramFile(), old);
  Place();
  EXPECT_EQ(Bound(), ProgramFile());
  EXPECT_TRUE(state_.ConfigWritable) << "and for an older one";
  EXPECT_EQ(Count(Line(CfgStartCount)), "1");
}

TEST_F(ConfigPlacementTest, UnwritableUserFileFallsBackToTheProgramFolder) {
  WriteConfig(UserFile(), CurrentFile(3));
  ScopedFsFault fault([&](FsOp op, const std::string& path) {
    return op == FsOp::Rename && path == UserFile() ? EROFS : 0;
  });
  Place();
  EXPECT_EQ(Bound(), ProgramFile());
  EXPECT_TRUE(testing::Exists(ProgramFile()));
  EXPECT_FALSE(state_.ConfigWritable);
  EXPECT_EQ(Count(ReadConfig(UserFile())[CfgStartCount]), "3");
}

TEST_F(ConfigPlacementTest, NeitherPlaceWritableUsesTheProgramFileAsRead) {
  WriteConfig(ProgramFile(), CurrentFile(5));
  ASSERT_EQ(::chmod(ProgramFile().c_str(), 0444), 0);
  const std::string program_before = testing::ReadBytes(ProgramFile());
  ScopedFsFault fault([&](FsOp op, const std::string& path) {
    return op == FsOp::Rename && path == UserFile() ? ENOSPC : 0;
  });
  Place();
  EXPECT_EQ(Bound(), ProgramFile());
  EXPECT_FALSE(state_.ConfigWritable);
  EXPECT_EQ(Count(Line(CfgStartCount)), "5");
  EXPECT_EQ(Line(CfgLanguage), "3");
  EXPECT_EQ(testing::ReadBytes(ProgramFile()), program_before);
  EXPECT_FALSE(testing::Exists(UserFile()));
}

TEST_F(ConfigPlacementTest, FailedCopyKeepsTheProgramFolderFile) {
  std::map<int, std::string> old = CurrentFile(5);
  old[CfgFormatMarker] = "150";
  WriteConfig(ProgramFile(), old);
  const std::string program_before = testing::ReadBytes(ProgramFile());
  {
    ScopedFsFault fault([&](FsOp op, const std::string& path) {
      return op == FsOp::Write && path == UserFile() ? ENOSPC : 0;
    });
    Place();
    EXPECT_EQ(Bound(), ProgramFile());
    EXPECT_EQ(testing::ReadBytes(ProgramFile()), program_before);
    EXPECT_EQ(Line(CfgLanguage), "3");
    EXPECT_FALSE(testing::Exists(UserFile())) << "no empty file may stand in for the copy";
  }
  // With the disk writable again the move completes, settings included.
  Place();
  EXPECT_EQ(Bound(), UserFile());
  EXPECT_FALSE(testing::Exists(ProgramFile()));
  EXPECT_EQ(Line(CfgLanguage), "3");
}

// A program-folder file that another user or group could have written is
// neither read nor changed.
TEST_F(ConfigPlacementTest, UntrustedProgramFolderFileIsLeftAlone) {
  struct Case {
    const char* name;
    mode_t mode;
    bool foreign_owner;
  };
  const Case cases[] = {{"group-writable", 0664, false},
                        {"world-writable", 0646, false},
                        {"other owner", 0644, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, std::string> lines = CurrentFile(5);
    lines[CfgRarProgramPath] = "/tmp/not-my-program";
    WriteConfig(ProgramFile(), lines);
    ASSERT_EQ(::chmod(ProgramFile().c_str(), c.mode), 0);
    if (c.foreign_owner) {
      if (::geteuid() != 0) continue;  // only root can give a file away
      ASSERT_EQ(::chown(ProgramFile().c_str(), 65534, static_cast<gid_t>(-1)), 0);
    }
    EXPECT_FALSE(IsTrustedProgramFolderFile(ProgramFile()));
    const std::string before = testing::ReadBytes(ProgramFile());
    std::filesystem::remove(UserFile());

    Place();
    EXPECT_EQ(Bound(), UserFile());
    EXPECT_EQ(Line(CfgRarProgramPath), "");
    EXPECT_EQ(testing::ReadBytes(ProgramFile()), before);

    const std::string user_folder = folders_.user_folder;
    folders_.user_folder.clear();
    Place();
    EXPECT_EQ(Bound(), "") << "no file is used at all";
    EXPECT_FALSE(state_.ConfigWritable);
    EXPECT_EQ(Line(CfgRarProgramPath), "");
    EXPECT_EQ(testing::ReadBytes(ProgramFile()), before);
    folders_.user_folder = user_folder;
    std::filesystem::remove(ProgramFile());
  }
}

TEST_F(ConfigPlacementTest, ProgramFolderThatIsTheUserFolderKeepsItsFile) {
  folders_.program_folder = folders_.user_folder;
  std::map<int, std::string> old = CurrentFile(4);
  old[CfgFormatMarker] = "150";
  WriteConfig(UserFile(), old);
  Place();
  EXPECT_TRUE(testing::Exists(UserFile()));
  EXPECT_TRUE(state_.ConfigWritable);
  EXPECT_EQ(Line(CfgLanguage), "3");
}

class FixedFont final : public ConfigValidationEnvironment {
 public:
  std::string CommonFontName() override { return "DejaVu Sans"; }
};

class ConfigLoadTest : public ConfigPlacementTest {
 protected:
  // The start's preparation of the loaded lines: the validation pass.
  static void Validate(ConfigStore& store) {
    ConfigGlobals globals;
    MouseActionTables mouse_tables;
    FixedFont font;
    ValidateConfigLines(store.ConfigLines, globals, mouse_tables, font);
  }

  // Two ticks of the deferred writer: the marked lines reach the file.
  void RunDeferredWriter() {
    NoFileAssociations associations;
    ConfigWriter writer(store_, state_.SettingsFile, associations, ProgramLocation{});
    writer.tmrReWriteCfg_Timer();
    writer.tmrReWriteCfg_Timer();
  }
};

TEST_F(ConfigLoadTest, FreshHomeGetsAFullFileAndCountsStarts) {
  const std::string home = dir_.File("home");
  std::filesystem::create_directory(home);
  // Without XDG_CONFIG_HOME the configuration goes below the home folder.
  const testing::ScopedEnv home_env("HOME", home);
  const testing::ScopedEnv config_env("XDG_CONFIG_HOME", nullptr);
  folders_.user_folder = GetUserDataFolder();

  store_ = ConfigStore{};
  LoadConfiguration(folders_, store_, state_, Validate);
  const std::string path = home + "/.config/folivant/folivant.cfg";
  EXPECT_EQ(state_.SettingsFile.GetPath(), path);
  const std::string bytes = testing::ReadBytes(path);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 292u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 292);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 292);
  EXPECT_EQ(ReadConfig(path), store_.ConfigLines);
  // Exactly the first-start defaults: the validated empty configuration with
  // the lines a first placement sets.
  ConfigStore fresh;
  fresh.ConfigLines[CfgMarkerLine] = ConfigMarkerLineText();
  fresh.ConfigLines[CfgStartCount] = ScrambleTextA("1");
  fresh.ConfigLines[CfgUsingSince] = "15.03.2024";
  for (int line : {CfgCountContainersOpened, CfgCountFoldersOpened, CfgCountPdfsOpened,
                   CfgCountImagesPrinted, CfgNoBanner}) {
    fresh.ConfigLines[static_cast<std::size_t>(line)] = "0";
  }
  Validate(fresh);
  for (int line = 0; line < kConfigLineCount; ++line) {
    if (line == CfgLastStartTime) continue;
    EXPECT_EQ(store_.Line(line), fresh.Line(line)) << "line " << line;
  }
  EXPECT_EQ(store_.Line(CfgFormatMarker), "201");
  EXPECT_EQ(store_.Line(CfgProgramVersion), "231");
  EXPECT_FALSE(store_.ConfigDirty);
  EXPECT_TRUE(store_.AssociationRefreshPending);

  store_ = ConfigStore{};
  LoadConfiguration(folders_, store_, state_, Validate);
  EXPECT_EQ(Count(ReadConfig(path)[CfgStartCount]), "2");
}

// A configuration file whose lines end in LF alone, or in CR alone, is
// read as it stands, not reset to the defaults, and written back with CR LF.
TEST_F(ConfigLoadTest, AConfigurationWithOtherLineEndsKeepsItsSettings) {
  for (const std::string end : {"\n", "\r"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : "CR");
    std::map<int, std::string> set = CurrentFile(40);
    set[CfgMarkerLine] = ConfigMarkerLineText();
    std::string bytes;
    for (int k = 0; k < kConfigLineCount; ++k) {
      const auto it = set.find(k);
      if (it != set.end()) bytes += it->second;
      bytes += end;
    }
    testing::WriteBytes(UserFile(), bytes);

    store_ = ConfigStore{};
    state_ = ConfigFileState{};
    LoadConfiguration(folders_, store_, state_, Validate);
    EXPECT_EQ(state_.SettingsFile.GetPath(), UserFile());
    EXPECT_EQ(Count(Line(CfgStartCount)), "41") << "the start counter goes on";
    EXPECT_EQ(Line(CfgUsingSince), "01.01.2020");
    EXPECT_EQ(Line(CfgLanguage), "3");
    EXPECT_EQ(Line(CfgCountContainersOpened), "12");

    const std::string written = testing::ReadBytes(UserFile());
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), kConfigLineCount);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), kConfigLineCount);
    std::size_t pairs = 0;
    for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++pairs;
    EXPECT_EQ(pairs, static_cast<std::size_t>(kConfigLineCount)) << "every line ends in CR LF";
    EXPECT_EQ(ReadConfig(UserFile()), store_.ConfigLines);
  }
}

TEST_F(ConfigLoadTest, FailedFullWriteLeavesEveryLineMarkedForTheWriter) {
  LoadConfiguration(folders_, store_, state_, Validate);
  const std::string before = testing::ReadBytes(UserFile());
  store_.ConfigLines[CfgLanguage] = "5";
  {
    ScopedFsFault fault([&](FsOp op, const std::string&) { return op == FsOp::Write ? EIO : 0; });
    WriteWholeConfiguration(store_, state_.SettingsFile);
  }
  EXPECT_EQ(testing::ReadBytes(UserFile()), before);
  EXPECT_TRUE(store_.ConfigDirty);
  EXPECT_TRUE(store_.ConfigLineChanged[CfgLanguage]);
  EXPECT_TRUE(store_.ConfigLineChanged[CfgRecentFile1]);

  RunDeferredWriter();
  EXPECT_EQ(ReadConfig(UserFile()), store_.ConfigLines);
  EXPECT_FALSE(store_.ConfigDirty);
}

// The full write in two halves, as the start runs it on a thread of its
// own: the file gets the lines of the moment the write began, a line
// changed after that stays marked for the deferred writer, and no other
// write of the file comes between.
TEST_F(ConfigLoadTest, AWriteRunElsewhereWritesTheLinesOfItsBeginning) {
  std::function<bool()> job;
  LoadConfiguration(folders_, store_, state_, Validate, [&](std::function<bool()> write) { job = std::move(write); });
  ASSERT_TRUE(job) << "a usable user file: the write is handed over";
  const ConfigLineArray begun = store_.ConfigLines;
  EXPECT_FALSE(store_.ConfigDirty);
  EXPECT_TRUE(store_.AssociationRefreshPending);

  // Changed while the write waits to run.
  store_.ChangeLine(CfgLanguage, "5");

  // The lock is held from the write's beginning: until the job has run, no
  // other writer of the file gets it.
  const std::string lock_path = ConfigLockPath(state_.SettingsFile.GetPath());
  EXPECT_FALSE(LockIsFree(lock_path)) << "the lock is held from the write's beginning";

  // Another writer of the file waits for the lock until the job has run:
  // what it finds under the lock is the job's file.
  const std::string before_job = testing::ReadBytes(UserFile());
  std::optional<std::string> other_found;
  std::thread other([&] {
    const platform::ScopedFileLock lock(lock_path);
    other_found = testing::ReadBytes(UserFile());
  });
  std::thread writer([&] { ConcludeWholeConfigurationWrite(store_, job()); });
  writer.join();
  other.join();
  const std::string written = testing::ReadBytes(UserFile());
  ASSERT_NE(written, before_job) << "the job writes the file anew";
  EXPECT_EQ(other_found, written) << "the other writer got the lock before the job wrote";
  EXPECT_TRUE(LockIsFree(lock_path)) << "the job gives the lock up";
  EXPECT_EQ(ReadConfig(UserFile()), begun);
  EXPECT_TRUE(store_.ConfigDirty);
  EXPECT_TRUE(store_.ConfigLineChanged[CfgLanguage]);
  EXPECT_FALSE(store_.ConfigLineChanged[CfgRecentFile1]);

  // The deferred writer then stores the change.
  RunDeferredWriter();
  EXPECT_EQ(ReadConfig(UserFile())[CfgLanguage], "5");
}

TEST_F(ConfigLoadTest, AFailedWriteRunElsewhereMarksEveryLine) {
  std::function<bool()> job;
  LoadConfiguration(folders_, store_, state_, Validate, [&](std::function<bool()> write) { job = std::move(write); });
  ASSERT_TRUE(job);
  bool written = true;
  {
    ScopedFsFault fault([&](FsOp op, const std::string&) { return op == FsOp::Write ? EIO : 0; });
    written = job();
  }
  EXPECT_FALSE(written);
  ConcludeWholeConfigurationWrite(store_, written);
  EXPECT_TRUE(store_.ConfigDirty);
  EXPECT_TRUE(store_.ConfigLineChanged[CfgRecentFile1]);
}

// The settings of a start that could not use the user's file go to a file in
// the program folder. That file only stands in for the user's: once the
// user's file can be used again it wins, and the stand-in's settings are kept
// aside, not lost.
class ConfigFallbackTest : public ConfigLoadTest {
 protected:
  std::string SetAsideFile() const { return folders_.program_folder + "/folivant_fallback.cfg"; }

  // One start as the program makes it, the language of the run chosen from
  // the file read; the messages it showed.
  std::vector<platform::MessageBoxRequest> Start() {
    ScopedMessageBoxAnswerer answerer;
    store_ = ConfigStore{};
    state_ = ConfigFileState{};
    LoadConfiguration(folders_, store_, state_, [this](ConfigStore& store) {
      LanguageCatalogue().Init();
      ChooseInterfaceLanguage(store.ConfigLines, LanguageCatalogue(), folders_.program_folder);
      Validate(store);
    });
    return answerer.shown();
  }
  void TearDown() override { LanguageCatalogue().SetLanguageSelected(0); }

  // A setting changed during the run, as the deferred writer stores it.
  void ChangeLanguage(const std::string& index) {
    store_.ChangeLine(CfgLanguage, index);
    WriteWholeConfiguration(store_, state_.SettingsFile);
  }

  // A start that could not use the user's file (its messages `shown`):
  // its one message names that file with the clause `reason` (a catalogue
  // key) and the stand-in beside the program. A write aimed at the user's
  // file itself, as a writer bound to it would make at the close, is
  // refused as well, and the next start goes on with the stand-in,
  // unannounced.
  void ExpectUnusableUserFile(const std::vector<platform::MessageBoxRequest>& shown, const char* reason) {
    EXPECT_EQ(Bound(), ProgramFile());
    ASSERT_EQ(shown.size(), 1u);
    const std::string clause = LanguageCatalogue().GetString(reason);
    EXPECT_NE(shown[0].text.find("\"" + UserFile() + "\": " + clause + "."), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("\"" + ProgramFile() + "\""), std::string::npos) << shown[0].text;

    CReadWriteFile user;
    user.b_SetPath(UserFile(), false, false);
    EXPECT_FALSE(WriteConfigLines(user, store_.ConfigLines));
    ChangeLanguage("7");
    EXPECT_TRUE(Start().empty());
    EXPECT_EQ(Bound(), ProgramFile());
    EXPECT_EQ(Line(CfgLanguage), "7");
  }

  static std::map<int, std::string> UsersGermanFile() {
    std::map<int, std::string> lines = CurrentFile(7);
    lines[CfgLanguage] = std::string("5");  // as above, for GCC 12
    return lines;
  }
};

// The message speaks the language the run has chosen: here German, found
// through the language marker beside the program, as no usable file names
// one. Only the paths stay as they are.
TEST_F(ConfigFallbackTest, TheMessageIsInTheLanguageOfTheRun) {
  std::filesystem::create_directories(folders_.program_folder);
  testing::WriteBytes(folders_.program_folder + "/def_lang_de.txt", "");
  std::filesystem::create_directories(UserFile());
  const std::vector<platform::MessageBoxRequest> shown = Start();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(LanguageCatalogue().GetLanguageSelected(), 5);
  const CLanguage& german = LanguageCatalogue();
  EXPECT_EQ(shown[0].text, german.GetString("MSGBOX_SETTINGSFILEUNUSABLE") + " \"" + UserFile() + "\": " +
                               german.GetString("MSGBOX_SETTINGSISFOLDER") + ".\n\n" +
                               german.GetString("MSGBOX_SETTINGSKEPTIN") + " \"" + ProgramFile() + "\". " +
                               german.GetString("MSGBOX_SETTINGSUSEDAGAIN"));
  for (const char* english : {"settings", "folder", "cannot", "instead", "run"}) {
    EXPECT_EQ(shown[0].text.find(english), std::string::npos) << english << " in " << shown[0].text;
  }
}

TEST_F(ConfigFallbackTest, FallbackGivesWayToTheUsersFileOnceItIsUsable) {
  struct Case {
    const char* name;
    // Makes the user's configuration unusable, and what the message then says.
    std::function<void()> spoil;
    const char* reason;
    std::function<void()> repair;
  };
  std::optional<ScopedFsFault> fault;
  std::string user_folder;
  const Case cases[] = {
      {"the user file is a folder",
       [&] { std::filesystem::create_directory(UserFile()); }, "is a folder",
       [&] {
         std::filesystem::remove(UserFile());
         WriteConfig(UserFile(), UsersGermanFile());
       }},
      {"the user file cannot be written",
       [&] {
         WriteConfig(UserFile(), UsersGermanFile());
         fault.emplace([&](FsOp op, const std::string& path) {
           return op == FsOp::Rename && path == UserFile() ? EROFS : 0;
         });
       },
       "cannot be written", [&] { fault.reset(); }},
      {"there is no user folder",
       [&] {
         user_folder = folders_.user_folder;
         folders_.user_folder.clear();
       },
       "No folder for your settings",
       [&] {
         folders_.user_folder = user_folder;
         WriteConfig(UserFile(), UsersGermanFile());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folders_.program_folder = dir_.File(std::string(c.name) + "/program");
    folders_.user_folder = dir_.File(std::string(c.name) + "/user");
    std::filesystem::create_directories(folders_.program_folder);
    std::filesystem::create_directories(folders_.user_folder);
    c.spoil();

    std::vector<platform::MessageBoxRequest> shown = Start();
    EXPECT_EQ(Bound(), ProgramFile());
    EXPECT_EQ(shown.size(), 1u) << "one message tells that the user's file is not used";
    const std::string text = shown.empty() ? "" : shown[0].text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    if (!folders_.user_folder.empty()) {
      EXPECT_NE(text.find(UserFile()), std::string::npos) << text;
    }
    EXPECT_NE(text.find(ProgramFile()), std::string::npos) << text;
    ChangeLanguage("7");

    // The same trouble at the next start: the stand-in goes on, unannounced.
    EXPECT_TRUE(Start().empty());
    EXPECT_EQ(Bound(), ProgramFile());
    EXPECT_EQ(Line(CfgLanguage), "7");

    c.repair();
    EXPECT_TRUE(Start().empty());
    EXPECT_EQ(Bound(), UserFile());
    EXPECT_EQ(Line(CfgLanguage), "5");
    EXPECT_EQ(Count(ReadConfig(UserFile())[CfgStartCount]), "8");
    EXPECT_FALSE(testing::Exists(ProgramFile()));
    EXPECT_EQ(ReadConfig(SetAsideFile())[CfgLanguage], "7") << "the stand-in's settings are kept";

    Start();
    EXPECT_EQ(Bound(), UserFile());
    EXPECT_EQ(Count(ReadConfig(UserFile())[CfgStartCount]), "9");

    // Trouble again later is announced again.
    fault.reset();
    std::filesystem::remove(UserFile());
    std::filesystem::create_directory(UserFile());
    EXPECT_EQ(Start().size(), 1u);
    EXPECT_EQ(Bound(), ProgramFile());
  }
}

// A user file that is a link to a named pipe or a socket is unusable as a
// read-only one is: the start tells so once and keeps the settings beside
// the program, and no write of the run, at the start or later, replaces
// the pipe or socket (or the link) with a file.
TEST_F(ConfigFallbackTest, AUserFileLinkedToAPipeOrASocketIsUnusableAndStaysAsItIs) {
  for (const bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "socket" : "pipe");
    const std::string name = socket ? "socket" : "pipe";
    folders_.program_folder = dir_.File(name + "/program");
    folders_.user_folder = dir_.File(name + "/user");
    std::filesystem::create_directories(folders_.program_folder);
    std::filesystem::create_directories(folders_.user_folder);
    const std::string node = dir_.File(name + "/node");
    ASSERT_TRUE(socket ? testing::MakeSocketFile(node) : testing::MakeNamedPipe(node));
    ASSERT_EQ(::symlink(node.c_str(), UserFile().c_str()), 0);
    const auto node_stays = [&] {
      struct stat st;
      ASSERT_EQ(::lstat(node.c_str(), &st), 0);
      EXPECT_TRUE(socket ? S_ISSOCK(st.st_mode) : S_ISFIFO(st.st_mode)) << "replaced by a file";
      ASSERT_EQ(::lstat(UserFile().c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    };

    const std::vector<platform::MessageBoxRequest> shown = Start();
    node_stays();
    EXPECT_EQ(Count(ReadConfig(ProgramFile())[CfgStartCount]), "1");
    ExpectUnusableUserFile(shown, "MSGBOX_SETTINGSNOTREGULAR");
    node_stays();
  }
}

// A user file that is a link to a file not made yet in another folder (a
// dotfiles set-up made before the first run) is the user's file: the start
// makes the file where the link points, the writes of the run and of the
// close go there, and the link stays a link. When the folder it points into
// is missing the file cannot be made: the start tells so once and keeps the
// settings beside the program, as for any unusable file, and nothing is
// made where the link points.
TEST_F(ConfigFallbackTest, AUserFileLinkedToAFileNotMadeYetIsMadeWhereItPoints) {
  struct Case {
    const char* name;
    const char* target;  // relative to the case's folder
    bool usable;
  };
  const Case cases[] = {
      {"folder there", "dotfiles/folivant.cfg", true},
      {"folder missing", "dotfiles/missing/folivant.cfg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = dir_.File(c.name);
    folders_.program_folder = base + "/program";
    folders_.user_folder = base + "/user";
    for (const std::string& folder : {folders_.program_folder, folders_.user_folder, base + "/dotfiles"}) {
      std::filesystem::create_directories(folder);
    }
    const std::string target = base + "/" + c.target;
    ASSERT_EQ(::symlink(target.c_str(), UserFile().c_str()), 0);
    const auto link_stays = [&] {
      std::error_code error;
      EXPECT_TRUE(std::filesystem::is_symlink(UserFile(), error)) << "the link was replaced";
      EXPECT_EQ(std::filesystem::read_symlink(UserFile(), error).string(), target);
    };

    const std::vector<platform::MessageBoxRequest> shown = Start();
    link_stays();
    if (c.usable) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(Bound(), UserFile());
      EXPECT_FALSE(testing::Exists(ProgramFile()));
      EXPECT_EQ(Count(ReadConfig(target)[CfgStartCount]), "1");

      // A setting changed during the run reaches the file at the close,
      // through the deferred writer.
      store_.ChangeLine(CfgLanguage, "7");
      RunDeferredWriter();
      link_stays();
      EXPECT_EQ(ReadConfig(target)[CfgLanguage], "7");

      EXPECT_TRUE(Start().empty());
      EXPECT_EQ(Bound(), UserFile());
      EXPECT_EQ(Line(CfgLanguage), "7");
      EXPECT_EQ(Count(ReadConfig(target)[CfgStartCount]), "2");
      link_stays();
    } else {
      ExpectUnusableUserFile(shown, "MSGBOX_SETTINGSNOTCREATED");
      link_stays();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base + "/dotfiles"), {}), c.usable ? 1 : 0)
        << "a temporary or a folder left where the link points";
    // Beside the link, only the lock file of the configuration.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders_.user_folder), {}), 2);
  }
}

TEST_F(ConfigFallbackTest, FallbackMovesIntoAUserFolderThatHasNoFileYet) {
  std::filesystem::create_directory(UserFile());
  ASSERT_EQ(Start().size(), 1u);
  ASSERT_EQ(Bound(), ProgramFile());
  ChangeLanguage("7");

  std::filesystem::remove(UserFile());
  EXPECT_TRUE(Start().empty());
  EXPECT_EQ(Bound(), UserFile());
  EXPECT_EQ(Line(CfgLanguage), "7") << "the settings of the fallback period come along";
  EXPECT_EQ(ReadConfig(UserFile())[CfgLanguage], "7");
  EXPECT_FALSE(testing::Exists(ProgramFile()));
  EXPECT_FALSE(testing::Exists(SetAsideFile()));
}

}  // namespace
}  // namespace folivant
