/*
 * Parses a text table, one row per line: a key, a TAB and a quoted text with escapes.
 * ParseTextTable splits the lines, has IsValidTextKey check each key and UnquoteText decode each
 * text, and stops at the first fault with its line number.
 */
#include "text/text_table_file.h"
#include "platform/utf8.h"

#include <set>

namespace folivant {
namespace {

std::string LineError(int line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

// Reads the quoted text that starts at `quoted` (its first byte is the
// opening quote). Returns an empty string on success, else the reason.
std::string UnquoteText(std::string_view quoted, std::string& out) {
  // An empty view is tested first, since front() needs at least one byte.
  if (quoted.empty() || quoted.front() != '"') return "the text must start with a double quote";
  out.clear();
  size_t i = 1;
  for (;;) {
    if (i >= quoted.size()) return "the text has no closing double quote";
    // Unsigned, or the bytes of non-ASCII UTF-8 could be negative and fail the control character
    // test below.
    const unsigned char c = static_cast<unsigned char>(quoted[i]);
    if (c == '"') break;
    if (c < 0x20 || c == 0x7F) return "raw control character in the text (write \\r or \\n)";
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // A backslash as the last byte has nothing to escape.
    if (i + 1 >= quoted.size()) return "the text has no closing double quote";
    switch (quoted[i + 1]) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      default: return "unknown escape (only \\\" \\\\ \\r \\n)";
    }
    i += 2;
  }
  // Here i is at the closing quote, which must be the last byte; even a trailing space is refused.
  if (i + 1 != quoted.size()) return "text after the closing double quote";
  if (!platform::IsValidUtf8(out)) return "the text is not valid UTF-8";
  return {};
}

}  // namespace

bool IsValidTextKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Changes only a to z, whatever the locale; the bytes of non-ASCII UTF-8 pass through unchanged.
std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}


// On a fault the rows read so far stay in the table, so callers must look at error before using
// them.
ParsedTextTable ParseTextTable(std::string_view content) {
  ParsedTextTable table;
  std::set<std::string> seen;
  int line_no = 0;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    // The last line may lack its LF; pos then lands past the end and stops the loop.
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = content.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank lines and comments are skipped, so reported numbers match the file.
    ++line_no;

    if (line.empty() || line.front() == '#') continue;
    if (line.find('\r') != std::string_view::npos) {
      table.error = LineError(line_no, "raw carriage return (the file must use LF line ends)");
      return table;
    }
    // The first TAB separates; a raw one later in the text is refused as a control character.
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      table.error = LineError(line_no, "no TAB between key and text");
      return table;
    }
    const std::string_view key = line.substr(0, tab);
    if (!IsValidTextKey(key)) {
      table.error = LineError(line_no, "the key must be made of A-Z, 0-9 and _");
      return table;
    }
    ParsedTextRow row;
    row.key = std::string(key);
    row.line = line_no;
    const std::string reason = UnquoteText(line.substr(tab + 1), row.text);
    if (!reason.empty()) {
      table.error = LineError(line_no, reason);
      return table;
    }
    // insert reports false in second when the key was there already.
    if (!seen.insert(row.key).second) {
      table.error = LineError(line_no, "the key " + row.key + " is given twice");
      return table;
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace folivant
