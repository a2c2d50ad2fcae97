// A field given a name's bytes (ShowBytes) keeps the bytes of every shown
// character the reader leaves alone, through any number of edits anywhere
// in it: keys typed, Backspace and Delete, a selection typed over, cut,
// copied and pasted, undone and redone. Each step is made on a real
// QLineEdit, through its keys and clipboard, and checked against a model of
// the characters shown: those picked keep their bytes, those typed or
// pasted from elsewhere stand for their UTF-8, those cut or copied from the
// field and pasted keep the bytes they had, and an undo or a redo gives the
// characters of the step it goes back or on to.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// One shown character and the bytes it stands for.
struct ModelCharacter {
  QString text;
  std::string bytes;
};

using FieldModel = std::vector<ModelCharacter>;

// The pieces a name is made of, each one character shown. No piece starts
// with a continuation byte, so a stray byte stays stray beside any other.
const char* const kNamePieces[] = {"a", "/", ".", "\xE9", "\xFF", "\xC0", "\xEF\xBF\xBD", "\xC3\xA9",
                                   "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\\"};
// What the reader types or pastes: U+FFFD among it.
const char16_t kTypedPieces[][3] = {u"x", u"\uFFFD", u"\u00E9", u"\U0001F600", u"/"};

ModelCharacter Typed(const QString& text) { return {text, text.toStdString()}; }

QString TextOf(const FieldModel& model, std::size_t begin, std::size_t end) {
  QString text;
  for (std::size_t i = begin; i < end; ++i) text += model[i].text;
  return text;
}

std::string BytesOf(const FieldModel& model) {
  std::string bytes;
  for (const ModelCharacter& c : model) bytes += c.bytes;
  return bytes;
}

// Where character `index` starts in the field's text.
int UnitOf(const FieldModel& model, std::size_t index) { return static_cast<int>(TextOf(model, 0, index).size()); }

void Select(QLineEdit& field, const FieldModel& model, std::size_t begin, std::size_t end) {
  const int at = UnitOf(model, begin);
  if (begin == end) {
    field.setCursorPosition(at);
  } else {
    field.setSelection(at, UnitOf(model, end) - at);
  }
}

// Types `text` one character at a time, as key events carrying it.
void TypeText(QLineEdit& field, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, length));
    QApplication::sendEvent(&field, &press);
    i += length - 1;
  }
}

// A right click on `field`, a top-level window, then a click on the item of
// the menu it opens whose text starts with `item` (Qt's own, untranslated).
void ClickMenuItem(QLineEdit& field, const QString& item) {
  QTest::mouseClick(field.windowHandle(), Qt::RightButton, {}, field.rect().center());
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr) << "no menu";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  for (QAction* action : menu->actions()) {
    if (!action->text().startsWith(item)) continue;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return;
  }
  ADD_FAILURE() << "no menu item " << item.toStdString();
}

// Random steps on `field` and on `model` alike; says what it did. Every
// step that changes the text starts a new undo step of the field (the
// caret is moved first), so that each undo and redo takes one step back or
// on, on the field as on the model.
class Steps {
 public:
  Steps(QLineEdit& field, FieldModel& model, unsigned seed)
      : field_(field), model_(model), random_(seed), history_{model} {}

