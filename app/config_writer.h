#pragma once
// The deferred writer of the configuration file.
//
// Changes go into the in-memory store (ConfigStore::ChangeLine) and are
// merged into the file by the timer `tmrReWriteCfg`: 400 ms after it is
// enabled its first tick only switches it to 5000 ms; every later tick
// re-reads the file and replaces only the marked lines, so two running
// instances keep each other's changes to different lines. Commands whose
// change must reach the file at once call tmrReWriteCfg_Timer() directly.
//
// Every merge holds an flock on a lock file beside the configuration file
// (its name followed by ".lock"), so the read and the write of one instance
// are never split by the write of another, and every rewrite is atomic (a
// temporary file renamed into place). A merge that fails keeps its lines
// marked and the store dirty, so the next tick tries again; a configuration
// file that disappeared during the run is written whole by the next tick.
//
// The first full tick after start-up also refreshes the file-type
// associations once (AssociationRefreshPending).
#include <QTimer>
#include <functional>
#include <string>

#include "app/config_lines.h"
#include "app/file_associations.h"
#include "app/read_write_file.h"

namespace folivant {

// The program's version, 2.31, as it appears in its registered type name.
inline constexpr int kProgramVersion = 231;
inline constexpr char kProgramTypeName[] = "Folivant_2_31";
inline constexpr char kProgramTypeDescription[] = "Folivant";

inline constexpr int kConfigWriterFirstIntervalMs = 400;
inline constexpr int kConfigWriterIntervalMs = 5000;

// The folder of the running program file (no trailing "/") and the file's
// own name.
struct ProgramLocation {
  std::string folder;
  std::string file_name;
};

// Where this process's program file is (platform/program_start.h
// OwnExecutablePath).
ProgramLocation CurrentProgramLocation();

// The lock file that guards read-merge-writes of the file at `path`.
std::string ConfigLockPath(const std::string& path);

// Reads lines 0 to 291 of the file into `lines`: lines past the end of the
// file become empty. False, `lines` untouched, when the file cannot be read.
bool ReadConfigLines(const CReadWriteFile& file, ConfigLineArray& lines);
// Writes all 292 lines, empty ones included. A file whose owner write bit is
// clear (read-only) is not replaced: that gives False, as any failure does.
bool WriteConfigLines(const CReadWriteFile& file, const ConfigLineArray& lines);

// The version of this program that the extension (without the dot) is
// registered to: major x 100 + minor read from a type name such as
// "Folivant_2_31". 0 when the type name holds "Folivant" but no readable
// version; for a type name without "Folivant" (or none), 0 when
// `claim_foreign` and 9999 otherwise.
int GetAssociatedVersion(FileAssociations& associations, const std::string& extension,
                         bool claim_foreign);

// The shared-list re-read: before a command adds to a list that several
// instances share (recent documents, bookmarks, favourite folders,
// extraction folders), the list's lines first_line..last_line are taken
// from the file, so entries another instance added are kept. The caller
// then changes the lines with ChangeLine, marks the whole list and calls
// the writer at once. False, store untouched, when the file cannot be read,
// the range names no configuration lines, or a line of the list holds a
// change of this instance not written yet (the file's copy is older).
bool ReloadSharedListLines(ConfigStore& store, const CReadWriteFile& settings_file,
                           int first_line, int last_line);

// One change of a shared list as a single step under the configuration
// file's lock: with `reread`, the list's lines first_line..last_line are
// re-read as ReloadSharedListLines does; then `change` edits the store
// (through ChangeLine); then the list's marked lines are merged into the
// file and their marks cleared. Another instance's change can then never
// fall between this instance's read and its write. True when the file now
// holds the list; otherwise the lines stay marked for the deferred writer.
// A missing file is left to the writer, which writes every line then.
bool UpdateSharedListLines(ConfigStore& store, const CReadWriteFile& settings_file, int first_line,
                           int last_line, bool reread, const std::function<void(ConfigStore&)>& change);

class ConfigWriter {
 public:
  // `settings_file` is the bound configuration file; it and `store` and
  // `associations` must outlive the writer.
  ConfigWriter(ConfigStore& store, const CReadWriteFile& settings_file,
               FileAssociations& associations, ProgramLocation program);
  ConfigWriter(const ConfigWriter&) = delete;
  ConfigWriter& operator=(const ConfigWriter&) = delete;

  // The timer, named "tmrReWriteCfg": 400 ms and stopped until the main
  // window starts it; each timeout calls tmrReWriteCfg_Timer().
  QTimer& tmrReWriteCfg() { return timer_; }

  // The tick, also called directly by immediate writers. While the interval
  // is 500 ms or less it only switches to 5000 ms (nothing is written).
  // Otherwise it merges the marked lines into the file when the store is
  // dirty, then runs the association refresh when it is pending.
  void tmrReWriteCfg_Timer();

 private:
  // Merges the marked lines (or writes every line when the file is gone).
  // True when the file now holds them.
  bool WriteMarkedLines();
  void RefreshAssociations();

  ConfigStore& store_;
  const CReadWriteFile& settings_file_;
  FileAssociations& associations_;
  ProgramLocation program_;
  QTimer timer_;
};

}  // namespace folivant
