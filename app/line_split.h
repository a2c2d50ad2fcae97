#pragma once
// Splits line files into lines. One splitter for every file the program
// stores and reads back, and for the member texts it reads from containers,
// so that every reader agrees on where a line ends.
//
// Every common line-end style is taken: CR LF, a lone LF and a lone CR each
// end one line. A file edited by hand or copied from another system with LF
// line ends must keep every entry; the program itself always writes CR LF.
//
// The end of the data ends the last line; a final line end does not start
// another, empty line; empty data has no line at all.
#include <string_view>

namespace folivant {

// Calls visit(line) for each line of `data`, in order, until it returns
// false. One pass over the data; the lines are views into it.
template <typename Visit>
void ForEachLine(std::string_view data, Visit visit) {
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::size_t end = data.find_first_of("\r\n", pos);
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

}  // namespace folivant
