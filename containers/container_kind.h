#pragma once
// Container kind by signature, and the content fingerprint that keys the
// stores of passwords, reading positions, ratings and the library cache.
#include <cstdint>
#include <optional>
#include <string>

namespace folivant {

// Each test opens the file read-only, looks at its first bytes and closes
// it. A file that is missing, unreadable or too short answers false, as does
// anything but a regular file (a folder, a named pipe, a device), at once.
bool HasZipSignature(const std::string& path);   // bytes 0-1 "PK"
bool HasRarSignature(const std::string& path);   // bytes 0-1 "Ra"
bool Has7zSignature(const std::string& path);    // bytes 0-1 "7z"
bool HasAceSignature(const std::string& path);   // bytes 8-9 "*A" (of the "**ACE**" mark at byte 7)
// "PK", "Ra" or "7z" at byte 0, else "*A" or "7z" at byte 8.
bool HasArchiveSignature(const std::string& path);

// The content key of a file: L x 10000 + T, with L the file's length and T
// = |w1 + w2| mod 10000, where w1 and w2 are the signed 16-bit little-endian
// words at bytes P-1..P and P+1..P+2, P the whole number nearest to 0.6 x L.
// Bytes past the end read as zero (files of 1 to 6 bytes); T is 1111 when
// the file opened but could not be read (an empty file among them).
// nullopt when the file cannot be opened or is not a regular file (never
// waiting on a named pipe or a device): callers then store or look up
// nothing. The value is a whole number held exactly in a double for every
// length below 2^39 bytes; files of 2 GiB and more keep their real length.
// No file gets a key above kLargestFingerprint (app/fingerprint_range.h).
std::optional<double> GetFileFingerprint(const std::string& path);
// The same of the file open as `fd` (named `path` for the fault layer).
std::optional<double> FileFingerprintOf(int fd, const std::string& path);

// The stored form of a key: its whole decimal digits ("10004659").
std::string FingerprintText(double key);

}  // namespace folivant