  std::string Next() {
    Separate();
    const std::size_t size = model_.size();
    std::size_t begin = Pick(size + 1);
    std::size_t end = begin + Pick(size - begin + 1);
    std::ostringstream said;
    std::size_t kind = Pick(10);
    // Typed into an emptied field, text joins the undo step that emptied it
    // (no caret move parts them): pasted instead.
    if (kind == 0 && size == 0) kind = 5;
    switch (kind) {
      case 0: {  // typed at the caret or over a selection
        const QString typed = Put(3);
        Select(field_, model_, begin, end);
        TypeText(field_, typed);
        Replace(begin, end, Pieces(typed));
        said << "typed " << typed.toStdString() << " over " << begin << ".." << end;
        break;
      }
      case 1:  // Backspace
      case 2: {  // Delete
        const bool back = Pick(2) == 0;
        Select(field_, model_, begin, end);
        QTest::keyClick(&field_, back ? Qt::Key_Backspace : Qt::Key_Delete);
        if (begin == end && back && begin > 0) --begin;
        if (begin == end && !back && end < size) ++end;
        Replace(begin, end, {});
        said << (back ? "Backspace" : "Delete") << " took " << begin << ".." << end;
        break;
      }
      case 3:    // cut or copied, and sometimes pasted back elsewhere
      case 4: {  // with the characters' own bytes
        const bool cut = Pick(2) == 0;
        if (begin == end) end = std::min(size, end + 1);
        Select(field_, model_, begin, end);
        QTest::keyClick(&field_, cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        if (begin < end) clipboard_.assign(model_.begin() + Index(begin), model_.begin() + Index(end));
        if (cut) Replace(begin, end, {});
        said << (cut ? "cut " : "copied ") << begin << ".." << end;
        if (QApplication::clipboard()->text() != TextOf(clipboard_, 0, clipboard_.size())) {
          said << " (the clipboard did not take it)";
        }
        if (Pick(2) == 0) {
          Separate();
          const std::size_t at = Pick(model_.size() + 1);
          Paste(at, at);
          said << ", pasted at " << at;
        }
        break;
      }
      case 5: {  // something from elsewhere pasted at the caret or over a selection
        QApplication::clipboard()->setText(Put(4));
        clipboard_ = Pieces(QApplication::clipboard()->text());
        Paste(begin, end);
        said << "pasted " << QApplication::clipboard()->text().toStdString() << " over " << begin << ".." << end;
        break;
      }
      case 6:  // what the clipboard holds pasted again
        Paste(begin, end);
        said << "pasted the clipboard over " << begin << ".." << end;
        break;
      case 7:
      case 8: {  // undone, once or twice
        const int times = 1 + static_cast<int>(Pick(2));
        for (int i = 0; i < times; ++i) {
          QTest::keyClick(&field_, Qt::Key_Z, Qt::ControlModifier);
          if (at_ > 0) model_ = history_[--at_];
        }
        said << "undone " << times;
        break;
      }
      default:  // redone
        QTest::keyClick(&field_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        if (at_ + 1 < history_.size()) model_ = history_[++at_];
        said << "redone";
        break;
    }
    return said.str();
  }

 private:
  std::size_t Pick(std::size_t count) {
    return count <= 1 ? 0 : std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

  static std::ptrdiff_t Index(std::size_t index) { return static_cast<std::ptrdiff_t>(index); }

  QString Put(std::size_t most) {
    QString text;
    const std::size_t count = 1 + Pick(most);
    for (std::size_t i = 0; i < count; ++i) text += QString::fromUtf16(kTypedPieces[Pick(std::size(kTypedPieces))]);
    return text;
  }

  // `text` as typed characters.
  static FieldModel Pieces(const QString& text) {
    FieldModel typed;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
      typed.push_back(Typed(text.mid(i, length)));
      i += length - 1;
    }
    return typed;
  }

  // Moves the caret, which ends the field's undo step.
  void Separate() {
    const int size = static_cast<int>(field_.text().size());
    field_.setCursorPosition(field_.cursorPosition() == 0 ? size : 0);
  }

  void Paste(std::size_t begin, std::size_t end) {
    Select(field_, model_, begin, end);
    QTest::keyClick(&field_, Qt::Key_V, Qt::ControlModifier);
    Replace(begin, end, clipboard_);
  }

  // The model's characters [begin, end) replaced by `put`; a new undo step
  // where that changes anything.
  void Replace(std::size_t begin, std::size_t end, const FieldModel& put) {
    if (begin == end && put.empty()) return;
    model_.erase(model_.begin() + Index(begin), model_.begin() + Index(end));
    model_.insert(model_.begin() + Index(begin), put.begin(), put.end());
    history_.erase(history_.begin() + Index(at_) + 1, history_.end());
    history_.push_back(model_);
    ++at_;
  }

  QLineEdit& field_;
  FieldModel& model_;
  std::mt19937 random_;
  // What a paste puts in: typed text, or characters copied with their bytes.
  FieldModel clipboard_;
  std::vector<FieldModel> history_;
  std::size_t at_ = 0;
};

TEST(FieldBytes, EveryCharacterNoEditTouchedKeepsItsBytes) {
  QLineEdit field;
  field.show();
  field.activateWindow();
  field.setFocus();
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    FieldModel model;
    const std::size_t length = 2 + random() % 8;
    for (std::size_t i = 0; i < length; ++i) {
      const std::string piece = kNamePieces[random() % std::size(kNamePieces)];
      model.push_back({ShownText(piece), piece});
    }
    ShowBytes(&field, BytesOf(model));
    ASSERT_EQ(field.text(), TextOf(model, 0, model.size()));
    QApplication::clipboard()->clear();
    Steps steps(field, model, seed);
    std::string done;
    for (int step = 0; step < 10; ++step) {
      done += steps.Next() + "; ";
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ": " << done);
      ASSERT_EQ(field.text(), TextOf(model, 0, model.size()));
      ASSERT_EQ(FieldBytes(&field), BytesOf(model));
    }
  }
}

