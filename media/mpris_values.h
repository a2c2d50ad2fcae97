#pragma once
// The values the MPRIS layer reads from a player's properties and
// announcements, each checked for the D-Bus type MPRIS gives it before it
// is read. Players are other programs on the desktop: one may send any
// type in any place, and reading a value as a type it does not have (an
// array of integers as a dictionary) reads past the message. A value of
// another type, or one larger than the bounds below, is absent.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstddef>
#include <optional>

namespace folivant {

// The longest text read from a player, and the most names of a list.
// Far above any real title or artist list, and far below what would make
// each title read costly: the strip shows a few dozen characters of them.
inline constexpr qsizetype kMaxPlayerText = 8192;
inline constexpr qsizetype kMaxPlayerNames = 256;

// The content of a D-Bus variant; any other value as it is.
QVariant Unwrapped(const QVariant& value);

// A dictionary of variants, a{sv}.
std::optional<QVariantMap> ReadVariantMap(const QVariant& value);

// A string, s, of at most kMaxPlayerText characters.
std::optional<QString> ReadText(const QVariant& value);

// A list of strings, as, of at most kMaxPlayerNames names and
// kMaxPlayerText characters in all. A single string is a list of one, as
// some players send a lone artist.
std::optional<QStringList> ReadTextList(const QVariant& value);

// A double, d.
std::optional<double> ReadDouble(const QVariant& value);

// An integer of any D-Bus width whose value fits an int.
std::optional<int> ReadInteger(const QVariant& value);

}  // namespace folivant
