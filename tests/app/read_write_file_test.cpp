#include "app/read_write_file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/clock.h"
#include "platform/fs_fault.h"
#include "tests/support/named_pipe.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::Exists;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;
using platform::FsOp;
using platform::ScopedFsFault;
using Lines = std::vector<std::string>;

// An object bound to `path`, whatever exists there.
CReadWriteFile BoundTo(const std::string& path) {
  CReadWriteFile file;
  file.b_SetPath(path, false, false);
  return file;
}

// `count` lines "L0", "L1", ... each followed by CR LF.
std::string NumberedLines(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "L" + std::to_string(i) + "\r\n";
  return out;
}

// A fault hook failing every operation `op` on any path.
ScopedFsFault FailEvery(FsOp op) {
  return ScopedFsFault([op](FsOp o, const std::string&) { return o == op ? EIO : 0; });
}

// The same lines in every line-end style a list file may come in: CR LF as
// the program writes it, LF from another system or an editor, a lone CR, and
// mixtures; with and without a final line end, with empty lines between.
TEST(CReadWriteFileRead, LineEndRules) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb\r\n\r\n", {"a", "b", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},  // a line feed alone ends a line
      {"a\nb\n\n", {"a", "b", ""}},
      {"a\nb", {"a", "b"}},
      {"\n\n\n", {"", "", ""}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"", {""}},  // an empty file reads as one empty line
      {"\r\n", {""}},
      {"\n", {""}},
      {"\r", {""}},
      {"a\rb\r", {"a", "b"}},  // a carriage return alone ends a line
      {"a\rb", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\nb", {"a", "", "b"}},  // CR LF is one line end, the LF after it another
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends, not one
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {std::string("x\0y\n\0", 5), {std::string("x\0y", 3), std::string("\0", 1)}},
      {"\xff\xfe\xc3\n\xe9t\xc3\xa9", {"\xff\xfe\xc3", "\xe9t\xc3\xa9"}},  // bytes kept as they are
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    WriteBytes(dir.File("f"), c.bytes);
    const CReadWriteFile file = BoundTo(dir.File("f"));
    LineArray read(3, 9);  // bounds are reset to start at 0
    ASSERT_TRUE(file.b_ReadAllLinesFile(read));
    EXPECT_EQ(read.lower, 0);
    EXPECT_EQ(read.items, c.lines);

    // The same lines, the empty ones after the first left out.
    Lines not_empty;
    for (const std::string& line : c.lines) {
      if (not_empty.empty() || !line.empty()) not_empty.push_back(line);
    }
    LineArray kept;
    ASSERT_TRUE(file.b_ReadAllLinesNotemptyFile(kept));
    EXPECT_EQ(kept.items, not_empty);

    // By position: one element more than the file has lines, which stays empty.
    LineArray requested(0, static_cast<std::int32_t>(c.lines.size()));
    ASSERT_TRUE(file.b_ReadLinesRequested(requested));
    Lines padded = c.lines;
    padded.emplace_back();
    EXPECT_EQ(requested.items, padded);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      std::string line;
      ASSERT_TRUE(file.b_ReadOneLine(static_cast<std::int32_t>(i), line));
      EXPECT_EQ(line, c.lines[i]) << i;
    }

    // Every line a header "a" does not match goes to the rest.
    std::string rest_expected;
    for (const std::string& line : c.lines) {
      if (!line.starts_with("a")) rest_expected += line + "\r\n";
    }
    LineArray values;
    std::string rest;
    ASSERT_TRUE(file.b_ReadAllLinesFileByHeader(LineArray({"a"}), values, true, rest));
    EXPECT_EQ(rest, rest_expected);

    std::string joined;
    for (const std::string& line : c.lines) joined += line + "\r\n";
    std::string text;
    ASSERT_TRUE(file.b_ReadFileToString(text));
    EXPECT_EQ(text, joined);

    std::string content;
    ASSERT_TRUE(file.b_GetFileContent(content));
    EXPECT_EQ(content, c.bytes);  // exactly as stored
  }
}

// A file read in any line-end style is written back with CR LF.
TEST(CReadWriteFileRead, LinesReadInAnyStyleAreWrittenBackWithCrLf) {
  TempDir dir;
  const std::string f = dir.File("f");
  for (const std::string bytes : {"one\ntwo\nthree\n", "one\rtwo\rthree", "one\r\ntwo\nthree\r"}) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    WriteBytes(f, bytes);
    LineArray lines;
    ASSERT_TRUE(BoundTo(f).b_ReadAllLinesFile(lines));
    ASSERT_TRUE(BoundTo(f).b_WriteLines(lines, true));
    EXPECT_EQ(ReadBytes(f), "one\r\ntwo\r\nthree\r\n");
  }
  // A merge of one flagged line keeps the others of an LF-ended file.
  WriteBytes(f, "k0\nk1\nk2\n");
  FlagArray flags(0, 2);
  flags[1] = true;
  ASSERT_TRUE(BoundTo(f).b_Replacelines(LineArray({"", "new", ""}), flags, false));
  EXPECT_EQ(ReadBytes(f), "k0\r\nnew\r\nk2\r\n");
}

