/*
 * Builds the text of a desktop entry and reads the MIME types back out of one. The program path
 * passes through two layers, argument quoting and then string escaping of the whole Exec value,
 * while the reader takes list items as they stand.
 */
#include "authoring/desktop_entry.h"

namespace folivant {

std::string EscapeDesktopString(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument is quoted too, since without the quotes it would vanish from the command
  // line.
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

std::string ExecValue(std::string_view program_path) { return QuoteExecArgument(program_path) + " %f"; }

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EscapeDesktopString(entry.name) + "\n";
  // Quoting comes first: /a$b turns into "/a\$b" %f, and escaping then doubles the backslash to
  // give "/a\\$b" %f.
  text += "Exec=" + EscapeDesktopString(ExecValue(entry.program_path)) + "\n";
  if (!entry.icon_path.empty()) text += "Icon=" + EscapeDesktopString(entry.icon_path) + "\n";
  text += "Terminal=false\nNoDisplay=true\n";
  text += "MimeType=";
  for (const std::string& type : entry.mime_types) text += type + ";";
  text += "\n";
  return text;
}

std::vector<std::string> DesktopEntryMimeTypes(std::string_view text) {
  std::vector<std::string> types;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.rfind("MimeType=", 0) != 0) continue;
    line.remove_prefix(9);
    while (!line.empty()) {
      const std::size_t semicolon = line.find(';');
      // Without a semicolon the count is npos and the rest of the line is taken, so a last type
      // with no ";" after it still counts.
      const std::string_view type = line.substr(0, semicolon);
      if (!type.empty()) types.emplace_back(type);
      if (semicolon == std::string_view::npos) break;
      line.remove_prefix(semicolon + 1);
    }
  }
  return types;
}

}  // namespace folivant
