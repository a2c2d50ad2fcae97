#include "platform/file_pattern.h"

#include <cstddef>

#include "platform/utf8.h"

namespace folivant {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes taken by the character that starts at `pos` (not past the end).
std::size_t CharLength(std::string_view text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  std::size_t next = pos;
  return platform::DecodeUtf8(text, next) ? next - pos : 1;
}

// Glob match of one glob against the whole name. Iterative with one
// back-tracking point (the last "*"), so the time is bounded by name length
// x glob length. Positions in the name always stay on character boundaries,
// so "?" and the back-tracking step over whole characters.
bool GlobMatch(std::string_view name, std::string_view glob) {
  std::size_t n = 0, g = 0, resume = 0;
  std::size_t star = std::string_view::npos;
  while (n < name.size()) {
    if (g < glob.size() && glob[g] == '?') {
      n += CharLength(name, n);
      ++g;
    } else if (g < glob.size() && glob[g] != '*' && FoldAscii(glob[g]) == FoldAscii(name[n])) {
      ++n;
      ++g;
    } else if (g < glob.size() && glob[g] == '*') {
      star = g++;
      resume = n;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      resume += CharLength(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool MatchesFileGlob(std::string_view name, std::string_view glob) { return GlobMatch(name, glob); }

bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
  while (!pattern.empty()) {
    const std::size_t end = pattern.find(';');
    const std::string_view glob = pattern.substr(0, end);
    if (!glob.empty() && GlobMatch(name, glob)) return true;
    if (end == std::string_view::npos) break;
    pattern.remove_prefix(end + 1);
  }
  return false;
}

bool PassesNameFilter(std::string_view name, std::string_view patterns) {
  while (true) {
    const std::size_t end = patterns.find(';');
    const std::string_view glob = TrimmedBlanks(patterns.substr(0, end));
    if (glob == "*.*") return true;
    if (!glob.empty() && GlobMatch(name, glob)) return true;
    if (end == std::string_view::npos) return false;
    patterns.remove_prefix(end + 1);
  }
}

}  // namespace folivant
