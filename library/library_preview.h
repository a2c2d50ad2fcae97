#pragma once
// The library's preview of one result: its page count and size, the author,
// date and type from its description member, and its first page as a
// picture. The container is read quietly (no password prompt, no message,
// whatever fails), with readers of its own and never with the open
// document's readers or password state, so that the read may run on a
// worker. The description member is read at most
// once per result record; both temporary files live in the run's work
// folder only while this runs.
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/config_lines.h"
#include "containers/archive_password.h"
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
  // The errno value of a read of the file that failed while its pages were
  // looked for (its format or its listing), or 0: nothing is known of its
  // pages then, and the count label stays empty.
  int read_error = 0;
  // The description fields were taken from the record (read now or before).
  bool description = false;
  // The description member was read by this preview: its fields follow.
  bool description_read_now = false;
  std::string author;
  std::string date;
  std::string type;
  // The first page at its own size, turned upright when asked; null when
  // there is none or it is no readable picture.
  QImage page;
};

// The passwords of a preview read on a worker are wiped when they go.
using PreviewPassword = PasswordCopy;

// What a preview read needs, taken on the interface thread, so that the
// read itself may run on a worker and neither reads nor changes anything
// shared: the archive password of the open document, the work folder and
// the options stay as they are.
struct PreviewRequest {
  std::string path;
  // The password the description member is read with: the one the open
  // document holds now.
  PreviewPassword description_password;
  // The remembered password of the result's fingerprint, else the one
  // above: the first page is read with it.
  PreviewPassword page_password;
  // The record's description was read before: it is not read again.
  bool description_read = false;
  bool exif_orientation = false;
  // The run's work folder, made if needed; empty when there is none.
  std::string work_folder;
};

// Takes what a preview of `r` needs. Makes the run's work folder when it
// is not there (it is local, never on a result's mount).
PreviewRequest MakePreviewRequest(const LibraryResult& r, const ConfigStore& store);

// Reads the preview `request` asks for; safe on a worker, as it reads and
// changes nothing shared (ZIP, ACE and RAR containers are read with readers
// of their own and the request's passwords). Wipes the request's passwords
// before it returns.
LibraryPreview ReadLibraryPreview(PreviewRequest& request);

// Takes the fields of a description read by `preview` into `r`.
void KeepPreviewDescription(const LibraryPreview& preview, LibraryResult& r);

// Reads the preview of `r` on the calling thread: MakePreviewRequest,
// ReadLibraryPreview, then KeepPreviewDescription.
LibraryPreview ReadLibraryPreview(LibraryResult& r, const ConfigStore& store);

}  // namespace folivant
