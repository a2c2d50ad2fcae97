#pragma once
// Reader of the text-table files (text/tables/<code>.tbl) from which the
// interface texts are compiled into the program.
//
// One row per line, in load order: the key, one TAB, then the text in double
// quotes. Inside the quotes \" \\ \r \n are the only escapes, so a CR LF line
// break is written \r\n and blanks at either end stay visible. Lines that are
// empty or begin with "#" are comments. Anything else is an error: a raw
// control character, a bad escape, invalid UTF-8, text after the closing
// quote, a key outside [A-Z0-9_] or a key given twice.
//
// Plain C++: the table compiler runs at build time without Qt, and the tests
// read the same files with it.
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

struct ParsedTextRow {
  std::string key;
  std::string text;  // UTF-8, escapes resolved
  int line = 0;      // 1-based line of the row in its file
};

struct ParsedTextTable {
  std::vector<ParsedTextRow> rows;
  // Empty when the whole file was read; otherwise "line N: what is wrong",
  // and `rows` holds the rows before that line.
  std::string error;
  bool ok() const { return error.empty(); }
};

ParsedTextTable ParseTextTable(std::string_view content);

// A catalogue key: one or more of A-Z, 0-9 and "_".
bool IsValidTextKey(std::string_view key);

// ASCII letters folded to upper case; every other byte unchanged. Catalogue
// keys compare this way, so "Error" finds ERROR while a non-ASCII byte never
// matches a key.
std::string AsciiUpper(std::string_view s);

}  // namespace folivant
