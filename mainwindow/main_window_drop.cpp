// Drag and drop onto the main window. The page controls and the side list
// take drops but leave them to the window, which is where Qt offers a drop
// its children ignore. Only local files and folders are taken; a drag that
// carries none (text, web addresses, a path holding a NUL) is refused
// without a message, and so is every drag while the modal-dialog steps have
// turned dropping off.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/frm_main.h"

namespace folivant {
namespace {

// The path of a local file's URL as the bytes it names. QUrl::toLocalFile
// would give text, in which bytes that are not UTF-8 are U+FFFD and the path
// names nothing, or another file; the URL's encoded path keeps them as
// %-escapes, which decode to the exact bytes. A host is kept in front, as
// toLocalFile keeps it.
std::string LocalFileBytes(const QUrl& url) {
  const QByteArray decoded = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  std::string path(decoded.constData(), static_cast<std::size_t>(decoded.size()));
  const QString host = url.host();
  if (host.isEmpty()) return path;
  std::string with_host = "//" + host.toStdString();
  if (!path.empty() && path.front() != '/') with_host += '/';
  return with_host + path;
}

// The URLs of a drop's text/uri-list, one a line, read as QMimeData::urls
// reads them but from the bytes as sent: a source that writes a name's
// bytes as they are rather than %-escaped has each byte outside ASCII
// escaped here, since the URL parser reads its text as UTF-8 and would
// turn bytes that are not UTF-8 into U+FFFD.
QList<QUrl> UriListUrls(QByteArray list) {
  if (list.endsWith('\0')) list.chop(1);
  QList<QUrl> urls;
  for (const QByteArray& line : list.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    QByteArray escaped;
    for (const char c : trimmed) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        escaped += c;
      } else {
        escaped += '%';
        escaped += QByteArray::number(byte, 16).toUpper();
      }
    }
    urls.push_back(QUrl::fromEncoded(escaped));
  }
  return urls;
}

std::vector<std::string> DroppedLocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : UriListUrls(data->data(QStringLiteral("text/uri-list")))) {
    if (!url.isLocalFile()) continue;
    std::string path = LocalFileBytes(url);
    // A "%00" decodes to a NUL, which no file's name holds: the URL names
    // no file (cut there, it would name another).
    if (!path.empty() && path.find('\0') == std::string::npos) files.push_back(std::move(path));
  }
  return files;
}

}  // namespace

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptDrops() && !DroppedLocalFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void frmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptDrops() && !DroppedLocalFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void frmMain::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = DroppedLocalFiles(event->mimeData());
  if (!acceptDrops() || files.empty() || !drop_files) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The hook may run the message loop and close the window: a copy runs.
  const auto open = drop_files;
  open(files);
}

}  // namespace folivant
