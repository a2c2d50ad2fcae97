// Fuzzes the round trip of the two members the container tool writes:
// what FormatContainerDescription and FormatSlideshowTimings make must read
// back through ParseContainerDescription and ParseSlideshowTimings as it
// was given, whatever the texts and times and whichever decimal separator
// the writer and the reader use.
//
// Input: byte 0 holds the options (bit 0 banner, bit 1 loop, bit 2 the
// writer's separator is ",", bit 3 the reader's is ","); then author, date,
// type and comment separated by NUL bytes; every 2 bytes after the fourth
// NUL are one page time (0.1 s + n hundredths).
//   scripts/fuzz fuzz_container_members_roundtrip 300
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/code_page.h"
#include "app/config_validation.h"
#include "app/value_helpers.h"
#include "containers/container_banners.h"
#include "containers/container_description.h"
#include "containers/member_text.h"
#include "containers/slideshow_timings.h"
#include "platform/utf8.h"
#include "tests/fuzz/fuzz_check.h"

using namespace folivant;

namespace {

using folivant::fuzz::Check;

// The text as the dialogs can give it: UTF-8 (other bytes read as
// Windows-1252), at most `max_characters` characters, and for a one-line
// field no line break.
std::string Typed(std::string_view raw, std::size_t max_characters, bool one_line) {
  std::string text = platform::IsValidUtf8(raw) ? std::string(raw) : Cp1252ToUtf8(raw);
  if (one_line) {
    std::string kept;
    for (char c : text)
      if (c != '\r' && c != '\n') kept += c;
    text = kept;
  }
  CapCharacters(text, max_characters);
  return text;
}

// The comment's lines as CR LF lines, as the writer stores them.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The member's lines as the file reader gives them: split at CR LF, the
// empty text after the last line end dropped.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Whether a comment line would be read as a labelled field (no escaping is
// done, by design).
bool HasLabelledLine(const std::string& crlf_comment) {
  for (const std::string& line : Lines(crlf_comment)) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    for (const char* label : kDescriptionLabels)
      if (std::string_view(line).substr(first).starts_with(label)) return true;
  }
  return false;
}

void DescriptionRoundTrip(const std::vector<std::string_view>& parts, bool banner) {
  const ContainerInfo fields = {Typed(parts[0], 35, true), Typed(parts[1], 35, true), Typed(parts[2], 35, true)};
  const std::string comment = Typed(parts[3], 2000, false);
  const std::optional<std::string> text = FormatContainerDescription(fields, comment, banner);
  const bool any = !fields[0].empty() || !fields[1].empty() || !fields[2].empty() || !comment.empty() || banner;
  Check(text.has_value() == any, "a member exactly when a piece applies");
  if (!text) return;
  Check(text->size() >= 2 && text->ends_with("\r\n"), "the member ends in CR LF");
  const std::string crlf_comment = comment.empty() ? std::string() : WithCrLf(comment) + "\r\n";
  // Inputs outside the round trip's domain: a comment line that looks like
  // a field, or one that holds a banner's rule.
  if (HasLabelledLine(crlf_comment) || crlf_comment.find(std::string(59, '-')) != std::string::npos) return;

  const ContainerDescription read = ParseContainerDescription(Lines(*text));
  Check(read.fields == fields, "the fields read back");
  Check(read.comment == crlf_comment, "the comment reads back with a CR LF after each line");
}

void TimingsRoundTrip(std::string_view time_bytes, bool loop, const char* writer_separator,
                      const char* reader_separator) {
  std::vector<double> times(static_cast<std::size_t>(kMaxPageTimes) + 1, 0.0);
  const int pages = static_cast<int>(time_bytes.size() / 2);
  for (int i = 0; i < pages; ++i) {
    const unsigned n = static_cast<unsigned char>(time_bytes[2 * i]) |
                       (static_cast<unsigned>(static_cast<unsigned char>(time_bytes[2 * i + 1])) << 8);
    times[static_cast<std::size_t>(i) + 1] = 0.1 + n / 100.0;
  }
  std::string text;
  {
    ScopedDecimalSeparator locale(writer_separator);
    text = FormatSlideshowTimings(loop, times, pages);
  }
  Check(text.starts_with(PresentationBanner()), "the banner comes first");
  ScopedDecimalSeparator locale(reader_separator);
  constexpr double kPage1 = 7;
  const std::optional<SlideshowTimings> read = ParseSlideshowTimings(text, kPage1);
  Check(read.has_value(), "a written member is always read");
  Check(read->loop_pages == loop, "the loop flag reads back");
  for (int page = 1; page <= kMaxPageTimes; ++page) {
    const double expected = pages == 0 ? kPage1 : times[static_cast<std::size_t>(page <= pages ? page : pages)];
    Check(read->page_times[static_cast<std::size_t>(page)] == expected, "every time reads back exactly");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> parts;
  while (parts.size() < 4) {
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) {
      parts.push_back(rest);
      rest = {};
    } else {
      parts.push_back(rest.substr(0, nul));
      rest.remove_prefix(nul + 1);
    }
  }
  DescriptionRoundTrip(parts, (options & 1) != 0);
  if (rest.size() > 2 * 300) rest = rest.substr(0, 2 * 300);
  TimingsRoundTrip(rest, (options & 2) != 0, (options & 4) ? "," : ".", (options & 8) ? "," : ".");
  return 0;
}
