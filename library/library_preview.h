#pragma once
// The library's preview of one result: its page count and size, the author,
// date and type from its description member, and its first page as a
// picture. The container is read through the archive back-ends with their
// preview reader (never the open document's), quietly: no password prompt
// and no message, whatever fails. The description member is read at most
// once per result record; both temporary files live in the run's work
// folder only while this runs.
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "containers/container_backend.h"
#include "library/library_results.h"

namespace folivant {

// The back-end a result is read with, by the signature of its file: ZIP,
// else ACE, else 7z, else RAR (a file with none of the three signatures is
// taken for RAR).
ContainerFormat PreviewFormatOf(const std::string& path);

// The page-count label: the count, four blanks, then the length in
// megabytes of 1,000,000 bytes with two decimals (halves to even) and the
// user's decimal separator: "24    (12.35 MB)".
std::string PageCountLabel(std::size_t pages, std::uint64_t length);

// An author, date or type label: "-" for an empty value, else the value
// shortened to 25 characters ("..." marks a cut).
std::string PreviewFieldLabel(const std::string& value);

// The first page of a listing: the entry that sorts first without regard
// to ASCII case (the earliest of equal ones), not the reading order.
std::string FirstPreviewEntry(const PageEntries& entries);

// Where a page of `page` pixels is drawn in a box of `box` pixels: scaled
// by one factor so that it touches the box on one axis (shrunk or
// enlarged) and centred on the other.
QRect FitPreview(QSize page, QSize box);

struct LibraryPreview {
  // A 7z container: nothing is read (labels "-", no picture).
  bool seven_zip = false;
  // The page-count label; empty when the file could not be measured.
  std::string count_label;
  // The description fields were taken from the record (read now or before).
  bool description = false;
  // The first page at its own size, turned upright when asked; null when
  // there is none or it is no readable picture.
  QImage page;
};

// Reads the preview of `r`. Fills r's Author, Date and Type and sets
// DescriptionRead once its description member was read. `store` gives the
// EXIF option (line 242). The shared ArchivePassword is the remembered
// password of r's fingerprint while the first page is extracted, and what
// it was before on every way out; the open document's pending "remember
// this password" is neither run nor lost by a preview.
LibraryPreview ReadLibraryPreview(LibraryResult& r, const ConfigStore& store);

}  // namespace folivant
