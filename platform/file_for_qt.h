#pragma once
// A QFile reading a file the program names by its bytes. Qt opens a file by
// name only from text (encoded as UTF-8), so a name that is not UTF-8 would
// reach no file or another one; here the file is opened with the path's own
// bytes and Qt is handed the open descriptor.
#include <QFile>

#include <string>

namespace folivant::platform {

// Opens `path` read-only into `file` (which must not be open) when it names
// a regular file; never waits on a named pipe or a device (see
// OpenRegularFile). The QFile's name is set to the path's last part as
// text, which readers such as QImageReader and QMimeDatabase use only for
// its suffix: it never names the file to any call. False, `file` closed,
// when the file cannot be opened.
bool OpenFileForQt(const std::string& path, QFile& file);

}  // namespace folivant::platform
