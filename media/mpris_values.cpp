/*
 * Converts values received over D-Bus into plain Qt and C++ types, giving nullopt when the type or
 * size is not as expected. A container may arrive already converted by QtDBus or as an unread
 * QDBusArgument, whose signature is compared before it is read. The readers do not open variants
 * themselves, so a caller holding one passes it through Unwrapped first.
 */
#include "media/mpris_values.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <climits>

namespace folivant {
namespace {

bool IsDBusArgument(const QVariant& value) { return value.typeId() == qMetaTypeId<QDBusArgument>(); }

// The D-Bus signature of a value that QtDBus left to be read by the
// caller (dictionaries, structures, arrays of other than strings and
// bytes); empty for any other value.
QString PendingSignature(const QVariant& value) {
  return IsDBusArgument(value) ? value.value<QDBusArgument>().currentSignature() : QString();
}

bool WithinBounds(const QStringList& names) {
  // A list of 256 names passes and one of 257 does not. A list too large is refused whole, not
  // cut.
  if (names.size() > kMaxPlayerNames) return false;
  qsizetype characters = 0;
  for (const QString& name : names) {
    characters += name.size();
    if (characters > kMaxPlayerText) return false;
  }
  return true;
}

}  // namespace

QVariant Unwrapped(const QVariant& value) {
  // Removes one level only; a variant inside a variant stays wrapped.
  if (value.typeId() == qMetaTypeId<QDBusVariant>()) return value.value<QDBusVariant>().variant();
  return value;
}

std::optional<QVariantMap> ReadVariantMap(const QVariant& value) {
  if (value.typeId() == QMetaType::QVariantMap) return value.toMap();
  // Only a dictionary of variants is read as one: reading any other
  // signature this way would walk off the values it holds.
  if (PendingSignature(value) != QLatin1String("a{sv}")) return std::nullopt;
  return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
}

std::optional<QString> ReadText(const QVariant& value) {
  // The type is tested because toString would also turn numbers into text.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  QString text = value.toString();
  if (text.size() > kMaxPlayerText) return std::nullopt;
  return text;
}

std::optional<QStringList> ReadTextList(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    // A lone string goes through ReadText, so the same length bound holds for it.
    const std::optional<QString> text = ReadText(value);
    if (!text) return std::nullopt;
    return QStringList{*text};
  }
  QStringList names;
  if (value.typeId() == QMetaType::QStringList) {
    names = value.toStringList();
  } else if (PendingSignature(value) == QLatin1String("as")) {
    names = qdbus_cast<QStringList>(value.value<QDBusArgument>());
  } else {
    return std::nullopt;
  }
  if (!WithinBounds(names)) return std::nullopt;
  return names;
}

std::optional<double> ReadDouble(const QVariant& value) {
  if (value.typeId() != QMetaType::Double) return std::nullopt;
  return value.toDouble();
}

std::optional<int> ReadInteger(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
      const qulonglong number = value.toULongLong();
      // Compared while still unsigned and wide: 4294967295 is refused here, where a plain cast to
      // int would typically give -1.
      if (number > static_cast<qulonglong>(INT_MAX)) return std::nullopt;
      return static_cast<int>(number);
    }
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: {
      const qlonglong number = value.toLongLong();
      if (number < INT_MIN || number > INT_MAX) return std::nullopt;
      return static_cast<int>(number);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace folivant
