#pragma once
// Where the configuration file "folivant.cfg" lives, and its loading at
// start-up.
//
// The file lives in the program folder P (a portable installation) or in the
// user's configuration folder U ($XDG_CONFIG_HOME/folivant, else
// ~/.config/folivant). A file in P is used while it is of the current format
// and can be written; otherwise the configuration moves to U. Every start
// raises the start counter (line 10, scrambled) and proves by writing it and
// reading it back that the file can be written (ConfigWritable).
//
// Some lines name programs that the viewer runs, so a file in P is used only
// when it belongs to this user and neither its group nor others may write
// it; any other file in P is left alone, neither read nor changed.
//
// When the user's file cannot be used (it is a folder, it cannot be written,
// or there is no user folder at all), the run keeps its settings in P
// instead and tells the user so. Such a file made by the program only
// stands in for the user's: its line 0 holds a marker text of its own (see
// PlaceConfigurationFile), and it never counts as a portable installation.
// A file in P without that marker is the user's and is used as before.
//
// The folder of the bound file is also the data folder of the other list
// files of the program.
#include <functional>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/read_write_file.h"

namespace folivant {

inline constexpr char kConfigurationFileName[] = "folivant.cfg";
// Left behind in P by an interrupted installation or copy.
inline constexpr char kLeftoverConfigurationFileName[] = "folivant_tmp.cfg";
// The settings of a stand-in file in P, kept when the user's own file
// could be used again. Never read as a configuration.
inline constexpr char kSetAsideFallbackFileName[] = "folivant_fallback.cfg";
// Line 28 of a file of the current format.
inline constexpr char kCurrentConfigFormat[] = "201";

struct ConfigFolders {
  std::string program_folder;  // P
  std::string user_folder;     // U; empty when there is none
};

// P from the running program file, U from GetUserDataFolder().
ConfigFolders CurrentConfigFolders();

// A start that could not use the user's configuration file.
struct UnusableUserConfiguration {
  // The user's file; empty when no user folder could be found or made.
  std::string user_file;
  // Why it cannot be used: the catalogue key of a clause
  // ("MSGBOX_SETTINGSISFOLDER": "it is a folder, not a file").
  std::string reason;
  // Where this run keeps its settings; empty when they cannot be saved.
  std::string fallback_file;
};

// The bound configuration file and what the start learned about it.
struct ConfigFileState {
  // Bound to the chosen "folivant.cfg" for the whole run; unbound (empty
  // path) only when no file may be used at all.
  CReadWriteFile SettingsFile;
  // The file could be written and read back at this start.
  bool ConfigWritable = false;
  // Set when this start is to tell the user that their file is not used.
  std::optional<UnusableUserConfiguration> UnusableUserFile;
};

// The state of the running program.
ConfigFileState& GetConfigFileState();

// The folder of the running program's configuration file, where the
// remembered lists and the ratings store live; empty before a configuration
// file is chosen.
std::string ProgramDataFolder();

// True when the file at `path` belongs to this user and is writable by
// neither its group nor others.
bool IsTrustedProgramFolderFile(const std::string& path);

// The fixed text of line 0: 72 decimal digits, the scrambled form of a
// constant text. Nothing reads it back.
std::string ConfigMarkerLineText();

// Chooses the file, binds state.SettingsFile to it, loads it into
// store.ConfigLines, raises the start counter, applies the format reset to
// a new or older file, sets the first-use date (line 84) when needed and
// line 0. Changed flags are not touched: the full write follows. Shows no
// message; every failure ends in one of the placements.
//
// A stand-in file in P, one this program made when the user's file could
// not be used, is told apart by its line 0. It is used only while the
// user's file still cannot be used. Once it can, the stand-in's settings
// become the user's file when U holds none yet; otherwise the user's file
// wins and the stand-in is renamed to kSetAsideFallbackFileName (replacing
// an older one), so the settings of the fallback period are kept but never
// read.
//
// state.UnusableUserFile is set when a start cannot use the user's file and
// does not simply go on with the stand-in of an earlier start: so the user
// hears of it once when a fallback begins, not at each start it lasts.
void PlaceConfigurationFile(const ConfigFolders& folders, ConfigStore& store,
                            ConfigFileState& state);

// Writes all 292 lines to the file, then clears every changed flag and the
// dirty flag and asks the writer for its association refresh. When the
// write fails, every line stays marked, so the deferred writer retries.
void WriteWholeConfiguration(ConfigStore& store, const CReadWriteFile& settings_file);

// The same write in two halves, so that the file is written (and flushed to
// the disk) on another thread while the start goes on. The first half, on
// the store's thread, takes the file's lock, copies the lines, clears the
// marks and asks for the association refresh; a line changed after it stays
// marked. It returns the second half: a job that writes the copy, gives the
// lock up and answers whether the file was written, on any thread. Its
// answer then goes to ConcludeWholeConfigurationWrite on the store's thread,
// which marks every line again when the write failed.
std::function<bool()> BeginWholeConfigurationWrite(ConfigStore& store, const CReadWriteFile& settings_file);
void ConcludeWholeConfigurationWrite(ConfigStore& store, bool written);

// The configuration part of the start, in its order: placement, then
// `prepare` (the language choice and the validation pass of the lines),
// then the full write, then the message about an unusable user file when
// the placement asked for one. With `run_write`, the full write's job is
// handed to it (the caller concludes it before any window shows), unless a
// message is to be shown, which waits with the file written.
void LoadConfiguration(const ConfigFolders& folders, ConfigStore& store, ConfigFileState& state,
                       const std::function<void(ConfigStore&)>& prepare,
                       const std::function<void(std::function<bool()>)>& run_write = {});

}  // namespace folivant
