#include "containers/comic_info.h"

#include <optional>

#include "platform/file_io.h"

namespace folivant {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The text between the first "<name>" and the first "</name>" after it;
// nullopt without both.
std::optional<std::string_view> TagValue(std::string_view content, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t start = FindText(content, open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t value_start = start + open.size();
  const std::size_t end = FindText(content, close, value_start);
  if (end == std::string_view::npos) return std::nullopt;
  return content.substr(value_start, end - value_start);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Finds the next occurrence of one character for a series of queries
// whose start positions never decrease. The answer to a query is kept and
// reused while the next start has not passed it, and a new search starts
// past the previous answer, so the searches of a whole series cover
// disjoint stretches of the content: O(content length) in all.
class ForwardFinder {
 public:
  ForwardFinder(std::string_view content, char c) : content_(content), c_(c) {}

  // First position at or after `from` holding the character, or npos.
  // `from` must not be below that of the previous call.
  std::size_t Next(std::size_t from) {
    if (searched_ && (found_ == std::string_view::npos || found_ >= from)) return found_;
    searched_ = true;
    found_ = from >= content_.size() ? std::string_view::npos : content_.find(c_, from);
    return found_;
  }

 private:
  std::string_view content_;
  char c_;
  bool searched_ = false;
  std::size_t found_ = std::string_view::npos;
};

// One line per simple element in content order: CR LF, name, ": ", value.
// A simple element is "<name>value</name>" with the same name on both tags
// and no "<" in the value; Summary and Notes get no line.
//
// Every "<" is tried in turn. For a "<" at p (not followed by "/"):
//   g = the first ">" after p, name = content[p+1, g)
//   q = the first "<" after g, which must be followed by "/"
//   r = the first ">" after q, and content[q+2, r) must equal the name.
// As p grows, g, q and r never go back, so each comes from a ForwardFinder
// and all the searching is linear. The names compared are equal in length
// for at most one p per g (the closing name is fixed by g), and the names
// of different g lie in disjoint stretches, so the comparisons are linear
// too, and so is the text appended. Once `byte_budget` bytes are written
// the lines cannot add to the shown text and the walk stops.
std::string ElementLines(std::string_view content, std::size_t byte_budget) {
  std::string lines;
  ForwardFinder name_end(content, '>');
  ForwardFinder closing_start(content, '<');
  ForwardFinder closing_end(content, '>');
  for (std::size_t p = content.find('<'); p != std::string_view::npos && lines.size() < byte_budget;
       p = content.find('<', p + 1)) {
    if (p + 1 < content.size() && content[p + 1] == '/') continue;
    const std::size_t g = name_end.Next(p + 1);
    if (g == std::string_view::npos) continue;
    const std::size_t q = closing_start.Next(g + 1);
    if (q == std::string_view::npos || q + 1 >= content.size() || content[q + 1] != '/') continue;
    const std::size_t r = closing_end.Next(q + 2);
    if (r == std::string_view::npos) continue;
    const std::string_view name = content.substr(p + 1, g - p - 1);
    const std::string_view closing_name = content.substr(q + 2, r - q - 2);
    if (name.size() != closing_name.size() || name != closing_name) continue;
    if (name == "Summary" || name == "Notes") continue;
    lines += kLineEnd;
    lines += name;
    lines += ": ";
    lines += content.substr(g + 1, q - g - 1);
  }
  return lines;
}

}  // namespace

ComicInfo ParseComicInfo(std::string_view content, bool with_text) {
  ComicInfo info;
  if (with_text) {
    const std::optional<std::string_view> summary = TagValue(content, "Summary");
    const std::optional<std::string_view> notes = TagValue(content, "Notes");
    std::string& text = info.text;
    if (summary) text = *summary;
    if (notes) {
      if (!text.empty()) {
        text += kLineEnd;
        text += kLineEnd;
      }
      text += *notes;
    }
    if (!text.empty()) text += kLineEnd;
    // A character takes at most four bytes, so this many bytes of lines
    // always reach past the cap.
    text += ElementLines(content, 4 * kMemberTextCap);
    CapCharacters(text, kMemberTextCap);
  }

  std::string& author = info.fields[kInfoAuthor];
  if (const auto writer = TagValue(content, "Writer")) author = *writer;
  if (const auto penciller = TagValue(content, "Penciller")) {
    if (TrimBlanks(*penciller) != TrimBlanks(author)) {
      if (!author.empty()) author += '/';
      author += *penciller;
    }
  }
  std::string& date = info.fields[kInfoDate];
  if (const auto year = TagValue(content, "Year")) date = *year;
  if (!date.empty()) {
    if (const auto month = TagValue(content, "Month")) {
      date += '-';
      date += *month;
    }
  }
  if (const auto genre = TagValue(content, "Genre")) info.fields[kInfoType] = *genre;
  for (std::string& field : info.fields) CapCharacters(field, kMemberFieldCap);
  return info;
}

bool ReadComicInfo(const CReadWriteFile& file, std::string& text, ContainerInfo& fields, bool with_text) {
  text.clear();
  for (std::string& field : fields) field.clear();
  // Only the member's start is read: a member of any size costs no more.
  std::string content;
  bool cut = false;
  if (file.GetPath().empty() || !platform::ReadFileStart(file.GetPath(), kMemberByteCap, content, cut)) return false;
  ComicInfo info = ParseComicInfo(content, with_text);
  text = std::move(info.text);
  fields = std::move(info.fields);
  return true;
}

}  // namespace folivant
