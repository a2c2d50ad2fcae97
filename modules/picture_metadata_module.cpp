// libfolivant_metadata.so: the program's calls into libexiv2.
#include "modules/picture_metadata_module.h"

#include <cstdint>

// exiv2 0.27's headers hand out std::auto_ptr, which is deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace folivant::modules {
namespace {

constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kDateTakenTag = 36867;

// exiv2 writes warnings about damaged files to stderr unless told not to, and
// its XMP toolkit must be set up once before two threads may parse XMP. The
// toolkit's tables live on the heap, reachable only from libexiv2's own
// globals: they are released when this module is unloaded (the program
// unloads it on the way out), which also unloads libexiv2 and would
// otherwise leave them behind, unreachable.
class Exiv2SetUp {
 public:
  Exiv2SetUp() {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  }
  ~Exiv2SetUp() { Exiv2::XmpParser::terminate(); }
  Exiv2SetUp(const Exiv2SetUp&) = delete;
  Exiv2SetUp& operator=(const Exiv2SetUp&) = delete;
};

// Set up at the first call, once even when threads call at once.
void PrepareExiv2() { static const Exiv2SetUp set_up; }

// A file opened through a FileIo of our own: ImageFactory::open(path) would
// treat names such as "-" (standard input) or "http://..." as other sources.
Exiv2::Image::AutoPtr OpenFile(const std::string& path) {
  Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
  return Exiv2::ImageFactory::open(io);
}

// Items of the main picture: its first directory and its Exif sub-directory.
// IFD1 (the thumbnail) and further sub-images describe other pictures.
bool DescribesMainPicture(const Exiv2::Exifdatum& item) {
  const std::string group = item.groupName();
  return group == "Image" || group == "Photo";
}

std::string ValueBytes(const Exiv2::Exifdatum& item) {
  const long size = item.size();
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  item.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
  return bytes;
}

// The wanted items in the order the file stores them, the first of each tag.
// Throws whatever exiv2 throws for a file it cannot read.
void ReadItems(const std::string& path, bool want_date, bool want_orientation, ExifItems& found) {
  Exiv2::Image::AutoPtr image = OpenFile(path);
  if (image.get() == nullptr) return;
  image->readMetadata();
  bool date_done = !want_date;
  bool orientation_done = !want_orientation;
  for (const Exiv2::Exifdatum& item : image->exifData()) {
    if (date_done && orientation_done) break;
    const std::uint16_t tag = item.tag();
    if (tag != kOrientationTag && tag != kDateTakenTag) continue;
    if (!DescribesMainPicture(item)) continue;
    if (tag == kOrientationTag && !orientation_done) {
      found.orientation_bytes = ValueBytes(item);
      orientation_done = true;
    } else if (tag == kDateTakenTag && !date_done) {
      found.has_date = true;
      found.date_bytes = ValueBytes(item);
      date_done = true;
    }
  }
}

bool ReadExifItems(const std::string& path, bool want_date, bool want_orientation,
                   ExifItems& found) noexcept {
  try {
    PrepareExiv2();
    ReadItems(path, want_date, want_orientation, found);
    return true;
  } catch (...) {
    found = ExifItems{};
    return false;
  }
}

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
    Exiv2::Image::AutoPtr image = OpenFile(path);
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

bool CopyMetadata(const std::string& encoded, const std::string& source_path,
                  bool leave_out_orientation, std::string& out) noexcept {
  try {
    PrepareExiv2();
    SourceMetadata data = ReadSource(source_path);
    if (leave_out_orientation) RemoveOrientation(data);
    if (data.empty()) {
      out = encoded;
      return true;
    }

    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(encoded.data()), static_cast<long>(encoded.size()));
    if (image.get() == nullptr) return false;
    image->readMetadata();
    image->setExifData(data.exif);
    image->setIptcData(data.iptc);
    image->setXmpData(data.xmp);
    image->writeMetadata();

    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return false;
    const long size = io.size();
    Exiv2::DataBuf bytes = io.read(size);
    io.close();
    if (bytes.size_ != size) return false;
    out.assign(reinterpret_cast<const char*>(bytes.pData_), static_cast<std::size_t>(size));
    return true;
  } catch (...) {
    return false;
  }
}

constexpr PictureMetadataModule kTable = {PictureMetadataModule::kVersion, ReadExifItems,
                                          CopyMetadata};

}  // namespace
}  // namespace folivant::modules

extern "C" __attribute__((visibility("default"))) const folivant::modules::PictureMetadataModule*
folivant_picture_metadata_module() {
  return &folivant::modules::kTable;
}

#pragma GCC diagnostic pop
