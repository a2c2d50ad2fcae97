#include "imaging/exif_properties.h"

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <string_view>

#include "app/code_page.h"
#include "app/value_helpers.h"

#include "imaging/jpeg_exif_presence.h"
#include "imaging/loaded_modules.h"

namespace folivant {
namespace {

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

void ReadExifOrientationAndDate(const std::string& path, bool want_date, bool want_orientation,
                                std::string& date_text, std::int16_t& orientation) {
  date_text.clear();
  orientation = 1;
  if (!want_date && !want_orientation) return;

  // A file exiv2 cannot open or parse, or a metadata module that cannot be
  // loaded, simply gives no items.
  // A JPEG without an Exif block has no items: the library is not loaded
  // for it.
  modules::ExifItems found;
  if (!JpegSurelyWithoutExif(path)) {
    const modules::PictureMetadataModule* metadata = PictureMetadataCalls();
    if (metadata != nullptr) metadata->read_exif_items(path, want_date, want_orientation, found);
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
