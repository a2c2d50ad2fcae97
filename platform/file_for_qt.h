#pragma once
// A QFile reading a file the program names by its bytes. Qt opens a file by
// name only from text (encoded as UTF-8), so a name that is not UTF-8 would
// reach no file or another one; here the file is opened with the path's own
// bytes and Qt is handed the open descriptor.
#include <QFile>
#include <QString>

#include <string>

namespace folivant::platform {

class FileForQt final : public QFile {
 public:
  // Opens `path` read-only when it names a regular file; never waits on a
  // named pipe or a device (see OpenRegularFile). False, nothing open, when
  // the file cannot be opened or this one is open already.
  bool OpenForReading(const std::string& path);

  // The path's last part as text. Readers such as QImageReader take its
  // suffix as a hint to the format, as they do for a file they open by
  // name; it never names the file to any call. (A QFile opened on a
  // descriptor has no name of its own.)
  QString fileName() const override { return shown_name_; }

 private:
  QString shown_name_;
};

}  // namespace folivant::platform
