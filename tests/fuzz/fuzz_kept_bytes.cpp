// The bytes behind a text edited step by step (platform/kept_bytes.h), from
// arbitrary bytes: the input up to the first NUL is a name, each four bytes
// after it one edit told as a field tells it (the selection before, the
// caret after): text put in over a selection or at the caret, Backspace,
// Delete, the selection copied and pasted after itself with its bytes.
// Invariants: the text is the model's, every shown character no edit
// touched gives its own bytes, those put in give their UTF-8 and those
// pasted the bytes they were copied with. A last edit told without a caret
// (a text the program sets) puts text in between two characters and keeps
// every character around it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "platform/kept_bytes.h"
#include "platform/shown_text.h"
#include "platform/utf8.h"
#include "tests/fuzz/fuzz_check.h"

using namespace folivant;
using fuzz::Check;

namespace {

struct Cell {
  QString text;
  std::string bytes;
};

const char32_t kPut[] = {U'x', 0xFFFD, 0xE9, 0x1F600, U'/', 0xFEFF};

// One character as text (QString::fromUcs4 would take a U+FEFF for a
// byte-order mark and drop it).
QString TextOf(char32_t c) { return QStringView(QChar::fromUcs4(c)).toString(); }

std::vector<Cell> Cells(std::string_view name) {
  std::vector<Cell> cells;
  std::size_t pos = 0;
  while (pos < name.size()) {
    const std::size_t begin = pos;
    const std::optional<char32_t> decoded = platform::DecodeUtf8(name, pos);
    if (!decoded) ++pos;
    cells.push_back({TextOf(decoded.value_or(char32_t{0xFFFD})), std::string(name.substr(begin, pos - begin))});
  }
  return cells;
}

QString TextOf(const std::vector<Cell>& cells, std::size_t end) {
  QString text;
  for (std::size_t i = 0; i < end; ++i) text += cells[i].text;
  return text;
}

std::string BytesOf(const std::vector<Cell>& cells) {
  std::string bytes;
  for (const Cell& c : cells) bytes += c.bytes;
  return bytes;
}

std::vector<Cell> Put(std::uint8_t choice) {
  std::vector<Cell> put;
  for (int i = 0; i <= choice % 3; ++i) {
    const QString text = TextOf(kPut[(choice / 3 + i) % std::size(kPut)]);
    put.push_back({text, text.toStdString()});
  }
  return put;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string_view name = input.substr(0, cut);
  std::string_view steps = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  std::vector<Cell> cells = Cells(name);
  platform::KeptBytes kept(name);
  Check(kept.Text() == platform::ShownText(name), "the text is not the one shown for the name");
  Check(kept.Bytes() == name, "a text left as shown does not give the name back");

  while (steps.size() >= 4) {
    const auto kind = static_cast<std::uint8_t>(steps[0]) % 4;
    std::size_t begin = static_cast<std::uint8_t>(steps[1]) % (cells.size() + 1);
    std::size_t end = begin + static_cast<std::uint8_t>(steps[2]) % (cells.size() - begin + 1);
    const auto choice = static_cast<std::uint8_t>(steps[3]);
    const std::vector<Cell> put = Put(choice);
    steps.remove_prefix(4);
    const auto before = platform::KeptBytes::Selection{TextOf(cells, begin).size(), TextOf(cells, end).size()};

    if (kind == 3) {
      // Told nothing: text put in at the caret, found again by the texts alone.
      const std::string old_bytes = BytesOf(cells);
      std::vector<Cell> edited = cells;
      edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(begin), put.begin(), put.end());
      kept.Edit(TextOf(edited, edited.size()));
      Check(kept.Text() == TextOf(edited, edited.size()), "the text is not the one edited");
      // The texts alone may place it elsewhere (text put in after a U+FFFD
      // that already stood before the caret): some stretch of the new text
      // as long as what was put in, between two characters, is the typed
      // part, and every character around it keeps its bytes.
      const QString edited_text = TextOf(edited, edited.size());
      const qsizetype put_units = TextOf(put, put.size()).size();
      const std::string bytes = kept.Bytes();
      bool found = false;
      std::size_t at = 0;
      qsizetype unit = 0;
      for (std::size_t i = 0; i <= cells.size() && !found; ++i) {
        const std::string typed = edited_text.mid(unit, put_units).toStdString();
        found = bytes == old_bytes.substr(0, at) + typed + old_bytes.substr(at);
        if (i < cells.size()) {
          at += cells[i].bytes.size();
          unit += cells[i].text.size();
        }
      }
      Check(found, "an insertion told without a caret lost a character's bytes");
      return 0;
    }
    if (kind == 1 || kind == 2) {
      if (begin == end && kind == 1 && begin > 0) --begin;
      if (begin == end && kind == 2 && end < cells.size()) ++end;
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(begin), cells.begin() + static_cast<std::ptrdiff_t>(end));
      // The caret stands where what went was.
      const auto caret = static_cast<qsizetype>(TextOf(cells, begin).size());
      kept.Edit(TextOf(cells, cells.size()), caret, before);
    } else if (choice >= 0xC0) {
      // The selection copied and pasted after itself: it comes with the
      // bytes it stands for, as long as those show as it does.
      const std::vector<Cell> copied(cells.begin() + static_cast<std::ptrdiff_t>(begin),
                                     cells.begin() + static_cast<std::ptrdiff_t>(end));
      const std::string copied_bytes = kept.Bytes(before.begin, before.end);
      Check(copied_bytes == BytesOf(copied), "a stretch does not give the bytes of its characters");
      const platform::KeptBytes pasted(copied_bytes);
      if (pasted.Text() != TextOf(copied, copied.size())) continue;
      cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(end), copied.begin(), copied.end());
      kept.Edit(TextOf(cells, cells.size()), TextOf(cells, end + copied.size()).size(),
                platform::KeptBytes::Selection{before.end, before.end}, &pasted);
    } else {
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(begin), cells.begin() + static_cast<std::ptrdiff_t>(end));
      cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(begin), put.begin(), put.end());
      kept.Edit(TextOf(cells, cells.size()), TextOf(cells, begin + put.size()).size(), before);
    }
    Check(kept.Text() == TextOf(cells, cells.size()), "the text is not the one edited");
    Check(kept.Bytes() == BytesOf(cells), "a character no edit touched lost its bytes, or one put in is not UTF-8");
  }
  return 0;
}
