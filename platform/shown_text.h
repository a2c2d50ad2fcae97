#pragma once
// Names and paths are the file system's bytes, which need not be UTF-8, and
// widgets show them as text. This is the one place that turns such bytes
// into the text shown, and that keeps the bytes beside the text of a row or
// a field wherever that text alone would not give them back, so that a name
// shown and chosen (or left as it was) is the very name the file has.
//
// Two names can show alike: "caf\xE9" (Latin-1) shows as "caf\uFFFD", as
// does "caf\xEF\xBF\xBD", whose bytes are the UTF-8 of U+FFFD itself. A name
// is therefore never read back from the text it shows when that would
// change it.
#include <QString>
#include <QVariant>
#include <string>
#include <string_view>

class QLineEdit;

namespace folivant::platform {

// The text shown for `bytes`: every valid UTF-8 character as itself (a
// leading byte-order mark too, which stays U+FEFF), and one U+FFFD for each
// byte that starts no valid character.
QString ShownText(std::string_view bytes);

// What a row showing `shown` keeps beside it: nothing (a null QVariant) when
// the UTF-8 of `shown` is `bytes` again, else the bytes (a QByteArray). With
// `shown` = ShownText(bytes) only names that are not valid UTF-8 keep
// anything, so the rows of ordinary names carry nothing more.
QVariant BytesBeside(std::string_view bytes, const QString& shown);

// The bytes a row stands for: those kept beside its text by BytesBeside,
// else the text's UTF-8.
std::string BytesOf(const QString& shown, const QVariant& kept);

// The bytes a text stands for once the reader has edited it. The text
// started as ShownText(bytes) and the reader left `edited`: the part at its
// start and the part at its end that the reader left alone (in whole shown
// characters) keep their own bytes, and what lies between is the reader's
// text as UTF-8. A text left exactly as shown gives back `bytes`, and a
// U+FFFD the reader left in place stands again for its own byte.
std::string EditedBytes(std::string_view bytes, const QString& edited);

// Shows `bytes` in `field` and keeps them beside its text.
void ShowBytes(QLineEdit* field, std::string_view bytes);

// Shows `text` in `field` as text the reader might have typed: no bytes are
// kept beside it, and those kept for an earlier text are dropped, so the
// field stands for its text as UTF-8 however it is edited.
void ShowTypedText(QLineEdit* field, const QString& text);

// The bytes `field` stands for: those ShowBytes gave it, as EditedBytes
// makes of what the field now shows; the field's text as UTF-8 when
// ShowBytes never filled it or ShowTypedText filled it last.
std::string FieldBytes(const QLineEdit* field);

}  // namespace folivant::platform
