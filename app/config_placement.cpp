#include "app/config_placement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "app/config_writer.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "app/text_scrambler.h"
#include "app/value_helpers.h"
#include "app/work_folders.h"
#include "platform/clock.h"
#include "platform/file_identity.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "text/language.h"

namespace folivant {
using platform::AddTrailingBackslash;
using platform::GetFolderPartOrPath;

namespace {

// 24 characters each, so their scrambled forms have 72 digits. The second
// marks a file in P that the program made as a stand-in for the user's.
constexpr char kMarkerText[] = "Folivant settings file 1";
constexpr char kFallbackMarkerText[] = "Folivant fallback file 1";

// The count after `count_text`: one more when it is a positive whole
// number, else 1 (also when one more would not fit 32 bits).
std::string NextStartCount(const std::string& count_text) {
  if (!IsValidLong(count_text, true)) return "1";
  const std::int64_t count = ParseLong(count_text).value_or(0);
  if (count <= 0 || count >= std::numeric_limits<std::int32_t>::max()) return "1";
  return std::to_string(count + 1);
}

// A lock on the file's lock file, or none for an unbound file.
std::unique_ptr<platform::ScopedFileLock> LockFile(const CReadWriteFile& file) {
  if (file.GetPath().empty()) return nullptr;
  return std::make_unique<platform::ScopedFileLock>(ConfigLockPath(file.GetPath()));
}

// Binds `file` to "folivant.cfg" in the program folder, created empty when
// missing. A file created here gets no group or other write permission, so
// it passes IsTrustedProgramFolderFile at the next start. An unknown program
// folder leaves the file unbound.
void BindProgramFolderFile(CReadWriteFile& file, const std::string& program_folder) {
  if (program_folder.empty()) {
    file.b_SetPath("", false, false);
    return;
  }
  const std::string path = AddTrailingBackslash(program_folder) + kConfigurationFileName;
  const bool existed = PathExists(path);
  if (file.b_SetPath(path, false, true) && !existed) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode & 0755);
  }
}

// True when the file at `path` is a stand-in this program made: its line 0
// holds the stand-in marker. The marker travels inside the file, so it
// stays true to it whoever rewrites it, and a file the user puts in P
// (hand-made, or a copy of their own) never carries it.
bool IsFallbackFile(const std::string& path) {
  CReadWriteFile file;
  file.b_SetPath(path, true, false);
  std::string marker;
  return file.b_ReadOneLine(CfgMarkerLine, marker) && marker == ScrambleTextA(kFallbackMarkerText);
}

// Why the user's file at `path` failed its write test: the catalogue key of
// a clause. The key, not the text, is kept: the language of the run is
// chosen only after the file has been tested.
std::string UnusableReason(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "MSGBOX_SETTINGSNOTCREATED";
  if (S_ISDIR(st.st_mode)) return "MSGBOX_SETTINGSISFOLDER";
  if (!S_ISREG(st.st_mode)) return "MSGBOX_SETTINGSNOTREGULAR";
  if (IsReadOnlyFile(path)) return "MSGBOX_SETTINGSREADONLY";
  return "MSGBOX_SETTINGSNOTWRITABLE";
}

// `path` when a run can keep its settings there, else empty.
std::string SavedIn(const std::string& path) {
  return PathExists(path) && !IsReadOnlyFile(path) ? path : "";
}

// Tells the user that their settings file is not used, why, and where the
// settings of this run go instead.
// The texts are those of the language the run has chosen by now; the paths,
// and the two folders searched in their order, are put in after them.
void ShowUnusableUserConfiguration(const UnusableUserConfiguration& unusable) {
  const CLanguage& catalogue = LanguageCatalogue();
  std::string text =
      unusable.user_file.empty()
          ? catalogue.GetString("MSGBOX_NOSETTINGSFOLDER") + " ($XDG_CONFIG_HOME/folivant, $HOME/.config/folivant)."
          : catalogue.GetString("MSGBOX_SETTINGSFILEUNUSABLE") + " \"" + unusable.user_file + "\": " +
                catalogue.GetString(unusable.reason) + ".";
  text += "\n\n";
  text += unusable.fallback_file.empty()
              ? catalogue.GetString("MSGBOX_SETTINGSNOTSAVED")
              : catalogue.GetString("MSGBOX_SETTINGSKEPTIN") + " \"" + unusable.fallback_file + "\". " +
                    catalogue.GetString("MSGBOX_SETTINGSUSEDAGAIN");
  platform::ShowMessageBox(kProductName, text, platform::MsgIcon::Exclamation);
}

