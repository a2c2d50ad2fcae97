#include "platform/shown_text.h"

#include <QByteArray>
#include <QLineEdit>

#include <cstring>
#include <optional>
#include <utility>

#include "platform/kept_bytes.h"
#include "platform/utf8.h"

namespace folivant::platform {
namespace {

// Qt's own decoder drops a leading byte-order mark, so it serves only the
// names it shows as they are.
bool StartsWithByteOrderMark(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF"; }

constexpr char kHexDigits[] = "0123456789ABCDEF";

// What a field filled by ShowBytes keeps: a child of the field, found by
// its name, that follows each change of the field's text.
constexpr const char* kTrackerName = "folivantKeptBytes";

class Tracker final : public QObject {
 public:
  explicit Tracker(QLineEdit* field) : QObject(field), field_(field) {
    setObjectName(QLatin1String(kTrackerName));
    // Every change, the program's as the reader's, is one edit of the text
    // before it, told by the selection before it and the caret after it.
    // The field tells of the change before it tells of its caret and
    // selection, and tells of it also when the text comes out the same (a
    // U+FFFD typed over a U+FFFD).
    connect(field, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(field, &QLineEdit::selectionChanged, this, [this] { Remember(); });
    connect(field, &QLineEdit::cursorPositionChanged, this, [this] { Remember(); });
    Remember();
  }

  // Keeps `kept` for the text the field is about to be given.
  void Keep(KeptBytes kept) {
    kept_ = std::move(kept);
    before_.reset();
    caught_up_ = false;
  }

  // What the field stands for now. A slot on textEdited, told first, may
  // ask before Changed has run: the change is caught up on here then.
  const KeptBytes& Follow() {
    if (field_->text() != kept_.Text()) {
      kept_.Edit(field_->text(), field_->cursorPosition(), before_);
      caught_up_ = true;
    }
    Remember();
    return kept_;
  }

 private:
  void Changed() {
    const bool done = caught_up_ && field_->text() == kept_.Text();
    caught_up_ = false;
    if (!done) kept_.Edit(field_->text(), field_->cursorPosition(), before_);
    Remember();
  }

  // The selection now, as long as the text is the one followed: a change
  // not yet followed needs the one from before it.
  void Remember() {
    if (field_->text() != kept_.Text()) return;
    if (field_->hasSelectedText()) {
      before_ = KeptBytes::Selection{field_->selectionStart(), field_->selectionStart() + field_->selectionLength()};
    } else {
      before_ = KeptBytes::Selection{field_->cursorPosition(), field_->cursorPosition()};
    }
  }

  QLineEdit* field_;
  KeptBytes kept_;
  std::optional<KeptBytes::Selection> before_;
  bool caught_up_ = false;
};

Tracker* TrackerOf(const QLineEdit* field) {
  return static_cast<Tracker*>(
      field->findChild<QObject*>(QLatin1String(kTrackerName), Qt::FindDirectChildrenOnly));
}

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
  return KeptBytes(bytes).Text();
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
  KeptBytes kept(bytes);
  kept.Edit(edited);
  return kept.Bytes();
}

QString EscapedText(std::string_view bytes) {
  const bool escaped = !IsValidUtf8(bytes) || bytes.find("\\x") != std::string_view::npos ||
                       bytes.find("\\\\") != std::string_view::npos;
  if (!escaped) return ShownText(bytes);
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()) + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::optional<char32_t> decoded = DecodeUtf8(bytes, pos);
    if (!decoded) {
      const auto byte = static_cast<unsigned char>(bytes[pos]);
      text += QStringLiteral("\\x");
      text += QLatin1Char(kHexDigits[byte >> 4]);
      text += QLatin1Char(kHexDigits[byte & 0xF]);
      ++pos;
    } else if (*decoded == U'\\') {
      text += QStringLiteral("\\\\");
    } else {
      text += QChar::fromUcs4(*decoded);
    }
  }
  return text;
}

void ShowBytes(QLineEdit* field, std::string_view bytes) {
  Tracker* tracker = TrackerOf(field);
  if (tracker == nullptr) tracker = new Tracker(field);
  KeptBytes kept(bytes);
  const QString text = kept.Text();
  tracker->Keep(std::move(kept));
  field->setText(text);
  tracker->Follow();
}

void ShowTypedText(QLineEdit* field, const QString& text) {
  Tracker* tracker = TrackerOf(field);
  if (tracker != nullptr) {
    KeptBytes typed;
    typed.Edit(text);
    tracker->Keep(std::move(typed));
  }
  field->setText(text);
  if (tracker != nullptr) tracker->Follow();
}

std::string FieldBytes(const QLineEdit* field) {
  Tracker* tracker = TrackerOf(field);
  if (tracker == nullptr) return field->text().toStdString();
  return tracker->Follow().Bytes();
}

}  // namespace folivant::platform
