#include "platform/file_for_qt.h"

#include <QString>

#include "platform/regular_file.h"

namespace folivant::platform {

bool OpenFileForQt(const std::string& path, QFile& file) {
  if (file.isOpen()) return false;
  UniqueFd fd = OpenRegularFile(path);
  if (!fd.ok()) return false;
  file.setFileName(QString::fromStdString(path.substr(path.rfind('/') + 1)));
  // The QFile owns the descriptor from here and closes it with itself.
  if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
  fd.release();
  return true;
}

}  // namespace folivant::platform
