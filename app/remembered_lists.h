#pragma once
// The two list files read at start-up, kept in memory for the whole run:
//
// - "cbps.flp", the remembered archive passwords: one line per archive, its
//   content fingerprint, a blank, the password in the scrambler's variant B;
// - "cbpos.flp", the reading positions: one line per container, its content
//   fingerprint, a blank, the page at which it was left.
//
// Both live in the folder of the configuration file. Each line becomes one
// element of two parallel arrays: the text before the first blank is the
// key, the text after it the value. A line without a blank keeps its place
// with an empty key, which no lookup ever matches, so hand-edited or damaged
// lines are skipped without moving the others. A page that is not a whole
// number above 0 (fractions round, halves to even) counts as page 1.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/read_write_file.h"

namespace folivant {

inline constexpr char kRememberedPasswordListFileName[] = "cbps.flp";
inline constexpr char kPositionListFileName[] = "cbpos.flp";

// Pages handed to the opening engine are 16-bit numbers.
inline constexpr std::int32_t kHighestStartPage = 32767;

struct RememberedLists {
  // Fingerprint text and scrambled password of each line of "cbps.flp".
  LineArray PasswordKeys;
  LineArray PasswordValues;
  // Fingerprint text and page of each line of "cbpos.flp"; a line without a
  // blank has an empty key and page 0.
  LineArray PositionKeys;
  BoundedArray<std::int32_t> PositionPages;
};

// The lists of the running program.
RememberedLists& GetRememberedLists();

// Fills the password arrays from the lines of "cbps.flp".
void ParsePasswordLines(const LineArray& lines, RememberedLists& lists);
// Fills the position arrays from the lines of "cbpos.flp".
void ParsePositionLines(const LineArray& lines, RememberedLists& lists);

// Reads both files from `data_folder` (the configuration file's folder).
// A file that is missing or unreadable leaves its arrays without elements;
// nothing is created. An empty folder names no folder: the arrays stay
// empty rather than lists being read from the current directory.
void LoadRememberedLists(const std::string& data_folder, RememberedLists& lists);

// `page` when it is a usable start page (1 to 32767), else 1.
std::int32_t UsableStartPage(std::int64_t page);

// The fingerprint text of a file (its FingerprintText), nullopt when the
// file cannot be read.
using FingerprintFunction = std::function<std::optional<std::string>(const std::string& path)>;

// The page at which the container `path` was left: 1 unless remembering
// positions is on (line 287 "1"), the path exists, its extension is cbr,
// cbz, cba or cb7 (any case), and a key of the position list equals its
// fingerprint; then the page of the first such key (1 when it does not fit
// a start page).
std::int32_t RememberedPage(const std::string& path, const ConfigLineArray& lines,
                            const RememberedLists& lists, const FingerprintFunction& fingerprint);

}  // namespace folivant
