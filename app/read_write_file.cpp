#include "app/read_write_file.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string_view>
#include <sys/stat.h>

#include "app/line_split.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"
#include "platform/rounding.h"

namespace folivant {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The text without its leading blanks.
std::string_view WithoutLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// "HH:MM:SS" of the local time of day.
std::string TimeOfDayText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(platform::GetClock().Now());
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return "00:00:00";
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string JoinLines(const LineArray& lines, bool ignore_empty) {
  std::size_t total = 0;
  for (const std::string& line : lines.items) total += line.size() + kLineEnd.size();
  std::string out;
  out.reserve(total);
  for (const std::string& line : lines.items) {
    if (ignore_empty && line.empty()) continue;
    out += line;
    out += kLineEnd;
  }
  return out;
}

}  // namespace

bool CReadWriteFile::b_SetPath(const std::string& path, bool has_to_exist, bool create_file) {
  path_ = path;
  if (FileExists()) return true;
  if (!has_to_exist && create_file) return CreateOrTruncate();
  return false;
}

bool CReadWriteFile::b_SetFile(const std::string& folder, const std::string& file,
                               bool has_to_exist, bool create_file) {
  return b_SetPath(platform::AddTrailingBackslash(folder) + file, has_to_exist, create_file);
}

bool CReadWriteFile::b_ReadOneLine(std::int32_t i, std::string& data) const {
  if (i < 0) return false;
  std::string bytes;
  if (!ReadBytes(bytes)) return false;
  // Walks to line i without keeping the lines before it, so a large index
  // costs no memory.
  std::int64_t index = 0;
  std::string_view found;
  ForEachLine(bytes, [&](std::string_view line) {
    if (index == i) {
      found = line;
      return false;
    }
    ++index;
    return true;
  });
  data.assign(found);
  return true;
}

bool CReadWriteFile::b_ReadLinesRequested(LineArray& lines) const {
  std::string bytes;
  if (!ReadBytes(bytes)) return false;
  std::vector<std::string> filled(lines.size());
  std::size_t next = 0;
  ForEachLine(bytes, [&](std::string_view line) {
    if (next == filled.size()) return false;
    filled[next++].assign(line);
    return true;
  });
  lines.items = std::move(filled);
  return true;
}

bool CReadWriteFile::b_ReadAllLinesFile(LineArray& lines) const {
  std::string bytes;
  if (!ReadBytes(bytes)) return false;
  std::vector<std::string> all;
  ForEachLine(bytes, [&](std::string_view line) {
    all.emplace_back(line);
    return true;
  });
  if (all.empty()) all.emplace_back();  // an empty file reads as one empty line
  lines = LineArray(std::move(all), 0);
  return true;
}

bool CReadWriteFile::b_ReadAllLinesNotemptyFile(LineArray& lines) const {
  std::string bytes;
  if (!ReadBytes(bytes)) return false;
  std::vector<std::string> kept;
  ForEachLine(bytes, [&](std::string_view line) {
    // The first line is kept even when empty: callers read it by position.
    if (kept.empty() || !line.empty()) kept.emplace_back(line);
    return true;
  });
  if (kept.empty()) kept.emplace_back();
  lines = LineArray(std::move(kept), 0);
  return true;
}

bool CReadWriteFile::b_ReadAllLinesFileByHeader(const LineArray& headers, LineArray& values,
                                                bool read_rest_lines,
                                                std::string& rest_lines) const {
  LineArray file_lines;
  if (!b_ReadAllLinesFile(file_lines)) return false;

  std::vector<std::string_view> keys;
  keys.reserve(headers.size());
  for (const std::string& header : headers.items) keys.push_back(WithoutLeadingBlanks(header));

  LineArray found(std::vector<std::string>(headers.size()), headers.lower);
  std::string rest;
  for (const std::string& line : file_lines.items) {
    // Leading blanks are ignored on both sides, and the value is what follows
    // the key itself, so a blank more or less before either never shifts it.
    const std::string_view text = WithoutLeadingBlanks(line);
    bool matched = false;
    for (std::size_t j = 0; j < keys.size(); ++j) {
      if (text.starts_with(keys[j])) {
        found.items[j].assign(text.substr(keys[j].size()));
        matched = true;
      }
    }
    if (!matched && read_rest_lines) {
      rest += line;
      rest += kLineEnd;
    }
  }
  values = std::move(found);
  rest_lines = std::move(rest);
  return true;
}

bool CReadWriteFile::b_ReadFileToString(std::string& content) const {
  LineArray lines;
  if (!b_ReadAllLinesFile(lines)) return false;
  content = JoinLines(lines, false);
  return true;
}

