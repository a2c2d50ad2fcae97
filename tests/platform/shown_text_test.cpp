// The text a name's bytes are shown as, what a row keeps beside it, and the
// bytes a text the reader edited stands for: names in Latin-1, CP437,
// Shift-JIS, a lone continuation byte, an overlong sequence, a byte-order
// mark, and the decoy "caf\xEF\xBF\xBD", which shows as the Latin-1 name does.
#include "platform/shown_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/kept_bytes.h"
#include "platform/kept_bytes_history.h"

namespace folivant::platform {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kFffd(QChar(0xFFFD));
const QString kBom(QChar(0xFEFF));

TEST(ShownText, EachValidCharacterAsItselfAndEachStrayByteAsOneReplacement) {
  const struct {
    const char* label;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"ASCII", "page1.jpg", "page1.jpg"},
      {"UTF-8", "caf\xC3\xA9", U("caf\xC3\xA9")},
      {"Latin-1", "caf\xE9", "caf" + kFffd},
      {"decoy", "caf\xEF\xBF\xBD", "caf" + kFffd},
      {"CP437", "\x82t\x82", kFffd + "t" + kFffd},
      {"Shift-JIS", "\x93\xFA\x96\x7B", kFffd + kFffd + kFffd + "{"},
      {"lone continuation", "a\x80z", "a" + kFffd + "z"},
      {"overlong", "o\xC0\xAFv", "o" + kFffd + kFffd + "v"},
      {"cut short", "\xE2\x82x", kFffd + kFffd + "x"},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"outside the BMP, then a stray byte", "\xF0\x9F\x98\x80\xE9", U("\xF0\x9F\x98\x80") + kFffd},
      {"byte-order mark first", "\xEF\xBB\xBFvol2.cbz", kBom + "vol2.cbz"},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF", kBom + kBom},
      {"byte-order mark before a stray byte", "\xEF\xBB\xBF\xE9", kBom + kFffd},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ShownText(c.bytes), c.shown);
  }
}

