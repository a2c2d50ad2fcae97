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
// The folder of the bound file is also the data folder of the other list
// files of the program.
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "app/read_write_file.h"

namespace folivant {

inline constexpr char kConfigurationFileName[] = "folivant.cfg";
// Left behind in P by an interrupted installation or copy.
inline constexpr char kLeftoverConfigurationFileName[] = "folivant_tmp.cfg";
// Line 28 of a file of the current format.
inline constexpr char kCurrentConfigFormat[] = "201";

struct ConfigFolders {
  std::string program_folder;  // P
  std::string user_folder;     // U; empty when there is none
};

// P from the running program file, U from GetUserDataFolder().
ConfigFolders CurrentConfigFolders();

// The bound configuration file and what the start learned about it.
struct ConfigFileState {
  // Bound to the chosen "folivant.cfg" for the whole run; unbound (empty
  // path) only when no file may be used at all.
  CReadWriteFile SettingsFile;
  // The file could be written and read back at this start.
  bool ConfigWritable = false;
};

// The state of the running program.
ConfigFileState& GetConfigFileState();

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
void PlaceConfigurationFile(const ConfigFolders& folders, ConfigStore& store,
                            ConfigFileState& state);

// Writes all 292 lines to the file, then clears every changed flag and the
// dirty flag and asks the writer for its association refresh. When the
// write fails, every line stays marked, so the deferred writer retries.
void WriteWholeConfiguration(ConfigStore& store, const CReadWriteFile& settings_file);

// The configuration part of the start, in its order: placement, then
// `prepare` (the language choice and the validation pass of the lines),
// then the full write.
void LoadConfiguration(const ConfigFolders& folders, ConfigStore& store, ConfigFileState& state,
                       const std::function<void(ConfigStore&)>& prepare);

}  // namespace folivant
