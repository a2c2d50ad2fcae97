#include "imaging/exif_properties.h"

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <string_view>

#include "app/code_page.h"
#include "app/value_helpers.h"

// exiv2 0.27's headers hand out std::auto_ptr, which is deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace folivant {
namespace {

constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kDateTakenTag = 36867;

// Items of the main picture: its first directory and its Exif sub-directory.
// IFD1 (the thumbnail) and further sub-images describe other pictures.
bool DescribesMainPicture(const Exiv2::Exifdatum& item) {
  const std::string group = item.groupName();
  return group == "Image" || group == "Photo";
}

// The item's value bytes as stored, numbers in little-endian order (so the
// first byte of a 16-bit value is its low byte).
std::string ValueBytes(const Exiv2::Exifdatum& item) {
  const long size = item.size();
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  item.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
  return bytes;
}

struct FoundItems {
  std::string orientation_bytes;
  bool has_date = false;
  std::string date_bytes;
};

// The wanted items in the order the file stores them, the first of each tag.
// Throws whatever exiv2 throws for a file it cannot read.
FoundItems ReadItems(const std::string& path, bool want_date, bool want_orientation) {
  FoundItems found;
  // A FileIo of our own: ImageFactory::open(path) would treat names such as
  // "-" (standard input) or "http://..." as other sources.
  Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
  if (image.get() == nullptr) return found;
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
  return found;
}

// Nothing but spaces, and the NULs that end the stored text.
bool IsBlank(std::string_view text) {
  return text.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

// The file's last-modified time as the program writes a date-time; "" when
// the file is gone.
std::string FileDateText(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "";
  const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
  return FormatDateTime(GetShortDateFormat("hh:nn:ss"), modified);
}

}  // namespace

// exiv2 writes warnings about damaged files to stderr unless told not to, and
// its XMP toolkit must be set up once before two threads may parse XMP.
void PrepareExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

void ReadExifOrientationAndDate(const std::string& path, bool want_date, bool want_orientation,
                                std::string& date_text, std::int16_t& orientation) {
  date_text.clear();
  orientation = 1;
  if (!want_date && !want_orientation) return;

  FoundItems found;
  try {
    PrepareExiv2();
    found = ReadItems(path, want_date, want_orientation);
  } catch (...) {
    // A file exiv2 cannot open or parse simply has no items.
    found = FoundItems{};
  }

  if (want_orientation && !found.orientation_bytes.empty()) {
    const auto low_byte = static_cast<unsigned char>(found.orientation_bytes[0]);
    if (low_byte >= 1 && low_byte <= 8) orientation = low_byte;
  }

  if (want_date) {
    try {
      if (found.has_date) {
        found.date_bytes.push_back('\0');
        date_text = Cp1252ToUtf8(found.date_bytes);
      }
      if (IsBlank(date_text)) date_text = FileDateText(path);
    } catch (...) {
      // Out of memory while building a text: the date stays unknown.
      date_text.clear();
    }
  }
}

std::string GetDateTaken(const std::string& path) {
  std::string date_text;
  std::int16_t orientation = 1;
  ReadExifOrientationAndDate(path, true, false, date_text, orientation);
  return date_text;
}

}  // namespace folivant

#pragma GCC diagnostic pop