// Bytes are kept exactly where the text would not give them back; the rows
// of valid names, byte-order mark included, carry nothing.
TEST(ShownText, RowsKeepBytesWheneverTheRoundTripThroughTheirTextDiffers) {
  const struct {
    const char* label;
    std::string bytes;
    bool kept;
  } cases[] = {
      {"ASCII", "page1.jpg", false},   {"UTF-8", "caf\xC3\xA9", false},
      {"decoy", "caf\xEF\xBF\xBD", false}, {"byte-order mark", "\xEF\xBB\xBFvol2.cbz", false},
      {"Latin-1", "caf\xE9", true},    {"CP437", "\x82t\x82", true},
      {"Shift-JIS", "\x93\xFA\x96\x7B", true}, {"lone continuation", "a\x80z", true},
      {"overlong", "o\xC0\xAFv", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString shown = ShownText(c.bytes);
    const QVariant kept = BytesBeside(c.bytes, shown);
    EXPECT_EQ(kept.isValid(), c.kept);
    EXPECT_EQ(BytesOf(shown, kept), c.bytes);
  }
  // Whatever gave the text: one that lost the mark keeps the bytes.
  const std::string marked = "\xEF\xBB\xBFvol2.cbz";
  const QString lost = "vol2.cbz";
  EXPECT_EQ(BytesOf(lost, BytesBeside(marked, lost)), marked);
  EXPECT_EQ(BytesOf("vol2.cbz", BytesBeside("vol3.cbz", "vol2.cbz")), "vol3.cbz");
}

TEST(EditedBytes, PartsLeftAloneKeepTheirBytesAndTypedTextIsUtf8) {
  const struct {
    const char* label;
    std::string bytes;
    QString edited;
    std::string expected;
  } cases[] = {
      {"Latin-1 left as shown", "caf\xE9", "caf" + kFffd, "caf\xE9"},
      {"Latin-1 with /new appended", "caf\xE9", "caf" + kFffd + "/new", "caf\xE9/new"},
      {"Latin-1 path with /new appended", "/home/r/caf\xE9", "/home/r/caf" + kFffd + "/new", "/home/r/caf\xE9/new"},
      {"Latin-1 with a prefix typed", "caf\xE9", "le caf" + kFffd, "le caf\xE9"},
      {"Latin-1 with a replacement typed after it", "caf\xE9", "caf" + kFffd + kFffd, "caf\xE9\xEF\xBF\xBD"},
      {"the decoy left as shown", "caf\xEF\xBF\xBD", "caf" + kFffd, "caf\xEF\xBF\xBD"},
      {"the decoy with /new appended", "caf\xEF\xBF\xBD", "caf" + kFffd + "/new", "caf\xEF\xBF\xBD/new"},
      {"CP437 with its middle changed", "\x82t\x82", kFffd + "T" + kFffd, "\x82T\x82"},
      {"a changed middle between stray bytes", "a\xE9" "b\xE9" "c", "a" + kFffd + "XY" + kFffd + "c",
       "a\xE9XY\xE9" "c"},
      {"Shift-JIS with text typed first", "\x93\xFA\x96\x7B", "x" + kFffd + kFffd + kFffd + "{", "x\x93\xFA\x96\x7B"},
      {"Shift-JIS left as shown", "\x93\xFA\x96\x7B", kFffd + kFffd + kFffd + "{", "\x93\xFA\x96\x7B"},
      {"lone continuation deleted", "a\x80z", "az", "az"},
      {"overlong left as shown", "o\xC0\xAFv", "o" + kFffd + kFffd + "v", "o\xC0\xAFv"},
      {"overlong with one byte deleted", "o\xC0\xAFv", "o" + kFffd + "v", "o\xC0v"},
      {"overlong with text typed between", "o\xC0\xAFv", "o" + kFffd + "x" + kFffd + "v", "o\xC0x\xAFv"},
      {"overlong with its end deleted", "o\xC0\xAFv", "o" + kFffd + kFffd, "o\xC0\xAF"},
      {"a whole new text", "caf\xE9", "renamed", "renamed"},
      {"everything deleted", "caf\xE9", "", ""},
      {"typed into an empty field", "", U("caf\xC3\xA9"), "caf\xC3\xA9"},
      {"byte-order mark left as shown", "\xEF\xBB\xBFvol2", kBom + "vol2", "\xEF\xBB\xBFvol2"},
      {"byte-order mark deleted", "\xEF\xBB\xBFvol2", "vol2", "vol2"},
      {"byte-order mark kept, text appended", "\xEF\xBB\xBF\xE9", kBom + kFffd + "x", "\xEF\xBB\xBF\xE9x"},
      {"outside the BMP left alone", "\xF0\x9F\x98\x80\xE9", U("\xF0\x9F\x98\x80") + kFffd + "!",
       "\xF0\x9F\x98\x80\xE9!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(EditedBytes(c.bytes, c.edited), c.expected);
  }
}

// A text edited step by step keeps the bytes of every character no step
// touched. Each step is told as the field tells it: the selection (or the
// caret) before it and the caret after it.
TEST(KeptBytes, EachEditPlacedByTheCaretKeepsWhatItLeftAlone) {
  const QString d = kFffd;  // "\xE9" or the look-alike's U+FFFD: told apart by the bytes
  struct Step {
    QString text;
    qsizetype cursor;
    qsizetype begin;  // the selection before, or begin == end: the caret
    qsizetype end;
  };
  const struct {
    const char* label;
    std::string bytes;
    std::vector<Step> steps;
    std::string expected;
  } cases[] = {
      {"both ends typed on, then the middle", "caf\xE9/",
       {{"./caf" + d + "/", 2, 0, 0}, {"./caf" + d + "/x.cbz", 12, 7, 7}, {"./cafe" + d + "/x.cbz", 6, 5, 5}},
       "./cafe\xE9/x.cbz"},
      {"Backspace on the first of two U+FFFD", "\xE9\xEF\xBF\xBD", {{d, 0, 1, 1}}, "\xEF\xBF\xBD"},
      {"Backspace on the second of two U+FFFD", "\xE9\xEF\xBF\xBD", {{d, 1, 2, 2}}, "\xE9"},
      {"Delete on the first of two U+FFFD", "\xE9\xEF\xBF\xBD", {{d, 0, 0, 0}}, "\xEF\xBF\xBD"},
      {"U+FFFD typed between two", "\xE9\xFF", {{d + d + d, 2, 1, 1}}, "\xE9\xEF\xBF\xBD\xFF"},
      {"U+FFFD typed before two", "\xE9\xFF", {{d + d + d, 1, 0, 0}}, "\xEF\xBF\xBD\xE9\xFF"},
      {"a U+FFFD selected and typed over by U+FFFD", "caf\xE9", {{"caf" + d, 4, 3, 4}}, "caf\xEF\xBF\xBD"},
      {"a stretch selected and pasted over by its own text", "a\xE9" "b\xFF", {{"a" + d + "b" + d, 3, 1, 3}},
       "a\xEF\xBF\xBD" "b\xFF"},
      {"cut from the middle, pasted at the end", "\xE9-\xFF-\xC0",
       {{d + "-" + d, 3, 3, 5}, {d + "-" + d + "-" + d, 5, 3, 3}}, "\xE9-\xFF-\xEF\xBF\xBD"},
      {"half of a pair replaced", "\xF0\x9F\x98\x80\xE9", {{U("\xF0\x9F\x98\x81") + d, 2, 1, 2}},
       "\xF0\x9F\x98\x81\xE9"},
      {"text put between the halves of a pair", "\xF0\x9F\x98\x80\xE9",
       {{QString(QChar(0xD83D)) + "x" + QChar(0xDE00) + d, 2, 1, 1}}, "?x?\xE9"},
      // Told nothing that fits (an undo, a text set whole): the smallest
      // change, placed by the caret after it, else as far on as it goes.
      {"a text set whole that keeps the end", "\xE9/x", {{"./" + d + "/x", 5, 1, 1}}, "./\xE9/x"},
      {"an undo with the caret before what came back", "\xE9\xFF", {{d + d + d, 1, 9, 9}}, "\xEF\xBF\xBD\xE9\xFF"},
      {"a change with no caret at all", "\xE9\xFF", {{d + d + d, -1, -1, -1}}, "\xE9\xFF\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    KeptBytes kept(c.bytes);
    EXPECT_EQ(kept.Bytes(), c.bytes);
    for (const Step& step : c.steps) {
      if (step.begin < 0) {
        kept.Edit(step.text, step.cursor);
      } else {
        kept.Edit(step.text, step.cursor, KeptBytes::Selection{step.begin, step.end});
      }
      EXPECT_EQ(kept.Text(), step.text);
    }
    EXPECT_EQ(kept.Bytes(), c.expected);
  }
}

// Tooltips: names showing alike differ, every stray byte is written out,
// and a backslash is doubled only where it could be read as an escape.
TEST(EscapedText, TellsNamesThatShowAlikeApart) {
  const struct {
    const char* label;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"ASCII", "page1.jpg", "page1.jpg"},
      {"UTF-8", "caf\xC3\xA9", U("caf\xC3\xA9")},
      {"Latin-1", "caf\xE9", "caf\\xE9"},
      {"the look-alike", "caf\xEF\xBF\xBD", "caf" + kFffd},
      {"Shift-JIS", "\x93\xFA\x96\x7B", "\\x93\\xFA\\x96{"},
      {"a lone backslash", "a\\b", "a\\b"},
      {"a backslash before x", "caf\\xE9", "caf\\\\xE9"},
      {"two backslashes", "a\\\\b", "a\\\\\\\\b"},
      {"a backslash beside a stray byte", "\\\xE9", "\\\\\\xE9"},
      {"byte-order mark", "\xEF\xBB\xBFv", kBom + "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(EscapedText(c.bytes), c.shown);
  }
  // No two names alike: every name of up to three bytes from a set that
  // holds the pieces of escapes and of look-alikes.
  const std::string pieces[] = {"\\", "x", "E", "9", "\xE9", "\xEF\xBF\xBD", "\xEF", "\xBF", "\xBD"};
  std::vector<std::string> names = {""};
  for (int length = 0; length < 3; ++length) {
    const std::size_t count = names.size();
    for (std::size_t i = 0; i < count; ++i) {
      for (const std::string& piece : pieces) names.push_back(names[i] + piece);
    }
  }
  std::set<std::string> distinct(names.begin(), names.end());
  std::set<QString> shown;
  for (const std::string& name : distinct) shown.insert(EscapedText(name));
  EXPECT_EQ(shown.size(), distinct.size());
}

// The undo history holds each step as the change that led to it: gone back
// and on to, each step gives its own text and bytes (a U+FFFD typed over a
// stray byte's shows the same text and stands for other bytes); the texts
// of the steps are found from the step it is at, with the selection each
// change started from; an edit after going back drops the steps after.
TEST(KeptBytesHistory, EachStepGoneBackOrOnToGivesItsOwnBytes) {
  using Selection = KeptBytes::Selection;
  KeptBytesHistory history;
  history.Start(KeptBytes("caf\xE9"));
  history.Edit("caf" + kFffd + "x", 5, Selection{4, 4}, nullptr, false);
  history.Edit("caf" + kFffd + "x", 4, Selection{3, 4}, nullptr, false);
  history.Edit("af" + kFffd + "x", 0, Selection{1, 1}, nullptr, false);
  const std::vector<std::string> bytes = {"caf\xE9", "caf\xE9x", "caf\xEF\xBF\xBDx", "af\xEF\xBF\xBDx"};
  const std::vector<QString> texts = {"caf" + kFffd, "caf" + kFffd + "x", "caf" + kFffd + "x", "af" + kFffd + "x"};
  ASSERT_EQ(history.At(), 3u);
  EXPECT_EQ(history.Now().Bytes(), bytes[3]);
  for (const std::size_t step : {0u, 2u, 1u, 3u, 0u}) {
    history.GoTo(step);
    EXPECT_EQ(history.Now().Text(), texts[step]);
    EXPECT_EQ(history.Now().Bytes(), bytes[step]) << "step " << step;
  }
  history.GoTo(3);
  std::vector<QString> found;
  EXPECT_FALSE(history.FindBack([&](std::size_t, const QString& text) {
    found.push_back(text);
    return false;
  }));
  EXPECT_EQ(found, (std::vector<QString>{texts[2], texts[1], texts[0]}));
  const std::optional<Selection> left = history.Left(1);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->begin, 3);
  EXPECT_EQ(left->end, 4);

  history.GoTo(1);
  EXPECT_EQ(history.FindOn([&](std::size_t, const QString& text) { return text == texts[3]; }), 3u);
  history.Edit("caf" + kFffd + "y", 5, Selection{4, 5}, nullptr, false);
  EXPECT_EQ(history.At(), 2u);
  EXPECT_EQ(history.Now().Bytes(), "caf\xE9y");
  EXPECT_FALSE(history.FindOn([](std::size_t, const QString&) { return true; }));
  history.GoTo(0);
  EXPECT_EQ(history.Now().Bytes(), "caf\xE9");
}

}  // namespace
}  // namespace folivant::platform
