#include "platform/file_for_qt.h"

#include "platform/path_parts.h"
#include "platform/regular_file.h"
#include "platform/shown_text.h"

namespace folivant::platform {

bool FileForQt::OpenForReading(const std::string& path) {
  if (isOpen()) return false;
  UniqueFd fd = OpenRegularFile(path);
  if (!fd.ok()) return false;
  // The QFile owns the descriptor from here and closes it with itself.
  if (!open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
  fd.release();
  shown_name_ = ShownText(GetFileNamePart(path));
  return true;
}

}  // namespace folivant::platform