// The steps that pick between characters showing alike, one by one, and a
// field given another text: the program's text drops the bytes, a later
// ShowBytes keeps its own only.
TEST(FieldBytes, EditsBesideLookAlikesAndTextsSetAnew) {
  const QString d(QChar(0xFFFD));
  QLineEdit field;
  field.show();
  field.setFocus();
  const auto fresh = [&](int caret) {
    ShowBytes(&field, "\xE9\xEF\xBF\xBD\xFF");  // U+FFFD three times: a stray byte, the look-alike, a stray byte
    field.setCursorPosition(caret);
  };
  fresh(1);
  QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_EQ(FieldBytes(&field), "\xEF\xBF\xBD\xFF");
  fresh(2);
  QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_EQ(FieldBytes(&field), "\xE9\xFF");
  fresh(1);
  QTest::keyClick(&field, Qt::Key_Delete);
  EXPECT_EQ(FieldBytes(&field), "\xE9\xFF");
  fresh(1);
  TypeText(field, d);
  EXPECT_EQ(FieldBytes(&field), "\xE9\xEF\xBF\xBD\xEF\xBF\xBD\xFF");
  fresh(0);
  field.setSelection(2, 1);
  TypeText(field, d);  // a U+FFFD typed over the stray byte's: the text is the same
  EXPECT_EQ(field.text(), d + d + d);
  EXPECT_EQ(FieldBytes(&field), "\xE9\xEF\xBF\xBD\xEF\xBF\xBD");

  ShowTypedText(&field, d + "/x");
  EXPECT_EQ(FieldBytes(&field), "\xEF\xBF\xBD/x");
  ShowBytes(&field, "\xE9/x");  // shows the same text, stands for the byte
  EXPECT_EQ(FieldBytes(&field), "\xE9/x");
  field.setCursorPosition(0);
  TypeText(field, "./");
  EXPECT_EQ(FieldBytes(&field), "./\xE9/x");
  field.setText("./" + d + "/y");  // a text the program sets keeps what it left alone
  EXPECT_EQ(FieldBytes(&field), "./\xE9/y");
  field.setText(d);
  EXPECT_EQ(FieldBytes(&field), "\xEF\xBF\xBD");
}

// The field's menu undoes and redoes through the field's own slots, told
// by no key: each still gives back the bytes of its step, also where the
// text comes out the same (a U+FFFD typed over a stray byte's).
TEST(FieldBytes, UndoAndRedoFromTheMenuGiveBackTheStepsBytes) {
  QLineEdit field;
  field.show();
  field.setFocus();
  ShowBytes(&field, "\xE9x");
  field.setCursorPosition(2);
  QTest::keyClick(&field, Qt::Key_Backspace);
  QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_EQ(FieldBytes(&field), "");
  field.undo();
  EXPECT_EQ(FieldBytes(&field), "\xE9x");
  field.redo();
  EXPECT_EQ(FieldBytes(&field), "");
  field.undo();
  EXPECT_EQ(FieldBytes(&field), "\xE9x");

  field.setSelection(0, 1);
  TypeText(field, QString(QChar(0xFFFD)));
  EXPECT_EQ(FieldBytes(&field), "\xEF\xBF\xBDx");
  field.undo();
  EXPECT_EQ(field.text(), QString(QChar(0xFFFD)) + "x");
  EXPECT_EQ(FieldBytes(&field), "\xE9x");
  field.redo();
  EXPECT_EQ(FieldBytes(&field), "\xEF\xBF\xBDx");
}

// The field's context menu copies and cuts as its keys do: a stray byte
// beside its look-alike, copied or cut there and pasted back from the menu,
// keeps its byte, and Cut takes the selection out.
TEST(FieldBytes, CopyAndCutFromTheMenuKeepTheBytes) {
  struct Case {
    const char* item;
    const char* left;    // the field's bytes after it
    const char* pasted;  // after a paste at the end
  };
  const Case cases[] = {
      {"&Copy", "\xE9\xEF\xBF\xBD", "\xE9\xEF\xBF\xBD\xE9"},
      {"Cu&t", "\xEF\xBF\xBD", "\xEF\xBF\xBD\xE9"},
  };
  QLineEdit field;
  field.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
  field.setFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QApplication::clipboard()->clear();
    ShowBytes(&field, "\xE9\xEF\xBF\xBD");
    field.setSelection(0, 1);
    ClickMenuItem(field, c.item);
    EXPECT_EQ(FieldBytes(&field), c.left);
    field.end(false);
    ClickMenuItem(field, "&Paste");
    EXPECT_EQ(FieldBytes(&field), c.pasted);
  }
}

