/*
 * Runs ForEachLine over the data and gathers its lines, either as owned copies or as one text with
 * uniform ends.
 */
#include "app/line_split.h"

namespace folivant {

std::vector<std::string> SplitLines(std::string_view data, LineEnds ends) {
  std::vector<std::string> lines;
  ForEachLine(data, ends, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

std::string WithCrLfLineEnds(std::string_view data, LineEnds ends) {
  std::string out;
  out.reserve(data.size() + 2);
  ForEachLine(data, ends, [&](std::string_view line) {
    out += line;
    out += "\r\n";
    return true;
  });
  // Empty only if no line was visited; a blank line already added its CR LF.
  if (out.empty()) out = "\r\n";
  return out;
}

}  // namespace folivant