// Raises the start counter and proves the file writable: all lines are
// written and read back. True when the raised counter came back. `old`
// receives line 10 as it was.
bool StartCounterTest(const CReadWriteFile& file, ConfigLineArray& lines, std::string& old) {
  old = lines[CfgStartCount];
  lines[CfgStartCount] = ScrambleTextA(NextStartCount(UnscrambleTextAOrError(old)));
  // The write's own result is not trusted alone: only the read-back shows
  // what the file holds now.
  WriteConfigLines(file, lines);
  if (!ReadConfigLines(file, lines)) return false;
  return lines[CfgStartCount] != old;
}

}  // namespace

ConfigFolders CurrentConfigFolders() {
  return {CurrentProgramLocation().folder, GetUserDataFolder()};
}

ConfigFileState& GetConfigFileState() {
  static ConfigFileState state;
  return state;
}

std::string ProgramDataFolder() {
  const std::string& settings_path = GetConfigFileState().SettingsFile.GetPath();
  return settings_path.empty() ? std::string() : GetFolderPartOrPath(settings_path);
}

bool IsTrustedProgramFolderFile(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ConfigMarkerLineText() { return ScrambleTextA(kMarkerText); }

void PlaceConfigurationFile(const ConfigFolders& folders, ConfigStore& store,
                            ConfigFileState& state) {
  state.ConfigWritable = false;
  state.UnusableUserFile.reset();
  ConfigLineArray& lines = store.ConfigLines;
  const std::string& program_folder = folders.program_folder;
  const std::string& user_folder = folders.user_folder;
  const bool have_user_folder = !user_folder.empty();
  const std::string program_file =
      program_folder.empty() ? "" : AddTrailingBackslash(program_folder) + kConfigurationFileName;
  const std::string user_file =
      have_user_folder ? AddTrailingBackslash(user_folder) + kConfigurationFileName : "";

  // 1. A leftover of an interrupted copy: it becomes the program-folder
  // file unless there is one already.
  if (!program_folder.empty()) {
    const std::string leftover =
        AddTrailingBackslash(program_folder) + kLeftoverConfigurationFileName;
    if (PathExists(leftover)) {
      if (PathExists(program_file)) {
        DeleteFileIfExists(leftover);
      } else {
        ShellRenameFile(nullptr, program_folder, kLeftoverConfigurationFileName,
                        kConfigurationFileName, true, true);
      }
    }
  }

  // When P and U are one folder, its file is the user-folder file, and is
  // never deleted as a program-folder copy.
  const bool one_folder = have_user_folder && !program_folder.empty() &&
                          platform::SameFolder(program_folder, user_folder);
  const bool program_file_present = !one_folder && PathExists(program_file);
  const bool program_file_usable =
      program_file_present && IsTrustedProgramFolderFile(program_file);
  // A stand-in left by an earlier start: it only takes the user's place.
  const bool program_file_is_fallback = program_file_usable && IsFallbackFile(program_file);

  std::string old;
  bool use_user_folder = true;
  bool writable = false;
  // The bound file is a stand-in in P; its line 0 says so.
  bool bound_to_fallback = false;

  // 2. The program folder first.
  if (!have_user_folder || program_file_usable) {
    if (program_file_present && !program_file_usable) {
      // No user folder and a file that may not be trusted: the run goes on
      // with the defaults and stores nothing.
      state.SettingsFile.b_SetPath("", false, false);
      use_user_folder = false;
      state.UnusableUserFile = UnusableUserConfiguration{};
    } else {
      BindProgramFolderFile(state.SettingsFile, program_folder);
      bool current = false;
      {
        const auto lock = LockFile(state.SettingsFile);
        ReadConfigLines(state.SettingsFile, lines);
        current = lines[CfgFormatMarker] == kCurrentConfigFormat;
        // Without a user folder this file is the only choice, so its write
        // test runs even for a new or older file. A stand-in is not tested
        // while the user's file may take over.
        if ((current && !program_file_is_fallback) || !have_user_folder) {
          writable = StartCounterTest(state.SettingsFile, lines, old);
          if (writable) state.ConfigWritable = true;
        }
      }
      if (have_user_folder && (!current || !writable || program_file_is_fallback)) {
        // Moves to the user folder: a copy of this file, unless the user
        // folder already holds its own.
        if (!PathExists(user_file)) {
          // Not created empty beforehand: a copy that fails must leave no
          // empty file, which the next start would take for the user's.
          CReadWriteFile copy;
          copy.b_SetFile(user_folder, kConfigurationFileName, false, false);
          // The raise of this start was not stored; the copy carries the
          // count as it was.
          if (!old.empty()) lines[CfgStartCount] = old;
          if (WriteConfigLines(copy, lines) && !IsReadOnlyFile(program_file)) {
            state.SettingsFile.b_EraseFile();
          }
        }
      } else {
        use_user_folder = false;
        // Without a user folder, a file made here now, or one made so
        // earlier, stands in for the user's until there is a user folder.
        if (!have_user_folder && (!program_file_present || program_file_is_fallback)) {
          bound_to_fallback = true;
          if (!program_file_is_fallback) {
            state.UnusableUserFile = UnusableUserConfiguration{"", "", SavedIn(program_file)};
          }
        }
      }
    }
  }

  // 3. The user folder.
  if (use_user_folder) {
    // The write test creates a missing file; when it fails, none is left.
    state.SettingsFile.b_SetFile(user_folder, kConfigurationFileName, false, false);
    {
      const auto lock = LockFile(state.SettingsFile);
      ReadConfigLines(state.SettingsFile, lines);
      writable = StartCounterTest(state.SettingsFile, lines, old);
    }
    if (writable) {
      state.ConfigWritable = true;
      if (program_file_usable && PathExists(program_file)) {
        if (program_file_is_fallback) {
          // The user's file wins; the stand-in's settings are kept aside.
          ShellRenameFile(nullptr, program_folder, kConfigurationFileName,
                          kSetAsideFallbackFileName, true, true);
        } else {
          DeleteFileIfExists(program_file);
        }
      }
    } else if (!(program_file_present && !program_file_usable)) {
      // Back to the program folder; the raise of this start is lost. A file
      // made there now is a stand-in, as is the one of an earlier start,
      // which then simply goes on.
      const std::string reason = UnusableReason(user_file);
      const bool made_now = !one_folder && !PathExists(program_file);
      BindProgramFolderFile(state.SettingsFile, program_folder);
      {
        const auto lock = LockFile(state.SettingsFile);
        ReadConfigLines(state.SettingsFile, lines);
      }
      bound_to_fallback = made_now || program_file_is_fallback;
      if (made_now || !program_file_is_fallback) {
        state.UnusableUserFile = UnusableUserConfiguration{
            user_file, reason, one_folder ? "" : SavedIn(program_file)};
      }
    } else {
      // An untrusted program-folder file is never read: the user-folder
      // file then stays bound, as read.
      state.UnusableUserFile =
          UnusableUserConfiguration{user_file, UnusableReason(user_file), ""};
    }
  }

  // 4. The format reset of a new or older file.
  const bool current = lines[CfgFormatMarker] == kCurrentConfigFormat;
  if (!current) {
    lines[CfgStartCount] = ScrambleTextA("1");
    for (int line : {CfgCountContainersOpened, CfgCountFoldersOpened, CfgCountPdfsOpened,
                     CfgCountImagesPrinted, CfgNoBanner}) {
      // Not a literal assigned: GCC 12 warns falsely (-Wrestrict) on that.
      lines[static_cast<std::size_t>(line)] = std::string("0");
    }
  }

  // 5. The date of first use.
  if (!current || lines[CfgUsingSince].empty()) {
    lines[CfgUsingSince] = FormatDateTime(GetShortDateFormat(""), platform::GetClock().Now());
  }

  // 6. The marker line.
  lines[CfgMarkerLine] =
      bound_to_fallback ? ScrambleTextA(kFallbackMarkerText) : ConfigMarkerLineText();
}

std::function<bool()> BeginWholeConfigurationWrite(ConfigStore& store, const CReadWriteFile& settings_file) {
  // Taken now and given up by the job: no other write of the file, another
  // instance's or this one's deferred writer, comes between the copy and
  // its write.
  std::shared_ptr<platform::ScopedFileLock> lock = LockFile(settings_file);
  std::shared_ptr<const ConfigLineArray> lines = std::make_shared<const ConfigLineArray>(store.ConfigLines);
  store.ClearChangeMarks();
  store.AssociationRefreshPending = true;
  return [lock = std::move(lock), lines = std::move(lines), file = settings_file]() mutable {
    const bool written = !file.GetPath().empty() && WriteConfigLines(file, *lines);
    lock.reset();
    return written;
  };
}

void ConcludeWholeConfigurationWrite(ConfigStore& store, bool written) {
  if (written) return;
  store.ConfigLineChanged.fill(true);
  store.ConfigDirty = true;
}

void WriteWholeConfiguration(ConfigStore& store, const CReadWriteFile& settings_file) {
  ConcludeWholeConfigurationWrite(store, BeginWholeConfigurationWrite(store, settings_file)());
}

void LoadConfiguration(const ConfigFolders& folders, ConfigStore& store, ConfigFileState& state,
                       const std::function<void(ConfigStore&)>& prepare,
                       const std::function<void(std::function<bool()>)>& run_write) {
  PlaceConfigurationFile(folders, store, state);
  if (prepare) prepare(store);
  // A message about an unusable user file waits with the settings stored.
  if (run_write && !state.UnusableUserFile) {
    run_write(BeginWholeConfigurationWrite(store, state.SettingsFile));
    return;
  }
  WriteWholeConfiguration(store, state.SettingsFile);
  if (state.UnusableUserFile) ShowUnusableUserConfiguration(*state.UnusableUserFile);
}

}  // namespace folivant
