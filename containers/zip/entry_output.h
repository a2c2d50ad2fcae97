#pragma once
// Writes an unpacked ZIP entry to a file: joins the target folder and the
// file name, makes missing folders, replaces an existing file and gives the
// file the entry's DOS date and time.
//
// The folder is the caller's and is trusted. The file name comes from the
// archive and is not: it is split at "/" and "\", a leading drive letter
// and empty, "." and ".." parts are dropped, and a part holding NUL or
// longer than a file name can be is refused, so the file always lands
// inside the folder. Folders below the target folder are entered without
// following symbolic links, and the bytes go to a temporary file that is
// renamed to the final name only when everything was written.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folivant::zip {

// The parts of an entry's file name that WriteEntryFile creates below the
// target folder, last part the file; nullopt when the name is refused.
std::optional<std::vector<std::string>> SafeEntryPath(std::string_view file_name);

// Writes `size` bytes to folder + file name. True when the file is in place
// under its final name. On failure nothing is left under that name (an
// older file there stays as it was) and no temporary file remains.
bool WriteEntryFile(std::string_view file_name, const std::string& folder, const std::uint8_t* data,
                    std::size_t size, std::uint16_t dos_date, std::uint16_t dos_time);

// Makes the folder and every missing level above it. A failure is reported
// with the system's description of the error (zip_messages.h) and gives
// false.
bool MakeFolderPath(const std::string& folder);

// The local date and time that a DOS date and time encode; nullopt when a
// field is out of range (month 0, day 31 in April, hour 24 ...).
std::optional<std::tm> DosDateTimeToDate(std::uint16_t dos_date, std::uint16_t dos_time);

// Sets the file's last-write time to the DOS date and time, read as local
// time, and its last-access time to now. False when the date is not valid
// or the times could not be set.
bool SetFileDateFromDos(const std::string& path, std::uint16_t dos_date, std::uint16_t dos_time);

}  // namespace folivant::zip
