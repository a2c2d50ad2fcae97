#pragma once
// The two EXIF items the viewer reads from a picture file: the orientation
// (tag 274) that turns a page upright, and the date and time the picture was
// taken (tag 36867) for the caption. Both always have a usable answer.
//
// The metadata is read with libexiv2, which parses only the file's headers
// and metadata blocks (JPEG segments up to the scan data, PNG and WebP
// chunks, TIFF directories) and skips the picture data, so the call is cheap
// enough for every page load. exiv2 is reached through the metadata module,
// loaded at the first call that needs it (a JPEG whose segments show no
// Exif block is answered without it); where it cannot be loaded every file reads as
// one without items. Only the main picture's items count: those in
// the first directory (IFD0) and its Exif sub-directory, never the
// thumbnail's. Nothing is ever thrown out of these functions and no message
// is written anywhere (exiv2's own log is switched off, for the whole
// process). Safe from several threads at once.
#include <cstdint>
#include <string>

namespace folivant {

// Reads what is wanted of the file at `path` (UTF-8) into the outputs.
//
// `orientation`: 1..8 as Exif defines tag 274 (1 upright, 3 upside down, 6
// and 8 a quarter turn, 2/4/5/7 mirrored). It is the low byte of the stored
// value; a value outside 1..8, an empty or unreadable item, a file without
// the item or a file that cannot be read give 1.
//
// `date_text`: the bytes of tag 36867 as stored, with their terminating
// zero when the file has one, followed by one more NUL character, read as
// Windows-1252 and returned as UTF-8. For the usual item of 20 bytes this is
// "YYYY:MM:DD HH:MM:SS" and two NUL characters (21 characters). When the item
// is missing or holds nothing but blanks (spaces and NULs), the text is the
// file's last-modified time in local time, written the way the program
// writes every date-time: the user's short-date pattern and " hh:nn:ss"
// (FormatDateTime(GetShortDateFormat("hh:nn:ss"), ...)). A missing file
// gives "".
//
// The outputs start as "" and 1. Unwanted values keep those: asking for the
// orientation only never reads the date item nor the file's date. Asking
// for neither returns at once without touching the file.
void ReadExifOrientationAndDate(const std::string& path, bool want_date, bool want_orientation,
                                std::string& date_text, std::int16_t& orientation);

// The date text of ReadExifOrientationAndDate with only the date wanted.
std::string GetDateTaken(const std::string& path);

}  // namespace folivant
