#include "containers/member_text.h"

#include <vector>

#include "app/value_helpers.h"

namespace folivant {

std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  if (pattern.empty()) return from;
  if (pattern.size() > text.size() - from) return std::string_view::npos;

  // border[i]: length of the longest proper prefix of pattern[0..i] that is
  // also its suffix.
  std::vector<std::size_t> border(pattern.size(), 0);
  for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
    while (k > 0 && pattern[i] != pattern[k]) k = border[k - 1];
    if (pattern[i] == pattern[k]) ++k;
    border[i] = k;
  }
  // k (the length matched so far) rises by at most one per byte and every
  // step of the inner loop lowers it, so the loop takes at most 2 x length
  // steps in all.
  for (std::size_t i = from, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != pattern[k]) k = border[k - 1];
    if (text[i] == pattern[k]) ++k;
    if (k == pattern.size()) return i + 1 - k;
  }
  return std::string_view::npos;
}

void CapCharacters(std::string& text, std::size_t max_characters) {
  // Every character takes at least one byte: a text of no more bytes than
  // the cap cannot exceed it.
  if (text.size() <= max_characters) return;
  std::size_t end = 0;
  for (std::size_t n = 0; n < max_characters && end < text.size(); ++n) end = Utf8CharacterEnd(text, end);
  text.resize(end);
}

}  // namespace folivant
