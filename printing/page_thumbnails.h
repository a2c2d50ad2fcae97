#pragma once
// Small pictures of the open document's pages through the program's page
// loading (LoadPageImage with a thumbnail size: scaled decoding, the EXIF
// turn, no filters, no messages), for the thumbnail window and the
// slide-show preview player.
#include <QImage>

#include <cstdint>
#include <functional>

#include "containers/page_list_control.h"
#include "imaging/page_loading.h"

namespace folivant {

// The thumbnail of page `page` (1-based) fitted into size x size pixels;
// false when the page cannot be found.
using PageThumbnails = std::function<bool(int page, std::int32_t size, QImage& picture)>;

// A source that may run on another thread: it works on copies, taken now,
// of the page list, its tag, the loading environment and the configuration
// lines it reads, so that nothing the interface thread changes later is
// read meanwhile, and it reads the pages with archive readers of its own
// (printing/own_page_readers.h). The thread running it may be left to end
// alone: it holds everything it reads with.
PageThumbnails DetachedPageThumbnails(const PageListControl& pages, const PageLoadEnvironment& env);

// A source for the interface thread itself, over the live page list and
// environment.
PageThumbnails LivePageThumbnails(const PageListControl& pages, PageLoadEnvironment& env);

}  // namespace folivant
