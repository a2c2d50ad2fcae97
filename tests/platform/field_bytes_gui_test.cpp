// A field given a name's bytes (ShowBytes) keeps the bytes of every shown
// character the reader leaves alone, through any number of edits anywhere
// in it: keys typed, Backspace and Delete, a selection typed over, cut and
// pasted. Each step is made on a real QLineEdit, through its keys and
// clipboard, and checked against a model of the characters shown: those
// picked keep their bytes, those put in stand for their UTF-8.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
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

// Random steps on `field` and on `model` alike; says what it did.
class Steps {
 public:
  Steps(QLineEdit& field, FieldModel& model, unsigned seed) : field_(field), model_(model), random_(seed) {}

  std::string Next() {
    const std::size_t size = model_.size();
    std::size_t begin = Pick(size + 1);
    std::size_t end = begin + Pick(size - begin + 1);
    std::ostringstream said;
    switch (Pick(6)) {
      case 0: {  // typed at the caret or over a selection
        const QString typed = Put(3);
        Select(field_, model_, begin, end);
        TypeText(field_, typed);
        Replace(begin, end, typed);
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
        Replace(begin, end, QString());
        said << (back ? "Backspace" : "Delete") << " took " << begin << ".." << end;
        break;
      }
      case 3: {  // cut, and sometimes pasted back elsewhere
        if (begin == end) end = std::min(size, end + 1);
        Select(field_, model_, begin, end);
        QTest::keyClick(&field_, Qt::Key_X, Qt::ControlModifier);
        const QString cut = TextOf(model_, begin, end);
        Replace(begin, end, QString());
        said << "cut " << begin << ".." << end;
        if (QApplication::clipboard()->text() != cut) said << " (the clipboard did not take it)";
        if (Pick(2) == 0) {
          const std::size_t at = Pick(model_.size() + 1);
          Paste(at, at);
          said << ", pasted at " << at;
        }
        break;
      }
      default: {  // something pasted at the caret or over a selection
        QApplication::clipboard()->setText(Put(4));
        Paste(begin, end);
        said << "pasted " << QApplication::clipboard()->text().toStdString() << " over " << begin << ".." << end;
        break;
      }
    }
    return said.str();
  }

 private:
  std::size_t Pick(std::size_t count) {
    return count <= 1 ? 0 : std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

  QString Put(std::size_t most) {
    QString text;
    const std::size_t count = 1 + Pick(most);
    for (std::size_t i = 0; i < count; ++i) text += QString::fromUtf16(kTypedPieces[Pick(std::size(kTypedPieces))]);
    return text;
  }

  void Paste(std::size_t begin, std::size_t end) {
    const QString pasted = QApplication::clipboard()->text();
    Select(field_, model_, begin, end);
    QTest::keyClick(&field_, Qt::Key_V, Qt::ControlModifier);
    Replace(begin, end, pasted);
  }

  // The model's characters [begin, end) replaced by `put` as typed.
  void Replace(std::size_t begin, std::size_t end, const QString& put) {
    FieldModel typed;
    for (qsizetype i = 0; i < put.size(); ++i) {
      const qsizetype length = put[i].isHighSurrogate() ? 2 : 1;
      typed.push_back(Typed(put.mid(i, length)));
      i += length - 1;
    }
    model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(begin), model_.begin() + static_cast<std::ptrdiff_t>(end));
    model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(begin), typed.begin(), typed.end());
  }

  QLineEdit& field_;
  FieldModel& model_;
  std::mt19937 random_;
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

}  // namespace
}  // namespace folivant::platform
