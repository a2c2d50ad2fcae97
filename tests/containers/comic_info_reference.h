#pragma once
// A plain transcription of the comic metadata rules, with a fresh search
// from each "<" (quadratic on hostile input, so only for small contents and
// without the length caps). The tests and the fuzz target compare the real
// reader against it.
#include <optional>
#include <string>
#include <string_view>

#include "containers/comic_info.h"

namespace folivant::testing {

inline std::optional<std::string> ReferenceTagValue(std::string_view s, const std::string& name) {
  const std::string open = "<" + name + ">";
  const std::size_t start = s.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = s.find("</" + name + ">", start + open.size());
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(s.substr(start + open.size(), end - start - open.size()));
}

inline std::string ReferenceTrim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline ComicInfo ReferenceParseComicInfo(std::string_view s, bool with_text) {
  ComicInfo info;
  if (with_text) {
    std::string lines;
    for (std::size_t p = s.find('<'); p != std::string_view::npos; p = s.find('<', p + 1)) {
      if (p + 1 < s.size() && s[p + 1] == '/') continue;
      const std::size_t g = s.find('>', p + 1);
      if (g == std::string_view::npos) continue;
      const std::string name(s.substr(p + 1, g - p - 1));
      const std::size_t q = s.find('<', g + 1);
      if (q == std::string_view::npos || q + 1 >= s.size() || s[q + 1] != '/') continue;
      const std::size_t r = s.find('>', q + 1);
      if (r == std::string_view::npos || s.substr(q + 2, r - q - 2) != name) continue;
      if (name == "Summary" || name == "Notes") continue;
      lines += "\r\n" + name + ": " + std::string(s.substr(g + 1, q - g - 1));
    }
    std::string text = ReferenceTagValue(s, "Summary").value_or("");
    if (const auto notes = ReferenceTagValue(s, "Notes")) {
      if (!text.empty()) text += "\r\n\r\n";
      text += *notes;
    }
    if (!text.empty()) text += "\r\n";
    info.text = text + lines;
  }
  std::string author = ReferenceTagValue(s, "Writer").value_or("");
  if (const auto penciller = ReferenceTagValue(s, "Penciller")) {
    if (ReferenceTrim(*penciller) != ReferenceTrim(author)) {
      if (!author.empty()) author += "/";
      author += *penciller;
    }
  }
  std::string date = ReferenceTagValue(s, "Year").value_or("");
  if (!date.empty()) {
    if (const auto month = ReferenceTagValue(s, "Month")) date += "-" + *month;
  }
  info.fields = {author, date, ReferenceTagValue(s, "Genre").value_or("")};
  return info;
}

}  // namespace folivant::testing
