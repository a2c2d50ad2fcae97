#pragma once
// One run of the PDF import without its window: the converter is run on the
// PDF into the image folder (the standard mode extracts the PDF's pictures,
// the complex mode renders whole pages), the pictures are renamed into page
// order and listed as pages. The window (or a test) answers through PdfImportReport:
// it receives the report and the progress, lets events run and says when
// the reader cancelled or asked for a retry.
#include <cstdint>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "app/file_name_fit.h"

namespace folivant {

class PdfImportReport {
 public:
  virtual ~PdfImportReport() = default;
  virtual void AppendOutput(const std::string& text) = 0;
  // The progress label: shown with `text`, or hidden for an empty text.
  virtual void SetProgress(const std::string& text) = 0;
  virtual void Yield() = 0;
  // Cancel or retry was asked: the run ends and leaves nothing behind.
  virtual bool StopRequested() = 0;
  // The converter starts (true) or has ended (false): a window counts the
  // pictures found meanwhile and shows that it is busy.
  virtual void ConverterRunning(bool /*running*/) {}
};

inline constexpr std::size_t kMaxPdfPages = 9999;

// The most the converter adds to the name it is given. Its longest file is
// a picture "-<page>_<n>.png": a page number of four digits (kMaxPdfPages)
// and a picture counter of five, the most the picture names are read with
// (the counter starts again on each page); the renaming into page order
// pads both numbers to four digits at most, so it adds nothing past that.
// Its HTML files ("<name>.html", "<name>-<page>.html", "<name>-outline.html"
// ...) and the page renderer's "<name>-<page>.jpg" add less.
inline constexpr std::size_t kPdfConverterSuffixMaxBytes = 15;  // "-9999_99999.png"

// The most bytes of the name the converter writes its files under, so that
// every file it writes has a name the file system takes.
inline constexpr std::size_t kPdfOutputBaseMaxBytes = kFileNameMaxBytes - kPdfConverterSuffixMaxBytes;

// The name the converter writes its files under, in the image folder: the
// PDF's name without its extension, less any leading dots, since the page
// lists leave hidden files out and would find no page in ".doc-1_1.jpg";
// "pdf" when nothing is left. A name longer than kPdfOutputBaseMaxBytes is
// fitted to it (FitFileName), so two long PDFs stay apart.
std::string PdfOutputBaseName(const std::string& pdf_path);

struct PdfImportRequest {
  std::string pdf_path;
  std::string converter;
  bool complex_mode = false;
  // The complex converter's path, for the hint of a failed standard run.
  std::string complex_converter;
  // With a trailing "/".
  std::string image_folder;
  // The converter is ended when the folder grows beyond this.
  std::uintmax_t folder_cap_bytes = std::uintmax_t{8} << 30;
  // The diagnostic second run, made only after a quick failure, ends after this.
  std::int64_t diagnostic_limit_ms = 30'000;
  // The converter reads no page past this one, and no more pictures than
  // this are listed: a document lists at most kMaxPdfPages pages.
  std::size_t max_pages = kMaxPdfPages;
};

enum class PdfImportEnd { Converted, Stopped, NoImages };

struct PdfImportResult {
  PdfImportEnd end = PdfImportEnd::NoImages;
  // Folder + name of each picture in page order, at most max_pages.
  std::vector<std::string> pages;
  // The complex mode's program rejected its options, or the complex
  // converter has no page renderer beside it: the complex mode goes off.
  bool complex_unavailable = false;
};

// A failure quicker than this gets the diagnostic run.
inline constexpr std::int64_t kPdfQuickFailureMs = 120'000;

// Runs the converter and prepares the pages. On any end but Converted the
// image folder has been deleted with its files.
PdfImportResult ImportPdfPages(const PdfImportRequest& request, PdfImportReport& report);

// The image folder of a new import: the "FLPDF" work folder, or "FLPDFb"
// while the PDF on view uses the "FLPDF" one, so a new import never writes
// over the pages still shown. Empty when no work folder can be had.
std::string PdfImageFolder(const RunFolders& folders);

}  // namespace folivant
