// The EXIF reading routine on any file: the input is written to a file of
// its own and read back through ReadExifOrientationAndDate, once for both
// values and once for the orientation alone. Nothing may escape the
// routine, and its answers stay within what it promises.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "imaging/exif_properties.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The file the inputs are written to, removed when the run ends.
class InputFile {
 public:
  InputFile()
      : path_((std::filesystem::temp_directory_path() /
               ("fuzz_exif_properties-" + std::to_string(::getpid())))
                  .string()) {}
  ~InputFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& InputPath() {
  static const InputFile file;
  return file.path();
}

bool WriteInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using folivant::fuzz::Check;
  if (!WriteInput(data, size)) return 0;

  std::string date_text;
  std::int16_t orientation = 0;
  folivant::ReadExifOrientationAndDate(InputPath(), true, true, date_text, orientation);
  Check(orientation >= 1 && orientation <= 8, "orientation within 1..8");
  // The file exists, so a missing or blank date falls back to its own date.
  Check(!date_text.empty(), "a date text for an existing file");
  Check(date_text.find_first_not_of(std::string(" \0", 2)) != std::string::npos,
        "the date text is not blank");

  std::string orientation_only_date = "left over";
  std::int16_t orientation_only = 0;
  folivant::ReadExifOrientationAndDate(InputPath(), false, true, orientation_only_date,
                                       orientation_only);
  Check(orientation_only == orientation, "the orientation does not depend on the date");
  Check(orientation_only_date.empty(), "no date when only the orientation is wanted");
  return 0;
}
