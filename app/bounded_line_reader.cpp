/*
 * Reads a bounded start of a file into one local buffer, trims a character split by the byte
 * limit, then passes views of its lines to the callback.
 */
#include "app/bounded_line_reader.h"

#include "app/line_split.h"
#include "app/value_helpers.h"
#include "platform/file_io.h"

namespace folivant {

void ForEachLineOf(std::string_view data, std::size_t max_lines,
                   const std::function<void(std::string_view line)>& visit) {
  std::size_t count = 0;
  ForEachLine(data, [&](std::string_view line) {
    // Tested before the visit, so a limit of 0 hands out nothing.
    if (count == max_lines) return false;
    ++count;
    visit(line);
    return true;
  });
}

std::string_view WithoutCutCharacter(std::string_view data) {
  // A UTF-8 sequence is at most four bytes: only the last three can belong
  // to one that is unfinished.
  const std::size_t size = data.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto b = static_cast<unsigned char>(data[size - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = Utf8SequenceLength(b);
    // Data ending in E2 82 reaches E2 at back 2; its length 3 exceeds 2, so both bytes go. With E2
    // 82 AC, back is 3 and all stay.
    return length > back ? data.substr(0, size - back) : data;
  }
  return data;
}

bool ReadLinesBounded(const std::string& path, LineLimits limits,
                      const std::function<void(std::string_view line)>& visit) {
  // The visited views point into this buffer, so a visitor must copy any text it keeps after the
  // call.
  std::string bytes;
  bool cut = false;
  if (!platform::ReadFileStart(path, limits.max_bytes, bytes, cut)) return false;
  // Empty data has no line in ForEachLineOf, so an empty file's single line is handed out here.
  if (bytes.empty() && !cut) {
    if (limits.max_lines > 0) visit(std::string_view());
    return true;
  }
  const std::string_view text = cut ? WithoutCutCharacter(bytes) : std::string_view(bytes);
  ForEachLineOf(text, limits.max_lines, visit);
  return true;
}

}  // namespace folivant
