#include "app/toolkit_warm_up.h"

#include <QFontDatabase>
#include <QImageReader>
#include <memory>

#include "imaging/background_work.h"

namespace folivant {

ToolkitWarmUp::ToolkitWarmUp() {
  auto finished = std::make_shared<std::promise<void>>();
  done_ = finished->get_future();
  // One job, in the order the windows need them, so that the other worker
  // stays free for the first page.
  RunOnPageWorker([finished] {
    QFontDatabase::families();
    QImageReader::supportedImageFormats();
    finished->set_value();
  });
}

ToolkitWarmUp::~ToolkitWarmUp() { done_.wait(); }

}  // namespace folivant
