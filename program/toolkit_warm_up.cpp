#include "program/toolkit_warm_up.h"

#include <QColor>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <memory>

#include "imaging/background_work.h"

namespace folivant {
namespace {

// Qt's raster painter splits a large blended fill (the scroll bars' and the
// frames' shading) over a thread pool of its own, whose threads are started
// by the first such fill and kept while in use. The first window's paint
// would start them on the interface thread, at about a millisecond each on
// a busy machine; a fill of the same kind here starts them first.
void StartFillThreads() {
  QImage scratch(1024, 1024, QImage::Format_RGB32);
  QPainter painter(&scratch);
  painter.fillRect(scratch.rect(), QColor(0, 0, 0, 128));
}

}  // namespace

ToolkitWarmUp::ToolkitWarmUp() {
  auto finished = std::make_shared<std::promise<void>>();
  done_ = finished->get_future();
  // One job, in the order the windows need them, so that the other worker
  // stays free for the first page.
  RunOnPageWorker([finished] {
    QFontDatabase::families();
    QImageReader::supportedImageFormats();
    StartFillThreads();
    finished->set_value();
  });
}

ToolkitWarmUp::~ToolkitWarmUp() { done_.wait(); }

}  // namespace folivant
