// Feeds arbitrary bytes to the line-file readers and checks what they agree
// on: every reader succeeds on a readable file, the lines read back are
// consistent with each other, and writing them out and reading again gives
// the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/read_write_file.h"
#include "platform/file_io.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using folivant::CReadWriteFile;
using folivant::LineArray;

using folivant::fuzz::Check;

const std::string& FuzzFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_line_file." +
           std::to_string(::getpid());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string& path = FuzzFile();
  Check(folivant::platform::WriteFileAtomically(path, bytes), "fixture written");

  CReadWriteFile file;
  Check(file.b_SetPath(path, true, false), "bound to an existing file");

  LineArray all;
  Check(file.b_ReadAllLinesFile(all), "read all lines");
  Check(all.lower == 0 && !all.empty(), "all lines start at 0, at least one");
  for (const std::string& line : all.items) {
    Check(line.find('\r') == std::string::npos, "no carriage return inside a line");
    Check(line.find('\n') == std::string::npos, "no line feed inside a line");
  }

  LineArray not_empty;
  Check(file.b_ReadAllLinesNotemptyFile(not_empty), "read non-empty lines");
  Check(not_empty.items.front() == all.items.front(), "first line kept");
  std::size_t k = 1;
  for (std::size_t j = 1; j < all.size(); ++j) {
    if (all.items[j].empty()) continue;
    Check(k < not_empty.size() && not_empty.items[k] == all.items[j], "non-empty lines in order");
    ++k;
  }
  Check(k == not_empty.size(), "no extra non-empty lines");

  LineArray requested(0, 291);
  Check(file.b_ReadLinesRequested(requested), "read requested lines");
  Check(requested.size() == 292, "requested bounds kept");
  for (std::int64_t i = 0; i <= 291; ++i) {
    const std::string expected = i < static_cast<std::int64_t>(all.size()) ? all[i] : "";
    Check(requested[i] == expected, "requested line equals line read");
  }

  std::string text;
  Check(file.b_ReadFileToString(text), "read as text");
  std::string joined;
  for (const std::string& line : all.items) joined += line + "\r\n";
  Check(text == joined, "text is the lines joined with CR LF");

  // Headers taken from the input itself, so matches actually happen.
  LineArray headers({all.items.front().substr(0, 3), "A", ""}, -1);
  LineArray values;
  std::string rest;
  Check(file.b_ReadAllLinesFileByHeader(headers, values, true, rest), "read by header");
  Check(values.lower == -1 && values.size() == 3, "values take the headers' bounds");
  Check(rest.empty(), "an empty header matches every line");

  // Writing the lines back and reading them again gives the same lines.
  Check(file.b_WriteLines(all, false), "write lines");
  LineArray again;
  Check(file.b_ReadAllLinesFile(again), "re-read lines");
  Check(again.items == all.items, "round trip keeps the lines");

  std::string content;
  Check(file.b_GetFileContent(content) && content == joined, "file holds the joined lines");

  folivant::platform::RemoveFile(path);
  return 0;
}
