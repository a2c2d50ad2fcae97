#include "imaging/loaded_modules.h"

#include "platform/runtime_module.h"

namespace folivant {

const modules::PictureMetadataModule* PictureMetadataCalls() {
  static platform::ModuleTable<modules::PictureMetadataModule> module(
      modules::kPictureMetadataModuleFile, modules::kPictureMetadataModuleEntry);
  return module.Get();
}

const modules::GifModule* GifCalls() {
  static platform::ModuleTable<modules::GifModule> module(modules::kGifModuleFile,
                                                          modules::kGifModuleEntry);
  return module.Get();
}

}  // namespace folivant
