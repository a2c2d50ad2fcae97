#pragma once
// Runs the PDF converter as a child process: an argument vector (never a
// shell), standard input closed, standard output and error captured here.
// The wait (platform/program_run.h) yields to the caller between polls,
// ends the child and whatever it started when the caller asks to stop, when
// a time limit on the monotonic clock passes, or when the output folder
// grows beyond a size cap.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace folivant {

struct PdfConverterCommand {
  std::string program;
  std::vector<std::string> arguments;
};

// The converter's arguments for `pdf_path`, writing into `output_base`
// (folder + the PDF's name without extension). The standard mode runs the
// converter, which writes the PDF's own pictures. The complex mode renders
// every page whole, text and drawings included, as one JPEG named
// <output_base>-<page>.jpg (page numbers zero-padded to one width): it runs
// the page renderer that sits beside the converter (PdfPageRenderer), and
// has no program when there is none. Both paths are made absolute so that
// no name can be read as an option. Either program reads pages 1 to
// `last_page` only: what lies past the pages the document can list is
// never written.
PdfConverterCommand MakePdfConverterCommand(const std::string& converter, bool complex_mode,
                                            const std::string& pdf_path, const std::string& output_base,
                                            std::size_t last_page);

// The page renderer of the converter's package, "pdftoppm" in the
// converter's folder; empty when that is not an executable file.
std::string PdfPageRenderer(const std::string& converter);

struct PdfConverterWatch {
  // Asked between polls: true ends the child (cancel or retry).
  std::function<bool()> stop;
  // Lets the interface run between polls.
  std::function<void()> yield;
  // 0 waits without a limit.
  std::int64_t time_limit_ms = 0;
  // When set, the child is ended once the files of this folder exceed the cap.
  std::string folder;
  std::uintmax_t folder_cap_bytes = 0;
};

enum class PdfConverterEnd { Finished, Stopped, TimedOut, FolderTooLarge, NotStarted };

struct PdfConverterResult {
  PdfConverterEnd end = PdfConverterEnd::NotStarted;
  // Standard output and error as they came, cut at kPdfConverterOutputCap.
  std::string output;
  std::int64_t elapsed_ms = 0;
};

inline constexpr std::size_t kPdfConverterOutputCap = 64 * 1024;

PdfConverterResult RunPdfConverter(const PdfConverterCommand& command, const PdfConverterWatch& watch);

// The summed size of the regular files directly in `folder`.
std::uintmax_t PdfFolderBytes(const std::string& folder);

}  // namespace folivant
