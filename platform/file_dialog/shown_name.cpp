#include "platform/file_dialog/shown_name.h"

#include "platform/utf8.h"

namespace folivant::platform {

QString ShownName(std::string_view bytes) {
  QString shown;
  shown.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t valid = ValidUtf8PrefixLength(bytes.substr(pos));
    if (valid > 0) {
      shown += QString::fromUtf8(bytes.data() + pos, static_cast<qsizetype>(valid));
      pos += valid;
    }
    if (pos < bytes.size()) {
      shown += QChar(QChar::ReplacementCharacter);
      ++pos;
    }
  }
  return shown;
}

}  // namespace folivant::platform
