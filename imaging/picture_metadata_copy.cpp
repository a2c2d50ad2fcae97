#include "imaging/picture_metadata_copy.h"

// exiv2 0.27's headers hand out std::auto_ptr, which is deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "imaging/exif_properties.h"

namespace folivant {
namespace {

struct SourceMetadata {
  Exiv2::ExifData exif;
  Exiv2::IptcData iptc;
  Exiv2::XmpData xmp;
  bool empty() const { return exif.empty() && iptc.empty() && xmp.empty(); }
};

// The source's metadata; empty when it has none or cannot be read.
SourceMetadata ReadSource(const std::string& path) {
  SourceMetadata found;
  try {
    // A FileIo of our own: ImageFactory::open(path) would treat names such
    // as "-" or "http://..." as other sources.
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (image.get() == nullptr) return found;
    image->readMetadata();
    found.exif = image->exifData();
    found.iptc = image->iptcData();
    found.xmp = image->xmpData();
  } catch (...) {
    return SourceMetadata{};
  }
  return found;
}

void RemoveOrientation(SourceMetadata& data) {
  const auto exif_item = data.exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  if (exif_item != data.exif.end()) data.exif.erase(exif_item);
  const auto xmp_item = data.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
  if (xmp_item != data.xmp.end()) data.xmp.erase(xmp_item);
}

}  // namespace

std::optional<std::string> CopyPictureMetadata(const std::string& encoded, const std::string& source_path,
                                               bool leave_out_orientation) {
  try {
    PrepareExiv2();
    SourceMetadata data = ReadSource(source_path);
    if (leave_out_orientation) RemoveOrientation(data);
    if (data.empty()) return encoded;

    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(encoded.data()), static_cast<long>(encoded.size()));
    if (image.get() == nullptr) return std::nullopt;
    image->readMetadata();
    image->setExifData(data.exif);
    image->setIptcData(data.iptc);
    image->setXmpData(data.xmp);
    image->writeMetadata();

    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return std::nullopt;
    const long size = io.size();
    Exiv2::DataBuf bytes = io.read(size);
    io.close();
    if (bytes.size_ != size) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes.pData_), static_cast<std::size_t>(size));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace folivant

#pragma GCC diagnostic pop
