#pragma once
// Copying the metadata of a picture file (EXIF, IPTC, XMP) into a newly
// encoded picture, through libexiv2 in the metadata module, so a page saved
// over its file keeps its date, camera and the like.
#include <optional>
#include <string>

namespace folivant {

// `encoded` (the bytes of a JPEG or PNG file) with the metadata of the file
// at `source_path` added. With `leave_out_orientation` the orientation items
// (EXIF tag 274 of the main picture, and XMP's tiff:Orientation) are not
// copied: the picture's pixels were turned away from what they described.
// A source without metadata, or one exiv2 cannot read, gives `encoded`
// unchanged; nothing when exiv2 cannot write the metadata into `encoded`
// or the metadata module cannot be loaded.
// Never throws.
std::optional<std::string> CopyPictureMetadata(const std::string& encoded, const std::string& source_path,
                                               bool leave_out_orientation);

}  // namespace folivant
