#pragma once
// How a thumbnail cell's picture is made, shared by the thumbnail window
// and the slide-show time editor: the page's small picture from the
// document, fitted into its cell (the cell keeps its centre and its bottom
// edge) and scaled to the cell's pixels. The work runs on the loader's
// thread, so the window on the interface thread only places the result.
#include "printing/page_thumbnails.h"
#include "printing/thumbnail_loader.h"

namespace folivant {

// The work of a redraw whose screen starts with page `first` (the page in
// cell 0). A page the source cannot find comes back as not found.
ThumbnailLoader::Work CellThumbnailWork(PageThumbnails source, int first);

}  // namespace folivant
