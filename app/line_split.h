#pragma once
// Splits line files into lines. One splitter for every file the program
// stores and reads back, so that every reader agrees on where a line ends.
//
// Stored list files (configuration, positions, ratings, passwords, library
// cache ...) take every common line-end style: CR LF, a lone LF and a lone CR
// each end one line. A file edited by hand or copied from another system
// with LF line ends must keep every entry; the program itself always writes
// CR LF.
//
// Member texts read from inside containers (description, slide-show timings)
// keep the stricter rule their format has: only a carriage return ends a line
// (a line feed right after it belongs to the line end), and a lone LF is part
// of the line's text.
//
// The end of the data ends the last line; a final line end does not start
// another, empty line; empty data has no line at all.
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

enum class LineEnds {
  kAny,             // CR LF, LF and CR each end one line (stored list files)
  kCarriageReturn,  // CR or CR LF ends a line; a lone LF is text (container members)
};

// Calls visit(line) for each line of `data`, in order, until it returns
// false. One pass over the data; the lines are views into it.
template <typename Visit>
void ForEachLine(std::string_view data, LineEnds ends, Visit visit) {
  const std::string_view breaks = ends == LineEnds::kAny ? std::string_view("\r\n", 2) : std::string_view("\r", 1);
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::size_t end = data.find_first_of(breaks, pos);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = data.substr(pos);
      pos = data.size();
    } else {
      line = data.substr(pos, end - pos);
      pos = end + 1;
      // CR LF is one line end, not two.
      if (data[end] == '\r' && pos < data.size() && data[pos] == '\n') ++pos;
    }
    if (!visit(line)) return;
  }
}

// Every line of `data` (none for empty data).
std::vector<std::string> SplitLines(std::string_view data, LineEnds ends);

// Every line of `data` followed by CR LF; empty data gives one CR LF, as an
// empty file reads as one empty line.
std::string WithCrLfLineEnds(std::string_view data, LineEnds ends);

}  // namespace folivant
