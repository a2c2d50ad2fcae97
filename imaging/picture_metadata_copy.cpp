#include "imaging/picture_metadata_copy.h"

#include "imaging/loaded_modules.h"

namespace folivant {

std::optional<std::string> CopyPictureMetadata(const std::string& encoded, const std::string& source_path,
                                               bool leave_out_orientation) {
  // Without the metadata module exiv2 cannot be asked to write anything.
  const modules::PictureMetadataModule* metadata = PictureMetadataCalls();
  if (metadata == nullptr) return std::nullopt;
  std::string out;
  if (!metadata->copy_metadata(encoded, source_path, leave_out_orientation, out)) return std::nullopt;
  return out;
}

}  // namespace folivant
