// Drag and drop onto the main window. The page controls and the side list
// take drops but leave them to the window, which is where Qt offers a drop
// its children ignore. Only local files and folders are taken; a drag that
// carries none (text, web addresses) is refused without a message, and so
// is every drag while the modal-dialog steps have turned dropping off.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "mainwindow/frm_main.h"

namespace folivant {
namespace {

std::vector<std::string> DroppedLocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) files.push_back(path.toStdString());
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
