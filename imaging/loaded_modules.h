#pragma once
// The modules the imaging code loads when a feature first needs them. Each
// accessor returns the module's table, or nullptr when the module cannot be
// loaded (the caller then fails the way the library call it stands for
// fails); a failed load is tried again at the next call. Safe from several
// threads at once.
#include "modules/gif_module.h"
#include "modules/picture_metadata_module.h"

namespace folivant {

const modules::PictureMetadataModule* PictureMetadataCalls();
const modules::GifModule* GifCalls();

}  // namespace folivant