bool CReadWriteFile::b_Replacelines(const LineArray& lines, FlagArray& flags,
                                    bool replace_all) const {
  if (replace_all) return b_WriteLines(lines, false);
  if (!lines.empty() && !(flags.HasIndex(lines.lower) && flags.HasIndex(lines.upper()))) {
    return false;
  }

  // Start from the file as it stands now, so lines other writers changed
  // survive, and take the caller's value only where it is flagged.
  LineArray merged(std::vector<std::string>(lines.size()), lines.lower);
  if (!b_ReadLinesRequested(merged)) return false;
  std::vector<std::int64_t> written;
  for (std::int64_t k = lines.lower; k <= lines.upper(); ++k) {
    if (flags[k]) {
      merged[k] = lines[k];
      written.push_back(k);
    }
  }
  if (!b_WriteLines(merged, false)) return false;
  // Only a write that reached the disk counts the lines as written; after a
  // failure they stay flagged and the next merge tries them again.
  for (std::int64_t k : written) flags[k] = false;
  return true;
}

bool CReadWriteFile::b_WriteLines(const LineArray& lines, bool ignore_empty) const {
  return WriteBytes(JoinLines(lines, ignore_empty));
}

bool CReadWriteFile::b_WriteLinesWithHeaders(const LineArray& lines,
                                             const LineArray& headers) const {
  if (headers.lower != lines.lower || headers.upper() < lines.upper()) return false;
  std::string out;
  for (std::int64_t k = lines.lower; k <= lines.upper(); ++k) {
    out += WithoutLeadingBlanks(headers[k]);
    out += lines[k];
    out += kLineEnd;
  }
  return WriteBytes(out);
}

bool CReadWriteFile::b_ModifyOneLine(std::int32_t i, const std::string& data, bool has_to_be_read,
                                     const std::string& first_line_check) const {
  if (i < 0) return false;
  LineArray lines;
  if (!b_ReadAllLinesFile(lines)) {
    // Starting afresh is only right for a missing file: a file that exists
    // but cannot be read would otherwise be overwritten and its lines lost.
    if (has_to_be_read || FileExists()) return false;
    lines = LineArray(0, i);
  } else if (lines.upper() < i) {
    if (has_to_be_read) return false;
    lines.items.resize(static_cast<std::size_t>(i) + 1);
  }
  lines[i] = data;
  if (has_to_be_read && lines[0] != first_line_check) return false;
  return b_WriteLines(lines, false);
}

bool CReadWriteFile::b_AppendOneLine(const std::string& data, bool add_time, bool check_size,
                                     std::int32_t size_limit) const {
  if (path_.empty()) return false;
  const std::string line = add_time ? TimeOfDayText() + " " + data : data;

  struct stat st;
  if (check_size && ::stat(path_.c_str(), &st) == 0) {
    // All sizes in 64 bits, so no limit or file length can overflow.
    const std::int64_t limit = size_limit;
    const std::int64_t line_length = static_cast<std::int64_t>(line.size());
    if (static_cast<std::int64_t>(st.st_size) > limit - line_length) {
      std::string bytes;
      if (!ReadBytes(bytes)) return false;
      const std::int64_t length = static_cast<std::int64_t>(bytes.size());
      if (length > limit - line_length) {
        std::string_view body = bytes;
        if (body.ends_with(kLineEnd)) body.remove_suffix(kLineEnd.size());
        // Cut a tenth of the limit more than needed, so the next appends do
        // not trim again at once.
        const std::int64_t margin =
            platform::RoundHalfEvenToInt64(static_cast<double>(limit) * 0.1).value_or(0);
        std::int64_t start = limit - line_length > margin
                                 ? margin + line_length + length - limit
                                 : line_length + length - limit;  // 1-based
        const std::int64_t body_length = static_cast<std::int64_t>(body.size());
        if (start < 1) start = 1;
        if (start > body_length + 1) start = body_length + 1;
        std::size_t from = static_cast<std::size_t>(start - 1);
        // The cut may fall inside a line, but never inside a character.
        while (from < body.size() && IsUtf8Continuation(body[from])) ++from;
        std::string trimmed(body.substr(from));
        trimmed += kLineEnd;
        if (!WriteBytes(trimmed)) return false;
      }
    }
  }
  return platform::AppendToFile(path_, line + std::string(kLineEnd));
}

bool CReadWriteFile::b_ResetFile() const { return CreateOrTruncate(); }

bool CReadWriteFile::b_GetFileContent(std::string& content) const { return ReadBytes(content); }

bool CReadWriteFile::b_EraseFile() const {
  if (path_.empty()) return false;
  struct stat st;
  if (::lstat(path_.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return true;
  return platform::RemoveFile(path_);
}

bool CReadWriteFile::b_EraseContent() const { return CreateOrTruncate(); }

bool CReadWriteFile::FileExists() const { return platform::PathExists(path_, platform::LinksAt::kFollowed); }

bool CReadWriteFile::CreateOrTruncate() const { return WriteBytes(std::string()); }

bool CReadWriteFile::ReadBytes(std::string& bytes) const {
  return !path_.empty() && platform::ReadWholeFile(path_, bytes);
}

bool CReadWriteFile::WriteBytes(const std::string& bytes) const {
  return !path_.empty() && platform::WriteFileAtomically(path_, bytes);
}

}  // namespace folivant
