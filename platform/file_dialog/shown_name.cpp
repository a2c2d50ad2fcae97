#include "platform/file_dialog/shown_name.h"

#include <algorithm>

#include "platform/utf8.h"

namespace folivant::platform {

// Decoded here, code point by code point: Qt's UTF-8 decoding drops a
// byte-order mark that starts the text, and "\xEF\xBB\xBFname" would show
// as "name" does.
QString ShownName(std::string_view bytes) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  QString shown;
  shown.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::optional<char32_t> code_point = DecodeUtf8(bytes, pos);
    if (!code_point) {
      shown += QChar(QChar::ReplacementCharacter);
      ++pos;
    } else if (QChar::requiresSurrogates(*code_point)) {
      shown += QChar(QChar::highSurrogate(*code_point));
      shown += QChar(QChar::lowSurrogate(*code_point));
    } else {
      shown += QChar(static_cast<char16_t>(*code_point));
    }
  }
  return shown;
}

}  // namespace folivant::platform
