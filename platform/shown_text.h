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

// The bytes a text stands for after one edit (platform/kept_bytes.h): the
// text started as ShownText(bytes) and one stretch of it was replaced to
// leave `edited`. The characters before and after that stretch keep their
// own bytes, and what was put in is the reader's text as UTF-8. Where the
// texts alone leave the stretch's place open, it is taken as far towards
// the end as it can go. A text left exactly as shown gives back `bytes`.
std::string EditedBytes(std::string_view bytes, const QString& edited);

// The text shown for `bytes` in a form that tells any two names apart, for
// a tooltip. A name that is valid UTF-8 and holds no backslash followed by
// an "x" or by another backslash shows as ShownText gives it (a lone
// backslash too). Any other name is escaped: each byte that starts no valid
// character is written as a backslash, "x" and two upper-case hex digits in
// place of its U+FFFD, and each backslash of the name is doubled. An escaped
// text always holds one of those two pairs and an unescaped one never does,
// so no two names give the same text. Latin-1 "caf\xE9" shows as `caf\xE9`,
// its look-alike "caf\xEF\xBF\xBD" as "caf" and U+FFFD, and a name that
// is the ASCII `caf\xE9` as `caf\\xE9`.
QString EscapedText(std::string_view bytes);

// Shows `bytes` in `field` and keeps them beside its text, character by
// character, from now on through each change of the text.
void ShowBytes(QLineEdit* field, std::string_view bytes);

// Shows `text` in `field` as text the reader might have typed: no bytes are
// kept beside it, and those kept for an earlier text are dropped, so the
// field stands for its text as UTF-8 but for what is pasted into it later
// with its bytes (FieldBytes).
void ShowTypedText(QLineEdit* field, const QString& text);

// The bytes `field` stands for. ShowBytes's bytes are followed through
// every change of the field's text since, each taken as one edit placed by
// the caret (platform/kept_bytes.h): each character the changes left alone
// gives its own bytes, wherever and however many the changes were, and
// each character typed gives its UTF-8. An undo or a redo gives back the
// bytes of the step it returns to. Text that a followed field copied or cut
// (by its keys or its context menu) and that is pasted into a followed
// field while the clipboard still holds it keeps the bytes it had, and so
// does text selected in a followed field and pasted by a middle click
// while X11's primary selection still holds it; any other text pasted is
// UTF-8. Whichever slot asks during a change, before
// or after the field's own follower has heard of it, gets the bytes after
// that change. The field's text as UTF-8 when neither ShowBytes nor
// ShowTypedText filled it.
std::string FieldBytes(const QLineEdit* field);

// The bytes of memory the follower of `field` holds for its undo history
// (0 for a field not followed), for the tests that bound it.
std::size_t FollowedHistoryBytes(const QLineEdit* field);

}  // namespace folivant::platform
