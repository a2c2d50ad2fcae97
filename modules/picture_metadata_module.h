#pragma once
// The interface of libfolivant_metadata.so, the module that holds every
// call into libexiv2 (EXIF orientation and date taken, metadata copied into
// saved pictures). Only standard types cross it; no exception leaves it.
// Its functions may be called from several threads at once: each call
// works on its own file object, and exiv2's process-wide set-up is done
// once, under a lock, at the first call, and undone when the module is
// unloaded.
#include <string>

namespace folivant::modules {

// The first items of the main picture (its first directory and its Exif
// sub-directory), their value bytes as stored with numbers in
// little-endian order.
struct ExifItems {
  std::string orientation_bytes;  // tag 274; empty when missing
  bool has_date = false;          // tag 36867 was found
  std::string date_bytes;
};

struct PictureMetadataModule {
  static constexpr int kVersion = 1;
  int version;
  // Fills `found` with the wanted items of the file at `path`. False, with
  // `found` left empty, when exiv2 cannot open or parse the file.
  bool (*read_exif_items)(const std::string& path, bool want_date, bool want_orientation,
                          ExifItems& found) noexcept;
  // `encoded` (a JPEG or PNG file) with the EXIF, IPTC and XMP metadata of
  // the file at `source_path` written into `out`; with
  // `leave_out_orientation` the orientation items are left out. A source
  // without (readable) metadata gives `encoded` unchanged. False when exiv2
  // cannot write the metadata into `encoded`.
  bool (*copy_metadata)(const std::string& encoded, const std::string& source_path,
                        bool leave_out_orientation, std::string& out) noexcept;
};

inline constexpr char kPictureMetadataModuleFile[] = "libfolivant_metadata.so";
inline constexpr char kPictureMetadataModuleEntry[] = "folivant_picture_metadata_module";

}  // namespace folivant::modules