// Slots connected before the field was given its bytes hear of each change
// before whatever follows the bytes does. Asked then, the field gives the
// bytes after the change, as it does once the change is over: an edit is
// followed once, wherever it is asked for.
TEST(FieldBytes, ASlotToldOfAChangeFirstGetsTheBytesAfterIt) {
  struct Case {
    const char* what;
    const char* bytes;
    int begin, length;   // the selection, or the caret when length is 0
    const char* typed;   // typed there, else Backspace
    bool undone;         // then Ctrl+Z
    const char* wanted;
  };
  const Case cases[] = {
      {"U+FFFD over a stray byte's", "\xE9x", 0, 1, "\xEF\xBF\xBD", false, "\xEF\xBF\xBDx"},
      {"U+FFFD over the look-alike's", "\xE9\xEF\xBF\xBD", 1, 1, "\xEF\xBF\xBD", false, "\xE9\xEF\xBF\xBD"},
      {"typed after a stray byte", "\xE9\xEF\xBF\xBD", 1, 0, "y", false, "\xE9y\xEF\xBF\xBD"},
      {"Backspace between look-alikes", "\xE9\xEF\xBF\xBD\xFF", 2, 0, nullptr, false, "\xE9\xFF"},
      {"U+FFFD over a stray byte's, undone", "\xE9x", 0, 1, "\xEF\xBF\xBD", true, "\xE9x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QLineEdit field;
    field.show();
    field.setFocus();
    std::vector<std::string> edited_heard;
    std::vector<std::string> changed_heard;
    QObject::connect(&field, &QLineEdit::textEdited, [&] { edited_heard.push_back(FieldBytes(&field)); });
    QObject::connect(&field, &QLineEdit::textChanged, [&] { changed_heard.push_back(FieldBytes(&field)); });
    ShowBytes(&field, c.bytes);
    ASSERT_EQ(changed_heard.size(), 1u);
    EXPECT_EQ(changed_heard.back(), c.bytes);
    if (c.length > 0) {
      field.setSelection(c.begin, c.length);
    } else {
      field.setCursorPosition(c.begin);
    }
    if (c.typed != nullptr) {
      TypeText(field, QString::fromUtf8(c.typed));
    } else {
      QTest::keyClick(&field, Qt::Key_Backspace);
    }
    if (c.undone) QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    const std::size_t changes = c.undone ? 3 : 2;
    ASSERT_EQ(changed_heard.size(), changes);
    EXPECT_EQ(changed_heard.back(), c.wanted);
    ASSERT_EQ(edited_heard.size(), changes - 1);
    EXPECT_EQ(edited_heard.back(), c.wanted);
    EXPECT_EQ(FieldBytes(&field), c.wanted);
  }
}

// The undo history keeps each edit, not a copy of the whole text for each
// step: 4,000 characters typed after a stray byte and taken again one by
// one leave it within a few hundred KB (a copy a step came to some 100 MB),
// and undo and redo still give back the exact bytes of their steps.
TEST(FieldBytes, TheHistoryGrowsWithTheEditsNotWithTheirSquare) {
  constexpr int kTyped = 4000;
  QLineEdit field;
  field.show();
  field.setFocus();
  ShowBytes(&field, "\xE9");
  field.end(false);
  QString typed;
  for (int i = 0; i < kTyped; ++i) typed += i % 2 == 0 ? QChar('x') : QChar(0xFFFD);
  TypeText(field, typed);
  const std::string all = "\xE9" + typed.toStdString();
  ASSERT_EQ(FieldBytes(&field), all);
  // The caret moved away and back parts the typing from the Backspaces as
  // undo steps.
  QTest::keyClick(&field, Qt::Key_Home);
  QTest::keyClick(&field, Qt::Key_End);
  for (int i = 0; i < kTyped; ++i) QTest::keyClick(&field, Qt::Key_Backspace);
  ASSERT_EQ(FieldBytes(&field), "\xE9");
  EXPECT_LT(FollowedHistoryBytes(&field), std::size_t{512} * 1024);

  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(FieldBytes(&field), all);
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field.text(), QString(QChar(0xFFFD)));
  EXPECT_EQ(FieldBytes(&field), "\xE9");
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(FieldBytes(&field), all);
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(FieldBytes(&field), "\xE9");
}

}  // namespace
}  // namespace folivant::platform
