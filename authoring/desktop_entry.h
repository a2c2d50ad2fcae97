#pragma once
// The text of the desktop entry (.desktop file) that registers the program
// as an opener of file types, with the escaping the Desktop Entry rules ask
// for, and the reading of its MimeType list back.
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

// A value of the "string" kind: "\" doubled, newline, tab and carriage
// return written as \n, \t, \r.
std::string EscapeDesktopString(std::string_view value);

// The program path as the first argument of an Exec line: put between
// double quotes, with ", `, $ and \ escaped by a backslash inside them, when
// it holds a character the rules reserve (blanks, quotes, \ > < ~ | & ; $ *
// ? # ( ) `); as it is otherwise. A "%" is written "%%" so it cannot be
// taken for a field code.
std::string QuoteExecArgument(std::string_view argument);

// The Exec value that opens one file with the program: the quoted program
// path followed by " %f", before the string escaping of the whole line.
std::string ExecValue(std::string_view program_path);

struct DesktopEntry {
  std::string name;          // Name=, what the desktop shows
  std::string program_path;  // the program Exec starts
  std::string icon_path;     // Icon=, left out when empty
  std::vector<std::string> mime_types;
};

// The whole file: one [Desktop Entry] group of an application that opens
// files and is kept out of the application menus (it is an opener, not a
// launcher).
std::string DesktopEntryText(const DesktopEntry& entry);

// The MIME types of the MimeType= line of a desktop file's text; none when
// there is no such line.
std::vector<std::string> DesktopEntryMimeTypes(std::string_view text);

}  // namespace folivant
