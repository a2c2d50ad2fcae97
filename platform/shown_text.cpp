#include "platform/shown_text.h"

#include <QByteArray>
#include <QLineEdit>

#include <cstring>
#include <vector>

#include "platform/utf8.h"

namespace folivant::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Qt's own decoder drops a leading byte-order mark, so it serves only the
// names it shows as they are.
bool StartsWithByteOrderMark(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF"; }

// One shown character: where it lies in the text shown and in the bytes it
// stands for.
struct Shown {
  qsizetype text_begin;
  qsizetype text_end;
  std::size_t byte_begin;
  std::size_t byte_end;
};

// Decodes `bytes` as ShownText does, character by character, into `text`.
std::vector<Shown> Decode(std::string_view bytes, QString& text) {
  std::vector<Shown> shown;
  text.clear();
  text.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t begin = pos;
    const std::optional<char32_t> decoded = DecodeUtf8(bytes, pos);
    if (!decoded) ++pos;  // this byte starts no character: it shows alone
    const qsizetype text_begin = text.size();
    const char32_t code_point = decoded.value_or(kReplacement);
    text.append(QChar::fromUcs4(code_point));
    shown.push_back({text_begin, text.size(), begin, pos});
  }
  return shown;
}

bool SameUnits(const QString& a, qsizetype a_begin, const QString& b, qsizetype b_begin, qsizetype length) {
  return QStringView(a).mid(a_begin, length) == QStringView(b).mid(b_begin, length);
}

// The properties of a field filled by ShowBytes: the text it was given and
// the bytes kept beside it.
constexpr const char* kShownProperty = "folivantShownText";
constexpr const char* kBytesProperty = "folivantShownBytes";

// True when `shown` is `bytes` in ASCII, one character a byte: the text
// of most names, told without encoding it again.
bool SameAscii(std::string_view bytes, const QString& shown) {
  if (static_cast<std::size_t>(shown.size()) != bytes.size()) return false;
  const QChar* text = shown.constData();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 || text[i].unicode() != byte) return false;
  }
  return true;
}

}  // namespace

QString ShownText(std::string_view bytes) {
  if (IsValidUtf8(bytes) && !StartsWithByteOrderMark(bytes)) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  QString text;
  Decode(bytes, text);
  return text;
}

QVariant BytesBeside(std::string_view bytes, const QString& shown) {
  if (SameAscii(bytes, shown)) return {};
  const QByteArray back = shown.toUtf8();
  const bool same = static_cast<std::size_t>(back.size()) == bytes.size() &&
                    std::memcmp(back.constData(), bytes.data(), bytes.size()) == 0;
  if (same) return {};
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string BytesOf(const QString& shown, const QVariant& kept) {
  if (!kept.isValid()) return shown.toStdString();
  const QByteArray bytes = kept.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string EditedBytes(std::string_view bytes, const QString& edited) {
  QString text;
  const std::vector<Shown> shown = Decode(bytes, text);
  // The characters left alone at the start ...
  std::size_t first = 0;
  qsizetype edited_begin = 0;
  while (first < shown.size()) {
    const Shown& c = shown[first];
    const qsizetype length = c.text_end - c.text_begin;
    if (edited_begin + length > edited.size() || !SameUnits(text, c.text_begin, edited, edited_begin, length)) break;
    edited_begin += length;
    ++first;
  }
  // ... and at the end, never reaching back into those at the start.
  std::size_t last = shown.size();
  qsizetype edited_end = edited.size();
  while (last > first) {
    const Shown& c = shown[last - 1];
    const qsizetype length = c.text_end - c.text_begin;
    if (edited_end - length < edited_begin || !SameUnits(text, c.text_begin, edited, edited_end - length, length)) break;
    edited_end -= length;
    --last;
  }
  const std::size_t head_end = first == 0 ? 0 : shown[first - 1].byte_end;
  const std::size_t tail_begin = last == shown.size() ? bytes.size() : shown[last].byte_begin;
  std::string result(bytes.substr(0, head_end));
  result += QStringView(edited).mid(edited_begin, edited_end - edited_begin).toUtf8().toStdString();
  result += bytes.substr(tail_begin);
  return result;
}

void ShowBytes(QLineEdit* field, std::string_view bytes) {
  const QString text = ShownText(bytes);
  field->setProperty(kShownProperty, text);
  field->setProperty(kBytesProperty, BytesBeside(bytes, text));
  field->setText(text);
}

void ShowTypedText(QLineEdit* field, const QString& text) {
  field->setProperty(kShownProperty, QVariant());
  field->setProperty(kBytesProperty, QVariant());
  field->setText(text);
}

std::string FieldBytes(const QLineEdit* field) {
  const QVariant shown = field->property(kShownProperty);
  if (!shown.isValid()) return field->text().toStdString();
  const QString text = shown.toString();
  if (field->text() == text) return BytesOf(text, field->property(kBytesProperty));
  return EditedBytes(BytesOf(text, field->property(kBytesProperty)), field->text());
}

}  // namespace folivant::platform
