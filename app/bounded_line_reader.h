#pragma once
// Reads the lines of a file that may be of any size while holding only its
// start: at most a given number of bytes is read and at most a given number
// of lines is handed out, one at a time, so a reader that uses a bounded
// part of a file never holds more than that part, however large or however
// many lines the file has.
//
// Line rule (app/line_split.h): CR LF, a lone LF and a lone CR each end one
// line; the end of the data ends the last line. An empty file reads as one
// empty line, as the line file (CReadWriteFile) reads it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace folivant {

struct LineLimits {
  std::size_t max_bytes = 0;  // bytes read from the file's start
  std::size_t max_lines = 0;  // lines handed out
};

// Calls `visit` for each line of `data` in order, at most `max_lines` times.
// Empty data has no line.
void ForEachLineOf(std::string_view data, std::size_t max_lines,
                   const std::function<void(std::string_view line)>& visit);

// The part of `data` that a read cut after its last byte may keep: without
// a UTF-8 sequence that the cut left unfinished at its end, so the cut
// never makes a text that is UTF-8 throughout look like another code page.
std::string_view WithoutCutCharacter(std::string_view data);

// Reads the first `limits.max_bytes` bytes of the file at `path` and hands
// their lines to `visit`, at most `limits.max_lines` of them. When the file
// is longer, its text ends where the byte limit falls (a line cut there
// counts as a line, less an unfinished character). False when the file
// cannot be read; `visit` is then not called.
bool ReadLinesBounded(const std::string& path, LineLimits limits,
                      const std::function<void(std::string_view line)>& visit);

}  // namespace folivant
