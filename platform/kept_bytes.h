#pragma once
// The bytes behind a text that shows a name's bytes (platform/shown_text.h)
// while the reader edits it one change at a time. Each shown character
// keeps the bytes it stands for until the reader changes it; what the
// reader types is the reader's text and stands for its UTF-8, and what is
// pasted too, unless it comes with the bytes it was copied with. So a name
// keeps every byte the reader did not touch, however many edits are made
// and wherever they are. (Undo is no edit here: whoever follows a field
// keeps each step's KeptBytes and goes back to it, platform/shown_text.cpp.)
//
// One change replaces one stretch of the text by another, either of them
// possibly empty: a keystroke, a paste, a cut, a text set whole. The caret
// tells where: the selection before the change (or the caret alone) is the
// stretch replaced by what was typed or pasted, or the caret's neighbour
// that Backspace or Delete took. Where it tells nothing that fits (a change
// the program made), the change is the smallest one that turns the
// text into the new one, placed by the caret after it where the texts alone
// leave that open (one of two U+FFFD deleted, of which one stands for
// "\xE9" and the other for "\xEF\xBF\xBD"): the caret stands at the end
// of what was put in.
#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folivant::platform {

class KeptBytes {
 public:
  // An empty text that keeps nothing: whatever it becomes is typed.
  KeptBytes() = default;
  // ShownText(bytes), each character keeping its own bytes.
  explicit KeptBytes(std::string_view bytes);

  const QString& Text() const { return text_; }

  // Where the caret was before a change: the units [begin, end) selected,
  // or begin == end, the caret's place.
  struct Selection {
    qsizetype begin = 0;
    qsizetype end = 0;
  };

  // One change of the text, as Edit made it, so that a history can take it
  // back and make it again without a copy of the whole text for each step:
  // at unit `start`, the units `removed` gave way to the units `put`. Each
  // stretch holds the units as they showed and, unit by unit, what they
  // kept (read by this class alone).
  struct Stretch {
    QString text;
    std::vector<int> kept;
  };
  struct Change {
    qsizetype start = 0;
    Stretch removed;
    Stretch put;
  };

  // The text becomes `edited` by one change. `cursor` is the caret's place
  // in `edited` after the change, `before` the selection before it, each
  // unknown when -1 or left out. Told neither, the change is placed as far
  // towards the end as the texts allow. When what the change put in shows
  // as `pasted` does, its characters keep the bytes they have there. The
  // change made goes to `change` when given (nothing replaced when the
  // text stays as it was).
  void Edit(const QString& edited, qsizetype cursor = -1, std::optional<Selection> before = std::nullopt,
            const KeptBytes* pasted = nullptr, Change* change = nullptr);

  // Replaces the `removed` units from `start` by the units `text` with what
  // they keep, `kept` (one for each unit): a Change taken back (its put
  // replaced by its removed) or made again, on the text it left or it
  // started from, with the characters of this KeptBytes.
  void Splice(qsizetype start, qsizetype removed, QStringView text, const int* kept);

  // The bytes the text stands for: each character left whole gives the
  // bytes it kept, everything else its UTF-8.
  std::string Bytes() const { return Bytes(0, text_.size()); }
  // The same for the units [begin, end) alone: a character cut by either
  // end gives its UTF-8.
  std::string Bytes(qsizetype begin, qsizetype end) const;

  // The bytes of memory it holds.
  std::size_t HeldBytes() const {
    return sizeof(*this) + bytes_.capacity() + characters_.capacity() * sizeof(Character) +
           static_cast<std::size_t>(text_.capacity()) * sizeof(QChar) + owners_.capacity() * sizeof(int);
  }

 private:
  struct Character {
    std::size_t byte_begin;  // into bytes_
    std::size_t byte_end;
    int units;  // UTF-16 units it shows as
  };
  static constexpr int kTyped = -1;

  // Whether `edited` is the text with `removed` units from `start` replaced
  // by `put_in` units.
  bool Fits(const QString& edited, qsizetype start, qsizetype removed, qsizetype put_in) const;
  void Replace(const QString& edited, qsizetype start, qsizetype removed, qsizetype put_in, const KeptBytes* pasted,
               Change* change);

  std::string bytes_;
  std::vector<Character> characters_;
  QString text_;
  // For each UTF-16 unit of text_: the index of the character of
  // characters_ it shows, or kTyped.
  std::vector<int> owners_;
};

}  // namespace folivant::platform