TEST(CReadWriteFileRead, NotEmptyKeepsOnlyTheFirstEmptyLine) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"\r\nx\r\n\r\ny\r\n", {"", "x", "y"}},
      {"a\r\n\r\n\r\n", {"a"}},
      {"\r\n\r\n\r\n", {""}},
      {"", {""}},
      {"a\r\n\r\nb", {"a", "b"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    WriteBytes(dir.File("f"), c.bytes);
    LineArray read;
    ASSERT_TRUE(BoundTo(dir.File("f")).b_ReadAllLinesNotemptyFile(read));
    EXPECT_EQ(read.lower, 0);
    EXPECT_EQ(read.items, c.lines);
  }
}

TEST(CReadWriteFileRead, RequestedLinesFollowTheArrayBounds) {
  TempDir dir;
  const std::string f = dir.File("folivant.cfg");

  // A shorter file leaves the rest of the array empty.
  WriteBytes(f, NumberedLines(250));
  LineArray cfg(0, 291);
  cfg[260] = "stale";
  ASSERT_TRUE(BoundTo(f).b_ReadLinesRequested(cfg));
  EXPECT_EQ(cfg.lower, 0);
  EXPECT_EQ(cfg.upper(), 291);
  EXPECT_EQ(cfg[0], "L0");
  EXPECT_EQ(cfg[249], "L249");
  for (int k = 250; k <= 291; ++k) EXPECT_EQ(cfg[k], "") << k;

  // Lines past the upper bound are ignored.
  WriteBytes(f, NumberedLines(300));
  ASSERT_TRUE(BoundTo(f).b_ReadLinesRequested(cfg));
  EXPECT_EQ(cfg.size(), 292u);
  EXPECT_EQ(cfg[291], "L291");

  // The first line goes to the lower bound, whatever it is.
  WriteBytes(f, "a\r\nb\r\nc\r\nd\r\n");
  LineArray shifted(-2, 0);
  ASSERT_TRUE(BoundTo(f).b_ReadLinesRequested(shifted));
  EXPECT_EQ(shifted, LineArray({"a", "b", "c"}, -2));

  // An empty file gives all elements empty.
  WriteBytes(f, "");
  LineArray blank({"x", "y"}, 7);
  ASSERT_TRUE(BoundTo(f).b_ReadLinesRequested(blank));
  EXPECT_EQ(blank, LineArray({"", ""}, 7));
}

TEST(CReadWriteFileRead, OneLineByIndex) {
  TempDir dir;
  WriteBytes(dir.File("f"), "zero\r\none\r\ntwo");
  const CReadWriteFile file = BoundTo(dir.File("f"));
  const struct {
    std::int32_t i;
    std::optional<std::string> line;
  } cases[] = {{0, "zero"}, {2, "two"}, {3, ""}, {INT32_MAX, ""}, {-1, std::nullopt}};
  for (const auto& c : cases) {
    std::string data = "untouched";
    EXPECT_EQ(file.b_ReadOneLine(c.i, data), c.line.has_value()) << c.i;
    EXPECT_EQ(data, c.line.value_or("untouched")) << c.i;
  }
  std::string data = "untouched";
  EXPECT_FALSE(BoundTo(dir.File("missing")).b_ReadOneLine(0, data));
  EXPECT_EQ(data, "untouched");
}

