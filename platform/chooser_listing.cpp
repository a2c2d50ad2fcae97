/*
 * Decides whether a file name passes a list of globs, trying them from left to right and stopping
 * at the first match.
 */
#include "platform/chooser_listing.h"

#include "platform/file_pattern.h"

namespace folivant::platform {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool PassesNameFilter(std::string_view name, std::string_view patterns) {
  while (true) {
    const std::size_t end = patterns.find(';');
    const std::string_view glob = Trimmed(patterns.substr(0, end));
    if (glob == "*.*") return true;
    if (!glob.empty() && MatchesFileGlob(name, glob)) return true;
    if (end == std::string_view::npos) return false;
    // A trailing ";" leaves an empty list here; its blank glob is skipped and the next round
    // returns false.
    patterns.remove_prefix(end + 1);
  }
}

}  // namespace folivant::platform