// Every reader on a path it cannot read: False and its outputs as they were.
TEST(CReadWriteFileRead, UnreadablePathLeavesOutputsUntouched) {
  TempDir dir;
  WriteBytes(dir.File("present"), "a\r\nb\r\n");
  struct Target {
    const char* what;
    std::string path;
    FsOp failing;  // an injected fault; Remove is never used by readers
  };
  const Target targets[] = {
      {"missing file", dir.File("missing"), FsOp::Remove},
      {"folder", dir.path(), FsOp::Remove},
      {"unbound", "", FsOp::Remove},
      {"open fails", dir.File("present"), FsOp::Open},
      {"read fails", dir.File("present"), FsOp::Read},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    const CReadWriteFile file = BoundTo(t.path);
    auto fault = FailEvery(t.failing);
    const LineArray before({"keep", "me"}, 4);
    LineArray lines = before;
    EXPECT_FALSE(file.b_ReadAllLinesFile(lines));
    EXPECT_EQ(lines, before);
    EXPECT_FALSE(file.b_ReadAllLinesNotemptyFile(lines));
    EXPECT_EQ(lines, before);
    EXPECT_FALSE(file.b_ReadLinesRequested(lines));
    EXPECT_EQ(lines, before);
    std::string rest = "rest";
    EXPECT_FALSE(file.b_ReadAllLinesFileByHeader(LineArray({"A"}), lines, true, rest));
    EXPECT_EQ(lines, before);
    EXPECT_EQ(rest, "rest");
    std::string text = "text";
    EXPECT_FALSE(file.b_ReadFileToString(text));
    EXPECT_FALSE(file.b_GetFileContent(text));
    EXPECT_FALSE(file.b_ReadOneLine(0, text));
    EXPECT_EQ(text, "text");
  }
}

TEST(CReadWriteFileHeaders, SortsLinesByTheirKeys) {
  TempDir dir;
  const std::string f = dir.File("desc.txt");
  WriteBytes(f, "AUTHOR-> Jane Roe\r\na free comment\r\nDATE-> 2024-05-01\r\n");
  const LineArray headers({"AUTHOR-> ", "DATE-> "});
  LineArray values;
  std::string rest = "old";
  ASSERT_TRUE(BoundTo(f).b_ReadAllLinesFileByHeader(headers, values, true, rest));
  EXPECT_EQ(values, LineArray({"Jane Roe", "2024-05-01"}));
  EXPECT_EQ(rest, "a free comment\r\n");

  ASSERT_TRUE(BoundTo(f).b_ReadAllLinesFileByHeader(headers, values, false, rest));
  EXPECT_EQ(values, LineArray({"Jane Roe", "2024-05-01"}));
  EXPECT_EQ(rest, "");
}

TEST(CReadWriteFileHeaders, MatchingRules) {
  const struct {
    const char* what;
    std::string bytes;
    Lines headers;
    Lines values;
    std::string rest;
  } cases[] = {
      {"a later line replaces an earlier one", "K=1\r\nK=2\r\n", {"K="}, {"2"}, ""},
      {"one line fills several keys", "AB:x\r\n", {"A", "AB"}, {"B:x", ":x"}, ""},
      {"keys are case-sensitive", "key=1\r\n", {"KEY="}, {""}, "key=1\r\n"},
      {"a line shorter than the key does not match", "KE\r\n", {"KEY"}, {""}, "KE\r\n"},
      {"a line equal to the key gives an empty value", "KEY\r\n", {"KEY", "X"}, {"", ""}, ""},
      {"leading blanks of the line are ignored", "   K=v\r\n", {"K="}, {"v"}, ""},
      {"leading blanks of the key are ignored", "K=v\r\n", {"  K="}, {"v"}, ""},
      {"blanks after the key stay in the value", "K=  v \r\n", {"K="}, {"  v "}, ""},
      {"rest keeps lines as read", "  free\r\n\r\nK=v", {"K="}, {"v"}, "  free\r\n\r\n"},
      {"an empty file has one empty line", "", {"K="}, {""}, "\r\n"},
      {"no keys: every line is rest", "a\r\nb", {}, {}, "a\r\nb\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("f"), c.bytes);
    LineArray values({"stale", "stale", "stale"}, 9);
    std::string rest;
    ASSERT_TRUE(
        BoundTo(dir.File("f")).b_ReadAllLinesFileByHeader(LineArray(c.headers), values, true, rest));
    EXPECT_EQ(values, LineArray(c.values));
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(CReadWriteFileHeaders, OutputTakesTheBoundsOfTheKeys) {
  TempDir dir;
  WriteBytes(dir.File("f"), "B=2\r\n");
  LineArray values;
  std::string rest;
  ASSERT_TRUE(BoundTo(dir.File("f")).b_ReadAllLinesFileByHeader(LineArray({"A=", "B="}, 5), values,
                                                                 false, rest));
  EXPECT_EQ(values, LineArray({"", "2"}, 5));
}

TEST(CReadWriteFileWrite, WritesEveryLineWithCrLf) {
  const struct {
    LineArray lines;
    bool ignore_empty;
    std::string bytes;
  } cases[] = {
      {LineArray({"a", "", "c"}), true, "a\r\nc\r\n"},
      {LineArray({"a", "", "c"}), false, "a\r\n\r\nc\r\n"},
      {LineArray({"", ""}), false, "\r\n\r\n"},
      {LineArray({"", ""}), true, ""},
      {LineArray({"x", "y"}, -3), false, "x\r\ny\r\n"},
      {LineArray(), false, ""},
      {LineArray({"a\nb", std::string("\0", 1)}), false, std::string("a\nb\r\n\0\r\n", 8)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    WriteBytes(dir.File("f"), "previous content\r\n");
    ASSERT_TRUE(BoundTo(dir.File("f")).b_WriteLines(c.lines, c.ignore_empty));
    EXPECT_EQ(ReadBytes(dir.File("f")), c.bytes);
  }

  // A missing file is created.
  ASSERT_TRUE(BoundTo(dir.File("new")).b_WriteLines(LineArray({"n"}), false));
  EXPECT_EQ(ReadBytes(dir.File("new")), "n\r\n");
}

TEST(CReadWriteFileWrite, WrittenLinesReadBackTheSame) {
  TempDir dir;
  const LineArray written({"", "first", "", "  blanks  ", "\xc3\xa9t\xc3\xa9", "last"});
  const CReadWriteFile file = BoundTo(dir.File("f"));
  ASSERT_TRUE(file.b_WriteLines(written, false));
  LineArray read;
  ASSERT_TRUE(file.b_ReadAllLinesFile(read));
  EXPECT_EQ(read, written);
}

TEST(CReadWriteFileWrite, WithHeadersChecksBoundsAndTrimsKeys) {
  TempDir dir;
  const std::string f = dir.File("desc.txt");
  const CReadWriteFile file = BoundTo(f);
  ASSERT_TRUE(file.b_WriteLinesWithHeaders(LineArray({"Jane", " 2024"}, 1),
                                           LineArray({"  AUTHOR-> ", "DATE->", "UNUSED"}, 1)));
  EXPECT_EQ(ReadBytes(f), "AUTHOR-> Jane\r\nDATE-> 2024\r\n");

  WriteBytes(f, "kept\r\n");
  // Different lower bounds, or keys that stop short of the data: nothing written.
  EXPECT_FALSE(file.b_WriteLinesWithHeaders(LineArray({"a"}, 0), LineArray({"K", "L"}, 1)));
  EXPECT_FALSE(file.b_WriteLinesWithHeaders(LineArray({"a", "b"}), LineArray({"K"})));
  EXPECT_EQ(ReadBytes(f), "kept\r\n");
  EXPECT_FALSE(BoundTo(dir.File("none")).b_WriteLinesWithHeaders(LineArray({"a"}, 0),
                                                                LineArray({"K"}, 1)));
  EXPECT_FALSE(Exists(dir.File("none")));
}

TEST(CReadWriteFileReplace, MergesFlaggedLinesIntoTheFileAsItStands) {
  TempDir dir;
  const std::string f = dir.File("folivant.cfg");
  WriteBytes(f, NumberedLines(100));
  LineArray cfg(0, 291);
  for (int k = 0; k <= 291; ++k) cfg[k] = "mine" + std::to_string(k);
  FlagArray changed(0, 291);
  changed[5] = true;
  changed[150] = true;

  ASSERT_TRUE(BoundTo(f).b_Replacelines(cfg, changed, false));
  LineArray after;
  ASSERT_TRUE(BoundTo(f).b_ReadAllLinesFile(after));
  ASSERT_EQ(after.size(), 292u);  // exactly as many lines as the array
  EXPECT_EQ(after[4], "L4");      // unflagged lines keep what is on disk
  EXPECT_EQ(after[5], "mine5");
  EXPECT_EQ(after[99], "L99");
  EXPECT_EQ(after[100], "");
  EXPECT_EQ(after[150], "mine150");
  EXPECT_EQ(after[291], "");
  EXPECT_EQ(changed, FlagArray(0, 291));  // every flag cleared

  // Lines of the file beyond the upper bound are dropped.
  WriteBytes(f, NumberedLines(5));
  FlagArray one(0, 2);
  one[1] = true;
  ASSERT_TRUE(BoundTo(f).b_Replacelines(LineArray({"a", "b", "c"}), one, false));
  EXPECT_EQ(ReadBytes(f), "L0\r\nb\r\nL2\r\n");
  EXPECT_FALSE(one[1]);
}

TEST(CReadWriteFileReplace, ReplaceAllWritesTheArrayAndLeavesFlags) {
  TempDir dir;
  const std::string f = dir.File("f");
  WriteBytes(f, "x\r\ny\r\nz\r\n");
  FlagArray flags({true, false}, 0);
  ASSERT_TRUE(BoundTo(f).b_Replacelines(LineArray({"a", ""}), flags, true));
  EXPECT_EQ(ReadBytes(f), "a\r\n\r\n");
  EXPECT_EQ(flags, FlagArray({true, false}, 0));
}

TEST(CReadWriteFileReplace, NothingWrittenAndFlagsKeptWhenItCannotMerge) {
  TempDir dir;
  const LineArray lines({"a", "b"}, 3);
  const FlagArray set({true, true}, 3);

  // The file does not exist: no file is created.
  FlagArray flags = set;
  EXPECT_FALSE(BoundTo(dir.File("missing")).b_Replacelines(lines, flags, false));
  EXPECT_FALSE(Exists(dir.File("missing")));
  EXPECT_EQ(flags, set);

  const std::string f = dir.File("f");
  WriteBytes(f, "old\r\n");
  // Flags that do not cover the lines' bounds.
  for (const FlagArray& partial : {FlagArray({true}, 3), FlagArray({true, true}, 4), FlagArray()}) {
    flags = partial;
    EXPECT_FALSE(BoundTo(f).b_Replacelines(lines, flags, false));
    EXPECT_EQ(flags, partial);
  }
  EXPECT_EQ(ReadBytes(f), "old\r\n");

  // The write fails at any step: the old file stays whole and the flags stay
  // set, so the next merge writes those lines again.
  for (FsOp failing : {FsOp::Open, FsOp::Write, FsOp::Sync, FsOp::Rename}) {
    flags = set;
    int opens = 0;
    ScopedFsFault fault([&](FsOp op, const std::string&) {
      if (op != failing) return 0;
      // The first open is the read of the merge; only the rewrite may fail.
      if (op == FsOp::Open && ++opens == 1) return 0;
      return ENOSPC;
    });
    EXPECT_FALSE(BoundTo(f).b_Replacelines(lines, flags, false)) << int(failing);
    EXPECT_EQ(flags, set) << int(failing);
    EXPECT_EQ(ReadBytes(f), "old\r\n") << int(failing);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary left behind
}

TEST(CReadWriteFileModify, SetsOneLine) {
  const struct {
    const char* what;
    std::optional<std::string> before;  // nullopt: no file
    std::int32_t i;
    bool has_to_be_read;
    std::string check;
    bool ok;
    std::optional<std::string> after;  // nullopt: no file
  } cases[] = {
      {"replaces a line", "h\r\na\r\nb\r\n", 1, true, "h", true, "h\r\nX\r\nb\r\n"},
      {"first line must match", "h\r\na\r\n", 1, true, "other", false, "h\r\na\r\n"},
      {"line 0 is checked after the change", "h\r\na\r\n", 0, true, "X", true, "X\r\na\r\n"},
      {"line 0 checked: old text no longer matches", "h\r\n", 0, true, "h", false, "h\r\n"},
      {"line missing and must be read", "h\r\n", 3, true, "h", false, "h\r\n"},
      {"short file is extended", "h\r\n", 3, false, "", true, "h\r\n\r\n\r\nX\r\n"},
      {"file missing and must be read", std::nullopt, 0, true, "X", false, std::nullopt},
      {"missing file is created", std::nullopt, 2, false, "", true, "\r\n\r\nX\r\n"},
      {"negative index", "h\r\n", -1, false, "", false, "h\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.File("f");
    std::filesystem::remove(f);
    if (c.before) WriteBytes(f, *c.before);
    EXPECT_EQ(BoundTo(f).b_ModifyOneLine(c.i, "X", c.has_to_be_read, c.check), c.ok);
    EXPECT_EQ(Exists(f), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(ReadBytes(f), *c.after);
    }
  }
}

TEST(CReadWriteFileModify, AnUnreadableFileIsNotOverwritten) {
  TempDir dir;
  const std::string f = dir.File("f");
  WriteBytes(f, "a\r\nb\r\n");
  {
    auto fault = FailEvery(FsOp::Read);
    EXPECT_FALSE(BoundTo(f).b_ModifyOneLine(0, "X", false, ""));
  }
  EXPECT_EQ(ReadBytes(f), "a\r\nb\r\n");
}

TEST(CReadWriteFileAppend, CreatesAppendsAndStampsTheTime) {
  TempDir dir;
  const std::string f = dir.File("log.txt");
  const CReadWriteFile file = BoundTo(f);
  ASSERT_TRUE(file.b_AppendOneLine("one", false, false, 0));
  ASSERT_TRUE(file.b_AppendOneLine("", false, false, 0));

  const testing::ScopedTimeZone utc("UTC");
  platform::FakeClock clock;
  using namespace std::chrono;
  clock.SetNow(sys_days{year{2026} / 1 / 2} + hours{7} + minutes{4} + seconds{5});
  platform::ScopedClockOverride use(&clock);
  ASSERT_TRUE(file.b_AppendOneLine("two", true, false, 0));
  EXPECT_EQ(ReadBytes(f), "one\r\n\r\n07:04:05 two\r\n");

  EXPECT_FALSE(BoundTo(dir.path()).b_AppendOneLine("x", false, false, 0));
  EXPECT_FALSE(CReadWriteFile().b_AppendOneLine("x", false, false, 0));
}

TEST(CReadWriteFileAppend, SizeCheckTrimsTheStartOfTheFile) {
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "abcdefgh\r\n";
  std::string body_from_32 = "cdefgh\r\n";
  for (int i = 0; i < 7; ++i) body_from_32 += "abcdefgh\r\n";
  body_from_32 += "abcdefgh";

  const struct {
    const char* what;
    std::string before;
    std::string line;
    std::int32_t limit;
    std::string after;
  } cases[] = {
      // L = 120, S = 100, n = 3: a tenth of S more is cut, start = 10 + 3 + 120 - 100 = 33.
      {"cuts to about nine tenths", twelve, "new", 100, body_from_32 + "\r\nnew\r\n"},
      // S = 25: a tenth is 2.5, which rounds to 2 (halves to even), start = 2 + 1 + 28 - 25 = 6.
      {"a half rounds to even", "abcdefghijklmnopqrstuvwxyz\r\n", "x", 25,
       "fghijklmnopqrstuvwxyz\r\nx\r\n"},
      // S - n = 2 is not above the tenth (2): start = n + L - S = 20.
      {"long line cuts only what is needed", "0123456789abcdefghij\r\n", "123456789012345678", 20,
       "j\r\n123456789012345678\r\n"},
      {"within the limit nothing is cut", "abc\r\n", "de", 9, "abc\r\nde\r\n"},
      // L = 5 > S - n = 4: t = 1, start = 1 + 3 + 5 - 7 = 2.
      {"just over the limit", "abc\r\n", "def", 7, "bc\r\ndef\r\n"},
      // start = 1 + 1 + 12 - 10 = 4 falls on the second byte of a character.
      {"never cuts inside a character", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\r\n", "x", 10,
       "\xc3\xa9\xc3\xa9\xc3\xa9\r\nx\r\n"},
      // start = 1 + 1 + 10 - 10 = 2; without a final CR LF no other byte is dropped.
      {"no final CR LF", "abcdefghij", "x", 10, "bcdefghij\r\nx\r\n"},
      {"limit zero", "abc\r\n", "x", 0, "\r\nx\r\n"},
      {"negative limit", "abc\r\n", "x", INT32_MIN, "\r\nx\r\n"},
      {"largest limit", "abc\r\n", "x", INT32_MAX, "abc\r\nx\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.File("log.txt");
    WriteBytes(f, c.before);
    ASSERT_TRUE(BoundTo(f).b_AppendOneLine(c.line, false, true, c.limit));
    EXPECT_EQ(ReadBytes(f), c.after);
  }

  // A missing file skips the check and is created.
  ASSERT_TRUE(BoundTo(dir.File("new.txt")).b_AppendOneLine("x", false, true, 0));
  EXPECT_EQ(ReadBytes(dir.File("new.txt")), "x\r\n");
}

TEST(CReadWriteFileAppend, SizeCheckBeyondSixteenBitsKeepsItsProportions) {
  // S = 400,000 makes the tenth 40,000, too large for 16 bits; the file still
  // ends near nine tenths of S: S - t + 3 bytes.
  TempDir dir;
  const std::string f = dir.File("log.txt");
  WriteBytes(f, std::string(500000, 'a') + "\r\n");
  ASSERT_TRUE(BoundTo(f).b_AppendOneLine("x", false, true, 400000));
  const std::string after = ReadBytes(f);
  EXPECT_EQ(after.size(), 360003u);
  EXPECT_TRUE(after.ends_with("aa\r\nx\r\n"));
}

// Every rewrite that fails leaves the previous file whole.
TEST(CReadWriteFileFaults, FailedRewriteLeavesTheOldFile) {
  const std::string old = NumberedLines(40);
  const struct {
    const char* what;
    bool writes_bytes;  // emptying a file writes no bytes, so a write fault cannot hit it
    std::function<bool(const CReadWriteFile&)> rewrite;
  } rewrites[] = {
      {"b_WriteLines", true,
       [](const CReadWriteFile& f) { return f.b_WriteLines(LineArray({"a"}), false); }},
      {"b_WriteLinesWithHeaders", true,
       [](const CReadWriteFile& f) {
         return f.b_WriteLinesWithHeaders(LineArray({"a"}), LineArray({"K"}));
       }},
      {"b_ModifyOneLine", true,
       [](const CReadWriteFile& f) { return f.b_ModifyOneLine(1, "x", false, ""); }},
      {"b_AppendOneLine trim", true,
       [](const CReadWriteFile& f) { return f.b_AppendOneLine("x", false, true, 50); }},
      {"b_ResetFile", false, [](const CReadWriteFile& f) { return f.b_ResetFile(); }},
      {"b_EraseContent", false, [](const CReadWriteFile& f) { return f.b_EraseContent(); }},
  };
  for (FsOp failing : {FsOp::Write, FsOp::Sync, FsOp::Rename}) {
    for (const auto& r : rewrites) {
      if (failing == FsOp::Write && !r.writes_bytes) continue;
      SCOPED_TRACE(std::string(r.what) + ", failing op " + std::to_string(int(failing)));
      TempDir dir;
      const std::string f = dir.File("list.txt");
      WriteBytes(f, old);
      {
        auto fault = FailEvery(failing);
        EXPECT_FALSE(r.rewrite(BoundTo(f)));
      }
      EXPECT_EQ(ReadBytes(f), old);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                              std::filesystem::directory_iterator()),
                1);  // no temporary left behind
    }
  }
}

TEST(CReadWriteFileFaults, FailedTrimAppendsNothing) {
  TempDir dir;
  const std::string f = dir.File("log.txt");
  WriteBytes(f, NumberedLines(40));
  auto fault = FailEvery(FsOp::Rename);
  EXPECT_FALSE(BoundTo(f).b_AppendOneLine("x", false, true, 50));
  EXPECT_EQ(ReadBytes(f), NumberedLines(40));
}

TEST(CReadWriteFileBinding, SetPathReportsAndCreates) {
  TempDir dir;
  WriteBytes(dir.File("present"), "p\r\n");
  const struct {
    const char* what;
    std::string name;
    bool has_to_exist, create;
    bool ok;
    bool exists_after;
  } cases[] = {
      {"existing file", "present", true, false, true, true},
      {"existing folder", "", true, false, true, true},
      {"missing, created", "new", false, true, true, true},
      {"missing, must exist", "new", true, true, false, false},
      {"missing, not created", "new", false, false, false, false},
      {"parent missing", "no/such", false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.name.empty() ? dir.path() : dir.File(c.name);
    std::filesystem::remove(dir.File("new"));
    CReadWriteFile file;
    EXPECT_EQ(file.b_SetPath(path, c.has_to_exist, c.create), c.ok);
    EXPECT_EQ(file.GetPath(), path);  // bound whatever the result
    EXPECT_EQ(Exists(path), c.exists_after);
  }
  EXPECT_EQ(ReadBytes(dir.File("present")), "p\r\n");  // an existing file is left alone
  ASSERT_TRUE(CReadWriteFile().b_SetPath(dir.File("new"), false, true));
  EXPECT_EQ(ReadBytes(dir.File("new")), "");
}

TEST(CReadWriteFileBinding, SetFileJoinsFolderAndName) {
  const struct {
    std::string folder, file, path;
  } cases[] = {
      {"/nonexistent/dir", "folivant.cfg", "/nonexistent/dir/folivant.cfg"},
      {"/nonexistent/dir/", "folivant.cfg", "/nonexistent/dir/folivant.cfg"},
      {"", "folivant.cfg", "folivant.cfg"},
      {"/", "x", "/x"},
  };
  for (const auto& c : cases) {
    CReadWriteFile file;
    EXPECT_FALSE(file.b_SetFile(c.folder, c.file, true, false));
    EXPECT_EQ(file.GetPath(), c.path);
  }
  TempDir dir;
  CReadWriteFile file;
  EXPECT_TRUE(file.b_SetFile(dir.path(), "made.txt", false, true));
  EXPECT_TRUE(Exists(dir.File("made.txt")));
}

TEST(CReadWriteFileBinding, UnboundObjectFailsEverywhere) {
  const CReadWriteFile file;
  EXPECT_EQ(file.GetPath(), "");
  LineArray lines;
  FlagArray flags({true});
  EXPECT_FALSE(file.b_WriteLines(LineArray({"a"}), false));
  EXPECT_FALSE(file.b_Replacelines(LineArray({"a"}), flags, false));
  EXPECT_FALSE(file.b_ResetFile());
  EXPECT_FALSE(file.b_EraseContent());
  EXPECT_FALSE(file.b_EraseFile());
  EXPECT_FALSE(file.b_ModifyOneLine(0, "a", false, ""));
}

TEST(CReadWriteFileErase, EraseAndEmpty) {
  TempDir dir;
  const std::string f = dir.File("f");
  const CReadWriteFile file = BoundTo(f);

  EXPECT_TRUE(file.b_EraseFile());  // nothing there
  EXPECT_TRUE(file.b_EraseContent());  // creates the file empty
  EXPECT_TRUE(Exists(f));
  EXPECT_EQ(ReadBytes(f), "");

  WriteBytes(f, "a\r\n");
  EXPECT_TRUE(file.b_ResetFile());
  EXPECT_EQ(ReadBytes(f), "");

  WriteBytes(f, "a\r\n");
  {
    auto fault = FailEvery(FsOp::Remove);
    EXPECT_FALSE(file.b_EraseFile());
  }
  EXPECT_EQ(ReadBytes(f), "a\r\n");
  EXPECT_TRUE(file.b_EraseFile());
  EXPECT_FALSE(Exists(f));

  // A folder at the path is not deleted, and cannot be emptied.
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_FALSE(BoundTo(dir.File("sub")).b_EraseFile());
  EXPECT_FALSE(BoundTo(dir.File("sub")).b_EraseContent());
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));

  // A dangling symbolic link is removed, not reported as missing and kept.
  std::filesystem::create_symlink(dir.File("nowhere"), dir.File("link"));
  EXPECT_TRUE(BoundTo(dir.File("link")).b_EraseFile());
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir.File("link"))));
}

// A list file that is a link to a named pipe or a socket is no file the
// program may rewrite: every write fails without waiting, and the pipe or
// socket and the link stay as they were. A link to a regular file is
// written through (see the platform's tests).
// Every way a list file is written, each by its name.
using ListWrites = std::vector<std::pair<const char*, std::function<bool(const CReadWriteFile&)>>>;
ListWrites EveryListWrite() {
  return {
      {"write lines", [](const CReadWriteFile& f) { return f.b_WriteLines(LineArray({"a", "b"}, 0), false); }},
      {"replace all",
       [](const CReadWriteFile& f) {
         FlagArray flags(0, 0);
         return f.b_Replacelines(LineArray({"a"}, 0), flags, true);
       }},
      {"modify one line", [](const CReadWriteFile& f) { return f.b_ModifyOneLine(0, "a", false, ""); }},
      {"reset", [](const CReadWriteFile& f) { return f.b_ResetFile(); }},
      {"empty", [](const CReadWriteFile& f) { return f.b_EraseContent(); }},
      {"append", [](const CReadWriteFile& f) { return f.b_AppendOneLine("a", false, false, 0); }},
  };
}

TEST(CReadWriteFileWrite, ALinkToAPipeOrASocketIsNeverReplaced) {
  const ListWrites writes = EveryListWrite();
  for (const bool socket : {false, true}) {
    // Not a structured binding: the deadline's lambda calls `write`, and
    // clang before 16 lets no lambda capture a binding.
    for (const auto& entry : writes) {
      const char* what = entry.first;
      const auto& write = entry.second;
      SCOPED_TRACE(std::string(socket ? "socket: " : "pipe: ") + what);
      TempDir dir;
      TempDir elsewhere;
      const std::string node = elsewhere.File("node");
      const std::string list = dir.File("list.flp");
      ASSERT_TRUE(socket ? testing::MakeSocketFile(node) : testing::MakeNamedPipe(node));
      ASSERT_EQ(::symlink(node.c_str(), list.c_str()), 0);
      bool returned = false;
      const bool written = testing::CallWithPipeDeadline(node, [&] { return write(BoundTo(list)); }, returned);
      EXPECT_TRUE(returned) << "the write waited on the pipe";
      EXPECT_FALSE(written);
      struct stat st;
      ASSERT_EQ(::lstat(node.c_str(), &st), 0);
      EXPECT_TRUE(socket ? S_ISSOCK(st.st_mode) : S_ISFIFO(st.st_mode)) << "replaced by a file";
      ASSERT_EQ(::lstat(list.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary is left";
    }
  }
}

// A list file that is a link to a file not made yet in another folder (a
// dotfiles set-up made before the first run) is written where the link
// points, by every write, and stays a link.
TEST(CReadWriteFileWrite, ALinkToAFileNotMadeYetIsWrittenWhereItPoints) {
  const ListWrites writes = EveryListWrite();
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    TempDir dir;
    TempDir elsewhere;
    const std::string target = elsewhere.File("list.flp");
    const std::string list = dir.File("list.flp");
    ASSERT_EQ(::symlink(target.c_str(), list.c_str()), 0);
    EXPECT_TRUE(write(BoundTo(list)));
    struct stat st;
    ASSERT_EQ(::lstat(list.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    EXPECT_EQ(::lstat(target.c_str(), &st), 0) << "nothing made where the link points";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a file beside the link";
  }
}

}  // namespace
}  // namespace folivant
